#include "app/TForm1.h"

#include "app/CentradoEnPantalla.h"
#include "platform/TNMEcho.h"
#include "checkall/TfrmComprobarTodos.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

bool TForm1::BarridoEnCurso() const {
    auto* barrido = qobject_cast<TfrmComprobarTodos*>(frmComprobarTodos_.data());
    return barrido && barrido->EnCurso();
}

void TForm1::ComprobarTodosClick() {
    // One sweep at a time; and not while this window's own lookup waits, whose result would
    // otherwise save the half-refilled list.
    if (BarridoEnCurso() || Echo->Ocupado())
        return;
    GuardarDatos();
    auto* barrido = new TfrmComprobarTodos(this, *this);
    frmComprobarTodos_ = barrido;
    // Over the main window, by both outer sizes, as the main window is centred on the screen.
    const QRect principal = frameGeometry();
    barrido->move(principal.topLeft() +
                  CentradoEnPantalla::PosicionCentrada(principal.size(), barrido->frameGeometry().size()));
    barrido->show();
    barrido->IniciarComprobacion();
    ActualizarComandosDeBarrido();
}

void TForm1::BarridoTerminado() {
    ActualizarComandosDeBarrido();
}

// While a sweep refills the list, nothing may save or reload it: the data file holds the whole
// list until the sweep's own last save.
void TForm1::ActualizarComandosDeBarrido() {
    const bool libre = !BarridoEnCurso();
    btnAnadir->setEnabled(libre);
    ComprobarTodos->setEnabled(libre);
    ListView->horizontalHeader()->setSectionsClickable(libre);
    // The menu keeps the states of the last press in the list, which Explorar shows.
    EstadoDelMenu(Explorar->isEnabled());
}
