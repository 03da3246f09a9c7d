#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

// One list, one writer: the first start in a folder holds that folder's lock and listens; a later
// start there finds the lock held, calls the running program's window to the front and ends
// without touching the folder. The lock and the socket live in the user's runtime folder, named
// after the folder's canonical path; a lock whose owner has died (even by SIGKILL) counts as free.
class InstanciaUnica : public QObject {
    Q_OBJECT
public:
    explicit InstanciaUnica(const QString& carpetaCanonica, QObject* parent = nullptr);
    ~InstanciaUnica() override;

    enum class Resultado {
        Primera, // this process holds the folder now (or no lock could be made: nothing is blocked)
        Segunda, // another one holds it and was called to the front
    };
    Resultado Adquirir();

    QString RutaCerrojo() const { return cerrojo_.fileName(); }
    QString NombreServidor() const { return nombreServidor_; }

signals:
    // A later start in the same folder asks for the window.
    void Llamada();

private:
    void Escuchar();
    bool LlamarALaPrimera();

    QLockFile cerrojo_;
    QString nombreServidor_;
    QLocalServer servidor_;
};
