// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SelectorBusqueda.h"
#include "app/TForm1.h"
#include "app/VistaLista.h"
#include "hostlist/Ansi.h"
#include "hostlist/ListaEntradas.h"
#include "support/ApoyoPruebas.h"
#include "support/Hijo.h"
#include "support/VentanaDePrueba.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>
#include <optional>

namespace {

const QString NoValida = QStringLiteral("Búsqueda no válida");
const QString TituloError = QStringLiteral("Error!");
const QString NoHay = QStringLiteral("No se encontraron equivalencias");
const QString NoHayMas = QStringLiteral("No se encontraron más equivalencias");
const QString TituloFin = QStringLiteral("Fin de la búsqueda");

struct Servidor {
    const char* nombre;
    const char* ip;
    const char* tipo;
};

// By name (the order at start): alfa-web, beta-sol, delta-sol, gamma-web, omega-sol.
// By address: omega-sol, gamma-web, beta-sol, delta-sol, alfa-web.
const Servidor Servidores[] = {
    {"gamma-web", "10.0.0.2", "Web"}, {"alfa-web", "10.0.0.5", "Web"},  {"beta-sol", "10.0.0.3", "BD"},
    {"omega-sol", "10.0.0.1", "BD"},  {"delta-sol", "10.0.0.4", "Web"},
};

} // namespace

class PruebaBuscarVentana : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void campoDeSelector_data();
    void campoDeSelector();
    void textoVacio_data();
    void textoVacio();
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

private:
    void Abrir(bool conServidores = true);
    void Buscar(const QString& texto, const QString& campo = QStringLiteral("Servidor"));
    void Siguiente();
    QString Seleccionado() const;
    void EsperarMensaje(const QString& texto, const QString& titulo, Dialogos::Icono icono);

    std::unique_ptr<VentanaDePrueba> v_;
    TForm1* w_ = nullptr;
    // The search strip and the list, found by name as the window opens.
    QComboBox* buscarEn_ = nullptr;
    QLineEdit* texto_ = nullptr;
    QPushButton* buscar_ = nullptr;
    QPushButton* siguiente_ = nullptr;
    VistaLista* lista_ = nullptr;
};

void PruebaBuscarVentana::cleanup() {
    w_ = nullptr;
    v_.reset();
}

void PruebaBuscarVentana::Abrir(bool conServidores) {
    std::vector<Entrada> entradas;
    if (conServidores)
        for (const Servidor& s : Servidores)
            entradas.push_back({s.nombre, s.ip, s.tipo});
    v_ = std::make_unique<VentanaDePrueba>(entradas); // loads the data file as it is created
    w_ = v_->f.get();
    buscarEn_ = Hijo<QComboBox>(w_, "ComboBoxBuscar");
    texto_ = Hijo<QLineEdit>(w_, "EditBuscar");
    buscar_ = Hijo<QPushButton>(w_, "btnBuscar");
    siguiente_ = Hijo<QPushButton>(w_, "btnSiguiente");
    lista_ = Hijo<VistaLista>(w_, "ListView");
    QVERIFY(v_->activa);
    QCOMPARE(w_->Lista().Cuenta(), conServidores ? 5 : 0);
}

// A first search as the user makes it: the selector set, the text typed, the button clicked.
void PruebaBuscarVentana::Buscar(const QString& texto, const QString& campo) {
    buscarEn_->setCurrentText(campo);
    texto_->setFocus();
    texto_->selectAll();
    QTest::keyClick(texto_, Qt::Key_Delete);
    QTest::keyClicks(texto_, texto);
    QTest::mouseClick(buscar_, Qt::LeftButton);
}

void PruebaBuscarVentana::Siguiente() {
    QTest::mouseClick(siguiente_, Qt::LeftButton);
}

QString PruebaBuscarVentana::Seleccionado() const {
    return v_->Seleccionado();
}

void PruebaBuscarVentana::EsperarMensaje(const QString& texto, const QString& titulo, Dialogos::Icono icono) {
    QCOMPARE(v_->mensajes.mensajes.size(), size_t(1));
    const Dialogos::Mensaje m = v_->mensajes.mensajes.front();
    QCOMPARE(m.texto, texto);
    QCOMPARE(m.titulo, titulo);
    QCOMPARE(m.icono, icono);
    QCOMPARE(m.dueno, static_cast<QWidget*>(w_));
    v_->mensajes.mensajes.clear();
}

