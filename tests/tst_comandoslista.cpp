// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TForm1.h"
#include "checkall/TfrmComprobarTodos.h"
#include "hostlist/Ansi.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/VigilanciaDatos.h"
#include "support/ApoyoPruebas.h"
#include "support/VentanaDePrueba.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Three orders of the same four entries: by name, by address (the placeholder first), by type.
const std::vector<Entrada> Cuatro = {
    {"alfa", "10.0.0.30", "Web"},
    {"beta", "10.0.0.4", "Correo"},
    {"gamma", "10.0.0.100", "Base"},
    {"delta", "<Host not found>", "Web"},
};
const QList<QByteArray> PorNombre = {"alfa", "beta", "delta", "gamma"};
const QList<QByteArray> PorIP = {"delta", "beta", "alfa", "gamma"};
const QList<QByteArray> PorTipo = {"gamma", "beta", "alfa", "delta"};

// Server names of a data file, in the file's order.
QList<QByteArray> NombresDelFichero() {
    const QList<QByteArray> lineas = LeerBytes(NombreFicheroDatos).split('\n');
    QList<QByteArray> nombres;
    for (qsizetype i = 0; i + 1 < lineas.size(); i += 3)
        nombres << lineas[i].chopped(1);
    return nombres;
}

const QList<bool> Activos(5, true);
const QList<bool> Inactivos(5, false);

} // namespace

// Stands in for the desktop's browser: records what it was asked to open and the caption then.
class Navegador : public QObject {
    Q_OBJECT
public:
    explicit Navegador(QWidget* ventana) : ventana_(ventana) {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Abrir");
    }
    ~Navegador() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    QList<QUrl> urls;
    QStringList titulos;

public slots:
    void Abrir(const QUrl& url) {
        urls << url;
        titulos << ventana_->windowTitle();
    }

private:
    QWidget* ventana_;
};

class PruebaComandosLista : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("LC_ALL", "es_ES.UTF-8"); }

    void reordenaPorEncabezado();
    void encabezadoSinCambio_data();
    void encabezadoSinCambio();
    void reordenarConEscrituraFallida();

    void explorar_data();
    void explorar();
    void explorarPorDobleClic();
    void dobleClicEnVacio();

    void eliminarDelMedio();
    void eliminarLaUnica();
    void eliminarConEscrituraFallida();

    void copiar();
    void copiarSinSeleccion();

    void estadosDelMenu_data();
    void estadosDelMenu();
    void menuConListaVacia();
    void menuAlSoltarElBotonDerecho();
    void botonCentralNoSelecciona();
    void arrastrarNoMueveLaSeleccion();
    void copiarConTeclasNoEscribe_data();
    void copiarConTeclasNoEscribe();
    void menuDesdeTeclado();
    void duranteUnBarrido();
};

void PruebaComandosLista::reordenaPorEncabezado() {
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    QCOMPARE(a.NombresDeLaLista(), PorNombre);

    struct Paso {
        const char* titulo;
        Orden modo;
        QList<QByteArray> guardado; // the order before the click
        QList<QByteArray> lista;
    };
    const Paso pasos[] = {
        {"Dirección IP", Orden::PorIP, PorNombre, PorIP},
        {"Tipo", Orden::PorTipo, PorIP, PorTipo},
        {"Servidor", Orden::PorNombre, PorTipo, PorNombre},
    };
    for (const Paso& p : pasos) {
        a.PulsarFila(1);
        QCOMPARE(a->EntradaSeleccionada(), 1);
        a.PulsarEncabezado(QString::fromUtf8(p.titulo));
        QCOMPARE(a->Lista().ModoOrden(), p.modo);
        QCOMPARE(NombresDelFichero(), p.guardado);
        QCOMPARE(a.NombresDeLaLista(), p.lista);
        QCOMPARE(a->EntradaSeleccionada(), -1);
    }
    // The reload read back the whole entries, not just the names.
    QCOMPARE(a->Lista().EntradaEn(2), (Entrada{"delta", "<Host not found>", "Web"}));
    QVERIFY(a.mensajes.mensajes.empty());
}

