// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CambiosDestacados.h"
#include "app/ResumenComprobacion.h"
#include "app/TForm1.h"
#include "checkall/LectorFicheroTemp.h"
#include "checkall/TfrmComprobarTodos.h"
#include "hostlist/DatosFichero.h"
#include "platform/TNMEcho.h"
#include "support/LectorQueFalla.h"
#include "support/VentanaDePrueba.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolTip>
#include <QtTest>

#include <vector>

namespace {

const QByteArray NoEncontrado = QByteArrayLiteral("<Host not found>");
const QByteArray Larga = QByteArrayLiteral("2001:db8:1234:5678:9abc:def0:1234:5678");

// The main window over a given data file, every lookup (its own and the sweep's) answered by the
// test's resolver.
struct Ventana : VentanaDePrueba {
    explicit Ventana(const std::vector<Entrada>& entradas) : VentanaDePrueba(SinAbrir{}) {
        resolvedor->otros = ResolvedorDePrueba::Regla{}; // a name without a rule does not resolve
        ResolverTodoConElDePrueba();
        EscribirBytes(NombreFicheroDatos, Fichero(entradas));
        Abrir();
    }

    QModelIndex CeldaIP(const QByteArray& nombre) const {
        return f->Lista().index(f->Lista().PosicionDe(nombre), ListaEntradas::ColIP);
    }
    void Seleccionar(const QByteArray& nombre) {
        Hijo<VistaLista>(*f, "ListView")
            ->selectionModel()
            ->select(CeldaIP(nombre), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void ComprobarEste(const QByteArray& nombre) {
        Seleccionar(nombre);
        Hijo<QAction>(*f, "ComprobarEste")->trigger();
    }
    bool Negrita(const QModelIndex& celda) const {
        auto* destacados =
            qobject_cast<CambiosDestacados*>(Hijo<VistaLista>(*f, "ListView")->itemDelegateForIndex(celda));
        if (!destacados) // the view's own delegate, which draws in the model's font
            return celda.data(Qt::FontRole).value<QFont>().bold();
        QStyleOptionViewItem opcion;
        destacados->initStyleOption(&opcion, celda);
        return opcion.font.bold();
    }
    // What the tool tip shows when the pointer rests on the cell, as the view gets it.
    QString AyudaMostrada(const QModelIndex& celda) {
        const QPoint punto = Hijo<VistaLista>(*f, "ListView")->visualRect(celda).center();
        QHelpEvent evento(QEvent::ToolTip, punto, Hijo<VistaLista>(*f, "ListView")->viewport()->mapToGlobal(punto));
        // Left accepted only when a tip is shown.
        QCoreApplication::sendEvent(Hijo<VistaLista>(*f, "ListView")->viewport(), &evento);
        return evento.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // Starts a sweep and waits until its window is gone.
    bool Barrido(int ms = 20000) {
        Hijo<QAction>(*f, "ComprobarTodos")->trigger();
        QPointer<QWidget> v = f->frmComprobarTodos();
        return v && QTest::qWaitFor([&] { return v.isNull(); }, ms);
    }
};

const std::vector<Entrada> Tres = {
    {"alfa", "10.0.0.1", "Web"}, {"beta", NoEncontrado, "Correo"}, {"gamma", "10.0.0.3", "Base"}};

} // namespace

class PruebaDestacados : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCOMPARE(TNMEcho::EsperasActivas(), 0); }

