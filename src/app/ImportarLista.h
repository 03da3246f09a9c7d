// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/Entrada.h"
#include "hostlist/Importacion.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class TForm1;

// Bringing a list in: from a file chosen in the menu, a file or a text dropped on the list, or a
// text pasted into it. The entries without an address are looked up first (ComprobacionVarias),
// then a confirmation says what changes, and all of them go in at once with one save.
class ImportarLista : public QObject {
    Q_OBJECT
public:
    explicit ImportarLista(TForm1& ventana);

    // Runs a command the way the window runs its handlers (set by the window).
    std::function<void(const std::function<void()>&)> Manejar;

    // Not while a sweep refills the list, nor while the window's own lookup waits.
    bool Disponible() const;

    void ImportarListaClick();
    void ImportarFichero(const QString& ruta); // throws EInOutError
    void ImportarTexto(const QString& texto);

    // The confirmation's text: what is added and replaced, how many names looked up were not found,
    // and what was left out and why.
    static QString TextoConfirmacion(int nuevos, int sustituidos, const Omitidas& omitidas, int noEncontrados = 0);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // `ruta`: the file read, empty for a text pasted or dropped.
    void Importar(Importacion leida, const QString& ruta);
    // The import's one change to the list: every entry in at once, one save, the changed addresses
    // in bold as after a re-check, the first entry highlighted. An entry with no type keeps its
    // name's type in the list, or takes `tipoCaja`.
    void Aplicar(std::vector<Entrada> entradas, const QByteArray& tipoCaja);

    TForm1& f_;
    // The list and its viewport, as filtered: events reach the filter while the window is being
    // taken apart, when its members may no longer be read.
    QObject* vista_ = nullptr;
    QObject* areaVista_ = nullptr;
};
