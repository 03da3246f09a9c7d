// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Importacion.h"

#include "hostlist/Ansi.h"
#include "hostlist/DireccionIPv6.h"
#include "hostlist/LectorCsv.h"
#include "hostlist/TextoDireccion.h"

#include <QString>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr QByteArrayView Bom("\xEF\xBB\xBF");

bool EsBlanco(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool EsControl(char c) {
    return static_cast<unsigned char>(c) < 32 || c == 127;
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

// Checked piece by piece, each cut where a character begins: a big file is never copied whole.
bool EsUtf8(QByteArrayView bytes) {
    if (EsAscii(bytes))
        return true;
    constexpr qsizetype Trozo = qsizetype{1} << 20;
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (qsizetype i = 0; i < bytes.size();) {
        qsizetype fin = std::min(bytes.size(), i + Trozo);
        for (int atras = 0; atras < 3 && fin < bytes.size() && (static_cast<unsigned char>(bytes[fin]) & 0xC0) == 0x80;
             ++atras)
            --fin;
        const QString texto = decodificador.decode(bytes.sliced(i, fin - i));
        if (decodificador.hasError())
            return false;
        i = fin;
    }
    return true;
}

// UTF-16 with its byte-order mark, as UTF-8; nothing when the bytes do not begin with one.
std::optional<QByteArray> DesdeUtf16(QByteArrayView bytes) {
    QStringDecoder::Encoding codificacion;
    if (bytes.startsWith("\xFF\xFE"))
        codificacion = QStringDecoder::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        codificacion = QStringDecoder::Utf16BE;
    else
        return std::nullopt;
    // The mark is taken off here: a second one is text, as it would be in UTF-8.
    QStringDecoder decodificador(codificacion,
                                 QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return QString(decodificador.decode(bytes.sliced(2))).toUtf8();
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

// By the data file's rules: a CR ends a line and an LF right after it belongs to that end; any
// other LF is inside its line.
std::vector<QByteArrayView> LineasDelFichero(QByteArrayView texto) {
    std::vector<QByteArrayView> lineas;
    qsizetype inicio = 0;
    for (;;) {
        const qsizetype cr = texto.indexOf('\r', inicio);
        if (cr < 0)
            break;
        lineas.push_back(texto.sliced(inicio, cr - inicio));
        inicio = cr + 1 < texto.size() && texto[cr + 1] == '\n' ? cr + 2 : cr + 1;
    }
    if (inicio < texto.size())
        lineas.push_back(texto.sliced(inicio));
    return lineas;
}

// Every line ended by CR LF, as the data file is written.
bool FinesCrLf(QByteArrayView texto) {
    qsizetype crs = 0;
    for (qsizetype i = texto.indexOf('\r'); i >= 0; i = texto.indexOf('\r', i + 1)) {
        if (i + 1 >= texto.size() || texto[i + 1] != '\n')
            return false;
        ++crs;
    }
    return crs > 0;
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

// A text as the data file keeps it, or why it cannot be kept.
struct Leido {
    enum class Fallo { Ninguno, Caracter, Control };
    QByteArray texto;
    Fallo fallo = Fallo::Ninguno;
};

// What a text becomes in the data file. A file's text is kept as it stands, refused when it holds
// what the data file cannot keep (a character Windows-1252 lacks; a CR, which would end its line)
// and, for a name, a control character: nothing is altered without being counted. A pasted text
// is cut at its first line break and drops its control characters, as a paste into a one-line field.
class Conversor {
public:
    Conversor(bool utf8, bool pegado) : utf8_(utf8), pegado_(pegado) {}

    Leido Texto(QByteArrayView bytes, bool recortar, bool nombre) const {
        if (pegado_)
            bytes = bytes.first(std::min(Posicion(bytes, '\r'), Posicion(bytes, '\n')));
        if (recortar)
            bytes = Recortar(bytes);
        Leido r;
        // ASCII reads the same in both code pages.
        if (!utf8_ || EsAscii(bytes)) {
            r.texto = bytes.toByteArray();
        } else {
            const QString texto = QString::fromUtf8(bytes);
            if (!RepresentableEnAnsi(texto))
                return {{}, Leido::Fallo::Caracter};
            r.texto = UnicodeAAnsi(texto);
        }
        return Comprobado(std::move(r.texto), nombre);
    }

    // A text already as the data file holds it.
    Leido Comprobado(QByteArray texto, bool nombre) const {
        if (pegado_)
            texto.removeIf(EsControl);
        else if (nombre && std::any_of(texto.begin(), texto.end(), EsControl))
            return {{}, Leido::Fallo::Control};
        else if (texto.contains('\r'))
            return {{}, Leido::Fallo::Caracter};
        // A text read is never null: null stands for "no type given".
        if (texto.isNull())
            texto = QByteArray("", 0);
        return {std::move(texto), Leido::Fallo::Ninguno};
    }

    QString Unicode(QByteArrayView bytes) const {
        return utf8_ ? QString::fromUtf8(bytes) : AnsiAUnicode(bytes.toByteArray());
    }

private:
    static qsizetype Posicion(QByteArrayView t, char c) {
        const qsizetype p = t.indexOf(c);
        return p < 0 ? t.size() : p;
    }
    bool utf8_;
    bool pegado_;
};

// The type of an entry whose record carries none.
Leido SinTipo(const QByteArray& tipoPorDefecto) {
    return {tipoPorDefecto, Leido::Fallo::Ninguno};
}

// Adds the entry when each of its texts can be kept; counts it when not.
void Anadir(Importacion& r, Leido nombre, Leido ip, Leido tipo) {
    const auto falla = [&](Leido::Fallo f) { return nombre.fallo == f || ip.fallo == f || tipo.fallo == f; };
    if (falla(Leido::Fallo::Control)) {
        ++r.omitidas.control;
        return;
    }
    if (falla(Leido::Fallo::Caracter)) {
        ++r.omitidas.caracter;
        return;
    }
    if (nombre.texto.isEmpty()) {
        ++r.omitidas.noEntrada;
        return;
    }
    r.entradas.push_back({std::move(nombre.texto), std::move(ip.texto), std::move(tipo.texto)});
}

// --- Tolvena's own file ---

bool PareceDireccionGuardada(QByteArrayView t) {
    return t.isEmpty() || t == QByteArrayView(SinResolver) || EsDireccionIP(t);
}

// Whole records with an address line the program writes (an address or the placeholder), so that
// a plain list of addresses is not taken for one. Written with CR LF, as the program writes them,
// that is enough when not every type line is an address: the other lines may hold anything a hand
// put there. Otherwise every address line must be one the program writes, or empty, and no type
// line an address.
bool EsTolvena(const std::vector<QByteArrayView>& lineas, bool crLf) {
    if (lineas.empty() || lineas.size() % 3 != 0)
        return false;
    bool alguna = false;
    bool tipoNoDireccion = false;
    for (size_t i = 0; i < lineas.size(); i += 3) {
        const QByteArrayView ip = lineas[i + 1];
        const bool tipoDireccion = EsDireccionIP(lineas[i + 2]);
        if (!crLf && (tipoDireccion || !PareceDireccionGuardada(ip)))
            return false;
        alguna = alguna || (!ip.isEmpty() && PareceDireccionGuardada(ip));
        tipoNoDireccion = tipoNoDireccion || !tipoDireccion;
    }
    return alguna && tipoNoDireccion;
}

void LeerTolvena(const std::vector<QByteArrayView>& lineas, const Conversor& c, Importacion& r) {
    for (size_t i = 0; i < lineas.size(); i += 3)
        Anadir(r, c.Texto(lineas[i], false, true), c.Texto(lineas[i + 1], false, false),
               c.Texto(lineas[i + 2], false, false));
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

// The comment line the hosts export writes for an entry without an address:
// "# <Host not found><TAB>name", or an empty address, then "<TAB># type" when it has one.
struct LineaPropia {
    QByteArrayView nombre;
    std::optional<QByteArrayView> tipo;
};

std::optional<LineaPropia> LeerLineaPropia(QByteArrayView linea) {
    if (!linea.startsWith("# "))
        return std::nullopt;
    const QByteArrayView resto = linea.sliced(2);
    const qsizetype tab = resto.indexOf('\t');
    if (tab < 0 || (tab > 0 && resto.first(tab) != QByteArrayView(SinResolver)))
        return std::nullopt;
    LineaPropia l;
    l.nombre = resto.sliced(tab + 1);
    if (const qsizetype marca = l.nombre.indexOf("\t# "); marca >= 0) {
        l.tipo = Recortar(l.nombre.sliced(marca + 3));
        l.nombre = l.nombre.first(marca);
    }
    l.nombre = Recortar(l.nombre);
    if (l.nombre.isEmpty())
        return std::nullopt;
    return l;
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
Leido NombreDeHosts(QByteArrayView nombre, const Conversor& c) {
    if (nombre.contains("xn--")) {
        const QString unicode = QUrl::fromAce(nombre.toByteArray(), QUrl::IgnoreIDNWhitelist);
        if (!unicode.isEmpty() && RepresentableEnAnsi(unicode))
            return c.Comprobado(UnicodeAAnsi(unicode), true);
    }
    return c.Texto(nombre, false, true);
}

// A comment at the end of an entry's line is its type: so the hosts files this program writes
// come back with their types.
void LeerHosts(const std::vector<QByteArrayView>& lineas, const Conversor& c, const QByteArray& tipoPorDefecto,
               Importacion& r) {
    for (const QByteArrayView linea : lineas) {
        if (const std::optional<LineaPropia> propia = LeerLineaPropia(linea)) {
            Anadir(r, c.Texto(propia->nombre, false, true), Leido{},
                   propia->tipo ? c.Texto(*propia->tipo, false, false) : SinTipo(tipoPorDefecto));
            continue;
        }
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
        Anadir(r, NombreDeHosts(l.campos[1], c), c.Texto(l.campos[0], false, false),
               l.comentario.isEmpty() ? SinTipo(tipoPorDefecto) : c.Texto(l.comentario, true, false));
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

QStringList Plegados(const QStringList& nombres) {
    QStringList r;
    for (const QString& n : nombres)
        r << Plegar(n);
    return r;
}

int Columna(const std::vector<QString>& cabecera, const QStringList& nombres) {
    for (size_t i = 0; i < cabecera.size(); ++i)
        if (nombres.contains(cabecera[i]))
            return static_cast<int>(i);
    return -1;
}

const QStringList& NombresServidor() {
    static const QStringList n = Plegados(NombresColumnaServidor());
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

constexpr char Separadores[] = {',', ';', '\t'};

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
    for (const char separador : Separadores) {
        const std::vector<QString> campos = CamposPlegados(linea, separador, c);
        const int servidor = Columna(campos, NombresServidor());
        if (servidor < 0 || campos.size() <= columnas)
            continue;
        columnas = campos.size();
        mejor = CabeceraCsv{separador, servidor, Columna(campos, NombresDireccion()), Columna(campos, NombresTipo())};
    }
    return mejor;
}

// A row of columns, whichever they are: a CSV's header, had it named one of servers.
bool EsFilaDeColumnas(QByteArrayView linea) {
    return std::any_of(std::begin(Separadores), std::end(Separadores),
                       [linea](char s) { return LectorCsv(linea, s).SiguienteRegistro().size() >= 2; });
}

void LeerCsv(QByteArrayView texto, const CabeceraCsv& cabecera, const Conversor& c, const QByteArray& tipoPorDefecto,
             Importacion& r) {
    LectorCsv lector(texto, cabecera.separador);
    lector.SiguienteRegistro();
    while (!lector.Fin()) {
        const std::vector<LectorCsv::Campo> campos = lector.SiguienteRegistro();
        if (lector.Roto()) {
            ++r.omitidas.comillas;
            continue;
        }
        const auto campo = [&campos](int i) -> const LectorCsv::Campo* {
            return i >= 0 && static_cast<size_t>(i) < campos.size() ? &campos[static_cast<size_t>(i)] : nullptr;
        };
        // Quoted text is kept as it stands; unquoted, blanks around it go. The apostrophe that kept
        // a spreadsheet from running a cell as a formula goes too.
        const auto texto = [&c](const LectorCsv::Campo* f, bool nombre) {
            if (!f)
                return Leido{QByteArray("", 0)};
            Leido l = c.Texto(f->texto, !f->entrecomillado, nombre);
            if (l.texto.startsWith('\'') && LectorCsv::PareceFormula(l.texto))
                l.texto.remove(0, 1);
            return l;
        };
        if (std::all_of(campos.begin(), campos.end(),
                        [](const LectorCsv::Campo& f) { return !f.entrecomillado && Recortar(f.texto).isEmpty(); }))
            continue; // a blank row, as spreadsheets leave at the end
        if (!campo(cabecera.servidor)) {
            ++r.omitidas.noEntrada;
            continue;
        }
        // An empty cell carries no type; quoted, it is the empty type given (as the export writes it).
        const LectorCsv::Campo* celdaTipo = campo(cabecera.tipo);
        Leido tipo = texto(celdaTipo, false);
        if (tipo.fallo == Leido::Fallo::Ninguno && tipo.texto.isEmpty() && !(celdaTipo && celdaTipo->entrecomillado))
            tipo = SinTipo(tipoPorDefecto);
        Anadir(r, texto(campo(cabecera.servidor), true), texto(campo(cabecera.direccion), false), std::move(tipo));
    }
}

// --- plain list ---

void LeerLista(const std::vector<QByteArrayView>& lineas, const Conversor& c, const QByteArray& tipoPorDefecto,
               Importacion& r) {
    for (const QByteArrayView linea : lineas)
        if (!SinContenido(linea))
            Anadir(r, c.Texto(linea, true, true), Leido{}, SinTipo(tipoPorDefecto));
}

} // namespace

const QStringList& NombresColumnaServidor() {
    static const QStringList n{QStringLiteral("Servidor"), QStringLiteral("Nombre"), QStringLiteral("Name"),
                               QStringLiteral("Host"), QStringLiteral("Hostname")};
    return n;
}

Importacion LeerImportacion(QByteArrayView bytes, const QByteArray& tipoPorDefecto, Codificacion codificacion) {
    const bool pegado = codificacion == Codificacion::Utf8;
    const std::optional<QByteArray> utf16 = pegado ? std::nullopt : DesdeUtf16(bytes);
    if (utf16)
        bytes = *utf16;
    if (const qsizetype z = bytes.indexOf('\x1a'); z >= 0)
        bytes = bytes.first(z);
    const bool utf8 = pegado || utf16 || EsUtf8(bytes);
    if (utf8 && !utf16 && bytes.startsWith(Bom))
        bytes = bytes.sliced(Bom.size());
    const Conversor conversor(utf8, pegado);

    Importacion r;
    // Tolvena's own file is Windows-1252 as a file, whatever its bytes look like.
    const Conversor deTolvena(pegado || utf16, pegado);
    if (FinesCrLf(bytes)) {
        const std::vector<QByteArrayView> registros = LineasDelFichero(bytes);
        if (EsTolvena(registros, true)) {
            r.clase = ClaseImportacion::Tolvena;
            LeerTolvena(registros, deTolvena, r);
            return r;
        }
    }
    const std::vector<QByteArrayView> lineas = Lineas(bytes);
    if (EsTolvena(lineas, false)) {
        r.clase = ClaseImportacion::Tolvena;
        LeerTolvena(lineas, deTolvena, r);
        return r;
    }
    const auto primera = std::find_if(lineas.begin(), lineas.end(), [](QByteArrayView l) { return !SinContenido(l); });
    const bool soloPropias = primera == lineas.end() && std::any_of(lineas.begin(), lineas.end(), [](QByteArrayView l) {
                                 return LeerLineaPropia(l).has_value();
                             });
    if (soloPropias || (primera != lineas.end() && EsLineaHosts(*primera))) {
        r.clase = ClaseImportacion::Hosts;
        LeerHosts(lineas, conversor, tipoPorDefecto, r);
        return r;
    }
    if (primera == lineas.end())
        return r;
    if (const std::optional<CabeceraCsv> cabecera = LeerCabecera(*primera, conversor)) {
        r.clase = ClaseImportacion::Csv;
        LeerCsv(bytes.sliced(primera->data() - bytes.data()), *cabecera, conversor, tipoPorDefecto, r);
        return r;
    }
    if (EsFilaDeColumnas(*primera)) {
        r.clase = ClaseImportacion::SinColumnaServidor;
        return r;
    }
    LeerLista(lineas, conversor, tipoPorDefecto, r);
    return r;
}
