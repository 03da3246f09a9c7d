// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CambiosDestacados.h"
#include "app/ImportarLista.h"
#include "app/TForm1.h"
#include "hostlist/DatosFichero.h"
#include "support/ApoyoPruebas.h"
#include "support/VentanaDePrueba.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// In the order the program saves them, by name.
const std::vector<Entrada> Cuatro = {{"alfa", "10.0.0.1", "Web"},
                                     {"beta", "10.0.0.2", "Correo"},
                                     {"delta", "<Host not found>", "Web"},
                                     {"gamma", "10.0.0.3", "Base"}};

// The main window over Cuatro; every lookup, the sweep's too, answered by the test's resolver, a
// name without a rule not resolving.
struct Ventana : VentanaDePrueba {
    Ventana() : VentanaDePrueba(SinAbrir{}) {
        resolvedor->otros = ResolvedorDePrueba::Regla{};
        ResolverTodoConElDePrueba();
        EscribirBytes(NombreFicheroDatos, Fichero(Cuatro));
        Abrir();
    }
    void Seleccionar(const QByteArray& nombre) { PulsarFila(f->Lista().PosicionDe(nombre)); }
    // Starts a sweep and waits until its window is gone.
    bool Barrido() {
        Hijo<QAction>(*f, "ComprobarTodos")->trigger();
        QPointer<QWidget> v = f->frmComprobarTodos();
        if (!v || !QTest::qWaitFor([&] { return v.isNull(); }, 20000))
            return false;
        // The sweep's window had the focus: the window manager hands it back.
        f->activateWindow();
        return QTest::qWaitForWindowActive(f.get());
    }
    void Deshacer() { QTest::keyClick(Hijo<VistaLista>(*f, "ListView"), Qt::Key_Z, Qt::ControlModifier); }
    void Rehacer() {
        QTest::keyClick(Hijo<VistaLista>(*f, "ListView"), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QList<bool> Estados() const {
        return {Hijo<QAction>(*f, "Deshacer")->isEnabled(), Hijo<QAction>(*f, "Rehacer")->isEnabled()};
    }
};

// A new file renamed over the list, as another program saves; its times set back, so it is taken
// in at once.
void DeOtroPrograma(const std::vector<Entrada>& entradas) {
    EscribirBytes(QStringLiteral("otro.tmp"), Fichero(entradas));
    const timespec hace[2] = {{time(nullptr) - 10, 0}, {time(nullptr) - 10, 0}};
    QVERIFY(utimensat(AT_FDCWD, "otro.tmp", hace, 0) == 0);
    QVERIFY(std::rename("otro.tmp", "IP_Data.dat") == 0);
}

using Paso = std::function<void(Ventana&)>;

} // namespace

Q_DECLARE_METATYPE(Paso)

class PruebaDeshacer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("LC_ALL", "es_ES.UTF-8"); }
    void cleanup() { QCOMPARE(TNMEcho::EsperasActivas(), 0); }

    void cadaPaso_data();
    void cadaPaso();
    void suprQuitaComoElMenu();
    void cambioDeOtroPrograma();
    void estadoDeLosElementos();
};

// Each kind of step, made through the window: Ctrl+Z gives back the file as it was before it, in one
// step, with the bold marks it set gone; Ctrl+Shift+Z the file as it was after it, marks and all. The
// caption does not change.
void PruebaDeshacer::cadaPaso_data() {
    QTest::addColumn<Paso>("paso");
    QTest::addColumn<QList<QByteArray>>("destacadas"); // in bold after the step
    QTest::newRow("quitar") << Paso([](Ventana& v) {
        v.Seleccionar("beta");
        Hijo<QAction>(v, "Eliminar")->trigger();
    }) << QList<QByteArray>{};
    QTest::newRow("añadir sustituyendo") << Paso([](Ventana& v) {
        v.resolvedor->Contestar("beta", "10.0.0.9");
        Hijo<QComboBox>(v, "ComboBoxTipo")->setEditText(QStringLiteral("Nuevo"));
        v.Anadir(QStringLiteral("beta"));
    }) << QList<QByteArray>{};
    QTest::newRow("añadir nueva") << Paso([](Ventana& v) {
        v.resolvedor->Contestar("epsilon", "10.0.0.5");
        v.Anadir(QStringLiteral("epsilon"));
    }) << QList<QByteArray>{};
    QTest::newRow("comprobar este") << Paso([](Ventana& v) {
        v.resolvedor->Contestar("alfa", "10.0.0.7");
        v.Seleccionar("alfa");
        Hijo<QAction>(v, "ComprobarEste")->trigger();
    }) << QList<QByteArray>{"alfa"};
    QTest::newRow("reordenar") << Paso([](Ventana& v) { v.PulsarEncabezado(QStringLiteral("Dirección IP")); })
                               << QList<QByteArray>{};
    QTest::newRow("importar") << Paso([](Ventana& v) {
        EscribirBytes(QStringLiteral("hosts"), "10.0.1.1 zeta # Web\n10.0.1.2 alfa # Web\n");
        Hijo<ImportarLista>(v)->ImportarFichero(QStringLiteral("hosts"));
    }) << QList<QByteArray>{"alfa"};
    QTest::newRow("barrido") << Paso([](Ventana& v) {
        v.resolvedor->Contestar("alfa", "10.0.2.1");
        v.resolvedor->Contestar("beta", "10.0.0.2");
        v.resolvedor->Contestar("delta", "10.0.2.4");
        v.resolvedor->Contestar("gamma", "10.0.2.3");
        QVERIFY(v.Barrido());
    }) << QList<QByteArray>{"alfa", "delta", "gamma"};
}

