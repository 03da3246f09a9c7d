// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CierreConCajaAbierta.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#ifdef TOLVENA_CON_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace {

#ifdef TOLVENA_CON_XCB
// Null when Qt runs on a platform other than X11, such as Wayland; the constructor then installs
// no native filter and both atoms stay 0.
xcb_connection_t* ConexionX11() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::uint32_t Atomo(xcb_connection_t* conexion, const char* nombre) {
    // The 1 means only if it exists: an unknown name gives atom 0 instead of being created on the
    // server.
    const xcb_intern_atom_cookie_t pedido =
        xcb_intern_atom(conexion, 1, static_cast<std::uint16_t>(std::strlen(nombre)), nombre);
    xcb_intern_atom_reply_t* respuesta = xcb_intern_atom_reply(conexion, pedido, nullptr);
    const std::uint32_t atomo = respuesta ? respuesta->atom : 0;
    // xcb hands the reply over to the caller, and free accepts the null of a failed request.
    std::free(respuesta);
    return atomo;
}
#endif

} // namespace

CierreConCajaAbierta::CierreConCajaAbierta(QWidget& ventana) : ventana_(&ventana) {
    // On the application, not the window, because the key press goes to the box.
    qApp->installEventFilter(this);
#ifdef TOLVENA_CON_XCB
    if (xcb_connection_t* conexion = ConexionX11()) {
        protocolos_ = Atomo(conexion, "WM_PROTOCOLS");
        borrar_ = Atomo(conexion, "WM_DELETE_WINDOW");
        qApp->installNativeEventFilter(this);
    }
#endif
}

CierreConCajaAbierta::~CierreConCajaAbierta() {
    // QObject's destructor drops the ordinary event filter.
    qApp->removeNativeEventFilter(this);
}

// Queued: the request comes from inside the box's event handling.
void CierreConCajaAbierta::Pedir() {
    // With this as context, the call is dropped if the object dies first; the captured QPointer
    // covers the window's own end.
    QMetaObject::invokeMethod(
        this,
        [ventana = ventana_] {
            if (ventana)
                ventana->close();
        },
        Qt::QueuedConnection);
}

bool CierreConCajaAbierta::nativeEventFilter(const QByteArray& tipo, void* mensaje, qintptr*) {
#ifdef TOLVENA_CON_XCB
    // Without a modal box Qt delivers the close itself, and acting here too would ask twice.
    if (tipo != "xcb_generic_event_t" || !ventana_ || !QApplication::activeModalWidget())
        return false;
    const auto* evento = static_cast<const xcb_generic_event_t*>(mensaje);
    // The top bit marks events sent by another client, as a window manager's are: 161 & 0x7f = 33,
    // XCB_CLIENT_MESSAGE.
    if ((evento->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* cliente = static_cast<const xcb_client_message_event_t*>(mensaje);
    const QWindow* propia = ventana_->windowHandle();
    // WM_PROTOCOLS also carries other requests, such as focus, so the first data word must match
    // too. A close aimed at the box itself has another window id and is left alone.
    if (propia && cliente->format == 32 && cliente->type == protocolos_ && cliente->data.data32[0] == borrar_ &&
        cliente->window == propia->winId())
        Pedir();
#else
    Q_UNUSED(tipo);
    Q_UNUSED(mensaje);
#endif
    // Qt goes on dropping it: the window's close() is what acts.
    return false;
}

bool CierreConCajaAbierta::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && QApplication::activeModalWidget() && ventana_) {
        const auto* tecla = static_cast<const QKeyEvent*>(evento);
        // An exact match: Ctrl+Shift+Q passes through. Returning true keeps the key from the box.
        if (tecla->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Q)) {
            Pedir();
            return true;
        }
    }
    return QObject::eventFilter(objeto, evento);
}
