// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ApoyoPruebas.h"

#include "hostlist/Ansi.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/EInOutError.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

// Support for tests that touch real files and process state. The scope classes change the current
// directory, the file size limit or the user ids when built and put them back when destroyed.
// Around them, Fichero turns entries into the data file's bytes through LineasCRLF, and
// EscribirDeFuera puts such bytes on disk through EscribirBytes. A relative path is taken from the
// current directory, so a DirectorioTemporal must be alive before such a path is written or read.
DirectorioTemporal::DirectorioTemporal() : anterior_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}

DirectorioTemporal::~DirectorioTemporal() {
    QDir::setCurrent(anterior_);
}

// A file that cannot be opened and an empty one both give an empty array.
QByteArray LeerBytes(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void EscribirBytes(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void EscribirDeFuera(const QByteArray& bytes, bool renombrando) {
    if (!renombrando) {
        EscribirBytes(NombreFicheroDatos, bytes);
        return;
    }
    // Written in full under another name first: EscribirBytes closes the file on return, so the
    // rename swaps in complete contents.
    const QString nuevo = NombreFicheroDatos + QStringLiteral(".nuevo");
    EscribirBytes(nuevo, bytes);
    QVERIFY(std::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(NombreFicheroDatos).constData()) == 0);
}

QByteArray LineasCRLF(const std::vector<QByteArray>& lineas) {
    QByteArray r;
    for (const QByteArray& l : lineas)
        r += l + "\r\n";
    return r;
}

QByteArray A(const char* utf8) {
    return UnicodeAAnsi(QString::fromUtf8(utf8));
}

QList<QByteArray> Nombres(const ListaEntradas& lista) {
    QList<QByteArray> r;
    for (int i = 0; i < lista.Cuenta(); ++i)
        r << lista.EntradaEn(i).nombre;
    return r;
}

QList<QByteArray> Tipos(const ListaTipos& tipos) {
    QList<QByteArray> r;
    for (int i = 0; i < tipos.Cuenta(); ++i)
        r << tipos.Tipo(i);
    return r;
}

QByteArray Fichero(const std::vector<Entrada>& entradas) {
    std::vector<QByteArray> lineas;
    for (const Entrada& e : entradas) {
        lineas.push_back(e.nombre);
        lineas.push_back(e.ip);
        lineas.push_back(e.tipo);
    }
    return LineasCRLF(lineas);
}

QString ConFichero(const QString& mensaje, const QString& fichero) {
    return mensaje + QStringLiteral("\nFichero: ") + QFileInfo(fichero).absoluteFilePath();
}

// Only EInOutError is turned into text; an exception of another type passes through to the caller.
QString MensajeDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const EInOutError& e) {
        return QString::fromStdString(e.what());
    }
    return QStringLiteral("(no error)");
}

LimiteTamano::LimiteTamano(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &anterior_);
    // Ignored before the limit is set: by default SIGXFSZ ends the process, and the write would
    // not get to return EFBIG.
    manejador_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit l = anterior_;
    // Only the soft limit is lowered. The hard one stays as it was, so the destructor can raise
    // the soft one again without being root.
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
}

LimiteTamano::~LimiteTamano() {
    setrlimit(RLIMIT_FSIZE, &anterior_);
    std::signal(SIGXFSZ, manejador_);
}

namespace {
constexpr uid_t Nadie = 65534; // "nobody" on Debian
}

ComoUsuarioCorriente::ComoUsuarioCorriente() {
    if (geteuid() != 0)
        return;
    const QByteArray aqui = QDir::currentPath().toLocal8Bit();
    // Real ids too, since access() asks by them; the saved ids stay root's, to come back.
    listo_ = chown(aqui.constData(), Nadie, Nadie) == 0 && setresgid(Nadie, Nadie, 0) == 0 &&
             setresuid(Nadie, Nadie, 0) == 0;
    // Set even when a step above failed, since earlier ones may have taken effect and must be
    // undone.
    cambiado_ = true;
}

ComoUsuarioCorriente::~ComoUsuarioCorriente() {
    // The user comes back first, which restores the right to change the group. If either fails the
    // process stops, as later tests would run under the wrong ids.
    if (cambiado_ && (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0))
        std::abort();
}
