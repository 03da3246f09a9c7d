#include "hostlist/DatosFichero.h"

#include "hostlist/Entrada.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"

#include <QFileInfo>

#include <vector>

Entrada LeerRegistro(LectorTexto& lector) {
    Entrada e;
    e.nombre = lector.LeerLinea();
    e.ip = lector.LeerLinea();
    e.tipo = lector.LeerLinea();
    return e;
}

void CargarDatos(ListaEntradas& lista, const QString& ruta) {
    // A directory of that name is not the file: opening it below reports it.
    const QFileInfo info(ruta);
    if (!info.exists()) {
        EscritorTexto nuevo(ruta);
        nuevo.Cerrar();
        return;
    }
    LectorTexto lector(ruta);
    std::vector<Entrada> entradas;
    // The end is tested before each record only: a short last record reads its missing lines empty.
    while (!lector.Eof())
        entradas.push_back(LeerRegistro(lector));
    lista.InsertarVarias(std::move(entradas));
}

void GuardarDatos(const ListaEntradas& lista, ListaTipos& tipos, const QString& ruta) {
    EscritorTexto escritor(ruta);
    const int cuenta = lista.Cuenta();
    // Rebuilt before anything is written, so a write that fails leaves the types of the list shown.
    tipos.Vaciar();
    tipos.AnadirTipos(cuenta,
                      [&lista](qsizetype i) -> const QByteArray& { return lista.EntradaEn(static_cast<int>(i)).tipo; });
    for (int i = 0; i < cuenta; ++i) {
        const Entrada& e = lista.EntradaEn(i);
        escritor.EscribirLinea(e.nombre);
        escritor.EscribirLinea(e.ip);
        escritor.EscribirLinea(e.tipo);
    }
    escritor.Cerrar();
}
