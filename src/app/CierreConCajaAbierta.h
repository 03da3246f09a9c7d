// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>

// While it lives, the requests to close `ventana` that a modal box over it would make Qt drop reach
// the window's own close(): the window manager's close (WM_DELETE_WINDOW on X11) and Ctrl+Q pressed
// in the box. The window's close handler then decides what the box's end means.
class CierreConCajaAbierta : public QObject, public QAbstractNativeEventFilter {
public:
    explicit CierreConCajaAbierta(QWidget& ventana);
    ~CierreConCajaAbierta() override;
    CierreConCajaAbierta(const CierreConCajaAbierta&) = delete;
    CierreConCajaAbierta& operator=(const CierreConCajaAbierta&) = delete;

    bool nativeEventFilter(const QByteArray& tipo, void* mensaje, qintptr* resultado) override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Pedir();

    QPointer<QWidget> ventana_;
    // The X11 atoms of a close request, 0 where there is no X11.
    std::uint32_t protocolos_ = 0;
    std::uint32_t borrar_ = 0;
};
