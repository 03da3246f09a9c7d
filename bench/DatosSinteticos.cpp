// SPDX-License-Identifier: GPL-3.0-or-later
#include "DatosSinteticos.h"

#include <random>

// Builds made-up server lists for benchmarks, either as vectors of Entrada or as the bytes of a
// data file. Each generator seeds its own random engine with a constant and shares no changing
// state with the others, so earlier calls don't affect a list. Name, address and type all come
// from successive draws, so adding, dropping or moving one changes the entries after it.
// EntradasDeForma picks a generator by name, while the Fichero functions pass a generator's list
// through Bytes.
std::vector<Entrada> EntradasSinteticas(int n, int tiposDistintos) {
    // Bytes of the data file's code page: "\xE1" is á.
    static const char* const tipos[] = {"Web",       "Correo", "DNS", "Base de datos", "C\xE1mara",
                                        "Impresora", "Proxy",  "FTP", "Backup",        "Escoja Tipo..."};
    static const char* const dominios[] = {".ejemplo.es", ".empresa.com", ".local", ".intranet.org"};
    std::mt19937 azar(12345);
    std::vector<Entrada> r;
    // n must not be negative: the cast would turn it into a huge size and reserve would throw.
    r.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const quint32 a = azar();
        Entrada e;
        e.nombre =
            "srv-" + QByteArray::number(azar() % 100000000u) + "-" + QByteArray::number(i) + dominios[azar() % 4];
        e.ip = QByteArray::number(10 + a % 200) + "." + QByteArray::number((a >> 8) & 255) + "." +
               QByteArray::number((a >> 16) & 255) + "." + QByteArray::number(a >> 24);
        // About one entry in fifty loses the address just built. The address draw has already been
        // made, so the placeholder doesn't shift the draws that follow.
        if (azar() % 50 == 0)
            e.ip = "<Host not found>";
        // Drawn whether or not types are numbered, so lists with different tiposDistintos have the
        // same names and addresses.
        const quint32 t = azar();
        // With tiposDistintos a multiple of 10, the number's last digit fixes the word, so there
        // are at most tiposDistintos texts. For 300, t = 1234 gives tipos[4] and 34, "Cámara 34".
        e.tipo = tiposDistintos > 0 ? QByteArray(tipos[t % 10]) + " " + QByteArray::number(t % tiposDistintos)
                                    : QByteArray(tipos[t % 10]);
        r.push_back(std::move(e));
    }
    return r;
}

// The prefixes write ü and ñ in octal because the next letter, e or a, is also a hexadecimal digit
// and a \x escape would absorb it.
std::vector<Entrada> EntradasVariadas(int n) {
    // Bytes of the data file's code page: á é í ó ú ñ ü.
    static const char* const prefijos[] = {"servidor-produccion-madrid-",
                                           "servidor-produccion-m\xE1laga-",
                                           "servidor-pruebas-",
                                           "bd-",
                                           "c\xE1mara-almac\xE9n-",
                                           "impresora-oficina-",
                                           "n\xF3mina-",
                                           "ag\374ero-",
                                           "espa\361a-web-"};
    static const char* const tipos[] = {"Web",       "Correo", "DNS",          "Base de datos",      "C\xE1mara",
                                        "Impresora", "Proxy",  "Direcci\xF3n", "Copia de seguridad", "Escoja Tipo..."};
    static const char* const dominios[] = {".ejemplo.es", ".empresa.com", ".local", ".intranet.org"};
    std::mt19937 azar(54321);
    std::vector<Entrada> r;
    r.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The test on i keeps the modulo below from dividing by zero while r is empty. A copy
        // takes the place of a new entry, so the list still has n entries, and a copy may itself
        // be copied again.
        if (i > 0 && azar() % 20 == 0) {
            r.push_back(r[azar() % r.size()]);
            continue;
        }
        const quint32 a = azar();
        Entrada e;
        // The index i keeps the names built here distinct; only the copies above repeat one.
        e.nombre = prefijos[azar() % 9] + QByteArray::number(azar() % 1000u) + "-" + QByteArray::number(i) +
                   dominios[azar() % 4];
        e.ip = QByteArray::number(10 + a % 200) + "." + QByteArray::number((a >> 8) & 255) + "." +
               QByteArray::number((a >> 16) & 255) + "." + QByteArray::number(a >> 24);
        if (azar() % 50 == 0)
            e.ip = "<Host not found>";
        const quint32 t = azar();
        // A multiple of 3 leaves the word bare: t = 33 gives "Base de datos", t = 34 gives "Cámara
        // 34". That allows 10 bare texts and 200 numbered ones.
        e.tipo = t % 3 == 0 ? QByteArray(tipos[t % 10]) : QByteArray(tipos[t % 10]) + " " + QByteArray::number(t % 300);
        r.push_back(std::move(e));
    }
    return r;
}