    void unaComprobacion_data();
    void unaComprobacion();
    void direccionLarga();
    void siguenAlNombre();
    void resumen_data();
    void resumen();
    void barridoConCambios();
    void barridoSinCambios();
    void barridoConIPv6();
    void barridoInterrumpido();
    void barridoFallido();
};

void PruebaDestacados::unaComprobacion_data() {
    QTest::addColumn<QByteArray>("nombre");
    QTest::addColumn<QByteArray>("respuesta"); // not an address: the name no longer resolves
    QTest::addColumn<QByteArray>("ahora");
    QTest::addColumn<QString>("ayuda"); // empty: not in bold
    QTest::newRow("dirección nueva") << QByteArray("alfa") << QByteArray("10.0.0.9") << QByteArray("10.0.0.9")
                                     << QString("Antes: 10.0.0.1");
    QTest::newRow("la misma") << QByteArray("alfa") << QByteArray("10.0.0.1") << QByteArray("10.0.0.1") << QString();
    QTest::newRow("ya no resuelve") << QByteArray("alfa") << QByteArray("no") << NoEncontrado
                                    << QString("Antes: 10.0.0.1");
    QTest::newRow("vuelve a resolver") << QByteArray("beta") << QByteArray("10.0.0.2") << QByteArray("10.0.0.2")
                                       << QString("Antes: <Host not found>");
    QTest::newRow("sigue sin resolver") << QByteArray("beta") << QByteArray("no") << NoEncontrado << QString();
    // Too long for the cell: its whole text after the line of the address before.
    QTest::newRow("IPv6 larga") << QByteArray("alfa") << Larga << Larga << QString("Antes: 10.0.0.1\n" + Larga);
}

void PruebaDestacados::unaComprobacion() {
    QFETCH(QByteArray, nombre);
    QFETCH(QByteArray, respuesta);
    QFETCH(QByteArray, ahora);
    QFETCH(QString, ayuda);
    Ventana v(Tres);
    v.resolvedor->Contestar(nombre, respuesta);
    v.ComprobarEste(nombre);
    QCOMPARE(v.f->Lista().EntradaEn(v.f->Lista().PosicionDe(nombre)).ip, ahora);

    const QModelIndex celda = v.CeldaIP(nombre);
    QCOMPARE(v.Negrita(celda), !ayuda.isEmpty());
    QCOMPARE(v.AyudaMostrada(celda), ayuda);
    QCOMPARE(Hijo<CambiosDestacados>(v)->Cuenta(), ayuda.isEmpty() ? 0 : 1);
    // Only that cell: not its neighbours in the row, not the other rows.
    QVERIFY(!v.Negrita(celda.siblingAtColumn(ListaEntradas::ColServidor)));
    for (const QByteArray& otro : {QByteArray("alfa"), QByteArray("beta"), QByteArray("gamma")})
        if (otro != nombre)
            QVERIFY(!v.Negrita(v.CeldaIP(otro)));
    // The data file holds the entries alone (a name that did not resolve is not saved).
    std::vector<Entrada> guardadas = Tres;
    for (Entrada& e : guardadas)
        if (e.nombre == nombre && ahora != NoEncontrado)
            e.ip = ahora;
    QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(guardadas));
}

// An address too long for its cell keeps the column's width, shows cut in the middle, and is whole in
// the tool tip and on the clipboard; one that fits has no tool tip.
void PruebaDestacados::direccionLarga() {
    Ventana v({{"corta", "10.0.0.1", "Web"}, {"larga", Larga, "Web"}});
    QCOMPARE(Hijo<VistaLista>(v, "ListView")->columnWidth(ListaEntradas::ColIP), 100);
    const QModelIndex celda = v.CeldaIP("larga");
    QStyleOptionViewItem opcion;
    opcion.initFrom(Hijo<VistaLista>(v, "ListView"));
    opcion.widget = Hijo<VistaLista>(v, "ListView");
    opcion.rect = Hijo<VistaLista>(v, "ListView")->visualRect(celda);
    auto* destacados = qobject_cast<CambiosDestacados*>(Hijo<VistaLista>(v, "ListView")->itemDelegateForIndex(celda));
    QVERIFY(destacados);
    destacados->initStyleOption(&opcion, celda);
    const QString dibujada = opcion.text;
    const qsizetype corte = dibujada.indexOf(QChar(0x2026));
    QVERIFY2(corte > 0 && corte < dibujada.size() - 1, qPrintable(dibujada));
    QVERIFY(QString::fromLatin1(Larga).startsWith(dibujada.left(corte)));
    QVERIFY(QString::fromLatin1(Larga).endsWith(dibujada.mid(corte + 1)));
    QCOMPARE(v.AyudaMostrada(celda), QString::fromLatin1(Larga));
    QCOMPARE(v.AyudaMostrada(v.CeldaIP("corta")), QString());

    v.Seleccionar("larga");
    Hijo<QAction>(v, "CopiarIP")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(Larga));
}