void PruebaComandosLista::encabezadoSinCambio_data() {
    QTest::addColumn<int>("columna");
    QTest::newRow("el modo vigente") << int(ListaEntradas::ColServidor);
    QTest::newRow("la columna oculta de la clave") << int(ListaEntradas::ColOrden);
}

void PruebaComandosLista::encabezadoSinCambio() {
    QFETCH(int, columna);
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    a.PulsarFila(1);
    // The same entries in another order on disk: a save would rewrite them in list order, a reload
    // would reset the list. The change itself is taken in before the click's handler runs.
    const QByteArray ajeno = Fichero({Cuatro[3], Cuatro[2], Cuatro[1], Cuatro[0]});
    EscribirBytes(NombreFicheroDatos, ajeno);
    QTRY_COMPARE(LeerBytes(NombreFicheroDatos), ajeno);
    QTest::qWait(3 * VigilanciaDatos::IntervaloMs);
    QSignalSpy recargas(&a->Lista(), &QAbstractItemModel::modelReset);
    // The key column is zero wide, so no mouse can hit it; its header signal is what a click sends.
    emit Hijo<VistaLista>(a, "ListView")->horizontalHeader()->sectionClicked(columna);
    QCOMPARE(LeerBytes(NombreFicheroDatos), ajeno);
    QCOMPARE(recargas.count(), 0);
    QCOMPARE(a.NombresDeLaLista(), PorNombre);
    QCOMPARE(a->Lista().ModoOrden(), Orden::PorNombre);
    QCOMPARE(a->EntradaSeleccionada(), 1);
}

void PruebaComandosLista::reordenarConEscrituraFallida() {
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    // A directory in the data file's place: every save fails.
    QVERIFY(QFile::remove(NombreFicheroDatos));
    QVERIFY(QDir().mkdir(NombreFicheroDatos));
    a.PulsarEncabezado(QString::fromUtf8("Dirección IP"));
    QCOMPARE(a.mensajes.mensajes.size(), size_t(1));
    QCOMPARE(a.mensajes.mensajes[0].icono, Dialogos::Icono::Error);
    QCOMPARE(a.mensajes.mensajes[0].texto, ConFichero(QStringLiteral("File access denied."), NombreFicheroDatos));
    QCOMPARE(a->Lista().ModoOrden(), Orden::PorNombre);
    QCOMPARE(a.NombresDeLaLista(), PorNombre);
}

void PruebaComandosLista::explorar_data() {
    QTest::addColumn<QByteArray>("ip");
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("dirección punteada") << QByteArray("10.0.0.4") << QByteArray("http://10.0.0.4");
    // As a browser's address bar reads "http://" and the text: path, port, query and fragment kept.
    QTest::newRow("ruta y consulta") << QByteArray("10.0.0.1/a?b=c") << QByteArray("http://10.0.0.1/a?b=c");
    QTest::newRow("consulta y fragmento") << QByteArray("a?b#c") << QByteArray("http://a?b#c");
    QTest::newRow("puerto y fragmento") << QByteArray("srv:8080/x#y") << QByteArray("http://srv:8080/x#y");
    QTest::newRow("usuario") << QByteArray("yo@srv") << QByteArray("http://yo@srv");
    // Not hosts: they still go out as http URLs, never as a file, a program or an option.
    QTest::newRow("marcador") << QByteArray("<Host not found>") << QByteArray("http:%3CHost%20not%20found%3E");
    QTest::newRow("espacios") << QByteArray("mi host") << QByteArray("http:mi%20host");
    QTest::newRow("ruta local") << QByteArray("/etc/passwd") << QByteArray("http:/etc/passwd");
    QTest::newRow("vacía") << QByteArray("") << QByteArray("http:");
    // Another scheme's text ends as a host or a path of an http URL.
    QTest::newRow("otro esquema") << QByteArray("file:///etc/passwd") << QByteArray("http://file///etc/passwd");
    QTest::newRow("opción") << QByteArray("--help") << QByteArray("http:--help");
    // An IPv6 address in brackets, its zone as "%25" and the zone.
    QTest::newRow("IPv6") << QByteArray("2001:db8::5") << QByteArray("http://[2001:db8::5]/");
    QTest::newRow("IPv6 con zona") << QByteArray("fe80::1%eth0") << QByteArray("http://[fe80::1%25eth0]/");
    QTest::newRow("IPv4 dentro de IPv6") << QByteArray("::ffff:192.0.2.1") << QByteArray("http://[::ffff:192.0.2.1]/");
    QTest::newRow("no del todo IPv6") << QByteArray("2001:db8::5 x") << QByteArray("http:2001:db8::5%20x");
}

