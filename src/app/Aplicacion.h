#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

// The application object.
//
// Exceptions: the rule is Dialogos::Protegido around every handler a connection or an event filter
// runs, which reports the error where it happened, before it crosses Qt's own frames (Qt does not
// promise to survive an exception thrown through them). notify() is the backstop for what no
// connection wraps, an event override that throws: it gives the same default error report and the
// event loop goes on. Keep both.
class Aplicacion : public QApplication {
    Q_OBJECT
public:
    // Qt's own options stay Qt's, but none may change the caption or the layout direction the
    // windows are drawn for: -qwindowtitle and -reverse are taken out of argv before Qt reads it.
    Aplicacion(int& argc, char** argv);

    static void QuitarOpcionesDeAspecto(int& argc, char** argv);
    // Qt's own texts (context menus, the command line's help) in Spanish, like the rest of the program.
    static void TraducirAlEspanol();
    // The classic Windows style the pixel layout was drawn for, and the Spanish texts.
    static void AplicarAspecto();

    void SetVentanaPrincipal(QWidget* ventana) { principal_ = ventana; }
    bool notify(QObject* receptor, QEvent* evento) override;

private:
    QPointer<QWidget> principal_;
};
