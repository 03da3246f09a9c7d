// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ExportarLista.h"

#include "hostlist/DatosFichero.h"
#include "hostlist/Exportacion.h"
#include "platform/DialogoFichero.h"
#include "platform/Dialogos.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Returned by reference so that the caller can assign it; it lasts for the rest of the run and is
// empty until a first file is chosen.
QString& UltimaCarpeta() {
    static QString carpeta;
    return carpeta;
}

// The same file, by whatever name, or the name it will have: writing there would replace the
// list's own file.
bool EsElFicheroDeDatos(const QString& ruta) {
    const QFileInfo destino(ruta);
    const QFileInfo datos(NombreFicheroDatos);
    // Canonical paths have symbolic links resolved, so a link to the data file counts as the data
    // file.
    if (destino.exists() && datos.exists())
        return destino.canonicalFilePath() == datos.canonicalFilePath();
    // A file that does not exist has no canonical path, so its name and its folder's canonical
    // path are compared instead. A missing folder gives an empty path, and two of those must not
    // pass for the same folder.
    return destino.fileName() == NombreFicheroDatos && !destino.dir().canonicalPath().isEmpty() &&
           destino.dir().canonicalPath() == datos.dir().canonicalPath();
}

} // namespace

void ExportarListaClick(QWidget* dueno, const ListaEntradas& lista) {
    // Indexed by the chosen filter, so the order must be that of `peticion.filtros` below.
    static constexpr FormatoExportacion Formatos[] = {FormatoExportacion::Csv, FormatoExportacion::Hosts,
                                                      FormatoExportacion::Tolvena};
    DialogoFichero::Peticion peticion;
    peticion.dueno = dueno;
    peticion.titulo = QStringLiteral("Exportar lista");
    peticion.carpeta = UltimaCarpeta();
    peticion.filtros =
        QStringList{QStringLiteral("Valores separados por comas (*.csv)"), QStringLiteral("Fichero hosts (*.hosts)"),
                    QStringLiteral("Lista de Tolvena (*.dat)")};
    peticion.guardar = true;
    // The data file is refused before any question to replace it.
    peticion.confirmarSustitucion = false;
    const DialogoFichero::Eleccion eleccion = DialogoFichero::Pedir(peticion);
    if (eleccion.ruta.isEmpty())
        return;
    // Remembered before the checks, so a choice refused below still sets the folder for the next
    // time.
    UltimaCarpeta() = QFileInfo(eleccion.ruta).absolutePath();
    if (EsElFicheroDeDatos(eleccion.ruta)) {
        Dialogos::MessageBox(dueno,
                             QStringLiteral("La lista no se puede exportar sobre %1, el fichero en que se guarda.")
                                 .arg(NombreFicheroDatos),
                             peticion.titulo, Dialogos::Icono::Advertencia);
        return;
    }
    // The dialog was told not to confirm a replacement, so the question is asked here, once the
    // data file has been ruled out.
    if (QFileInfo::exists(eleccion.ruta) &&
        !Dialogos::Preguntar(
            dueno, QStringLiteral("%1 ya existe.\n¿Desea sustituirlo?").arg(QFileInfo(eleccion.ruta).fileName()),
            peticion.titulo))
        return;
    // Keeps the index inside `Formatos`: -1 becomes 0, which is CSV, and 5 becomes 2.
    const int filtro = std::clamp(eleccion.filtro, 0, 2);
    ExportarAFichero(lista, Formatos[filtro], eleccion.ruta);
}