// The bold follows its entry through a re-sort, goes with a later check that finds the address
// shown, and with the entry's removal.
void PruebaDestacados::siguenAlNombre() {
    Ventana v(Tres);
    v.resolvedor->Contestar("alfa", "10.0.0.9");
    v.resolvedor->Contestar("gamma", "10.0.0.0");
    v.ComprobarEste("alfa");
    v.ComprobarEste("gamma");
    QCOMPARE(v.f->Lista().PosicionDe("alfa"), 0);

    v.f->ListViewColumnClick(ListaEntradas::ColIP); // gamma 10.0.0.0 now before alfa 10.0.0.9
    QCOMPARE(v.f->Lista().ModoOrden(), Orden::PorIP);
    QVERIFY(v.f->Lista().PosicionDe("gamma") < v.f->Lista().PosicionDe("alfa"));
    QCOMPARE(v.AyudaMostrada(v.CeldaIP("alfa")), QStringLiteral("Antes: 10.0.0.1"));
    QCOMPARE(v.AyudaMostrada(v.CeldaIP("gamma")), QStringLiteral("Antes: 10.0.0.3"));
    QVERIFY(v.Negrita(v.CeldaIP("alfa")));
    QVERIFY(!v.Negrita(v.CeldaIP("beta")));

    // The same address again: no longer a change.
    v.ComprobarEste("alfa");
    QVERIFY(!v.Negrita(v.CeldaIP("alfa")));
    QCOMPARE(v.AyudaMostrada(v.CeldaIP("alfa")), QString());

    // Removed, and later back under the same name: plain.
    v.Seleccionar("gamma");
    Hijo<QAction>(v, "Eliminar")->trigger();
    QCOMPARE(v.f->Lista().PosicionDe("gamma"), -1);
    QCOMPARE(Hijo<CambiosDestacados>(v)->Cuenta(), 0);
    v.f->Lista().InsertarEntrada("gamma", "10.0.0.0", "Base");
    QVERIFY(!v.Negrita(v.CeldaIP("gamma")));
    QVERIFY(v.mensajes.mensajes.empty());
}

void PruebaDestacados::resumen_data() {
    QTest::addColumn<int>("nuevas");
    QTest::addColumn<int>("perdidas"); // names that no longer resolve
    QTest::addColumn<bool>("interrumpido");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("una") << 1 << 0 << false
                         << QString("Entradas comprobadas: 30\nCon dirección nueva: 1\nYa no resuelven: 0\n\n"
                                    "s0 10.0.0.1 → 10.1.0.1");
    QTest::newRow("interrumpido") << 1 << 1 << true
                                  << QString("Entradas comprobadas: 30 de 40\nCon dirección nueva: 1\nYa no "
                                             "resuelven: 1\n\ns0 10.0.0.1 → 10.1.0.1\n"
                                             "s1 10.0.0.2 → <Host not found>");
    QString veinte = "Entradas comprobadas: 30\nCon dirección nueva: 18\nYa no resuelven: 2\n";
    QString veintidos = "Entradas comprobadas: 30\nCon dirección nueva: 20\nYa no resuelven: 2\n";
    for (int i = 0; i < 20; ++i) {
        const QString linea = QString("\ns%1 10.0.0.%2 → %3")
                                  .arg(i)
                                  .arg(i + 1)
                                  .arg(i < 18 ? QString("10.1.0.%1").arg(i + 1) : NoEncontrado);
        veinte += linea;
        veintidos += QString("\ns%1 10.0.0.%2 → %3").arg(i).arg(i + 1).arg(QString("10.1.0.%1").arg(i + 1));
    }
    QTest::newRow("veinte, todas listadas") << 18 << 2 << false << veinte;
    QTest::newRow("veintidós: dos contadas") << 20 << 2 << false << veintidos + "\ny 2 más";
}

