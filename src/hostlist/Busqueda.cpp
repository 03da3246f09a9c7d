// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Busqueda.h"

#include "hostlist/Claves.h"
#include "hostlist/ListaEntradas.h"

#include <array>

namespace {

// Byte-wise substring test with a first match ending the scan; `pliegue` maps each haystack byte
// before it is compared.
template <typename Pliegue> bool Subcadena(const QByteArray& aguja, QByteArrayView pajar, Pliegue pliegue) {
    const qsizetype n = aguja.size();
    const qsizetype m = pajar.size();
    if (m == 0)
        return n == 0;
    // The empty needle is contained in the empty haystack only; a longer needle cannot fit.
    if (n == 0 || n > m)
        return false;
    const auto* a = reinterpret_cast<const unsigned char*>(aguja.constData());
    const auto* h = reinterpret_cast<const unsigned char*>(pajar.data());
    for (qsizetype p = 0; p + n <= m; ++p) {
        qsizetype i = 0;
        while (i < n && pliegue(h[p + i]) == a[i])
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

} // namespace

bool Contiene(const QByteArray& aguja, const QByteArray& pajar) {
    return Subcadena(aguja, pajar, [](unsigned char b) { return b; });
}

bool Escanear(const ListaEntradas& lista, int& pos, const QByteArray& agujaNormalizada, int campo) {
    // Not reachable from the search, which only counts up from 0; kept from reading before row 0.
    if (pos < 0)
        pos = 0;
    if (campo != ListaEntradas::ColIP && campo != ListaEntradas::ColServidor && campo != ListaEntradas::ColTipo) {
        // No field chosen: nothing matches, and the scan ends at the count as a full walk would.
        if (pos < lista.Cuenta())
            pos = lista.Cuenta();
        return false;
    }
    const unsigned char* pliegue = TablaNormalizar().data();
    const auto plegar = [pliegue](unsigned char b) { return pliegue[b]; };
    // The count is read before every entry: the list may have changed since the last search. The
    // texts lie in memory in file order, which after a sort in memory need not be list order: the
    // text a little further on is asked for ahead.
    constexpr int LejosTexto = 16;
    for (; pos < lista.Cuenta(); ++pos) {
        if (pos + LejosTexto < lista.Cuenta())
            __builtin_prefetch(lista.TextoEn(pos + LejosTexto, campo).data());
        if (Subcadena(agujaNormalizada, lista.TextoEn(pos, campo), plegar))
            return true;
    }
    return false;
}