void PruebaComandosLista::explorar() {
    QFETCH(QByteArray, ip);
    QFETCH(QByteArray, url);
    VentanaDePrueba a({{"srv", ip, "Web"}});
    QVERIFY(a.activa);
    Navegador navegador(a.f.get());
    a.PulsarFila(0);
    Hijo<QAction>(a, "Explorar")->trigger();
    QCOMPARE(navegador.urls.size(), 1);
    const QUrl abierta = navegador.urls[0];
    QVERIFY(abierta.isValid());
    QCOMPARE(abierta.scheme(), QStringLiteral("http"));
    QCOMPARE(abierta.toEncoded(), url);
    QCOMPARE(navegador.titulos[0], QStringLiteral("Tolvena v1.1  (Explorando \"http://%1\")").arg(AnsiAUnicode(ip)));
    QCOMPARE(a->windowTitle(), QStringLiteral("Tolvena v1.1"));
    QCOMPARE(a->EntradaSeleccionada(), 0);
}

void PruebaComandosLista::explorarPorDobleClic() {
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    Navegador navegador(a.f.get());
    a.PulsarFila(0);
    QTest::mouseDClick(Hijo<VistaLista>(a, "ListView")->viewport(), Qt::LeftButton, {}, a.CentroDeFila(1));
    QCOMPARE(navegador.urls, QList<QUrl>{QUrl(QStringLiteral("http://10.0.0.4"))});
    QCOMPARE(navegador.titulos[0], QStringLiteral("Tolvena v1.1  (Explorando \"http://10.0.0.4\")"));
    QCOMPARE(a->windowTitle(), QStringLiteral("Tolvena v1.1"));
    QCOMPARE(a.EstadosDeSeleccion(), Activos);
}

void PruebaComandosLista::dobleClicEnVacio() {
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    Navegador navegador(a.f.get());
    QTest::mouseDClick(Hijo<VistaLista>(a, "ListView")->viewport(), Qt::LeftButton, {}, a.Vacio());
    QCOMPARE(a->EntradaSeleccionada(), -1);
    QVERIFY(navegador.urls.isEmpty());
    QCOMPARE(a->windowTitle(), QStringLiteral("Tolvena v1.2"));
    QCOMPARE(a.EstadosDeSeleccion(), Inactivos);
}

void PruebaComandosLista::eliminarDelMedio() {
    // Enough entries that the list scrolls; the one removed holds the only "Impresora".
    std::vector<Entrada> entradas;
    for (int i = 0; i < 30; ++i)
        entradas.push_back({QByteArray("srv") + QByteArray::number(i).rightJustified(2, '0'),
                            "10.0.1." + QByteArray::number(i), i == 20 ? "Impresora" : "Web"});
    VentanaDePrueba a(entradas);
    QVERIFY(a.activa);
    QTableView* lista = Hijo<VistaLista>(a, "ListView");
    QList<int> anchos;
    for (int c = 0; c < ListaEntradas::NumColumnas; ++c)
        anchos << lista->columnWidth(c);
    QVERIFY(Hijo<QComboBox>(a, "ComboBoxTipo")->findText(QStringLiteral("Impresora")) >= 0);

    lista->scrollTo(lista->model()->index(20, ListaEntradas::ColServidor));
    a.PulsarFila(20);
    QCOMPARE(a->EntradaSeleccionada(), 20);
    QVERIFY(!lista->viewport()->rect().intersects(lista->visualRect(lista->model()->index(0, 1))));
    Hijo<QAction>(a, "Eliminar")->trigger();

    QCOMPARE(a->Lista().Cuenta(), 29);
    QCOMPARE(a->Lista().PosicionDe("srv20"), -1);
    QVERIFY(!NombresDelFichero().contains("srv20"));
    QCOMPARE(NombresDelFichero().size(), 29);
    QCOMPARE(Hijo<QComboBox>(a, "ComboBoxTipo")->findText(QStringLiteral("Impresora")), -1);
    // The top of the list is highlighted, not the neighbour, and shown.
    QCOMPARE(a->EntradaSeleccionada(), 0);
    QCOMPARE(lista->currentIndex().row(), 0);
    QVERIFY(lista->hasFocus());
    QVERIFY(lista->viewport()->rect().intersects(lista->visualRect(lista->model()->index(0, 1))));
    for (int c = 0; c < ListaEntradas::NumColumnas; ++c)
        QCOMPARE(lista->columnWidth(c), anchos[c]);
}