// An empty search text, by the button, by Enter and by the next-match button: refused with the
// warning and the focus back in the search text. The button leaves the current match as it was;
// Enter's key press ended it before the search refused the text; the next-match search ends it, as
// there is nothing left to go on with.
// Only the selector's exact captions choose a field.
void PruebaBuscarVentana::campoDeSelector_data() {
    QTest::addColumn<QString>("selector");
    QTest::addColumn<int>("campo");
    QTest::newRow("Dir. IP") << "Dir. IP" << int(ListaEntradas::ColIP);
    QTest::newRow("Servidor") << "Servidor" << int(ListaEntradas::ColServidor);
    QTest::newRow("Tipo") << "Tipo" << int(ListaEntradas::ColTipo);
    QTest::newRow("selector en minúsculas") << "servidor" << -1;
    QTest::newRow("selector en mayúsculas") << "TIPO" << -1;
    QTest::newRow("selector con un espacio") << "Servidor " << -1;
    QTest::newRow("selector vacío") << "" << -1;
}

void PruebaBuscarVentana::campoDeSelector() {
    QFETCH(QString, selector);
    QFETCH(int, campo);
    QCOMPARE(CampoDeSelector(selector), campo);
    QCOMPARE(CamposDeBusqueda(), (QStringList{"Dir. IP", "Servidor", "Tipo"}));
}

void PruebaBuscarVentana::textoVacio_data() {
    QTest::addColumn<int>("via");
    QTest::addColumn<bool>("sigueLaCoincidencia");
    QTest::newRow("botón Buscar") << 0 << true;
    QTest::newRow("Intro") << 1 << false;
    QTest::newRow("botón Siguiente") << 2 << false;
}

void PruebaBuscarVentana::textoVacio() {
    QFETCH(int, via);
    QFETCH(bool, sigueLaCoincidencia);
    Abrir();
    Buscar(QStringLiteral("sol"));
    const std::optional<int> pos = w_->Coincidencia();
    QVERIFY(pos);

    // Emptied without a key press (Delete or cut through the field's own menu, say).
    texto_->setText(QString());
    QVERIFY(siguiente_->isEnabled());
    if (via == 1) {
        texto_->setFocus();
        QTest::keyClick(texto_, Qt::Key_Return);
    } else {
        lista_->setFocus();
        QTest::mouseClick(via == 0 ? buscar_ : siguiente_, Qt::LeftButton);
    }
    EsperarMensaje(NoValida, TituloError, Dialogos::Icono::Advertencia);
    QVERIFY(texto_->hasFocus());
    QCOMPARE(w_->Coincidencia(), sigueLaCoincidencia ? pos : std::nullopt);
    QCOMPARE(siguiente_->isEnabled(), sigueLaCoincidencia);
    QCOMPARE(Seleccionado(), QStringLiteral("beta-sol"));
}

void PruebaBuscarVentana::teclaTerminaCoincidencia_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("texto");
    QTest::newRow("letra") << int(Qt::Key_X) << "solx";
    QTest::newRow("retroceso") << int(Qt::Key_Backspace) << "so";
    QTest::newRow("espacio") << int(Qt::Key_Space) << "sol ";
}

void PruebaBuscarVentana::teclaTerminaCoincidencia() {
    QFETCH(int, tecla);
    QFETCH(QString, texto);
    Abrir();
    Buscar(QStringLiteral("sol"));
    QVERIFY(siguiente_->isEnabled());
    QVERIFY(w_->Coincidencia());

    texto_->setFocus();
    texto_->end(false);
    QTest::keyClick(texto_, static_cast<Qt::Key>(tecla));
    QCOMPARE(texto_->text(), texto); // the field still gets the character
    QVERIFY(!siguiente_->isEnabled());
    QCOMPARE(w_->Coincidencia(), std::nullopt);
    QVERIFY(v_->mensajes.mensajes.empty());
}

