// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Importacion.h"

#include "hostlist/Ansi.h"
#include "hostlist/DireccionIPv6.h"
#include "hostlist/LectorCsv.h"
#include "hostlist/TextoDireccion.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

constexpr QByteArrayView Bom("\xEF\xBB\xBF");

bool EsBlanco(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

QByteArrayView Recortar(QByteArrayView t) {
    qsizetype a = 0;
    qsizetype b = t.size();
    while (a < b && EsBlanco(t[a]))
        ++a;
    while (b > a && EsBlanco(t[b - 1]))
        --b;
    return t.sliced(a, b - a);
}

bool EsAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool EsUtf8(QByteArrayView bytes) {
    if (EsAscii(bytes))
        return true;
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = decodificador.decode(bytes);
    return !decodificador.hasError();
}

// Lines split at CR LF, LF or CR; a line end at the very end opens no further line.
std::vector<QByteArrayView> Lineas(QByteArrayView texto) {
    std::vector<QByteArrayView> lineas;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = texto[i];
        if (c != '\r' && c != '\n')
            continue;
        lineas.push_back(texto.sliced(inicio, i - inicio));
        if (c == '\r' && i + 1 < n && texto[i + 1] == '\n')
            ++i;
        inicio = i + 1;
    }
    if (inicio < n)
        lineas.push_back(texto.sliced(inicio));
    return lineas;
}

std::vector<QByteArrayView> Palabras(QByteArrayView linea) {
    std::vector<QByteArrayView> palabras;
    qsizetype i = 0;
    while (i < linea.size()) {
        while (i < linea.size() && EsBlanco(linea[i]))
            ++i;
        const qsizetype inicio = i;
        while (i < linea.size() && !EsBlanco(linea[i]))
            ++i;
        if (i > inicio)
            palabras.push_back(linea.sliced(inicio, i - inicio));
    }
    return palabras;
}

// Blank, or a '#' comment.
bool SinContenido(QByteArrayView linea) {
    const QByteArrayView t = Recortar(linea);
    return t.isEmpty() || t.startsWith('#');
}

// What a text becomes in the data file; nothing when it holds a character the file cannot keep.
// A line break (inside a quoted CSV field) ends it, as a paste into a one-line field is cut.
class Conversor {
public:
    explicit Conversor(bool utf8) : utf8_(utf8) {}

