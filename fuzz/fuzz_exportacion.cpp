// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the data file's records, each taken out in every format: each entry is one line (a
// hosts line live only for an IP address and a name a hosts file can hold, one CSV record of three
// cells none of which a spreadsheet runs), and the CSV line reads back as the entry.
#include "hostlist/Ansi.h"
#include "hostlist/Exportador.h"
#include "hostlist/Importacion.h"
#include "hostlist/LectorCsv.h"
#include "hostlist/TextoDireccion.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Exigir(bool condicion) {
    if (!condicion)
        std::abort();
}

bool ConControl(const QByteArray& t) {
    for (const char c : t)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return true;
    return false;
}

// As the data file reads them: a CR ends a line, an LF right after it belongs to that end, Ctrl-Z
// ends the text; three lines to a record.
std::vector<Entrada> Registros(QByteArray bytes) {
    if (const qsizetype z = bytes.indexOf('\x1a'); z >= 0)
        bytes.truncate(z);
    std::vector<QByteArray> lineas;
    qsizetype inicio = 0;
    while (inicio < bytes.size()) {
        qsizetype cr = bytes.indexOf('\r', inicio);
        if (cr < 0)
            cr = bytes.size();
        lineas.push_back(bytes.mid(inicio, cr - inicio));
        inicio = cr + 1 < bytes.size() && bytes[cr + 1] == '\n' ? cr + 2 : cr + 1;
    }
    while (lineas.size() % 3 != 0)
        lineas.emplace_back();
    std::vector<Entrada> r;
    for (size_t i = 0; i < lineas.size(); i += 3)
        r.push_back({lineas[i], lineas[i + 1], lineas[i + 2]});
    return r;
}

bool Limpio(const QByteArray& t) {
    if (t.isEmpty())
        return false;
    for (const char c : t)
        if (static_cast<unsigned char>(c) <= ' ' || c == '#' || static_cast<unsigned char>(c) >= 127)
            return false;
    return true;
}

void Hosts(const Entrada& e) {
    QByteArray linea;
    Exportador(FormatoExportacion::Hosts).Anadir(linea, e);
    Exigir(linea.endsWith('\n') && linea.count('\n') == 1 && !linea.contains('\r'));
    if (linea.startsWith("# "))
        return;
    // Live: the address, a tab and the name's ASCII form, then at most the type's comment.
    const std::optional<QByteArray> ascii = NombreAscii(e.nombre);
    Exigir(EsDireccionIP(e.ip) && ascii && Limpio(*ascii) && !ConControl(e.nombre));
    const QByteArray vivo = e.ip + '\t' + *ascii;
    Exigir(linea.startsWith(vivo));
    const QByteArray resto = linea.sliced(vivo.size());
    Exigir(resto == "\n" || resto.startsWith("\t# "));
}

void Csv(const Entrada& e) {
    const Exportador exportador(FormatoExportacion::Csv);
    QByteArray linea;
    exportador.Anadir(linea, e);
    LectorCsv lector(linea, ',');
    const std::vector<LectorCsv::Campo> campos = lector.SiguienteRegistro();
    Exigir(!lector.Roto() && lector.Fin() && campos.size() == 3);
    for (const LectorCsv::Campo& c : campos)
        Exigir(c.texto.isEmpty() || !QByteArray("=+-@\t\r").contains(c.texto.front()));
    const Importacion vuelta = LeerImportacion(exportador.Cabecera() + linea, QByteArray());
    Exigir(vuelta.clase == ClaseImportacion::Csv);
    if (e.nombre.isEmpty() || ConControl(e.nombre)) {
        Exigir(vuelta.entradas.empty());
        return;
    }
    Exigir(vuelta.entradas.size() == 1);
    const Entrada& v = vuelta.entradas.front();
    Exigir(v.nombre == e.nombre && v.ip == e.ip && v.tipo == e.tipo);
}

void Tolvena(const Entrada& e) {
    QByteArray lineas;
    Exportador(FormatoExportacion::Tolvena).Anadir(lineas, e);
    Exigir(Registros(lineas).size() == 1 && Registros(lineas).front() == e);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const Entrada& e : Registros(bytes)) {
        Hosts(e);
        Csv(e);
        Tolvena(e);
    }
    return 0;
}
