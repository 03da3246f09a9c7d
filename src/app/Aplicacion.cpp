// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Aplicacion.h"

#include "platform/Dialogos.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

#include <cstring>
#include <exception>

namespace {

// As QGuiApplication, QApplication and the X11 platform list them.
constexpr const char* OpcionesDeQtConValor[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "geometry", "qwindowicon",
    "icon",     "qwindowtitle",       "title",         "session", "display",         "name",     "visual",
    "style",    "stylesheet",         "qmljsdebugger"};
constexpr const char* OpcionesDeQtSinValor[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

int& SinOpcionesDeAspecto(int& argc, char** argv) {
    Aplicacion::QuitarOpcionesDeAspecto(argc, argv);
    return argc;
}

} // namespace

Aplicacion::Aplicacion(int& argc, char** argv) : QApplication(SinOpcionesDeAspecto(argc, argv), argv) {
    // The taskbar name and the title of the error report; not the display name, which Qt would
    // append to every window caption.
    setApplicationName(QStringLiteral("Tolvena"));
    setApplicationVersion(QStringLiteral(TOLVENA_VERSION));
    setDesktopFileName(QStringLiteral(TOLVENA_ID));
    AplicarAspecto();
}

void Aplicacion::QuitarOpcionesDeAspecto(int& argc, char** argv) {
    // Qt takes both one and two dashes; -qwindowtitle takes the next argument as its value.
    const auto es = [](const char* arg, const char* nombre) {
        if (arg[0] != '-')
            return false;
        const char* sin = arg[1] == '-' ? arg + 2 : arg + 1;
        return std::strcmp(sin, nombre) == 0;
    };
    int quedan = argc > 0 ? 1 : 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            // What follows is ours, as Qt leaves it.
            while (i < argc)
                argv[quedan++] = argv[i++];
            break;
        }
        if (es(argv[i], "qwindowtitle")) {
            ++i;
            continue;
        }
        if (es(argv[i], "reverse"))
            continue;
        argv[quedan++] = argv[i];
    }
    if (argc > 0)
        argv[quedan] = nullptr;
    argc = quedan;
}

void Aplicacion::QuitarOpcionesDeQt(int& argc, char** argv) {
    int quedan = argc > 0 ? 1 : 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) {
            while (i < argc)
                argv[quedan++] = argv[i++];
            break;
        }
        if (arg[0] != '-' || arg[1] == '\0') {
            argv[quedan++] = argv[i];
            continue;
        }
        // One dash or two, as Qt takes them; a value after a space or after "=".
        const char* sin = arg[1] == '-' ? arg + 2 : arg + 1;
        const char* igual = std::strchr(sin, '=');
        const size_t largo = igual ? static_cast<size_t>(igual - sin) : std::strlen(sin);
        const auto es = [&](const char* nombre) {
            return std::strlen(nombre) == largo && std::strncmp(sin, nombre, largo) == 0;
        };
        bool deQt = false;
        for (const char* nombre : OpcionesDeQtConValor)
            if (es(nombre)) {
                deQt = true;
                if (!igual && i + 1 < argc)
                    ++i;
            }
        for (const char* nombre : OpcionesDeQtSinValor)
            deQt = deQt || (!igual && es(nombre));
        if (!deQt)
            argv[quedan++] = argv[i];
    }
    if (argc > 0)
        argv[quedan] = nullptr;
    argc = quedan;
}

void Aplicacion::TraducirAlEspanol() {
    auto* traductor = new QTranslator(QCoreApplication::instance());
    if (traductor->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traductor);
}

void Aplicacion::AplicarAspecto() {
    // The layout is in pixels for the classic Windows controls: group box frames through their
    // titles, flat combo boxes. Qt's own Windows style draws them so on every platform.
    if (QStyle* estilo = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(estilo);
    TraducirAlEspanol();
}

bool Aplicacion::notify(QObject* receptor, QEvent* evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception& e) {
        Dialogos::ShowException(principal_.data(), e);
        return false;
    }
}
