// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DialogoFichero.h"

#include <QFileDialog>

#include <algorithm>
#include <utility>

namespace DialogoFichero {

namespace {
// Gets a file path from Qt's static dialogs, unless an answerer is installed: Pedir then hands it
// the request and returns its answer as it is. The answerer sits in a function-local static, empty
// until a RespondedorTemporal swaps one in.
Respondedor& RespondedorActual() {
    static Respondedor respondedor;
    return respondedor;
}
} // namespace

RespondedorTemporal::RespondedorTemporal(Respondedor respondedor)
    : SustitucionTemporal(RespondedorActual(), std::move(respondedor)) {}

Eleccion Pedir(const Peticion& peticion) {
    if (RespondedorActual())
        return RespondedorActual()(peticion);
    const QString filtros = peticion.filtros.join(QStringLiteral(";;"));
    QString elegido = peticion.filtros.value(0);
    Eleccion e;
    const QFileDialog::Options opciones = peticion.confirmarSustitucion
                                              ? QFileDialog::Options()
                                              : QFileDialog::Options(QFileDialog::DontConfirmOverwrite);
    e.ruta = peticion.guardar
                 ? QFileDialog::getSaveFileName(peticion.dueno, peticion.titulo, peticion.carpeta, filtros, &elegido,
                                                opciones)
                 : QFileDialog::getOpenFileName(peticion.dueno, peticion.titulo, peticion.carpeta, filtros, &elegido);
    // A filter missing from the list, as when the list is empty, gives -1; it is raised to 0 so
    // the caller gets no negative index.
    e.filtro = std::max(0, static_cast<int>(peticion.filtros.indexOf(elegido)));
    return e;
}

} // namespace DialogoFichero
