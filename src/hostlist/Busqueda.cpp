#include "hostlist/Busqueda.h"

#include "hostlist/Claves.h"
#include "hostlist/ListaEntradas.h"

#include <array>

namespace {

// Byte-wise substring test with a first match ending the scan; `pliegue` maps each haystack byte
// before it is compared.
template <typename Pliegue> bool Subcadena(const QByteArray& aguja, const QByteArray& pajar, Pliegue pliegue) {
    const qsizetype n = aguja.size();
    const qsizetype m = pajar.size();
    if (m == 0)
        return n == 0;
    // The empty needle is contained in the empty haystack only; a longer needle cannot fit.
    if (n == 0 || n > m)
        return false;
    const auto* a = reinterpret_cast<const unsigned char*>(aguja.constData());
    const auto* h = reinterpret_cast<const unsigned char*>(pajar.constData());
    for (qsizetype p = 0; p + n <= m; ++p) {
        qsizetype i = 0;
        while (i < n && pliegue(h[p + i]) == a[i])
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

QByteArray Entrada::*MiembroDeCampo(int campo) {
    switch (campo) {
    case ListaEntradas::ColIP:
        return &Entrada::ip;
    case ListaEntradas::ColServidor:
        return &Entrada::nombre;
    case ListaEntradas::ColTipo:
        return &Entrada::tipo;
    default:
        return nullptr;
    }
}

} // namespace

bool Contiene(const QByteArray& aguja, const QByteArray& pajar) {
    return Subcadena(aguja, pajar, [](unsigned char b) { return b; });
}

bool Escanear(const ListaEntradas& lista, int& pos, const QByteArray& agujaNormalizada, int campo) {
    // Not reachable from the search, which only counts up from 0; kept from reading before row 0.
    if (pos < 0)
        pos = 0;
    QByteArray Entrada::*const miembro = MiembroDeCampo(campo);
    if (miembro == nullptr) {
        // No field chosen: nothing matches, and the scan ends at the count as a full walk would.
        if (pos < lista.Cuenta())
            pos = lista.Cuenta();
        return false;
    }
    const unsigned char* pliegue = TablaNormalizar().data();
    const auto plegar = [pliegue](unsigned char b) { return pliegue[b]; };
    // The count is read before every entry: the list may have changed since the last search. The
    // entries lie in memory in file order, not list order: the ones a little further on are asked
    // for ahead, the entry itself first, then its text.
    constexpr int LejosEntrada = 32;
    constexpr int LejosTexto = 16;
    for (; pos < lista.Cuenta(); ++pos) {
        if (pos + LejosEntrada < lista.Cuenta())
            __builtin_prefetch(&lista.EntradaEn(pos + LejosEntrada));
        if (pos + LejosTexto < lista.Cuenta())
            __builtin_prefetch((lista.EntradaEn(pos + LejosTexto).*miembro).constData());
        if (Subcadena(agujaNormalizada, lista.EntradaEn(pos).*miembro, plegar))
            return true;
    }
    return false;
}