// Ctrl+Enter types a line feed: it ends the match like any character, and searches nothing.
void PruebaBuscarVentana::ctrlEnterNoBusca() {
    Abrir();
    Buscar(QStringLiteral("sol"));
    QVERIFY(w_->Coincidencia());
    texto_->setFocus();
    QTest::keyClick(texto_, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(w_->Coincidencia(), std::nullopt);
    QVERIFY(!siguiente_->isEnabled());
    QVERIFY(v_->mensajes.mensajes.empty());
}

void PruebaBuscarVentana::enterBuscaUnaVez() {
    Abrir();
    texto_->setFocus();
    QTest::keyClicks(texto_, QStringLiteral("SOL"));
    QTest::keyClick(texto_, Qt::Key_Return);
    QVERIFY(v_->mensajes.mensajes.empty());
    QCOMPARE(Seleccionado(), QStringLiteral("beta-sol"));
    QVERIFY(lista_->hasFocus());
    QCOMPARE(w_->Coincidencia(), 1);
    QVERIFY(siguiente_->isEnabled());

    // Exactly one search per Enter: one report when nothing matches.
    texto_->setFocus();
    QTest::keyClicks(texto_, QStringLiteral("zz"));
    QTest::keyClick(texto_, Qt::Key_Enter);
    EsperarMensaje(NoHay, TituloFin, Dialogos::Icono::Informacion);
}

void PruebaBuscarVentana::primeraYSiguientesHastaElFinal() {
    Abrir();
    Buscar(QStringLiteral("Sol"));
    QCOMPARE(w_->Coincidencia(), 1);
    QCOMPARE(Seleccionado(), QStringLiteral("beta-sol"));
    QVERIFY(lista_->hasFocus());
    Siguiente();
    QCOMPARE(w_->Coincidencia(), 2);
    QCOMPARE(Seleccionado(), QStringLiteral("delta-sol"));
    QVERIFY(siguiente_->isEnabled());
    Siguiente();
    QCOMPARE(w_->Coincidencia(), 4);
    QCOMPARE(Seleccionado(), QStringLiteral("omega-sol"));
    QVERIFY(siguiente_->isEnabled());
    QVERIFY(v_->mensajes.mensajes.empty());

    // Past the last match: reported, no wrap-around, the highlight stays. The disabled button's focus
    // goes to the search text, not on to the name field, whose text a key would then replace.
    siguiente_->setFocus();
    Siguiente();
    EsperarMensaje(NoHayMas, TituloFin, Dialogos::Icono::Informacion);
    QVERIFY(!siguiente_->isEnabled());
    QVERIFY(texto_->hasFocus());
    QCOMPARE(w_->Coincidencia(), std::nullopt);
    QCOMPARE(Seleccionado(), QStringLiteral("omega-sol"));

    // Only a new first search starts from the top again.
    QTest::mouseClick(buscar_, Qt::LeftButton);
    QCOMPARE(w_->Coincidencia(), 1);
    QVERIFY(siguiente_->isEnabled());
}

void PruebaBuscarVentana::sinCoincidencias_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("texto ausente") << "Servidor"
                                   << "zeta";
    QTest::newRow("más largo que todo campo") << "Servidor" << QString(30, QLatin1Char('a'));
    QTest::newRow("selector en minúsculas") << "servidor"
                                            << "sol";
    QTest::newRow("el tipo no es el nombre") << "Tipo"
                                             << "sol";
}

void PruebaBuscarVentana::sinCoincidencias() {
    QFETCH(QString, campo);
    QFETCH(QString, texto);
    Abrir();
    // From a current match, so the failed search has something to end.
    Buscar(QStringLiteral("web"), QStringLiteral("Tipo"));
    QVERIFY(siguiente_->isEnabled());
    QVERIFY(v_->mensajes.mensajes.empty());

    Buscar(texto, campo);
    EsperarMensaje(NoHay, TituloFin, Dialogos::Icono::Informacion);
    QCOMPARE(w_->Coincidencia(), std::nullopt);
    QVERIFY(!siguiente_->isEnabled());
}

void PruebaBuscarVentana::listaVacia() {
    Abrir(false);
    Buscar(QStringLiteral("a"));
    EsperarMensaje(NoHay, TituloFin, Dialogos::Icono::Informacion);
    QVERIFY(!siguiente_->isEnabled());
    QCOMPARE(w_->Coincidencia(), std::nullopt);
}

void PruebaBuscarVentana::siguienteTrasReordenar() {
    Abrir();
    Buscar(QStringLiteral("web"), QStringLiteral("Tipo"));
    QCOMPARE(Seleccionado(), QStringLiteral("alfa-web"));
    QCOMPARE(w_->Coincidencia(), 0);

    // Re-sorted by address: omega-sol, gamma-web, beta-sol, delta-sol, alfa-web.
    w_->Lista().SetModoOrden(Orden::PorIP);
    w_->Lista().Vaciar();
    w_->Doc().CargarDatos();
    QCOMPARE(AnsiAUnicode(w_->Lista().EntradaEn(0).nombre), QStringLiteral("omega-sol"));

    // Goes on after position 0 of the new order, passing over the earlier match's new place.
    Siguiente();
    QCOMPARE(w_->Coincidencia(), 1);
    QCOMPARE(Seleccionado(), QStringLiteral("gamma-web"));
    Siguiente();
    QCOMPARE(Seleccionado(), QStringLiteral("delta-sol"));
    Siguiente();
    QCOMPARE(Seleccionado(), QStringLiteral("alfa-web"));
    QVERIFY(v_->mensajes.mensajes.empty());
}

void PruebaBuscarVentana::siguienteTrasCambiarTextoSinTecla() {
    Abrir();
    Buscar(QStringLiteral("sol"));
    QCOMPARE(Seleccionado(), QStringLiteral("beta-sol"));

    // As a paste through the field's own menu: no key press, so the match stays current.
    texto_->setText(QStringLiteral("WEB"));
    QVERIFY(siguiente_->isEnabled());
    Siguiente();
    QCOMPARE(Seleccionado(), QStringLiteral("gamma-web")); // not alfa-web, above the old match
    QCOMPARE(w_->Coincidencia(), 3);
    Siguiente();
    EsperarMensaje(NoHayMas, TituloFin, Dialogos::Icono::Informacion);
}

QTEST_MAIN(PruebaBuscarVentana)
#include "tst_buscarventana.moc"
