// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LineaDeOrdenes.h"

#include "hostlist/DatosFichero.h"
#include "hostlist/EInOutError.h"
#include "hostlist/Exportacion.h"
#include "hostlist/FicheroTexto.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <optional>

#include <unistd.h>

namespace {

// Turns the command line into one Arranque and carries out the answers that end the program.
// Analizar settles help and version first, then the export format, then the folder; it either
// enters that folder, changing the process's current directory, or returns an Arranque with
// terminar set. Errors take the same path, through Terminar, which fills in the status and the
// error line. An export is only described there, by path and format: the data file is read when
// Responder streams it to standard output.
const QString Programa = QStringLiteral("tolvena");
const QString OpcionUsuario = QStringLiteral("carpeta-de-usuario");
const QString OpcionExportar = QStringLiteral("exportar");

// EsInformativa and Analizar each build their own, so neither sees what the other's parse left
// behind. The options are initialised before the constructor body runs, which is what lets it hand
// them to the parser.
struct Opciones {
    QCommandLineParser analizador;
    QCommandLineOption ayuda{{QStringLiteral("h"), QStringLiteral("help")},
                             QStringLiteral("Muestra esta ayuda y termina.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Muestra la versión del programa y termina.")};
    QCommandLineOption usuario{
        OpcionUsuario,
        QStringLiteral("Trabaja en la carpeta de datos del usuario (%1), que se crea si "
                       "falta. Así arranca el programa desde el menú del escritorio.")
            .arg(QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)))};
    // The value name given last is what makes this option take a value, as "--exportar csv" or
    // "--exportar=csv"; PosicionalEnBytes has to allow for both forms.
    QCommandLineOption exportar{
        OpcionExportar,
        QStringLiteral("Escribe la lista de la carpeta en la salida estándar en el FORMATO dado (csv, hosts o "
                       "tolvena) y termina, sin abrir ninguna ventana ni tocar ningún fichero."),
        QStringLiteral("FORMATO")};

    Opciones() {
        analizador.setApplicationDescription(
            QStringLiteral("Tolvena guarda una lista de servidores con su dirección IP y su tipo en el fichero "
                           "IP_Data.dat de la carpeta en que trabaja."));
        analizador.addOption(ayuda);
        analizador.addOption(version);
        analizador.addOption(usuario);
        analizador.addOption(exportar);
        analizador.addPositionalArgument(
            QStringLiteral("CARPETA"),
            QStringLiteral("La carpeta en que trabajar, donde están IP_Data.dat e IP_Temp.tmp; sin ella, la "
                           "carpeta actual."),
            QStringLiteral("[CARPETA]"));
    }
};

// The error carries no line end, since Responder adds it.
Arranque Terminar(int estado, const QString& error) {
    Arranque r;
    r.terminar = true;
    r.estado = estado;
    r.error = Programa + QStringLiteral(": ") + error;
    return r;
}

// For lines that are badly written: the status is EstadoUso and the text ends by pointing to
// --help. Folders that cannot be entered or made go straight to Terminar with the same status and
// no such hint.
Arranque ErrorDeUso(const QString& error) {
    return Terminar(LineaDeOrdenes::EstadoUso, error + QStringLiteral(" Pruebe «tolvena --help»."));
}

