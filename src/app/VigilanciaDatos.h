#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Watches the data file for changes made by others: rewritten in place, or replaced by a rename as
// editors save. It looks at the file's identity, size and times a few times a second, which sees
// every way of saving and needs no re-arming after a rename; the program notes the file after each
// load and save of its own, so those never count as changes.
class VigilanciaDatos : public QObject {
    Q_OBJECT
public:
    VigilanciaDatos(QString ruta, QObject* parent);

    // Both set by the owner: whether a reload must wait, and the reload itself (which ends with Anotar).
    std::function<bool()> Ocupado;
    std::function<void()> Recargar;

    // The file as it stands now is the program's own.
    void Anotar();
    // A file stands there and is not the one last noted.
    bool CambiadoFuera() const;
    // One look now, as the timer takes them (tests: no waiting for it).
    void MirarAhora() { Mirar(); }

    // How often the file is looked at.
    static constexpr int IntervaloMs = 200;

    struct Firma {
        bool existe = false;
        qint64 dispositivo = 0;
        qint64 nodo = 0;
        qint64 tamano = 0;
        qint64 modificadoNs = 0;
        qint64 cambiadoNs = 0;
        bool operator==(const Firma& o) const;
        bool operator!=(const Firma& o) const { return !(*this == o); }
    };

private:
    Firma Leer() const;
    void Mirar();

    QString ruta_;
    QTimer temporizador_;
    Firma anotada_;
    Firma vista_; // at the last look: a change is taken once it has held still for one look
};