void PruebaComandosLista::eliminarLaUnica() {
    VentanaDePrueba a({{"solo", "10.0.0.1", "Web"}});
    QVERIFY(a.activa);
    a.PulsarFila(0);
    Hijo<QAction>(a, "Eliminar")->trigger();
    QCOMPARE(a->Lista().Cuenta(), 0);
    QCOMPARE(LeerBytes(NombreFicheroDatos), QByteArray());
    QCOMPARE(a->EntradaSeleccionada(), -1);
    QCOMPARE(Hijo<QComboBox>(a, "ComboBoxTipo")->count(), 0);
}

// The entry is gone when the save fails: reported once, and no neighbour selected in its place, so a
// second command cannot act on another entry by mistake. Replacing an entry by name selects none either.
void PruebaComandosLista::eliminarConEscrituraFallida() {
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    a.PulsarFila(1);
    const QByteArray quitada = a->Lista().EntradaEn(1).nombre;
    QVERIFY(QFile::remove(NombreFicheroDatos));
    QVERIFY(QDir().mkdir(NombreFicheroDatos));
    Hijo<QAction>(a, "Eliminar")->trigger();
    QCOMPARE(a.mensajes.mensajes.size(), size_t(1));
    QCOMPARE(a.mensajes.mensajes[0].texto, ConFichero(QStringLiteral("File access denied."), NombreFicheroDatos));
    QCOMPARE(a->Lista().Cuenta(), 3);
    QCOMPARE(a->Lista().PosicionDe(quitada), -1);
    QCOMPARE(a->EntradaSeleccionada(), -1);

    a.PulsarFila(0);
    a->Lista().InsertarEntrada(a->Lista().EntradaEn(0).nombre, "10.9.9.9", "Otro");
    QCOMPARE(a->EntradaSeleccionada(), -1);
}

void PruebaComandosLista::copiar() {
    VentanaDePrueba a({{A("ñandú"), "10.0.0.7", "Web"}, {"zeta", "10.0.0.8", "Web"}});
    QVERIFY(a.activa);
    QClipboard* portapapeles = QGuiApplication::clipboard();
    a.PulsarFila(0);
    Hijo<QAction>(a, "CopiarIP")->trigger();
    QCOMPARE(portapapeles->text(), QStringLiteral("10.0.0.7"));
    Hijo<QAction>(a, "CopiarNombre")->trigger();
    QCOMPARE(portapapeles->text(), QString::fromUtf8("ñandú"));
    QVERIFY(!portapapeles->mimeData()->hasHtml());
    QCOMPARE(a->EntradaSeleccionada(), 0);
    QCOMPARE(a->windowTitle(), QStringLiteral("Tolvena v1.2"));
}

// Before the first press every item is enabled (the menu key can open the menu then), so each
// command must find out for itself that nothing is selected.
void PruebaComandosLista::copiarSinSeleccion() {
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    QCOMPARE(a.EstadosDeSeleccion(), Activos);
    QCOMPARE(a->EntradaSeleccionada(), -1);
    Navegador navegador(a.f.get());
    QClipboard* portapapeles = QGuiApplication::clipboard();
    portapapeles->setText(QStringLiteral("de antes"));
    const QByteArray datos = LeerBytes(NombreFicheroDatos);

    Hijo<QAction>(a, "CopiarIP")->trigger();
    Hijo<QAction>(a, "CopiarNombre")->trigger();
    Hijo<QAction>(a, "Explorar")->trigger();
    Hijo<QAction>(a, "Eliminar")->trigger();

    QCOMPARE(portapapeles->text(), QStringLiteral("de antes"));
    QVERIFY(navegador.urls.isEmpty());
    QCOMPARE(a->windowTitle(), QStringLiteral("Tolvena v1.2"));
    QCOMPARE(a->Lista().Cuenta(), 4);
    QCOMPARE(LeerBytes(NombreFicheroDatos), datos);
}

