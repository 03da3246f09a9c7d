#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

// The application object. Any exception that escapes an event handler ends up here and gets the
// default error report, owned by the main window; the event loop then goes on.
class Aplicacion : public QApplication {
    Q_OBJECT
public:
    Aplicacion(int& argc, char** argv);

    // The classic Windows style the pixel layout was drawn for, and Qt's own texts in Spanish.
    static void AplicarAspecto();

    void SetVentanaPrincipal(QWidget* ventana) { principal_ = ventana; }
    bool notify(QObject* receptor, QEvent* evento) override;

private:
    QPointer<QWidget> principal_;
};
