// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Exportador.h"

#include "hostlist/Ansi.h"
#include "hostlist/LectorCsv.h"
#include "hostlist/TextoDireccion.h"

#include <QString>

#include <array>
#include <cstring>
#include <optional>

namespace {

// Each byte of the code page as UTF-8, from the one conversion the program uses: the code page has
// no state, so byte by byte gives what the whole text converted through a QString gives. In a
// comment a control character (C0, DEL, or the C1 controls the undefined bytes become) is a blank.
struct TablasUtf8 {
    std::array<QByteArray, 256> texto;
    std::array<QByteArray, 256> comentario;
};

const TablasUtf8& Tablas() {
    static const TablasUtf8 tablas = [] {
        TablasUtf8 t;
        for (int b = 0; b < 256; ++b) {
            const QString u = AnsiAUnicode(QByteArray(1, static_cast<char>(b)));
            const char16_t c = u.isEmpty() ? 0 : u.front().unicode();
            t.texto[static_cast<size_t>(b)] = u.toUtf8();
            t.comentario[static_cast<size_t>(b)] = c < 32 || (c >= 127 && c < 160) ? QByteArray(" ") : u.toUtf8();
        }
        return t;
    }();
    return tablas;
}

void AnadirCon(const std::array<QByteArray, 256>& tabla, QByteArrayView ansi, QByteArray& r) {
    // At most three bytes of UTF-8 for each byte of the code page.
    const qsizetype antes = r.size();
    r.resize(antes + 3 * ansi.size());
    char* p = r.data() + antes;
    for (const char c : ansi) {
        const QByteArray& u = tabla[static_cast<unsigned char>(c)];
        std::memcpy(p, u.constData(), static_cast<size_t>(u.size()));
        p += u.size();
    }
    r.truncate(p - r.constData());
}

void AnadirUtf8(QByteArrayView ansi, QByteArray& r) {
    AnadirCon(Tablas().texto, ansi, r);
}

// A text inside a hosts comment: no control character may end the line or start another.
void AnadirComentario(QByteArrayView ansi, QByteArray& r) {
    AnadirCon(Tablas().comentario, ansi, r);
}

bool EsBlanco(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Every character these tests look at is ASCII, the same in the code page as in UTF-8.
void AnadirCampoCsv(QByteArrayView ansi, QByteArray& r) {
    // Quoted, an empty cell reads back as given empty; a spreadsheet's empty cell gives nothing.
    if (ansi.isEmpty()) {
        r.append("\"\"");
        return;
    }
    // A cell a spreadsheet would run as a formula goes behind an apostrophe, which then comes first.
    const bool formula = LectorCsv::PareceFormula(ansi);
    // Blanks at either end go on reading unless quoted.
    const bool comillas = ansi.contains(',') || ansi.contains('"') || ansi.contains('\r') || ansi.contains('\n') ||
                          (!formula && EsBlanco(ansi.front())) || EsBlanco(ansi.back());
    if (!comillas) {
        if (formula)
            r.append('\'');
        AnadirUtf8(ansi, r);
        return;
    }
    r.append('"');
    if (formula)
        r.append('\'');
    qsizetype desde = 0;
    for (qsizetype i = 0; i < ansi.size(); ++i) {
        if (ansi[i] != '"')
            continue;
        AnadirUtf8(ansi.sliced(desde, i + 1 - desde), r);
        r.append('"');
        desde = i + 1;
    }
    AnadirUtf8(ansi.sliced(desde), r);
    r.append('"');
}

// The name as a hosts file takes it: ASCII, international names in their IDNA form; nothing when it
// cannot stand there (empty, a blank, a control or a comment sign inside, no ASCII form).
std::optional<QByteArray> NombreHosts(QByteArrayView ansi) {
    const auto valido = [](QByteArrayView t) {
        if (t.isEmpty())
            return false;
        for (const char c : t)
            if (static_cast<unsigned char>(c) <= ' ' || c == '#' || static_cast<unsigned char>(c) >= 127)
                return false;
        return true;
    };
    if (valido(ansi))
        return ansi.toByteArray();
    for (const char c : ansi)
        if (static_cast<unsigned char>(c) <= ' ' || c == '#' || c == 127)
            return std::nullopt;
    std::optional<QByteArray> ascii = NombreAscii(ansi.toByteArray());
    if (!ascii || !valido(*ascii))
        return std::nullopt;
    return ascii;
}

} // namespace

QByteArray Exportador::Cabecera() const {
    if (formato_ == FormatoExportacion::Csv)
        return QByteArrayLiteral("\xEF\xBB\xBF") + QStringLiteral("Servidor,Dirección IP,Tipo\r\n").toUtf8();
    return {};
}

void Exportador::Anadir(QByteArray& r, const Entrada& e) const {
    Anadir(r, e.nombre, e.ip, e.tipo);
}

void Exportador::Anadir(QByteArray& r, QByteArrayView nombre, QByteArrayView ip, QByteArrayView tipo) const {
    switch (formato_) {
    case FormatoExportacion::Csv:
        AnadirCampoCsv(nombre, r);
        r.append(',');
        AnadirCampoCsv(ip, r);
        r.append(',');
        AnadirCampoCsv(tipo, r);
        r.append("\r\n");
        return;
    case FormatoExportacion::Hosts: {
        const std::optional<QByteArray> ascii = NombreHosts(nombre);
        if (ascii && EsDireccionIP(ip.toByteArray())) {
            r.append(ip);
            r.append('\t');
            r.append(*ascii);
        } else {
            r.append("# ");
            AnadirComentario(ip, r);
            r.append('\t');
            AnadirComentario(nombre, r);
        }
        if (!tipo.isEmpty()) {
            r.append("\t# ");
            AnadirComentario(tipo, r);
        }
        r.append('\n');
        return;
    }
    case FormatoExportacion::Tolvena:
        break;
    }
    for (const QByteArrayView linea : {nombre, ip, tipo}) {
        r.append(linea);
        r.append("\r\n");
    }
}
