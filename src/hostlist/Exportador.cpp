// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Exportador.h"

#include "hostlist/Ansi.h"
#include "hostlist/LectorCsv.h"
#include "hostlist/TextoDireccion.h"

#include <QString>

#include <optional>

namespace {

QByteArray Utf8(const QByteArray& ansi) {
    return AnsiAUnicode(ansi).toUtf8();
}

bool EsBlanco(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

QByteArray CampoCsv(const QByteArray& ansi) {
    // Quoted, an empty cell reads back as given empty; a spreadsheet's empty cell gives nothing.
    if (ansi.isEmpty())
        return QByteArrayLiteral("\"\"");
    QByteArray t = Utf8(ansi);
    if (LectorCsv::PareceFormula(t))
        t.prepend('\'');
    // Blanks at either end go on reading unless quoted.
    const bool comillas = t.contains(',') || t.contains('"') || t.contains('\r') || t.contains('\n') ||
                          (!t.isEmpty() && (EsBlanco(t.front()) || EsBlanco(t.back())));
    if (!comillas)
        return t;
    t.replace('"', "\"\"");
    return '"' + t + '"';
}

// A text inside a hosts comment: no control character (C0, DEL, or the C1 controls the undefined
// bytes become) may end the line or start another.
QByteArray Comentario(const QByteArray& ansi) {
    QString t = AnsiAUnicode(ansi);
    for (QChar& c : t)
        if (c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() < 160))
            c = QLatin1Char(' ');
    return t.toUtf8();
}

// The name as a hosts file takes it: ASCII, international names in their IDNA form; nothing when it
// cannot stand there (empty, a blank, a control or a comment sign inside, no ASCII form).
std::optional<QByteArray> NombreHosts(const QByteArray& ansi) {
    const auto valido = [](const QByteArray& t) {
        if (t.isEmpty())
            return false;
        for (const char c : t)
            if (static_cast<unsigned char>(c) <= ' ' || c == '#' || static_cast<unsigned char>(c) >= 127)
                return false;
        return true;
    };
    for (const char c : ansi)
        if (static_cast<unsigned char>(c) <= ' ' || c == '#' || c == 127)
            return std::nullopt;
    const std::optional<QByteArray> ascii = NombreAscii(ansi);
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
    switch (formato_) {
    case FormatoExportacion::Csv:
        r += CampoCsv(e.nombre) + ',' + CampoCsv(e.ip) + ',' + CampoCsv(e.tipo) + "\r\n";
        return;
    case FormatoExportacion::Hosts: {
        const std::optional<QByteArray> nombre = NombreHosts(e.nombre);
        if (nombre && EsDireccionIP(e.ip))
            r += e.ip + '\t' + *nombre;
        else
            r += "# " + Comentario(e.ip) + '\t' + Comentario(e.nombre);
        if (!e.tipo.isEmpty())
            r += "\t# " + Comentario(e.tipo);
        r += '\n';
        return;
    }
    case FormatoExportacion::Tolvena:
        break;
    }
    r += e.nombre + "\r\n" + e.ip + "\r\n" + e.tipo + "\r\n";
}
