#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The program's file dialogs go through here, so tests can answer them.
namespace DialogoFichero {

struct Peticion {
    QWidget* dueno = nullptr;
    QString titulo;
    QString carpeta;     // where the dialog opens
    QStringList filtros; // the first is the default
    bool guardar = false;
};

struct Eleccion {
    QString ruta; // empty: the dialog was cancelled
    int filtro = 0;
};

// Qt's modal dialog to open or to save a file.
Eleccion Pedir(const Peticion& peticion);

// Tests: when set, no dialog is shown; the answerer chooses instead.
using Respondedor = std::function<Eleccion(const Peticion&)>;
void SetRespondedor(Respondedor respondedor);

} // namespace DialogoFichero
