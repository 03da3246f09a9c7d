// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// One list, one writer: the first start in a folder holds that folder's lock and listens; a later
// start there finds the lock held, calls the running program's window to the front and ends
// without touching the folder. A folder is known by its device and inode, not by its path: a
// folder renamed under its window keeps it, a bind mount of it is the same folder, and a new folder
// made at the old path is another one. The lock and the socket live in the user's runtime folder,
// or in Qt's fallback runtime folder where that one may not be written; a lock whose owner has died
// (even by SIGKILL) counts as free.
class InstanciaUnica : public QObject {
    Q_OBJECT
public:
    explicit InstanciaUnica(const QString& carpeta = QStringLiteral("."), QObject* parent = nullptr);
    ~InstanciaUnica() override;

    enum class Resultado {
        Primera, // this process holds the folder now (or no lock could be made: nothing is blocked)
        Segunda, // another one holds it and was called to the front
    };
    Resultado Adquirir();

    QString RutaCerrojo() const { return cerrojo_->fileName(); }
    QString NombreServidor() const { return nombreServidor_; }

    // The runtime folder Qt falls back on when the user's has none: made when missing, private.
    // Empty when it cannot be used.
    static QString RuntimeDeReserva();

signals:
    // A later start in the same folder asks for the window, with the activation token its launcher
    // gave it (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11; empty when none).
    void Llamada(const QByteArray& tokenActivacion, const QByteArray& idArranque);

private:
    void Ubicar(const QString& runtime);
    void Escuchar();
    bool LlamarALaPrimera();

    QByteArray clave_;
    std::unique_ptr<QLockFile> cerrojo_;
    QString nombreServidor_;
    QLocalServer servidor_;
};
