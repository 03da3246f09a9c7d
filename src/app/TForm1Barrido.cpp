// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TForm1.h"

#include "app/CambiosDestacados.h"
#include "app/CentradoEnPantalla.h"
#include "app/ImportarLista.h"
#include "app/ResumenComprobacion.h"
#include "checkall/MotorBarrido.h"
#include "checkall/TfrmComprobarTodos.h"
#include "platform/Dialogos.h"
#include "platform/TNMEcho.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

void TForm1::ComprobarTodosClick() {
    // One sweep at a time; and not while this window's own lookup waits, whose result would
    // otherwise save the half-refilled list.
    if (BarridoEnCurso() || Echo->Consultando())
        return;
    std::unique_ptr<SesionBarrido> sesion = Doc().EmpezarBarrido();
    if (!sesion) {
        Dialogos::MessageBox(this, QStringLiteral("Otra ventana está comprobando esta lista."),
                             QStringLiteral("Tolvena"), Dialogos::Icono::Informacion);
        return;
    }
    // A save cancelled while another program held the list: no sweep starts (the session goes
    // with its lock).
    if (!Doc().GuardarDatos())
        return;
    barrido_ = std::move(sesion);
    auto* barrido = new TfrmComprobarTodos(this, *barrido_);
    frmComprobarTodos_ = barrido;
    // Over the main window, by both outer sizes, as the main window is centred on the screen.
    const QRect principal = frameGeometry();
    barrido->move(principal.topLeft() +
                  CentradoEnPantalla::PosicionCentrada(principal.size(), barrido->frameGeometry().size()));
    // Shown and given the focus, as a new window is, so Escape stops the sweep from the keyboard.
    barrido->show();
    barrido->activateWindow();
    Destacados->EmpezarBarrido();
    connect(&barrido->Motor(), &MotorBarrido::EntradaComprobada, Destacados, &CambiosDestacados::Destacar);
    connect(&barrido->Motor(), &MotorBarrido::Terminado, this, &TForm1::BarridoTerminado);
    barrido->IniciarComprobacion();
    ActualizarComandos();
}

void TForm1::BarridoTerminado(const ResultadoBarrido& resultado) {
    // After its last save: the addresses it changed become a step of the history, and the lock goes.
    barrido_.reset();
    ActualizarComandos();
    if (resultado.recargada)
        Destacados->DeshacerBarrido();
    if (!resultado.avisar || resultado.recargada || resultado.cambios.empty())
        return;
    // Once the sweep's tick has returned and its window is gone.
    QMetaObject::invokeMethod(
        this,
        [this, titulo = ResumenComprobacion::Titulo(resultado), texto = ResumenComprobacion::Texto(resultado)] {
            Dialogos::MessageBox(this, texto, titulo, Dialogos::Icono::Informacion);
        },
        Qt::QueuedConnection);
}

// Closing the main window stops a sweep first, with no summary: the results found so far are kept,
// the rest keep their old addresses, and the list is saved.
void TForm1::DetenerBarridoAntesDeCerrar() {
    if (auto* barrido = qobject_cast<TfrmComprobarTodos*>(frmComprobarTodos_.data()))
        barrido->Detener(false);
}