void PruebaDeshacer::cadaPaso() {
    QFETCH(Paso, paso);
    QFETCH(QList<QByteArray>, destacadas);
    Ventana v;
    QVERIFY(v.activa);
    TForm1& f = *v.f;
    const QByteArray antes = LeerBytes(NombreFicheroDatos);
    const Orden modoAntes = f.Lista().ModoOrden();
    paso(v);
    QTRY_VERIFY(LeerBytes(NombreFicheroDatos) != antes || f.Lista().ModoOrden() != modoAntes);
    QTRY_COMPARE(TNMEcho::EsperasActivas(), 0);
    const QByteArray despues = LeerBytes(NombreFicheroDatos);
    const Orden modoDespues = f.Lista().ModoOrden();
    QCOMPARE(f.Doc().Historia().PasosADeshacer(), 1);
    for (const QByteArray& n : destacadas)
        QVERIFY(Hijo<CambiosDestacados>(f)->Antes(n));
    const QString titulo = f.windowTitle();
    v.mensajes.mensajes.clear();

    v.Deshacer();
    QCOMPARE(LeerBytes(NombreFicheroDatos), antes);
    QCOMPARE(f.Lista().ModoOrden(), modoAntes);
    QCOMPARE(Hijo<CambiosDestacados>(f)->Cuenta(), 0);
    QCOMPARE(v.Estados(), (QList<bool>{false, true}));
    v.Rehacer();
    QCOMPARE(LeerBytes(NombreFicheroDatos), despues);
    QCOMPARE(f.Lista().ModoOrden(), modoDespues);
    for (const QByteArray& n : destacadas)
        QVERIFY(Hijo<CambiosDestacados>(f)->Antes(n));
    QCOMPARE(v.Estados(), (QList<bool>{true, false}));
    QCOMPARE(f.windowTitle(), titulo);
    QVERIFY(v.mensajes.mensajes.empty());
}

// Delete on the list removes the selected entry as the menu's item does, and only there; with no
// entry selected it does nothing.
void PruebaDeshacer::suprQuitaComoElMenu() {
    Ventana v;
    QVERIFY(v.activa);
    TForm1& f = *v.f;
    const QByteArray antes = LeerBytes(NombreFicheroDatos);
    Hijo<QLineEdit>(f, "editNombreServidor")->setFocus();
    QTest::keyClick(Hijo<QLineEdit>(f, "editNombreServidor"), Qt::Key_Delete);
    QCOMPARE(LeerBytes(NombreFicheroDatos), antes);
    v.Seleccionar("beta");
    QTest::keyClick(Hijo<VistaLista>(f, "ListView"), Qt::Key_Delete);
    QCOMPARE(v.NombresDeLaLista(), (QList<QByteArray>{"alfa", "delta", "gamma"}));
    QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero({Cuatro[0], Cuatro[2], Cuatro[3]}));
    QCOMPARE(v.Seleccionado(), QStringLiteral("alfa")); // the top of the list, as the menu's removal
    Hijo<VistaLista>(f, "ListView")->clearSelection();
    QTest::keyClick(Hijo<VistaLista>(f, "ListView"), Qt::Key_Delete);
    QCOMPARE(f.Lista().Cuenta(), 3);
    // Ctrl+Z from anywhere in the window but a text field, which keeps its own undo.
    const QByteArray sinBeta = LeerBytes(NombreFicheroDatos);
    Hijo<QLineEdit>(f, "editNombreServidor")->setFocus();
    QTest::keyClicks(Hijo<QLineEdit>(f, "editNombreServidor"), QStringLiteral("abc"));
    QTest::keyClick(Hijo<QLineEdit>(f, "editNombreServidor"), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Hijo<QLineEdit>(f, "editNombreServidor")->text(), QString());
    QCOMPARE(LeerBytes(NombreFicheroDatos), sinBeta);
    QTest::keyClick(Hijo<QPushButton>(f, "btnBuscar"), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(LeerBytes(NombreFicheroDatos), antes);
    QCOMPARE(v.Seleccionado(), QStringLiteral("beta")); // what came back
}

