// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/CerrojoFichero.h"

#include <QString>

#include <memory>

// The lock every program on one folder takes around each change of the list, so a check of the
// file, the change and the write are one step among them all. It lives in a hidden file beside the
// data file (another machine sharing the folder sees only what lies in it), made once and never
// removed: removing it would let two programs lock two different files of that name. Open-file-
// description locks, so two descriptors of one process exclude each other as two programs do, and a
// program that dies releases its locks with its descriptors. Byte 0 guards one change at a time;
// byte 1 is held by a sweep for its whole run, so a folder has one sweep at a time.
//
// Where those locks stay on each client (sshfs, and any filesystem not known to hand them to its
// server) an exclusive lock file of its own (CerrojoFichero) is taken as well, for changes and for
// the sweep, so programs on other machines are excluded too.
//
// The lock files are open to whoever may write the list (they take the list's permission bits, when
// made and whenever their owner's program finds them narrower), so a team's members all lock the
// same file whatever their umask. Where the lock file cannot be made (a folder that may not be
// written) the data file itself is locked: nobody can replace it by rename there, so every program
// locks the same file. Where the filesystem has no locks at all, or the lock file is another's and
// closed to this user, the changes go unlocked: each one still checks the file against what it last
// read or wrote, so only changes made within the same few milliseconds can meet.
class BloqueoCarpeta {
public:
    static inline const QString NombreFichero = QStringLiteral(".IP_Data.dat.lock");
    // The lock files for other machines, beside it; each with ".toma" added while one is taken over.
    static inline const QString NombreCambioRed = QStringLiteral(".IP_Data.dat.lock-red");
    static inline const QString NombreBarridoRed = QStringLiteral(".IP_Data.dat.lock-red-barrido");

    explicit BloqueoCarpeta(const QString& rutaDatos);
    ~BloqueoCarpeta();
    BloqueoCarpeta(const BloqueoCarpeta&) = delete;
    BloqueoCarpeta& operator=(const BloqueoCarpeta&) = delete;

    // Held once Intentar has said so, until it goes. Never waits: the caller decides how.
    class Cambio {
    public:
        explicit Cambio(BloqueoCarpeta& bloqueo);
        ~Cambio();
        Cambio(const Cambio&) = delete;
        Cambio& operator=(const Cambio&) = delete;

        // True once held (or where there is nothing to take); false while another program holds it.
        bool Intentar();

    private:
        BloqueoCarpeta& bloqueo_;
        int descriptor_ = -1;
        bool byteTomado_ = false;
    };

    // False when another sweep holds the folder; true also where there are no locks to take.
    bool TomarBarrido();
    void SoltarBarrido();

    // True once: the first time a change went unlocked because the lock file is closed to this user
    // while the list is not. The caller tells the user, naming RutaBloqueo.
    bool AvisarSinPermiso();
    const QString& RutaBloqueo() const { return rutaBloqueo_; }

private:
    int Abrir() const; // a descriptor to lock, or -1 when nothing can be locked
    int Crear() const; // the lock file made with its permissions, or -1 with errno

    enum class Aviso { Ninguno, PorDar, Dado };

    QString rutaBloqueo_;
    QString rutaDatos_;
    int barrido_ = -1;
    std::unique_ptr<CerrojoFichero> cambioRed_;
    std::unique_ptr<CerrojoFichero> barridoRed_;
    mutable Aviso sinPermiso_ = Aviso::Ninguno;
};
