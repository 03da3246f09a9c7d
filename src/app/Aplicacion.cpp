#include "Aplicacion.h"

#include "Dialogos.h"

#include <exception>

Aplicacion::Aplicacion(int& argc, char** argv) : QApplication(argc, argv) {
    // The taskbar name and the title of the error report; not the display name, which Qt would
    // append to every window caption.
    setApplicationName(QStringLiteral("Tolvena"));
    setDesktopFileName(QStringLiteral("tolvena"));
}

bool Aplicacion::notify(QObject* receptor, QEvent* evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception& e) {
        Dialogos::ShowException(principal_.data(), e);
        return false;
    }
}
