// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Exportacion.h"

#include "hostlist/Exportador.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"

std::optional<FormatoExportacion> FormatoDeNombre(QStringView nombre) {
    if (nombre == QLatin1String("csv"))
        return FormatoExportacion::Csv;
    if (nombre == QLatin1String("hosts"))
        return FormatoExportacion::Hosts;
    if (nombre == QLatin1String("tolvena"))
        return FormatoExportacion::Tolvena;
    return std::nullopt;
}

QByteArray Exportar(const ListaEntradas& lista, FormatoExportacion formato) {
    const Exportador exportador(formato);
    QByteArray r = exportador.Cabecera();
    for (int i = 0; i < lista.Cuenta(); ++i)
        exportador.Anadir(r, lista.EntradaEn(i));
    return r;
}

void ExportarAFichero(const ListaEntradas& lista, FormatoExportacion formato, const QString& ruta) {
    EscritorTexto escritor(ruta);
    escritor.EscribirBytes(Exportar(lista, formato));
    escritor.Cerrar();
}