namespace {

// Spreads one 32-bit draw over four octets, the first kept within 10 to 209. For example,
// 0x0A0B0C0D gives 151.12.11.10.
QByteArray Direccion4(quint32 a) {
    return QByteArray::number(10 + a % 200) + "." + QByteArray::number((a >> 8) & 255) + "." +
           QByteArray::number((a >> 16) & 255) + "." + QByteArray::number(a >> 24);
}

// Takes the engine itself, not a drawn value as Direccion4 does, because it uses three draws for
// the short form and seven for the full one.
QByteArray Direccion6(std::mt19937& azar) {
    // RFC 5952 text: lower-case hexadecimal, no leading zeros, the middle groups often zero.
    QByteArray r = "2001:db8";
    // The "::" stands for four zero groups, between the two fixed ones and the two drawn here.
    if (azar() % 2 == 0)
        return r + "::" + QByteArray::number(azar() % 65536, 16) + ":" + QByteArray::number(azar() % 65536, 16);
    // Six groups after the two fixed ones make the full eight.
    for (int g = 0; g < 6; ++g)
        r += ":" + QByteArray::number(azar() % 65536, 16);
    return r;
}

std::vector<Entrada> EntradasConPrefijos(int n) {
    static const char* const tipos[] = {"Web", "Correo", "DNS", "Base de datos", "Proxy"};
    // 68 characters every name begins with.
    static const char* const comun = "servidor-de-produccion-del-centro-de-datos-principal-de-madrid-rack-";
    std::mt19937 azar(777);
    std::vector<Entrada> r;
    r.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Entrada e;
        e.nombre = comun + QByteArray::number(azar() % 1000u) + "-" + QByteArray::number(i) + ".ejemplo.es";
        // Only the chosen branch runs, so a placeholder uses one draw and an address two.
        e.ip = azar() % 50 == 0 ? QByteArray("<Host not found>") : Direccion4(azar());
        e.tipo = tipos[azar() % 5];
        r.push_back(std::move(e));
    }
    return r;
}

// Two of the accented literals are split after \xF1 and \xFC, since the following a or e would
// otherwise be read as part of the escape.
std::vector<Entrada> EntradasRealistas(int n) {
    static const char* const dominios[] = {".ejemplo.es",      ".empresa.com",      ".corp.local", ".intranet.org",
                                           ".sede-central.es", ".nube.example.net", ".cliente.com"};
    static const char* const palabras[] = {"web",    "correo", "bd",  "proxy", "vpn", "impresora", "camara", "nas",
                                           "backup", "ldap",   "dns", "ftp",   "git", "wiki",      "erp",    "crm"};
    // Windows-1252 bytes: á é í ó ú ñ ü Ñ.
    static const char* const acentuadas[] = {"c\xE1mara",
                                             "almac\xE9n",
                                             "n\xF3mina",
                                             "espa\xF1"
                                             "a",
                                             "ag\xFC"
                                             "ero",
                                             "se\xF1or",
                                             "log\xEDstica",
                                             "direcci\xF3n",
                                             "m\xE1laga",
                                             "\xD1u\xF1oa"};
    static const char* const tipos[] = {"Web",       "Correo", "DNS",          "Base de datos",      "C\xE1mara",
                                        "Impresora", "Proxy",  "Direcci\xF3n", "Copia de seguridad", "Escoja Tipo..."};
    std::mt19937 azar(2027);
    std::vector<Entrada> r;
    r.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Entrada e;
        const QByteArray numero = "-" + QByteArray::number(i);
        // One draw from 0 to 99 picks the kind of name: below 70 ordinary, 70 to 79 long, 80 to 94
        // accented, and the last five a bare word and index without a domain.
        const quint32 forma = azar() % 100;
        if (forma < 70) {
            e.nombre = palabras[azar() % 16] + QByteArray::number(azar() % 100u) + numero + dominios[azar() % 7];
        } else if (forma < 80) {
            // Long names, up to 127 characters.
            QByteArray largo;
            // A target of 40 to 119 characters. Whole words are added until it is reached, so the
            // text can overshoot it by up to nine.
            const size_t hasta = 40 + azar() % 80;
            while (static_cast<size_t>(largo.size()) < hasta)
                largo += QByteArray(palabras[azar() % 16]) + "-";
            // The cut can take off the domain and even the index. With 119 characters of words,
            // index 42 and ".ejemplo.es", the 132 characters end at ".ejemp".
            e.nombre = (largo + QByteArray::number(i) + dominios[azar() % 7]).left(127);
        } else if (forma < 95) {
            e.nombre = acentuadas[azar() % 10] + QByteArray::number(azar() % 100u) + numero + ".ejemplo.es";
        } else {
            e.nombre = palabras[azar() % 16] + numero;
        }
        const quint32 dir = azar() % 100;
        // 0 and 1 give the placeholder, 2 to 21 an IPv6 address, and the other 78 values an IPv4
        // one.
        e.ip = dir < 2 ? QByteArray("<Host not found>") : dir < 22 ? Direccion6(azar) : Direccion4(azar());
        const quint32 t = azar();
        e.tipo = t % 3 == 0 ? QByteArray(tipos[t % 10]) : QByteArray(tipos[t % 10]) + " " + QByteArray::number(t % 300);
        r.push_back(std::move(e));
    }
    return r;
}

} // namespace

std::vector<Entrada> EntradasDeForma(const QByteArray& forma, int n) {
    if (forma == "tipos")
        return EntradasSinteticas(n, 100000);
    if (forma == "tipos300")
        return EntradasSinteticas(n, 300);
    if (forma == "prefijos")
        return EntradasConPrefijos(n);
    if (forma == "realista")
        return EntradasRealistas(n);
    // A caller can't tell an unknown name from a list requested with n = 0.
    return {};
}

namespace {
// Writes name, address and type as three lines, each ended by CR LF, the last entry's included.
// Nothing is escaped, so a field must not contain a line break.
QByteArray Bytes(const std::vector<Entrada>& entradas) {
    QByteArray r;
    for (const Entrada& e : entradas)
        r += e.nombre + "\r\n" + e.ip + "\r\n" + e.tipo + "\r\n";
    return r;
}
} // namespace

QByteArray FicheroSintetico(int n, int tiposDistintos) {
    return Bytes(EntradasSinteticas(n, tiposDistintos));
}

QByteArray FicheroVariado(int n) {
    return Bytes(EntradasVariadas(n));
}
