// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a data file: reading lines must end, stay inside the buffer and keep the line rules;
// folding and address keys must hold up on every line.
#include "hostlist/Claves.h"
#include "hostlist/DireccionIPv6.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/Registros.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Exigir(bool condicion) {
    if (!condicion)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype z = bytes.indexOf('\x1a');
    const QByteArray util = z < 0 ? bytes : bytes.left(z);

    LectorTexto lector = LectorTexto::DesdeBytes(bytes);
    qsizetype consumidos = 0;
    qsizetype lineas = 0;
    while (!lector.Eof()) {
        const QByteArray linea = lector.LeerLinea();
        ++lineas;
        Exigir(!linea.contains('\r') && !linea.contains('\x1a'));
        // Each line is the text up to the next CR of what is left.
        Exigir(util.mid(consumidos, linea.size()) == linea);
        consumidos += linea.size();
        if (consumidos < util.size()) {
            Exigir(util[consumidos] == '\r');
            ++consumidos;
            if (consumidos < util.size() && util[consumidos] == '\n')
                ++consumidos;
        }
        Exigir(lineas <= util.size());

        const QByteArray n = Normalizar(linea);
        Exigir(n.size() == linea.size());
        Exigir(Normalizar(n) == n);
        const QByteArray clave = ClaveIP(linea);
        Exigir(!linea.startsWith('<') ? clave.size() >= linea.size() && clave.size() >= 3 : clave.size() == 15);
        Exigir(ConstruirClave(Orden::PorNombre, Entrada{linea, linea, linea}).size() >= 2 * linea.size());
        // An IPv6 address reads back from its text form as itself, and has a key of its own kind.
        if (const std::optional<DireccionIPv6> v6 = AnalizarDireccionIPv6(linea)) {
            Exigir(AnalizarDireccionIPv6(TextoDireccionIPv6(*v6)) == v6);
            Exigir(clave.startsWith("9.") && clave.endsWith(' '));
        }
    }
    Exigir(consumidos == util.size());
    Exigir(lector.LeerLinea().isEmpty());

    // Read all at once, cut into parts on several threads, the records are those read one by one.
    LectorTexto uno = LectorTexto::DesdeBytes(bytes);
    std::vector<Entrada> registros;
    while (!uno.Eof())
        registros.push_back(LeerRegistro(uno));
    LectorTexto todos = LectorTexto::DesdeBytes(bytes);
    Exigir(LeerRegistros(todos, 1) == registros);
    Exigir(todos.Eof());
    return 0;
}