void PruebaComandosLista::estadosDelMenu_data() {
    QTest::addColumn<int>("boton");
    QTest::addColumn<bool>("enEntrada");
    QTest::newRow("izquierdo en una entrada") << int(Qt::LeftButton) << true;
    QTest::newRow("izquierdo en vacío") << int(Qt::LeftButton) << false;
    QTest::newRow("derecho en una entrada") << int(Qt::RightButton) << true;
    QTest::newRow("derecho en vacío") << int(Qt::RightButton) << false;
}

void PruebaComandosLista::estadosDelMenu() {
    QFETCH(int, boton);
    QFETCH(bool, enEntrada);
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    QMenu* menu = Hijo<QMenu>(a, "PopupMenuListView");
    QList<bool> alAbrir;
    bool todosAlAbrir = false;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        alAbrir = a.EstadosDeSeleccion();
        todosAlAbrir = Hijo<QAction>(a, "ComprobarTodos")->isEnabled();
        QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
    });
    // The states start the other way round, so the press under test has to change them: all
    // enabled before the first press, and none after a press with nothing selected.
    if (enEntrada)
        a.Pulsar(Qt::LeftButton, a.Vacio());
    QCOMPARE(a.EstadosDeSeleccion(), enEntrada ? Inactivos : Activos);

    const auto b = static_cast<Qt::MouseButton>(boton);
    a.Pulsar(b, enEntrada ? a.CentroDeFila(1) : a.Vacio());
    const QList<bool> esperados = enEntrada ? Activos : Inactivos;
    QCOMPARE(a->EntradaSeleccionada(), enEntrada ? 1 : -1);
    QCOMPARE(a.EstadosDeSeleccion(), esperados);
    QVERIFY(Hijo<QAction>(a, "ComprobarTodos")->isEnabled());
    if (b == Qt::RightButton) {
        QCOMPARE(alAbrir, esperados);
        QVERIFY(todosAlAbrir);
        QTRY_VERIFY(!menu->isVisible());
    } else {
        QVERIFY(alAbrir.isEmpty());
    }
}

void PruebaComandosLista::menuConListaVacia() {
    VentanaDePrueba a;
    QVERIFY(a.activa);
    QMenu* menu = Hijo<QMenu>(a, "PopupMenuListView");
    bool todosAlAbrir = false;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        todosAlAbrir = Hijo<QAction>(a, "ComprobarTodos")->isEnabled();
        QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
    });
    a.Pulsar(Qt::RightButton, a.Vacio());
    QVERIFY(todosAlAbrir);
    QCOMPARE(a.EstadosDeSeleccion(), Inactivos);
    QTRY_VERIFY(!menu->isVisible());
}

