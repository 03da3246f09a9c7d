// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"
#include "hostlist/Importacion.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class CambiosDestacados;
class ComprobacionVarias;
class Documento;
class QMimeData;
class QWidget;
class TNMEcho;
class VistaLista;

// Bringing a list in: from a file chosen in the menu, a file or a text dropped on the list, or a
// text pasted into it. The entries without an address are looked up first (ComprobacionVarias),
// then a confirmation says what changes, and all of them go in at once with one save.
class ImportarLista : public QObject {
    Q_OBJECT
public:
    // What the import works with, and nothing else of the window.
    struct Piezas {
        QWidget& ventana;                   // owns the import and its dialogs; a close is asked of it
        Documento& documento;               // the list and its file
        VistaLista& vista;                  // takes the drops and pastes; shows the first entry brought in
        CambiosDestacados& destacados;      // the changed addresses in bold
        const TNMEcho& echo;                // the window's lookup component, whose resolver the import uses
        std::function<QString()> textoTipo; // the type box's text, for entries that come with none
        std::function<bool()> puedeEmpezar; // an import may start now
    };
    explicit ImportarLista(const Piezas& piezas);

    // Runs a command the way the window runs its handlers (set by the window).
    std::function<void(const std::function<void()>&)> Manejar;

    // As the window says: not while a sweep refills the list, nor while its own lookup waits.
    bool Disponible() const;

    void ImportarListaClick();
    void ImportarFichero(const QString& ruta);
    // Every file in one import: one progress, one confirmation naming them, one save. A file that
    // cannot be read is reported, one that is not a regular file or is too large is refused with a
    // warning naming it (with what the caller refused already, `rechazos`), and the rest go on.
    void ImportarFicheros(const QStringList& rutas, QStringList rechazos = {});
    // What a drop carries: its local files are imported together; any other address is refused
    // with a warning naming it, and the rest go on.
    void ImportarSoltados(const QList<QUrl>& urls);
    void ImportarTexto(const QString& texto);

    // Asked when the window is to close. While the progress or the confirmation is up, the import
    // ends as "Cancelar" would; once accepted, its save goes on. True while the import is under way:
    // the window closes when it has ended.
    bool RetenerCierre();

    // The confirmation's text: what is added and replaced, how many names looked up were not found,
    // and what was left out and why.
    static QString TextoConfirmacion(int nuevos, int sustituidos, const Omitidas& omitidas, int noEncontrados = 0);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // What a drag carries, read as it enters the list: a drop from another program is read from
    // that program, which may be gone once the drop has been sent.
    struct Arrastre {
        QList<QUrl> urls;
        QString texto;
    };
    static Arrastre LeerArrastre(const QMimeData& datos);
    void Soltar(const Arrastre& arrastre);

    // `ficheros`: the names of the files read, said in the confirmation when more than one; none
    // for a text pasted or dropped.
    void Importar(Importacion leida, const QStringList& ficheros = {});
    // The import's one change to the list: every entry in at once, one save, the changed addresses
    // in bold as after a re-check, the first entry highlighted. An entry with no type keeps its
    // name's type in the list, or takes `tipoCaja`.
    void Aplicar(std::vector<Entrada> entradas, const QByteArray& tipoCaja);

    QWidget& ventana_;
    Documento& documento_;
    VistaLista& vista_;
    CambiosDestacados& destacados_;
    const TNMEcho& echo_;
    std::function<QString()> textoTipo_;
    std::function<bool()> puedeEmpezar_;
    // The list's viewport, as filtered: events reach the filter while the window is being taken
    // apart, when the view may no longer be asked for it. (The view is only compared there.)
    QWidget* areaVista_ = nullptr;
    std::optional<Arrastre> arrastre_; // the drag over the list

    enum class Fase { Ninguna, Preguntando, Guardando };
    Fase fase_ = Fase::Ninguna;
    bool cancelada_ = false;                     // by a close of the window
    ComprobacionVarias* comprobacion_ = nullptr; // while its progress is up
};
