#include "app/TForm1.h"
#include "hostlist/Ansi.h"
#include "support/ApoyoPruebas.h"
#include "support/RegistroMensajes.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

const QString kNoValida = QStringLiteral("Búsqueda no válida");
const QString kTituloError = QStringLiteral("Error!");
const QString kNoHay = QStringLiteral("No se encontraron equivalencias");
const QString kNoHayMas = QStringLiteral("No se encontraron más equivalencias");
const QString kTituloFin = QStringLiteral("Fin de la búsqueda");

struct Servidor {
    const char* nombre;
    const char* ip;
    const char* tipo;
};

// By name (the order at start): alfa-web, beta-sol, delta-sol, gamma-web, omega-sol.
// By address: omega-sol, gamma-web, beta-sol, delta-sol, alfa-web.
const Servidor kServidores[] = {
    {"gamma-web", "10.0.0.2", "Web"}, {"alfa-web", "10.0.0.5", "Web"},  {"beta-sol", "10.0.0.3", "BD"},
    {"omega-sol", "10.0.0.1", "BD"},  {"delta-sol", "10.0.0.4", "Web"},
};

} // namespace

class TstBuscarVentana : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void vacioPorBoton();
    void vacioPorEnter();
    void teclaTerminaCoincidencia_data();
    void teclaTerminaCoincidencia();
    void ctrlEnterNoBusca();
    void enterBuscaUnaVez();
    void primeraYSiguientesHastaElFinal();
    void sinCoincidencias_data();
    void sinCoincidencias();
    void listaVacia();
    void siguienteTrasReordenar();
    void siguienteTrasCambiarTextoSinTecla();
    void siguienteConTextoVacio();

private:
    void Abrir(bool conServidores = true);
    void Buscar(const QString& texto, const QString& campo = QStringLiteral("Servidor"));
    void Siguiente();
    QString Seleccionado() const;
    void EsperarMensaje(const QString& texto, const QString& titulo, Dialogos::Icono icono);

    std::unique_ptr<DirectorioTemporal> dir_;
    std::unique_ptr<RegistroMensajes> registro_;
    std::unique_ptr<TForm1> w_;
};

void TstBuscarVentana::init() {
    dir_ = std::make_unique<DirectorioTemporal>();
    QVERIFY(dir_->Valido());
    registro_ = std::make_unique<RegistroMensajes>();
}

void TstBuscarVentana::cleanup() {
    w_.reset();
    registro_.reset();
    dir_.reset();
}

void TstBuscarVentana::Abrir(bool conServidores) {
    std::vector<QByteArray> lineas;
    if (conServidores)
        for (const Servidor& s : kServidores)
            lineas.insert(lineas.end(), {s.nombre, s.ip, s.tipo});
    EscribirBytes(dir_->Ruta(QStringLiteral("IP_Data.dat")), LineasCRLF(lineas));
    w_ = std::make_unique<TForm1>(); // loads the data file as it is created
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    QCOMPARE(w_->Lista().Cuenta(), conServidores ? 5 : 0);
}

// A first search as the user makes it: the selector set, the text typed, the button clicked.
void TstBuscarVentana::Buscar(const QString& texto, const QString& campo) {
    w_->ComboBoxBuscar->setCurrentText(campo);
    w_->EditBuscar->setFocus();
    w_->EditBuscar->selectAll();
    QTest::keyClick(w_->EditBuscar, Qt::Key_Delete);
    QTest::keyClicks(w_->EditBuscar, texto);
    QTest::mouseClick(w_->btnBuscar, Qt::LeftButton);
}

void TstBuscarVentana::Siguiente() {
    QTest::mouseClick(w_->btnSiguiente, Qt::LeftButton);
}

QString TstBuscarVentana::Seleccionado() const {
    const int pos = w_->EntradaSeleccionada();
    return pos < 0 ? QString() : AnsiAUnicode(w_->Lista().EntradaEn(pos).nombre);
}

void TstBuscarVentana::EsperarMensaje(const QString& texto, const QString& titulo, Dialogos::Icono icono) {
    QCOMPARE(registro_->mensajes.size(), size_t(1));
    const Dialogos::Mensaje m = registro_->mensajes.front();
    QCOMPARE(m.texto, texto);
    QCOMPARE(m.titulo, titulo);
    QCOMPARE(m.icono, icono);
    QCOMPARE(m.dueno, static_cast<QWidget*>(w_.get()));
    registro_->mensajes.clear();
}

void TstBuscarVentana::vacioPorBoton() {
    Abrir();
    Buscar(QStringLiteral("sol"));
    const int pos = w_->PosBusqueda();
    QVERIFY(w_->HayCoincidencia());

    // Emptied without a key press: the refusal leaves the current match as it was.
    w_->EditBuscar->setText(QString());
    w_->ListView->setFocus();
    QTest::mouseClick(w_->btnBuscar, Qt::LeftButton);
    EsperarMensaje(kNoValida, kTituloError, Dialogos::Icono::Advertencia);
    QVERIFY(w_->EditBuscar->hasFocus());
    QCOMPARE(w_->PosBusqueda(), pos);
    QVERIFY(w_->HayCoincidencia());
    QVERIFY(w_->btnSiguiente->isEnabled());
}