// The menu opens where the right button comes up, after the press chose the entry: a press, a
// movement and a release never pick an item by themselves.
void PruebaComandosLista::menuAlSoltarElBotonDerecho() {
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    QMenu* menu = Hijo<QMenu>(a, "PopupMenuListView");
    QSignalSpy elegidos(menu, &QMenu::triggered);
    QWidget* vista = Hijo<VistaLista>(a, "ListView")->viewport();
    const QPoint pulsado = a.CentroDeFila(1);
    const QPoint soltado = pulsado + QPoint(20, 32);
    const QByteArray datos = LeerBytes(NombreFicheroDatos);

    QTest::mousePress(vista, Qt::RightButton, {}, pulsado);
    QCOMPARE(a->EntradaSeleccionada(), 1);
    QCOMPARE(a.EstadosDeSeleccion(), Activos);
    QVERIFY(!menu->isVisible());
    QMouseEvent mover(QEvent::MouseMove, soltado, vista->mapToGlobal(soltado), Qt::NoButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vista, &mover);
    QVERIFY(!menu->isVisible());
    QTest::mouseRelease(vista, Qt::RightButton, {}, soltado);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), vista->mapToGlobal(soltado));
    menu->close();
    QCOMPARE(elegidos.count(), 0);
    QCOMPARE(a.NombresDeLaLista(), PorNombre);
    QCOMPARE(LeerBytes(NombreFicheroDatos), datos);
    QCOMPARE(a->EntradaSeleccionada(), 1);

    // On the header too, and not on the press that some platforms announce as a menu request.
    QWidget* cabecera = Hijo<VistaLista>(a, "ListView")->horizontalHeader()->viewport();
    const QPoint enCabecera(150, cabecera->height() / 2);
    QContextMenuEvent anuncio(QContextMenuEvent::Mouse, enCabecera, cabecera->mapToGlobal(enCabecera));
    QTest::mousePress(cabecera, Qt::RightButton, {}, enCabecera);
    QApplication::sendEvent(cabecera, &anuncio);
    QVERIFY(!menu->isVisible());
    QTest::mouseRelease(cabecera, Qt::RightButton, {}, enCabecera);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), cabecera->mapToGlobal(enCabecera));
    menu->close();
    QCOMPARE(elegidos.count(), 0);
}

// The middle button leaves the selection alone, but its press sets the menu's states like any other.
void PruebaComandosLista::botonCentralNoSelecciona() {
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    a.Pulsar(Qt::LeftButton, a.Vacio());
    QCOMPARE(a.EstadosDeSeleccion(), Inactivos);
    Hijo<VistaLista>(a, "ListView")->setFocus();
    QTest::keyClick(Hijo<VistaLista>(a, "ListView"), Qt::Key_Down); // selects without a press
    const int seleccionada = a->EntradaSeleccionada();
    QVERIFY(seleccionada >= 0);
    QCOMPARE(a.EstadosDeSeleccion(), Inactivos);

    const int otra = seleccionada == 2 ? 3 : 2;
    a.Pulsar(Qt::MiddleButton, a.CentroDeFila(otra));
    QCOMPARE(a->EntradaSeleccionada(), seleccionada);
    QCOMPARE(Hijo<VistaLista>(a, "ListView")->currentIndex().row(), seleccionada);
    QCOMPARE(a.EstadosDeSeleccion(), Activos);
    QTest::mouseDClick(Hijo<VistaLista>(a, "ListView")->viewport(), Qt::MiddleButton, {}, a.CentroDeFila(otra));
    QCOMPARE(a->EntradaSeleccionada(), seleccionada);
    QVERIFY(!Hijo<QMenu>(a, "PopupMenuListView")->isVisible());
}

// The press chooses the entry; moving with the button held and releasing on another row does not
// change it, so a command that follows acts on the entry the user pressed.
void PruebaComandosLista::arrastrarNoMueveLaSeleccion() {
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    QWidget* vista = Hijo<VistaLista>(a, "ListView")->viewport();
    QTest::mousePress(vista, Qt::LeftButton, {}, a.CentroDeFila(0));
    for (const int fila : {1, 2, 3}) {
        const QPoint p = a.CentroDeFila(fila);
        QMouseEvent mover(QEvent::MouseMove, p, vista->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vista, &mover);
    }
    QTest::mouseRelease(vista, Qt::LeftButton, {}, a.CentroDeFila(3));
    QCOMPARE(a->EntradaSeleccionada(), 0);
    QCOMPARE(Hijo<VistaLista>(a, "ListView")->currentIndex().row(), 0);
    Hijo<QAction>(a, "Eliminar")->trigger();
    QCOMPARE(a.NombresDeLaLista(), (QList<QByteArray>{"beta", "delta", "gamma"}));
}

void PruebaComandosLista::copiarConTeclasNoEscribe_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<bool>("conSeleccion");
    QTest::newRow("Ctrl+C, entrada seleccionada") << int(Qt::Key_C) << true;
    QTest::newRow("Ctrl+C, ninguna seleccionada") << int(Qt::Key_C) << false;
    QTest::newRow("Ctrl+Insert, entrada seleccionada") << int(Qt::Key_Insert) << true;
}

