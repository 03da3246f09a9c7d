// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/VentanaDePrueba.h"

#include "hostlist/Ansi.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/VigilanciaDatos.h"
#include "platform/TNMEcho.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Drives the real main window as a user would, with clicks and typed text, and reads back what it
// shows. The data file must be written before Abrir, because the window loads it while being
// created. `dir` has already made its temporary folder current by then, so the relative name lands
// there.
VentanaDePrueba::VentanaDePrueba(const std::vector<Entrada>& entradas) {
    EscribirBytes(NombreFicheroDatos, Fichero(entradas));
    Abrir();
}

// The window goes first: it may still use the resolver, and report to the recorder.
VentanaDePrueba::~VentanaDePrueba() {
    f.reset();
}

void VentanaDePrueba::ResolverTodoConElDePrueba() {
    // Kept in a member so that it lasts as long as the fixture; the destructor resets the window
    // before this is released.
    porDefecto_ = std::make_unique<TNMEcho::ResolvedorTemporal>(resolvedor);
}

bool VentanaDePrueba::Abrir(bool mostrar) {
    // On a second call the new window is built before the assignment deletes the old one, so reset
    // `f` first if the two must not overlap.
    f = std::make_unique<TForm1>();
    Hijo<TNMEcho>(*f, "Echo")->SetResolvedor(resolvedor);
    // Connected once the window exists, so a caption set during its construction is not in
    // `titulos`.
    QObject::connect(f.get(), &QWidget::windowTitleChanged, f.get(), [this](const QString& t) { titulos << t; });
    return mostrar && Mostrar();
}

bool VentanaDePrueba::Mostrar() {
    f->show();
    f->activateWindow();
    activa = QTest::qWaitForWindowActive(f.get());
    return activa;
}

QList<QByteArray> VentanaDePrueba::NombresDeLaLista() const {
    return Nombres(f->Lista());
}

QString VentanaDePrueba::Seleccionado() const {
    const int pos = f->EntradaSeleccionada();
    return pos < 0 ? QString() : AnsiAUnicode(En(pos).nombre);
}

QList<bool> VentanaDePrueba::EstadosDeSeleccion() const {
    return {Hijo<QAction>(*f, "Explorar")->isEnabled(), Hijo<QAction>(*f, "Eliminar")->isEnabled(),
            Hijo<QAction>(*f, "CopiarIP")->isEnabled(), Hijo<QAction>(*f, "CopiarNombre")->isEnabled(),
            Hijo<QAction>(*f, "ComprobarEste")->isEnabled()};
}

QPoint VentanaDePrueba::CentroDeFila(int fila) const {
    return Hijo<VistaLista>(*f, "ListView")->visualRect(f->Lista().index(fila, ListaEntradas::ColServidor)).center();
}

QPoint VentanaDePrueba::Vacio() const {
    const QWidget* v = Hijo<VistaLista>(*f, "ListView")->viewport();
    // Four pixels above the bottom edge, which is empty only while the rows do not reach that far.
    return {v->width() / 2, v->height() - 4};
}

void VentanaDePrueba::Pulsar(Qt::MouseButton boton, const QPoint& donde) {
    QTest::mouseClick(Hijo<VistaLista>(*f, "ListView")->viewport(), boton, {}, donde);
}

void VentanaDePrueba::PulsarEncabezado(const QString& titulo) {
    QHeaderView* h = Hijo<VistaLista>(*f, "ListView")->horizontalHeader();
    for (int s = 0; s < h->count(); ++s) {
        if (Hijo<VistaLista>(*f, "ListView")->model()->headerData(s, Qt::Horizontal).toString() == titulo) {
            // The middle of the section in viewport coordinates: one starting at 100 and 80 wide
            // is clicked at 140.
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(s) + h->sectionSize(s) / 2, h->height() / 2));
            return;
        }
    }
    // QFAIL marks the test as failed but returns only from this helper; the calling test goes on.
    QFAIL("no such column");
}

void VentanaDePrueba::MirarDatos() {
    auto* vigilancia = f->findChild<VigilanciaDatos*>();
    QVERIFY(vigilancia);
    vigilancia->MirarAhora();
    vigilancia->MirarAhora();
}

void VentanaDePrueba::Anadir(const QString& nombre) {
    Hijo<QLineEdit>(*f, "editNombreServidor")->setText(nombre);
    QTest::mouseClick(Hijo<QPushButton>(*f, "btnAnadir"), Qt::LeftButton);
}
