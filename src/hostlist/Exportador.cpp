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
// A byte's UTF-8 is at most three bytes, kept in four so that one store copies any.
struct Utf8DeByte {
    std::array<char, 4> bytes{};
    qsizetype largo = 0;
};
using TablaUtf8 = std::array<Utf8DeByte, 256>;

struct TablasUtf8 {
    TablaUtf8 texto;
    TablaUtf8 comentario;
};

void Poner(Utf8DeByte& destino, const QByteArray& utf8) {
    std::memcpy(destino.bytes.data(), utf8.constData(), static_cast<size_t>(utf8.size()));
    destino.largo = utf8.size();
}

const TablasUtf8& Tablas() {
    static const TablasUtf8 tablas = [] {
        TablasUtf8 t;
        for (int b = 0; b < 256; ++b) {
            const QString u = AnsiAUnicode(QByteArray(1, static_cast<char>(b)));
            const char16_t c = u.isEmpty() ? 0 : u.front().unicode();
            Poner(t.texto[static_cast<size_t>(b)], u.toUtf8());
            Poner(t.comentario[static_cast<size_t>(b)],
                  c < 32 || (c >= 127 && c < 160) ? QByteArrayLiteral(" ") : u.toUtf8());
        }
        return t;
    }();
    return tablas;
}

// Room `ConvertirEn` may write for `n` bytes of the code page: three a byte, and the spare byte of
// the last four-byte store.
constexpr qsizetype MaximoUtf8(qsizetype n) {
    return 3 * n + 1;
}

// `ansi` as UTF-8 at `p`, with MaximoUtf8 bytes of room; returns where it ends. A run of ASCII,
// most of any list, goes eight bytes at a time where the table keeps ASCII as it is.
char* ConvertirEn(const TablaUtf8& tabla, QByteArrayView ansi, char* p, bool asciiIgual) {
    const char* c = ansi.data();
    const char* const fin = c + ansi.size();
    if (asciiIgual) {
        while (fin - c >= 8) {
            quint64 ocho;
            std::memcpy(&ocho, c, 8);
            if ((ocho & 0x8080808080808080ULL) != 0)
                break;
            std::memcpy(p, c, 8);
            p += 8;
            c += 8;
        }
    }
    for (; c != fin; ++c) {
        const Utf8DeByte& u = tabla[static_cast<unsigned char>(*c)];
        std::memcpy(p, u.bytes.data(), 4);
        p += u.largo;
    }
    return p;
}

char* Utf8En(const TablaUtf8& tabla, QByteArrayView ansi, char* p) {
    return ConvertirEn(tabla, ansi, p, true);
}

// A text inside a hosts comment: no control character may end the line or start another.
void AnadirComentario(QByteArrayView ansi, QByteArray& r) {
    const qsizetype antes = r.size();
    r.resize(antes + MaximoUtf8(ansi.size()));
    char* const fin = ConvertirEn(Tablas().comentario, ansi, r.data() + antes, false);
    r.truncate(fin - r.constData());
}

bool EsBlanco(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The bytes that make a CSV cell need quotes wherever they stand.
constexpr std::array<bool, 256> PideComillas = [] {
    std::array<bool, 256> t{};
    for (const char c : {',', '"', '\r', '\n'})
        t[static_cast<unsigned char>(c)] = true;
    return t;
}();

// Room CampoCsvEn may write for a cell of `n` bytes: quotes, an apostrophe, and every byte as
// three (a doubled quote is two).
constexpr qsizetype MaximoCampoCsv(qsizetype n) {
    return MaximoUtf8(n) + 3;
}

// Every character these tests look at is ASCII, the same in the code page as in UTF-8.
char* CampoCsvEn(const TablaUtf8& tabla, QByteArrayView ansi, char* p) {
    // Quoted, an empty cell reads back as given empty; a spreadsheet's empty cell gives nothing.
    if (ansi.isEmpty()) {
        *p++ = '"';
        *p++ = '"';
        return p;
    }
    // A cell a spreadsheet would run as a formula goes behind an apostrophe, which then comes first.
    const bool formula = LectorCsv::PareceFormula(ansi);
    // Blanks at either end go on reading unless quoted.
    bool comillas = (!formula && EsBlanco(ansi.front())) || EsBlanco(ansi.back());
    for (qsizetype i = 0; !comillas && i < ansi.size(); ++i)
        comillas = PideComillas[static_cast<unsigned char>(ansi[i])];
    if (!comillas) {
        if (formula)
            *p++ = '\'';
        return Utf8En(tabla, ansi, p);
    }
    *p++ = '"';
    if (formula)
        *p++ = '\'';
    qsizetype desde = 0;
    for (qsizetype i = 0; i < ansi.size(); ++i) {
        if (ansi[i] != '"')
            continue;
        p = Utf8En(tabla, ansi.sliced(desde, i + 1 - desde), p);
        *p++ = '"';
        desde = i + 1;
    }
    p = Utf8En(tabla, ansi.sliced(desde), p);
    *p++ = '"';
    return p;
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
    case FormatoExportacion::Csv: {
        // One reservation for the record, written through a pointer, then cut to what it took.
        const qsizetype antes = r.size();
        r.resize(antes + MaximoCampoCsv(nombre.size()) + MaximoCampoCsv(ip.size()) + MaximoCampoCsv(tipo.size()) + 4);
        const TablaUtf8& tabla = Tablas().texto;
        char* p = CampoCsvEn(tabla, nombre, r.data() + antes);
        *p++ = ',';
        p = CampoCsvEn(tabla, ip, p);
        *p++ = ',';
        p = CampoCsvEn(tabla, tipo, p);
        *p++ = '\r';
        *p++ = '\n';
        r.truncate(p - r.constData());
        return;
    }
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
