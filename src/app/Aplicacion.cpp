#include "app/Aplicacion.h"

#include "platform/Dialogos.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

#include <exception>

Aplicacion::Aplicacion(int& argc, char** argv) : QApplication(argc, argv) {
    // The taskbar name and the title of the error report; not the display name, which Qt would
    // append to every window caption.
    setApplicationName(QStringLiteral("Tolvena"));
    setDesktopFileName(QStringLiteral("tolvena"));
    AplicarAspecto();
}

void Aplicacion::AplicarAspecto() {
    // The layout is in pixels for the classic Windows controls: group box frames through their
    // titles, flat combo boxes. Qt's own Windows style draws them so on every platform.
    if (QStyle* estilo = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(estilo);
    // Qt's own texts (the edit fields' context menus) in Spanish, like the rest of the program.
    auto* traductor = new QTranslator(qApp);
    if (traductor->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(traductor);
}

bool Aplicacion::notify(QObject* receptor, QEvent* evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception& e) {
        Dialogos::ShowException(principal_.data(), e);
        return false;
    }
}
