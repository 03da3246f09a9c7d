// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// A lock that is a file: whoever made it with O_CREAT|O_EXCL holds it until removing it. It works
// wherever creating a file is one step on the server (SFTP's open with SSH_FXF_EXCL, NFSv3 and later,
// SMB, FUSE passing O_EXCL on), so it excludes programs on other machines where byte-range locks
// stay on each client. The file says who holds it (host name, process id, boot id, time) and the
// holder rewrites it every second, from a thread of its own, for as long as it holds it.
//
// A lock file is taken over when its owner is known to be gone: on this host with no such process or
// from another boot, or not rewritten for CaducidadMs as seen from here (a count of our own clock, so
// the two machines' clocks need not agree). Only one taker can win: taking over is done holding a
// second exclusive file (the name with ".toma" added), which looks again that the lock file is the
// one found stale before removing it, and then makes the new one exclusively, as any taker does.
class CerrojoFichero {
public:
    // `rutaDatos`: the list the lock guards, whose permission bits its files take.
    explicit CerrojoFichero(QString ruta, QString rutaDatos = {});
    ~CerrojoFichero(); // lets go
    CerrojoFichero(const CerrojoFichero&) = delete;
    CerrojoFichero& operator=(const CerrojoFichero&) = delete;

    enum class Resultado { Tomado, Ocupado, SinCerrojo };
    // One try, never waiting. SinCerrojo: no file can be made there (a folder that may not be
    // written), so this lock cannot exclude anyone.
    Resultado Intentar();
    void Soltar();
    bool Tomado() const { return descriptor_ >= 0; }

    // Every lock file (and takeover file) is made here, and nowhere else.
    int Crear(const QByteArray& ruta) const;

    static constexpr int RefrescoMs = 1000;
    static constexpr int CaducidadMs = 10000;

private:
    // What is seen of a file another program holds, to tell when it stopped being rewritten.
    struct Visto {
        QByteArray contenido;
        QElapsedTimer desde;
        bool Caducado(const QByteArray& ahora); // false the first time a content is seen
    };
    QByteArray Contenido() const;
    void Latir();

    QByteArray ruta_;
    QByteArray rutaToma_;
    QString rutaDatos_;
    int descriptor_ = -1;
    QByteArray escrito_; // what this holder last wrote
    quint64 latidos_ = 0;
    Visto cerrojo_;
    Visto toma_;
    std::mutex mutex_;
    std::condition_variable despertar_;
    bool parar_ = false;
    std::thread latido_;
};
