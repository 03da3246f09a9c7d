// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

// The application object.
//
// Exceptions have two nets, and Qt needs both. The rule is Dialogos::Protegido around every handler
// that a connection or an event filter runs: an exception must not leave a slot that Qt called
// (Qt leaves that undefined), so it is reported right there. notify() is the backstop, for what
// no connection wraps: an event override that throws, which Qt lets reach notify(). Both give
// the same default error report, and the event loop goes on.
class Aplicacion : public QApplication {
    Q_OBJECT
public:
    // Qt's own options stay Qt's, but none may change the caption or the layout direction the
    // windows are drawn for: -qwindowtitle and -reverse are taken out of argv before Qt reads it.
    Aplicacion(int& argc, char** argv);

    static void QuitarOpcionesDeAspecto(int& argc, char** argv);
    // Every option Qt documents as its own (-platform, -display, -style and the rest, with their
    // values), so the command line can be judged before the window system is reached.
    static void QuitarOpcionesDeQt(int& argc, char** argv);
    // Qt's own texts (context menus, the command line's help) in Spanish, like the rest of the program.
    static void TraducirAlEspanol();
    // The classic Windows style the pixel layout was drawn for, and the Spanish texts.
    static void AplicarAspecto();

    void SetVentanaPrincipal(QWidget* ventana) { principal_ = ventana; }
    bool notify(QObject* receptor, QEvent* evento) override;

private:
    QPointer<QWidget> principal_;
};
