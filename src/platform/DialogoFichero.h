// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SustitucionTemporal.h"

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
    // Saving: the dialog asks before a file that exists is replaced; off when the caller looks at
    // the chosen file first and asks itself.
    bool confirmarSustitucion = true;
};

struct Eleccion {
    QString ruta; // empty: the dialog was cancelled
    int filtro = 0;
};

// Qt's modal dialog to open or to save a file.
Eleccion Pedir(const Peticion& peticion);

// Tests: while one of these lives, no dialog is shown; its answerer chooses instead. The one before
// it comes back when it goes.
using Respondedor = std::function<Eleccion(const Peticion&)>;
class RespondedorTemporal : public SustitucionTemporal<Respondedor> {
public:
    explicit RespondedorTemporal(Respondedor respondedor);
};

} // namespace DialogoFichero