void PruebaDestacados::resumen() {
    QFETCH(int, nuevas);
    QFETCH(int, perdidas);
    QFETCH(bool, interrumpido);
    ResultadoBarrido r;
    r.total = 40;
    r.comprobadas = 30;
    r.interrumpido = interrumpido;
    for (int i = 0; i < nuevas + perdidas; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        r.cambios.push_back({"s" + QByteArray::number(i), "10.0.0." + n, i < nuevas ? "10.1.0." + n : NoEncontrado});
    }
    QTEST(ResumenComprobacion::Texto(r), "esperado");
    QCOMPARE(ResumenComprobacion::Titulo(r),
             interrumpido ? QStringLiteral("Comprobación interrumpida") : QStringLiteral("Comprobación terminada"));
}

// The sweep sets in bold what changed, plain what a single check had set in bold and the sweep found unchanged,
// and sums it up in a box owned by the main window.
void PruebaDestacados::barridoConCambios() {
    Ventana v({{"alfa", "10.0.0.1", "Web"},
               {"beta", "10.0.0.2", "Web"},
               {"gamma", NoEncontrado, "Base"},
               {"delta", "10.0.0.4", "Base"}});
    v.resolvedor->Contestar("delta", "10.0.0.40");
    v.ComprobarEste("delta");
    QVERIFY(v.Negrita(v.CeldaIP("delta")));

    v.resolvedor->Contestar("alfa", "10.9.0.1");
    v.resolvedor->Contestar("gamma", "10.9.0.3");
    // beta no longer resolves; delta keeps its address.
    QVERIFY(v.Barrido());
    QCOMPARE(v.AyudaMostrada(v.CeldaIP("alfa")), QStringLiteral("Antes: 10.0.0.1"));
    QCOMPARE(v.AyudaMostrada(v.CeldaIP("beta")), QStringLiteral("Antes: 10.0.0.2"));
    QCOMPARE(v.AyudaMostrada(v.CeldaIP("gamma")), QStringLiteral("Antes: <Host not found>"));
    QCOMPARE(v.AyudaMostrada(v.CeldaIP("delta")), QString());
    QVERIFY(!v.Negrita(v.CeldaIP("delta")));

    QTRY_COMPARE(v.mensajes.mensajes.size(), size_t(1));
    const Dialogos::Mensaje& m = v.mensajes.mensajes[0];
    QCOMPARE(m.dueno, v.f.get());
    QCOMPARE(m.titulo, QStringLiteral("Comprobación terminada"));
    QCOMPARE(m.icono, Dialogos::Icono::Informacion);
    // In the order checked, that is the data file's.
    QCOMPARE(m.texto, QStringLiteral("Entradas comprobadas: 4\nCon dirección nueva: 2\nYa no resuelven: 1\n\n"
                                     "alfa 10.0.0.1 → 10.9.0.1\nbeta 10.0.0.2 → <Host not found>\n"
                                     "gamma <Host not found> → 10.9.0.3"));
    // The box comes once the sweep window is gone.
    QVERIFY(!v.f->frmComprobarTodos());
}

void PruebaDestacados::barridoSinCambios() {
    Ventana v({{"alfa", "10.0.0.1", "Web"}, {"beta", NoEncontrado, "Web"}});
    v.resolvedor->Contestar("alfa", "10.0.0.1");
    QVERIFY(v.Barrido());
    QTest::qWait(20);
    QVERIFY(v.mensajes.mensajes.empty());
    QCOMPARE(Hijo<CambiosDestacados>(v)->Cuenta(), 0);
}