// Only "Copiar &IP" and "Copiar &Nombre" write the clipboard, not the view's own copy key.
void PruebaComandosLista::copiarConTeclasNoEscribe() {
    QFETCH(int, tecla);
    QFETCH(bool, conSeleccion);
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    a.Pulsar(Qt::LeftButton, conSeleccion ? a.CentroDeFila(1) : a.Vacio());
    QTableView* lista = Hijo<VistaLista>(a, "ListView");
    lista->setFocus();
    lista->setCurrentIndex(lista->model()->index(1, ListaEntradas::ColServidor));
    if (!conSeleccion)
        lista->selectionModel()->clearSelection();
    QClipboard* portapapeles = QGuiApplication::clipboard();
    portapapeles->setText(QStringLiteral("de antes"));
    QTest::keyClick(lista, static_cast<Qt::Key>(tecla), Qt::ControlModifier);
    QCOMPARE(portapapeles->text(), QStringLiteral("de antes"));
}

// The menu key opens the menu at the list's corner with the states the last press left, even
// when the keyboard has selected an entry since.
void PruebaComandosLista::menuDesdeTeclado() {
    VentanaDePrueba a(Cuatro);
    QVERIFY(a.activa);
    QTableView* lista = Hijo<VistaLista>(a, "ListView");
    QMenu* menu = Hijo<QMenu>(a, "PopupMenuListView");
    QList<bool> alAbrir;
    QPoint donde;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] { alAbrir = a.EstadosDeSeleccion(); });
    const auto teclaMenu = [&] {
        // What the window sends the focused list for the menu key.
        QContextMenuEvent evento(QContextMenuEvent::Keyboard, QPoint(5, 5), lista->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(lista, &evento);
        QTRY_VERIFY(menu->isVisible());
        donde = menu->pos();
        menu->close();
        QTRY_VERIFY(!menu->isVisible());
    };

    lista->setFocus();
    teclaMenu();
    QCOMPARE(alAbrir, Activos);
    QCOMPARE(donde, lista->mapToGlobal(QPoint(0, 0)));

    a.Pulsar(Qt::LeftButton, a.Vacio());
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_Down);
    QVERIFY(a->EntradaSeleccionada() >= 0);
    teclaMenu();
    QCOMPARE(alAbrir, Inactivos);

    QTest::keyClick(lista, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), lista->mapToGlobal(QPoint(0, 0)));
    menu->close();
}

// While a sweep refills the list, the press keeps removing and re-checking off and the commands
// that save or reload do nothing; browsing and copying stay.
void PruebaComandosLista::duranteUnBarrido() {
    // Numeric names resolve to themselves, so the sweep needs no name service.
    std::vector<Entrada> entradas;
    for (int i = 1; i <= 20; ++i)
        entradas.push_back({"10.0.0." + QByteArray::number(i), "10.0.0." + QByteArray::number(i), "Web"});
    VentanaDePrueba a(entradas);
    QVERIFY(a.activa);
    Hijo<QAction>(a, "ComprobarTodos")->trigger();
    auto* barrido = qobject_cast<TfrmComprobarTodos*>(a->frmComprobarTodos());
    QVERIFY(barrido);
    QTRY_VERIFY(a->Lista().Cuenta() >= 2);
    QVERIFY(barrido->EnCurso());

    a.PulsarFila(0);
    QCOMPARE(a->EntradaSeleccionada(), 0);
    QCOMPARE(a.EstadosDeSeleccion(), (QList<bool>{true, false, true, true, false}));
    const int cuenta = a->Lista().Cuenta();
    a->EliminarClick();
    a->ListViewColumnClick(ListaEntradas::ColIP);
    QCOMPARE(a->Lista().Cuenta(), cuenta);
    QCOMPARE(a->Lista().ModoOrden(), Orden::PorNombre);

    QTRY_VERIFY_WITH_TIMEOUT(!a->frmComprobarTodos(), 10000);
    QCOMPARE(a->Lista().Cuenta(), 20);
    a.PulsarFila(0);
    QCOMPARE(a.EstadosDeSeleccion(), Activos);
    QVERIFY(a.mensajes.mensajes.empty());
}

QTEST_MAIN(PruebaComandosLista)
#include "tst_comandoslista.moc"