// The argument as typed for an option the parser names without its dashes.
QString ComoSeEscribio(const QStringList& argumentos, const QString& nombre) {
    // The first argument is the program's name, and what follows "--" is no option.
    for (const QString& a : argumentos.mid(1)) {
        if (a == QLatin1String("--"))
            break;
        // With the name "foo", "-foo=3" gives "foo=3" here, which matches, and the answer is
        // "-foo": the dashes as typed, without the value.
        const QString sin = a.startsWith(QLatin1String("--")) ? a.mid(2) : a.mid(1);
        if (a.startsWith(QLatin1Char('-')) && (sin == nombre || sin.startsWith(nombre + QLatin1Char('='))))
            return a.section(QLatin1Char('='), 0, 0);
    }
    // Reached when the option was not a word of its own: for "-xz" the parser names "x", no
    // argument matches, and "-x" is built from the length of the name.
    return (nombre.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + nombre;
}

// `error` is the errno that chdir left; causes without a sentence of their own are told by number.
QString PorQueNoSeEntra(const QString& carpeta, int error) {
    const QString c = QDir::toNativeSeparators(carpeta);
    switch (error) {
    case ENOENT:
        return QStringLiteral("la carpeta «%1» no existe.").arg(c);
    case ENOTDIR:
        return QStringLiteral("«%1» no es una carpeta.").arg(c);
    case EACCES:
    case EPERM:
        return QStringLiteral("no hay permiso para entrar en la carpeta «%1».").arg(c);
    default:
        return QStringLiteral("no se puede entrar en la carpeta «%1» (error %2).").arg(c).arg(error);
    }
}

// The bytes of the positional argument `n`: positional arguments are those that are no option nor
// the value of --exportar given apart, and all that follow "--".
QByteArray PosicionalEnBytes(const QList<QByteArray>& crudos, qsizetype n) {
    bool tras = false;
    bool valor = false;
    for (const QByteArray& a : crudos.mid(1)) {
        // Tested before anything else, so the word after --exportar is skipped whatever it looks
        // like, even "--".
        if (valor) {
            valor = false;
            continue;
        }
        if (!tras && a == "--") {
            tras = true;
            continue;
        }
        // Only the bare option takes the next word. "--exportar=csv" carries its value and falls
        // through to the test below, which passes over it for its dash.
        if (!tras && a == "--" + OpcionExportar.toLatin1()) {
            valor = true;
            continue;
        }
        // The count goes down only on positional arguments, because && stops before n-- for the
        // others. With n = 0 and "tolvena --exportar csv datos", "csv" is skipped as a value and
        // "datos" is returned. A lone "-" counts as positional.
        if ((tras || !a.startsWith('-') || a == "-") && n-- == 0)
            return a;
    }
    // Also the result when no raw arguments were given; Entrar then encodes the decoded name
    // instead.
    return {};
}

// Enters the folder as a start there would find it.
Arranque Entrar(const QString& carpeta, const QByteArray& bytes = {}) {
    // The raw bytes win over the decoded name, which then serves only for the error text. The
    // encoded temporary lives until the whole condition has been evaluated, so the pointer is good
    // during the call.
    if (::chdir(bytes.isEmpty() ? QFile::encodeName(carpeta).constData() : bytes.constData()) != 0)
        return Terminar(LineaDeOrdenes::EstadoUso, PorQueNoSeEntra(carpeta, errno));
    Arranque r;
    // Asked after the change of folder, so it describes the folder really entered, with symbolic
    // links resolved.
    r.carpeta = QDir::current().canonicalPath();
    return r;
}

// The folder's list in list order, as the window would show it at start; a folder without a data
// file has an empty list. Read only: the file is not created, nor the folder's lock taken. It is
// written out as it is read (Responder).
Arranque ListaExportada(const QString& carpeta, FormatoExportacion formato) {
    Arranque r;
    r.terminar = true;
    r.exportarDe = QDir(carpeta).filePath(NombreFicheroDatos);
    r.formato = formato;
    return r;
}

// The version, then the copyright, the licence and the lack of warranty, as GNU programs say them.
QString TextoVersion() {
    return QStringLiteral("Tolvena %1\n").arg(QStringLiteral(TOLVENA_VERSION)) +
           QStringLiteral("Copyright (C) 2026 Los desarrolladores de Tolvena.\n"
                          "Licencia GPLv3+: GNU GPL versión 3 o posterior <https://gnu.org/licenses/gpl.html>.\n"
                          "Esto es software libre: usted es libre de cambiarlo y redistribuirlo.\n"
                          "No hay NINGUNA GARANTÍA, hasta donde permite la ley.\n");
}

} // namespace