void TstBuscarVentana::vacioPorEnter() {
    Abrir();
    Buscar(QStringLiteral("sol"));
    QVERIFY(w_->btnSiguiente->isEnabled());
    const int pos = w_->PosBusqueda();

    w_->EditBuscar->setText(QString());
    w_->EditBuscar->setFocus();
    QTest::keyClick(w_->EditBuscar, Qt::Key_Return);
    EsperarMensaje(kNoValida, kTituloError, Dialogos::Icono::Advertencia);
    QVERIFY(w_->EditBuscar->hasFocus());
    // The key press itself ended the match before the search refused the text.
    QVERIFY(!w_->btnSiguiente->isEnabled());
    QVERIFY(!w_->HayCoincidencia());
    QCOMPARE(w_->PosBusqueda(), pos);
}

void TstBuscarVentana::teclaTerminaCoincidencia_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("texto");
    QTest::newRow("letter") << int(Qt::Key_X) << "solx";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "so";
    QTest::newRow("space") << int(Qt::Key_Space) << "sol ";
}

void TstBuscarVentana::teclaTerminaCoincidencia() {
    QFETCH(int, tecla);
    QFETCH(QString, texto);
    Abrir();
    Buscar(QStringLiteral("sol"));
    QVERIFY(w_->btnSiguiente->isEnabled());
    const int pos = w_->PosBusqueda();

    w_->EditBuscar->setFocus();
    w_->EditBuscar->end(false);
    QTest::keyClick(w_->EditBuscar, static_cast<Qt::Key>(tecla));
    QCOMPARE(w_->EditBuscar->text(), texto); // the field still gets the character
    QVERIFY(!w_->btnSiguiente->isEnabled());
    QVERIFY(!w_->HayCoincidencia());
    QCOMPARE(w_->PosBusqueda(), pos);
    QVERIFY(registro_->mensajes.empty());
}

// Ctrl+Enter types a line feed: it ends the match like any character, and searches nothing.
void TstBuscarVentana::ctrlEnterNoBusca() {
    Abrir();
    Buscar(QStringLiteral("sol"));
    QVERIFY(w_->HayCoincidencia());
    w_->EditBuscar->setFocus();
    QTest::keyClick(w_->EditBuscar, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!w_->HayCoincidencia());
    QVERIFY(!w_->btnSiguiente->isEnabled());
    QVERIFY(registro_->mensajes.empty());
}

void TstBuscarVentana::enterBuscaUnaVez() {
    Abrir();
    w_->EditBuscar->setFocus();
    QTest::keyClicks(w_->EditBuscar, QStringLiteral("SOL"));
    QTest::keyClick(w_->EditBuscar, Qt::Key_Return);
    QVERIFY(registro_->mensajes.empty());
    QCOMPARE(Seleccionado(), QStringLiteral("beta-sol"));
    QVERIFY(w_->ListView->hasFocus());
    QVERIFY(w_->HayCoincidencia());
    QVERIFY(w_->btnSiguiente->isEnabled());

    // Exactly one search per Enter: one report when nothing matches.
    w_->EditBuscar->setFocus();
    QTest::keyClicks(w_->EditBuscar, QStringLiteral("zz"));
    QTest::keyClick(w_->EditBuscar, Qt::Key_Enter);
    EsperarMensaje(kNoHay, kTituloFin, Dialogos::Icono::Informacion);
}

void TstBuscarVentana::primeraYSiguientesHastaElFinal() {
    Abrir();
    Buscar(QStringLiteral("Sol"));
    QCOMPARE(w_->PosBusqueda(), 1);
    QCOMPARE(Seleccionado(), QStringLiteral("beta-sol"));
    QVERIFY(w_->ListView->hasFocus());
    Siguiente();
    QCOMPARE(w_->PosBusqueda(), 2);
    QCOMPARE(Seleccionado(), QStringLiteral("delta-sol"));
    QVERIFY(w_->btnSiguiente->isEnabled());
    Siguiente();
    QCOMPARE(w_->PosBusqueda(), 4);
    QCOMPARE(Seleccionado(), QStringLiteral("omega-sol"));
    QVERIFY(w_->HayCoincidencia());
    QVERIFY(w_->btnSiguiente->isEnabled());
    QVERIFY(registro_->mensajes.empty());

    // Past the last match: reported, no wrap-around, the highlight stays. The disabled button's focus
    // goes to the search text, not on to the name field, whose text a key would then replace.
    w_->btnSiguiente->setFocus();
    Siguiente();
    EsperarMensaje(kNoHayMas, kTituloFin, Dialogos::Icono::Informacion);
    QVERIFY(!w_->btnSiguiente->isEnabled());
    QVERIFY(w_->EditBuscar->hasFocus());
    QVERIFY(!w_->HayCoincidencia());
    QCOMPARE(w_->PosBusqueda(), 5);
    QCOMPARE(Seleccionado(), QStringLiteral("omega-sol"));

    // Only a new first search starts from the top again.
    QTest::mouseClick(w_->btnBuscar, Qt::LeftButton);
    QCOMPARE(w_->PosBusqueda(), 1);
    QVERIFY(w_->btnSiguiente->isEnabled());
}

