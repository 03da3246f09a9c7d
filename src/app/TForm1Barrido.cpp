#include "TForm1.h"

#include "Dialogos.h"
#include "TNMEcho.h"
#include "TfrmComprobarTodos.h"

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
    Dialogos::Protegido(this, [this] {
        GuardarDatos();
        auto* barrido = new TfrmComprobarTodos(this, *this);
        frmComprobarTodos_ = barrido;
        const QRect principal = frameGeometry();
        const QRect nueva = barrido->frameGeometry();
        barrido->move(principal.left() + principal.width() / 2 - nueva.width() / 2,
                      principal.top() + principal.height() / 2 - nueva.height() / 2);
        barrido->show();
        barrido->IniciarComprobacion();
        ActualizarComandosDeBarrido();
    });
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
    // These two otherwise follow the selection of the last press in the list, as Explorar does.
    Eliminar->setEnabled(libre && Explorar->isEnabled());
    ComprobarEste->setEnabled(libre && Explorar->isEnabled());
}
