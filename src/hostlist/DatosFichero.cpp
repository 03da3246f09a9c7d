// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/DatosFichero.h"

#include "hostlist/Entrada.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"

#include "hostlist/Paralelo.h"
#include "hostlist/RegistrosDeTexto.h"

#include <QFileInfo>
#include <cstring>
#include <vector>

namespace {

// Laying out an entry is a few copies: a share of 16,384 entries, well under a millisecond of work,
// is worth handing to a worker; a smaller list is laid out here.
constexpr size_t EntradasPorHilo = 16384;

} // namespace

VersionFichero LeerFicheroDatos(ListaEntradas& lista, const QString& ruta) {
    // A directory of that name is not the file: opening it below reports it.
    const QFileInfo info(ruta);
    if (!info.exists()) {
        EscritorTexto nuevo(ruta);
        nuevo.Cerrar();
        return {nuevo.Firma(), HashContenido(nullptr, 0)};
    }
    // The file's bytes become the entries' storage: the list keeps them, nothing is copied.
    LectorTexto lector(ruta);
    const VersionFichero version{lector.Firma(), lector.Hash()};
    lista.InsertarVarias(RegistrosDeTexto(lector));
    return version;
}

VersionFichero EscribirFicheroDatos(const ListaEntradas& lista, ListaTipos& tipos, const QString& ruta) {
    EscritorTexto escritor(ruta);
    const size_t cuenta = static_cast<size_t>(lista.Cuenta());
    // The list is cut into parts read on several threads: first the size of each part's bytes,
    // then the bytes themselves.
    const size_t partes = PartesParalelas(cuenta, EntradasPorHilo);
    std::vector<size_t> inicio(partes + 1, 0);
    EnParalelo(cuenta, EntradasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        size_t largo = 0;
        for (size_t i = desde; i < hasta; ++i) {
            const int pos = static_cast<int>(i);
            largo +=
                static_cast<size_t>(lista.NombreEn(pos).size() + lista.IpEn(pos).size() + lista.TipoEn(pos).size()) + 6;
        }
        inicio[h + 1] = largo;
    });
    for (size_t h = 0; h < partes; ++h)
        inicio[h + 1] += inicio[h];
    // Rebuilt before anything is written, so a write that fails leaves the types of the list shown.
    tipos.Reconstruir(static_cast<qsizetype>(cuenta),
                      [&lista](qsizetype i) { return lista.TipoGuardadoEn(static_cast<int>(i)); });

    QByteArray bytes(static_cast<qsizetype>(inicio[partes]), Qt::Uninitialized);
    EnParalelo(cuenta, EntradasPorHilo, [&](size_t h, size_t desde, size_t hasta) {
        char* p = bytes.data() + inicio[h];
        const auto linea = [&p](QByteArrayView texto) {
            if (!texto.isEmpty())
                std::memcpy(p, texto.data(), static_cast<size_t>(texto.size()));
            p += texto.size();
            *p++ = '\r';
            *p++ = '\n';
        };
        for (size_t i = desde; i < hasta; ++i) {
            const int pos = static_cast<int>(i);
            linea(lista.NombreEn(pos));
            linea(lista.IpEn(pos));
            linea(lista.TipoEn(pos));
        }
    });
    escritor.EscribirBytes(bytes);
    escritor.Cerrar();
    return {escritor.Firma(), HashContenido(bytes.constData(), bytes.size())};
}
