// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/FirmaFichero.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QFileSystemWatcher;

// Watches the data file for changes made by others: rewritten in place, or replaced by a rename as
// editors save. The system's change notices (inotify) show a change at once where they work; a look
// at the file's identity, size and times backs them up, since a network folder changed from another
// machine sends none, and it needs no re-arming after a rename. The owner notes each state of the
// file it has dealt with (its own loads and saves, a touch, a file it could not read), and the watch
// tells of any other while the file stands there.
class VigilanciaDatos : public QObject {
    Q_OBJECT
public:
    VigilanciaDatos(QString ruta, QObject* parent);

    // This state of the file is dealt with.
    void Anotar(const FirmaFichero& firma);
    // A file stands there and is not the one last noted.
    bool CambiadoFuera() const;
    // Looks at the file now, as the timer does.
    void MirarAhora() { Mirar(); }
    // Whether the system's notices are in use.
    bool ConAvisos() const;

    // The owner's own saves are no change to tell of.
    class Pausa {
    public:
        explicit Pausa(VigilanciaDatos& v) : v_(v) { ++v_.pausas_; }
        ~Pausa() { --v_.pausas_; }
        Pausa(const Pausa&) = delete;
        Pausa& operator=(const Pausa&) = delete;

    private:
        VigilanciaDatos& v_;
    };

    // How often the file is looked at without the system's notices, and with them.
    static constexpr int IntervaloMs = 200;
    static constexpr int IntervaloConAvisosMs = 1000;

signals:
    // The file changed from the state last noted; told again at each look until one is noted.
    void Cambiado();

private:
    void Mirar();
    void Vigilar(); // (re)arms the notices: a file replaced by rename is another file to watch

    QString ruta_;
    QTimer temporizador_;
    QFileSystemWatcher* avisos_ = nullptr;
    FirmaFichero anotada_;
    int pausas_ = 0;
};