namespace LineaDeOrdenes {

// `respuesta` is written only when the result is true. With both options given, help wins.
bool EsInformativa(const QStringList& argumentos, Arranque& respuesta) {
    Opciones o;
    o.analizador.parse(argumentos); // unknown options are told later, once Qt has taken its own
    if (o.analizador.isSet(o.ayuda)) {
        // The values go by position: terminar, estado, salida, error, carpeta, datos, exportarDe,
        // formato. A field added to Arranque in the middle would shift them.
        respuesta = Arranque{true, 0, o.analizador.helpText(), {}, {}, {}, {}, {}};
        return true;
    }
    if (o.analizador.isSet(o.version)) {
        respuesta = Arranque{true, 0, TextoVersion(), {}, {}, {}, {}, {}};
        return true;
    }
    return false;
}

Arranque Analizar(const QStringList& argumentos, const QList<QByteArray>& crudos) {
    Arranque informativa;
    if (EsInformativa(argumentos, informativa))
        return informativa;
    Opciones o;
    // Unknown options are told first, as typed; other failures, such as --exportar without its
    // value, use the parser's own text.
    if (!o.analizador.parse(argumentos)) {
        const QStringList desconocidas = o.analizador.unknownOptionNames();
        if (!desconocidas.isEmpty())
            return ErrorDeUso(
                QStringLiteral("opción desconocida «%1».").arg(ComoSeEscribio(argumentos, desconocidas.first())));
        return ErrorDeUso(o.analizador.errorText());
    }
    // Settled before any folder is entered or created, so a wrong format leaves both the disk and
    // the current folder as they were. Empty means that no export was asked for.
    std::optional<FormatoExportacion> exportar;
    if (o.analizador.isSet(o.exportar)) {
        const QString nombre = o.analizador.value(o.exportar);
        exportar = FormatoDeNombre(nombre);
        if (!exportar)
            return ErrorDeUso(
                QStringLiteral("formato de exportación desconocido «%1»: puede ser csv, hosts o tolvena.").arg(nombre));
    }
    // An export enters its folder too, so a folder that does not exist is an error and not an
    // empty list. An Arranque that already carries an error passes through unchanged.
    const auto entrar = [&exportar](const QString& carpeta, const QByteArray& bytes) {
        Arranque r = Entrar(carpeta, bytes);
        return r.terminar || !exportar ? r : ListaExportada(r.carpeta, *exportar);
    };
    const QStringList carpetas = o.analizador.positionalArguments();
    if (carpetas.size() > 1)
        return ErrorDeUso(QStringLiteral("sobra «%1»: se trabaja en una sola carpeta.").arg(carpetas.at(1)));
    if (o.analizador.isSet(o.usuario)) {
        if (!carpetas.isEmpty())
            return ErrorDeUso(
                QStringLiteral("«%1» y --carpeta-de-usuario son dos carpetas: escoja una.").arg(carpetas.first()));
        const QString datos = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // An export makes nothing: a data folder not made yet holds an empty list.
        if (exportar && !datos.isEmpty() && !QFileInfo::exists(datos))
            return ListaExportada(datos, *exportar);
        // mkpath also succeeds when the folder is there already, so this covers the first start
        // and the later ones.
        if (datos.isEmpty() || !QDir().mkpath(datos))
            return Terminar(EstadoUso, QStringLiteral("no se puede crear la carpeta de datos del usuario «%1».")
                                           .arg(QDir::toNativeSeparators(datos)));
        return entrar(datos, {});
    }
    if (carpetas.isEmpty())
        return entrar(QDir::currentPath(), {});
    // Told apart here because an empty byte string means "no raw name" to Entrar, not a name that
    // is empty.
    if (carpetas.first().isEmpty())
        return Terminar(EstadoUso, QStringLiteral("el nombre de la carpeta está vacío."));
    // Position 0 is enough, since a second folder was refused above.
    return entrar(carpetas.first(), PosicionalEnBytes(crudos, 0));
}

// The parts go out in a fixed order: salida, datos, the export, then error. A failed write of
// datos or of the export returns 1 at once, in place of estado.
int Responder(const Arranque& respuesta) {
    if (!respuesta.salida.isEmpty()) {
        std::fputs(respuesta.salida.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    }
    // Writes by length and not up to a zero byte, and reports a short write as a failure.
    const auto escribir = [](QByteArrayView bytes) {
        const auto largo = static_cast<size_t>(bytes.size());
        return std::fwrite(bytes.data(), 1, largo, stdout) == largo;
    };
    const auto falloDeSalida = [] {
        std::fputs("tolvena: no se puede escribir en la salida estándar.\n", stderr);
        return 1;
    };
    // The flush is part of the test: buffered output can be accepted by fwrite and fail only when
    // it reaches a full disk or a closed pipe.
    if (!respuesta.datos.isEmpty() && (!escribir(respuesta.datos) || std::fflush(stdout) != 0))
        return falloDeSalida();
    if (!respuesta.exportarDe.isEmpty()) {
        // Thrown from the callback to stop the export at the first piece that cannot be written.
        // Being local, it cannot be confused with the EInOutError of a failed read.
        struct SalidaCortada {};
        try {
            ExportarFichero(respuesta.exportarDe, respuesta.formato, [&escribir](QByteArrayView pieza) {
                if (!escribir(pieza))
                    throw SalidaCortada{};
            });
        } catch (const SalidaCortada&) {
            return falloDeSalida();
        } catch (const EInOutError& e) {
            // Pieces already written stay in standard output, so whoever reads it has to look at
            // the status to know that the list is cut short.
            std::fputs(
                (Programa + QStringLiteral(": no se puede leer «%1»: %2.\n")
                                .arg(QDir::toNativeSeparators(respuesta.exportarDe), QString::fromUtf8(e.what())))
                    .toLocal8Bit()
                    .constData(),
                stderr);
            return 1;
        }
        if (std::fflush(stdout) != 0)
            return falloDeSalida();
    }
    if (!respuesta.error.isEmpty()) {
        std::fputs((respuesta.error + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    return respuesta.estado;
}

} // namespace LineaDeOrdenes