void TstBuscarVentana::sinCoincidencias_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("absent text") << "Servidor"
                                 << "zeta";
    QTest::newRow("longer than every field") << "Servidor" << QString(30, QLatin1Char('a'));
    QTest::newRow("selector in small letters") << "servidor"
                                               << "sol";
    QTest::newRow("type is not the name") << "Tipo"
                                          << "sol";
}

void TstBuscarVentana::sinCoincidencias() {
    QFETCH(QString, campo);
    QFETCH(QString, texto);
    Abrir();
    // From a current match, so the failed search has something to end.
    Buscar(QStringLiteral("web"), QStringLiteral("Tipo"));
    QVERIFY(w_->btnSiguiente->isEnabled());
    QVERIFY(registro_->mensajes.empty());

    Buscar(texto, campo);
    EsperarMensaje(kNoHay, kTituloFin, Dialogos::Icono::Informacion);
    QVERIFY(!w_->HayCoincidencia());
    QVERIFY(!w_->btnSiguiente->isEnabled());
    QCOMPARE(w_->PosBusqueda(), 5);
}

void TstBuscarVentana::listaVacia() {
    Abrir(false);
    Buscar(QStringLiteral("a"));
    EsperarMensaje(kNoHay, kTituloFin, Dialogos::Icono::Informacion);
    QVERIFY(!w_->btnSiguiente->isEnabled());
    QCOMPARE(w_->PosBusqueda(), 0);
}

void TstBuscarVentana::siguienteTrasReordenar() {
    Abrir();
    Buscar(QStringLiteral("web"), QStringLiteral("Tipo"));
    QCOMPARE(Seleccionado(), QStringLiteral("alfa-web"));
    QCOMPARE(w_->PosBusqueda(), 0);

    // Re-sorted by address: omega-sol, gamma-web, beta-sol, delta-sol, alfa-web.
    w_->Lista().SetModoOrden(1);
    w_->VaciarLista();
    w_->CargarDatos();
    QCOMPARE(AnsiAUnicode(w_->Lista().EntradaEn(0).nombre), QStringLiteral("omega-sol"));

    // Goes on after position 0 of the new order, passing over the earlier match's new place.
    Siguiente();
    QCOMPARE(w_->PosBusqueda(), 1);
    QCOMPARE(Seleccionado(), QStringLiteral("gamma-web"));
    Siguiente();
    QCOMPARE(Seleccionado(), QStringLiteral("delta-sol"));
    Siguiente();
    QCOMPARE(Seleccionado(), QStringLiteral("alfa-web"));
    QVERIFY(registro_->mensajes.empty());
}

void TstBuscarVentana::siguienteTrasCambiarTextoSinTecla() {
    Abrir();
    Buscar(QStringLiteral("sol"));
    QCOMPARE(Seleccionado(), QStringLiteral("beta-sol"));

    // As a paste through the field's own menu: no key press, so the match stays current.
    w_->EditBuscar->setText(QStringLiteral("WEB"));
    QVERIFY(w_->btnSiguiente->isEnabled());
    Siguiente();
    QCOMPARE(Seleccionado(), QStringLiteral("gamma-web")); // not alfa-web, above the old match
    QCOMPARE(w_->PosBusqueda(), 3);
    Siguiente();
    EsperarMensaje(kNoHayMas, kTituloFin, Dialogos::Icono::Informacion);
}

void TstBuscarVentana::siguienteConTextoVacio() {
    Abrir();
    Buscar(QStringLiteral("sol"));
    const int pos = w_->PosBusqueda();
    w_->ListView->setFocus();

    // Emptied without a key press (Delete through the field's menu, say).
    w_->EditBuscar->setText(QString());
    QVERIFY(w_->btnSiguiente->isEnabled());
    Siguiente();
    EsperarMensaje(kNoValida, kTituloError, Dialogos::Icono::Advertencia);
    QVERIFY(w_->EditBuscar->hasFocus());
    QVERIFY(!w_->HayCoincidencia());
    QVERIFY(!w_->btnSiguiente->isEnabled());
    QCOMPARE(w_->PosBusqueda(), pos);
    QCOMPARE(Seleccionado(), QStringLiteral("beta-sol"));
}

QTEST_MAIN(TstBuscarVentana)
#include "tst_buscarventana.moc"