// Another program changed two of the three addresses a sweep changed: the undo gives the third its
// old address, keeps theirs, and says so once.
void PruebaDeshacer::cambioDeOtroPrograma() {
    Ventana v;
    QVERIFY(v.activa);
    TForm1& f = *v.f;
    v.resolvedor->Contestar("alfa", "10.0.2.1");
    v.resolvedor->Contestar("beta", "10.0.2.2");
    v.resolvedor->Contestar("delta", "<Host not found>");
    v.resolvedor->Contestar("gamma", "10.0.2.3");
    QVERIFY(v.Barrido());
    v.mensajes.mensajes.clear();
    std::vector<Entrada> suyas = {{"alfa", "10.0.2.1", "Web"},
                                  {"beta", "10.9.9.2", "Correo"},
                                  {"delta", "<Host not found>", "Web"},
                                  {"gamma", "10.9.9.3", "Base"}};
    DeOtroPrograma(suyas);
    v.Deshacer();
    suyas[0].ip = "10.0.0.1";
    QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(suyas));
    QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
    const Dialogos::Mensaje& m = v.mensajes.mensajes[0];
    QCOMPARE(m.texto, QStringLiteral("Deshecho en parte: 2 servidores habían cambiado en otro programa."));
    QCOMPARE(m.titulo, QStringLiteral("Tolvena"));
    QCOMPARE(m.icono, Dialogos::Icono::Informacion);
    QVERIFY(!Hijo<CambiosDestacados>(f)->Antes("alfa"));

    // Now all of the step changed elsewhere: nothing but the box, the file as they left it.
    v.Rehacer();
    Hijo<VistaLista>(f, "ListView")->setFocus();
    v.Seleccionar("alfa");
    Hijo<QAction>(f, "Eliminar")->trigger();
    const std::vector<Entrada> otraVez = {{"gamma", "10.9.9.3", "Base"}, {"alfa", "10.5.5.5", "Suyo"}};
    DeOtroPrograma(otraVez);
    v.mensajes.mensajes.clear();
    v.Deshacer();
    QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(otraVez));
    QCOMPARE(v.mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v.mensajes.mensajes[0].texto,
             QStringLiteral("Deshecho en parte: 1 servidor había cambiado en otro programa."));
}

// On only with a step to undo or redo, and off while a lookup waits or a sweep runs, when the keys
// do nothing either.
void PruebaDeshacer::estadoDeLosElementos() {
    Ventana v;
    QVERIFY(v.activa);
    TForm1& f = *v.f;
    QCOMPARE(v.Estados(), (QList<bool>{false, false}));
    v.Seleccionar("beta");
    Hijo<QAction>(f, "Eliminar")->trigger();
    QCOMPARE(v.Estados(), (QList<bool>{true, false}));

    QList<QList<bool>> durante;
    QByteArray ficheroDurante;
    v.resolvedor->Contestar("lento", "10.0.0.8", 300);
    QTimer::singleShot(100, &f, [&] {
        durante << v.Estados();
        ficheroDurante = LeerBytes(NombreFicheroDatos);
        v.Deshacer();
        durante << QList<bool>{LeerBytes(NombreFicheroDatos) == ficheroDurante};
    });
    v.Anadir(QStringLiteral("lento"));
    QCOMPARE(durante, (QList<QList<bool>>{{false, false}, {true}}));
    QCOMPARE(v.Estados(), (QList<bool>{true, false}));

    v.resolvedor->otros = ResolvedorDePrueba::Regla(std::optional<quint32>(), 200);
    durante.clear();
    QTimer::singleShot(100, &f, [&] { durante << v.Estados(); });
    QVERIFY(v.Barrido());
    QCOMPARE(durante, (QList<QList<bool>>{{false, false}}));
    QCOMPARE(v.Estados(), (QList<bool>{true, false}));

    // Three steps: the add, the sweep (which found every address changed) and the removal; each undone
    // in turn until none is left.
    QCOMPARE(f.Doc().Historia().PasosADeshacer(), 3);
    for (int i = 0; i < 3; ++i)
        v.Deshacer();
    QCOMPARE(v.Estados(), (QList<bool>{false, true}));
    QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(Cuatro));
    // The menu shows the same.
    QTimer::singleShot(0, &f, [&] {
        durante = {{Hijo<QAction>(f, "Deshacer")->isEnabled(), Hijo<QAction>(f, "Rehacer")->isEnabled()}};
        Hijo<QMenu>(f, "PopupMenuListView")->close();
    });
    Hijo<QMenu>(f, "PopupMenuListView")->exec(Hijo<VistaLista>(f, "ListView")->mapToGlobal(QPoint(10, 10)));
    QCOMPARE(durante, (QList<QList<bool>>{{false, true}}));
}

QTEST_MAIN(PruebaDeshacer)
#include "tst_deshacer.moc"