    std::optional<QByteArray> Texto(QByteArrayView bytes, bool recortar) const {
        const qsizetype salto = std::min(Posicion(bytes, '\r'), Posicion(bytes, '\n'));
        bytes = bytes.first(salto);
        if (recortar)
            bytes = Recortar(bytes);
        // ASCII reads the same in both code pages.
        if (!utf8_ || EsAscii(bytes)) {
            QByteArray r = bytes.toByteArray();
            r.removeIf([](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
            return r;
        }
        QString texto = QString::fromUtf8(bytes);
        texto.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
        if (!RepresentableEnAnsi(texto))
            return std::nullopt;
        return UnicodeAAnsi(texto);
    }

    QString Unicode(QByteArrayView bytes) const { return utf8_ ? QString::fromUtf8(bytes) : AnsiAUnicode(bytes.toByteArray()); }

private:
    static qsizetype Posicion(QByteArrayView t, char c) {
        const qsizetype p = t.indexOf(c);
        return p < 0 ? t.size() : p;
    }
    bool utf8_;
};

// Adds the entry when each of its texts can be kept.
void Anadir(Importacion& r, std::optional<QByteArray> nombre, std::optional<QByteArray> ip,
            std::optional<QByteArray> tipo) {
    if (!nombre || !ip || !tipo) {
        ++r.omitidas.caracter;
        return;
    }
    if (nombre->isEmpty()) {
        ++r.omitidas.noEntrada;
        return;
    }
    r.entradas.push_back({std::move(*nombre), std::move(*ip), std::move(*tipo)});
}

// --- Tolvena's own file ---

bool PareceDireccionGuardada(QByteArrayView t) {
    return t.isEmpty() || t == QByteArrayView(SinResolver) || EsDireccionIP(t);
}

// Whole records, each with an address line the program writes (an address, the placeholder, or
// empty), at least one not empty, and no type line that is an address: a plain list of addresses
// is not taken for one.
bool EsTolvena(const std::vector<QByteArrayView>& lineas) {
    if (lineas.empty() || lineas.size() % 3 != 0)
        return false;
    bool alguna = false;
    for (size_t i = 0; i < lineas.size(); i += 3) {
        if (!PareceDireccionGuardada(lineas[i + 1]) || EsDireccionIP(lineas[i + 2]))
            return false;
        alguna = alguna || !lineas[i + 1].isEmpty();
    }
    return alguna;
}

void LeerTolvena(const std::vector<QByteArrayView>& lineas, const Conversor& c, Importacion& r) {
    for (size_t i = 0; i < lineas.size(); i += 3)
        Anadir(r, c.Texto(lineas[i], false), c.Texto(lineas[i + 1], false), c.Texto(lineas[i + 2], false));
}

// --- hosts ---

struct LineaHosts {
    std::vector<QByteArrayView> campos;
    QByteArrayView comentario;
};

LineaHosts PartirLineaHosts(QByteArrayView linea) {
    LineaHosts l;
    const qsizetype almohadilla = linea.indexOf('#');
    l.campos = Palabras(almohadilla < 0 ? linea : linea.first(almohadilla));
    if (almohadilla >= 0)
        l.comentario = Recortar(linea.sliced(almohadilla + 1));
    return l;
}

bool EsLineaHosts(QByteArrayView linea) {
    const LineaHosts l = PartirLineaHosts(linea);
    return l.campos.size() >= 2 && EsDireccionIP(l.campos[0]);
}

// The lines every system's hosts file holds for itself: loopback, IPv6 multicast, IPv6 local net.
bool EsDelSistema(QByteArrayView direccion) {
    if (const std::optional<quint32> v4 = LeerIPv4(direccion))
        return *v4 >> 24 == 127;
    const std::optional<DireccionIPv6> v6 = AnalizarDireccionIPv6(direccion.toByteArray());
    if (!v6)
        return false;
    constexpr std::array<unsigned char, 16> Bucle{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    constexpr std::array<unsigned char, 16> RedLocal{0xfe, 0};
    return v6->bytes == Bucle || v6->bytes == RedLocal || v6->bytes[0] == 0xff;
}

// An international name stands in a hosts file in its ASCII form: it is listed as users write it,
// when the data file can keep that.
std::optional<QByteArray> NombreDeHosts(QByteArrayView nombre, const Conversor& c) {
    if (nombre.contains("xn--")) {
        const QString unicode = QUrl::fromAce(nombre.toByteArray(), QUrl::IgnoreIDNWhitelist);
        if (!unicode.isEmpty() && RepresentableEnAnsi(unicode))
            return UnicodeAAnsi(unicode);
    }
    return c.Texto(nombre, false);
}

// A comment at the end of an entry's line is its type: so the hosts files this program writes
// come back with their types.
void LeerHosts(const std::vector<QByteArrayView>& lineas, const Conversor& c, const QByteArray& tipoPorDefecto,
               Importacion& r) {
    for (const QByteArrayView linea : lineas) {
        if (SinContenido(linea))
            continue;
        const LineaHosts l = PartirLineaHosts(linea);
        if (l.campos.size() < 2 || !EsDireccionIP(l.campos[0])) {
            ++r.omitidas.noEntrada;
            continue;
        }
        if (EsDelSistema(l.campos[0])) {
            ++r.omitidas.sistema;
            continue;
        }
        std::optional<QByteArray> tipo = tipoPorDefecto;
        if (!l.comentario.isEmpty())
            tipo = c.Texto(l.comentario, true);
        Anadir(r, NombreDeHosts(l.campos[1], c), c.Texto(l.campos[0], false), std::move(tipo));
    }
}

// --- CSV ---

// A header's text, compared without case or accents.
QString Plegar(const QString& texto) {
    QString r;
    const QString descompuesto = texto.normalized(QString::NormalizationForm_D);
    for (const QChar ch : descompuesto)
        if (ch.category() != QChar::Mark_NonSpacing)
            r.append(ch);
    return r.toCaseFolded().simplified();
}

int Columna(const std::vector<QString>& cabecera, const QStringList& nombres) {
    for (size_t i = 0; i < cabecera.size(); ++i)
        if (nombres.contains(cabecera[i]))
            return static_cast<int>(i);
    return -1;
}

const QStringList& NombresServidor() {
    static const QStringList n{QStringLiteral("servidor"), QStringLiteral("nombre"), QStringLiteral("name"),
                               QStringLiteral("host"), QStringLiteral("hostname")};
    return n;
}
const QStringList& NombresDireccion() {
    static const QStringList n{QStringLiteral("direccion ip"), QStringLiteral("direccion"), QStringLiteral("ip"),
                               QStringLiteral("address"), QStringLiteral("direccion ipv4")};
    return n;
}
const QStringList& NombresTipo() {
    static const QStringList n{QStringLiteral("tipo"), QStringLiteral("type")};
    return n;
}

struct CabeceraCsv {
    char separador = ',';
    int servidor = -1;
    int direccion = -1;
    int tipo = -1;
};

std::vector<QString> CamposPlegados(QByteArrayView linea, char separador, const Conversor& c) {
    LectorCsv lector(linea, separador);
    std::vector<QString> r;
    for (const LectorCsv::Campo& campo : lector.SiguienteRegistro())
        r.push_back(Plegar(c.Unicode(campo.texto)));
    return r;
}

// The separator the header uses: of those that split it into a row with a name column, the one
// giving the most columns.
std::optional<CabeceraCsv> LeerCabecera(QByteArrayView linea, const Conversor& c) {
    std::optional<CabeceraCsv> mejor;
    size_t columnas = 0;
    for (const char separador : {',', ';', '\t'}) {
        const std::vector<QString> campos = CamposPlegados(linea, separador, c);
        const int servidor = Columna(campos, NombresServidor());
        if (servidor < 0 || campos.size() <= columnas)
            continue;
        columnas = campos.size();
        mejor = CabeceraCsv{separador, servidor, Columna(campos, NombresDireccion()), Columna(campos, NombresTipo())};
    }
    return mejor;
}

void LeerCsv(QByteArrayView texto, const CabeceraCsv& cabecera, const Conversor& c,
             const QByteArray& tipoPorDefecto, Importacion& r) {
    LectorCsv lector(texto, cabecera.separador);
    lector.SiguienteRegistro();
    while (!lector.Fin()) {
        const std::vector<LectorCsv::Campo> campos = lector.SiguienteRegistro();
        const auto campo = [&campos](int i) -> const LectorCsv::Campo* {
            return i >= 0 && static_cast<size_t>(i) < campos.size() ? &campos[static_cast<size_t>(i)] : nullptr;
        };
        // Quoted text is kept as it stands; unquoted, blanks around it go.
        const auto texto = [&c](const LectorCsv::Campo* f) -> std::optional<QByteArray> {
            return f ? c.Texto(f->texto, !f->entrecomillado) : QByteArray();
        };
        if (std::all_of(campos.begin(), campos.end(),
                        [](const LectorCsv::Campo& f) { return Recortar(f.texto).isEmpty(); }))
            continue; // a blank row, as spreadsheets leave at the end
        if (!campo(cabecera.servidor)) {
            ++r.omitidas.noEntrada;
            continue;
        }
        std::optional<QByteArray> tipo = texto(campo(cabecera.tipo));
        if (tipo && tipo->isEmpty())
            tipo = tipoPorDefecto;
        Anadir(r, texto(campo(cabecera.servidor)), texto(campo(cabecera.direccion)), std::move(tipo));
    }
}

// --- plain list ---

void LeerLista(const std::vector<QByteArrayView>& lineas, const Conversor& c, const QByteArray& tipoPorDefecto,
               Importacion& r) {
    for (const QByteArrayView linea : lineas)
        if (!SinContenido(linea))
            Anadir(r, c.Texto(linea, true), QByteArray(), tipoPorDefecto);
}

} // namespace

Importacion LeerImportacion(QByteArrayView bytes, const QByteArray& tipoPorDefecto, Codificacion codificacion) {
    if (const qsizetype z = bytes.indexOf('\x1a'); z >= 0)
        bytes = bytes.first(z);
    const bool utf8 = codificacion == Codificacion::Utf8 || EsUtf8(bytes);
    if (utf8 && bytes.startsWith(Bom))
        bytes = bytes.sliced(Bom.size());
    const std::vector<QByteArrayView> lineas = Lineas(bytes);
    const Conversor conversor(utf8);

    Importacion r;
    if (EsTolvena(lineas)) {
        r.clase = ClaseImportacion::Tolvena;
        LeerTolvena(lineas, Conversor(codificacion == Codificacion::Utf8), r);
        return r;
    }
    const auto primera = std::find_if(lineas.begin(), lineas.end(), [](QByteArrayView l) { return !SinContenido(l); });
    if (primera == lineas.end())
        return r;
    if (EsLineaHosts(*primera)) {
        r.clase = ClaseImportacion::Hosts;
        LeerHosts(lineas, conversor, tipoPorDefecto, r);
        return r;
    }
    if (const std::optional<CabeceraCsv> cabecera = LeerCabecera(*primera, conversor)) {
        r.clase = ClaseImportacion::Csv;
        LeerCsv(bytes.sliced(primera->data() - bytes.data()), *cabecera, conversor, tipoPorDefecto, r);
        return r;
    }
    LeerLista(lineas, conversor, tipoPorDefecto, r);
    return r;
}