// A name with only an IPv6 address gets it, is in bold and summed up like any other; a dual-stack
// name keeps its IPv4 address; a typed IPv6 address stays itself without asking anybody.
void PruebaDestacados::barridoConIPv6() {
    Ventana v({{"2001:DB8::9", "2001:db8::9", "Web"}, {"dual", "10.0.0.6", "Web"}, {"solo6", "10.0.0.5", "Web"}});
    v.resolvedor->Contestar("dual", {"2001:db8::6", "10.0.0.6"});
    v.resolvedor->Contestar("solo6", {"2001:db8::5", "2001:db8::50"});
    QVERIFY(v.Barrido());
    QCOMPARE(v.resolvedor->pedidos, (std::vector<QByteArray>{"dual", "solo6"}));
    const std::vector<Entrada> despues = {
        {"2001:DB8::9", "2001:db8::9", "Web"}, {"dual", "10.0.0.6", "Web"}, {"solo6", "2001:db8::5", "Web"}};
    QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(despues));
    QVERIFY(v.Negrita(v.CeldaIP("solo6")));
    QCOMPARE(v.AyudaMostrada(v.CeldaIP("solo6")), QStringLiteral("Antes: 10.0.0.5"));
    QVERIFY(!v.Negrita(v.CeldaIP("dual")));
    QVERIFY(!v.Negrita(v.CeldaIP("2001:DB8::9")));
    QTRY_COMPARE(v.mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v.mensajes.mensajes[0].texto, QStringLiteral("Entradas comprobadas: 3\nCon dirección nueva: 1\nYa no "
                                                          "resuelven: 0\n\nsolo6 10.0.0.5 → 2001:db8::5"));
}

// Escape during a slow lookup: its result is kept and in bold, the rest come back as they were, and
// the summary says so.
void PruebaDestacados::barridoInterrumpido() {
    Ventana v(Tres);
    v.resolvedor->Contestar("alfa", "10.9.0.1", 200);
    v.resolvedor->alPreguntar = [&v](const QByteArray&) {
        QTimer::singleShot(0, v.f->frmComprobarTodos(),
                           [&v] { QTest::keyClick(v.f->frmComprobarTodos(), Qt::Key_Escape); });
    };
    QVERIFY(v.Barrido());
    QCOMPARE(v.resolvedor->pedidos, std::vector<QByteArray>{"alfa"});
    QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero({{"alfa", "10.9.0.1", "Web"}, Tres[1], Tres[2]}));
    QVERIFY(v.Negrita(v.CeldaIP("alfa")));
    QVERIFY(!v.Negrita(v.CeldaIP("gamma")));
    QTRY_COMPARE(v.mensajes.mensajes.size(), size_t(1));
    QCOMPARE(v.mensajes.mensajes[0].titulo, QStringLiteral("Comprobación interrumpida"));
    QCOMPARE(v.mensajes.mensajes[0].texto,
             QStringLiteral("Entradas comprobadas: 1 de 3\nCon dirección nueva: 1\nYa no resuelven: 0\n\n"
                            "alfa 10.0.0.1 → 10.9.0.1"));
}

// A sweep whose results are thrown away (the list loaded again after an error) leaves the bold cells as
// they were before it, and sums nothing up.
void PruebaDestacados::barridoFallido() {
    Ventana v(Tres);
    v.resolvedor->Contestar("gamma", "10.0.0.30");
    v.ComprobarEste("gamma");
    const LectorFicheroTemp::AbridorTemporal falla(
        LectorQueFalla::Abridor(2)); // on its third line, the second entry's name
    v.resolvedor->Contestar("alfa", "10.9.0.1");
    v.resolvedor->Contestar("gamma", "10.0.0.3");
    QVERIFY(v.Barrido());
    QCOMPARE(v.f->Lista().EntradaEn(v.f->Lista().PosicionDe("alfa")).ip, QByteArray("10.0.0.1"));
    QVERIFY(!v.Negrita(v.CeldaIP("alfa")));
    QCOMPARE(v.AyudaMostrada(v.CeldaIP("gamma")), QStringLiteral("Antes: 10.0.0.3"));
    QTest::qWait(20);
    QCOMPARE(v.mensajes.mensajes.size(), size_t(1)); // the error report alone
    QCOMPARE(v.mensajes.mensajes[0].titulo, QStringLiteral("Tolvena"));
}

QTEST_MAIN(PruebaDestacados)
#include "tst_destacados.moc"
