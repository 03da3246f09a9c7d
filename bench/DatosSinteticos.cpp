// SPDX-License-Identifier: GPL-3.0-or-later
#include "DatosSinteticos.h"

#include <random>

std::vector<Entrada> EntradasSinteticas(int n, int tiposDistintos) {
    // Bytes of the data file's code page: "\xE1" is á.
    static const char* const tipos[] = {"Web",       "Correo", "DNS", "Base de datos", "C\xE1mara",
                                        "Impresora", "Proxy",  "FTP", "Backup",        "Escoja Tipo..."};
    static const char* const dominios[] = {".ejemplo.es", ".empresa.com", ".local", ".intranet.org"};
    std::mt19937 azar(12345);
    std::vector<Entrada> r;
    r.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const quint32 a = azar();
        Entrada e;
        e.nombre =
            "srv-" + QByteArray::number(azar() % 100000000u) + "-" + QByteArray::number(i) + dominios[azar() % 4];
        e.ip = QByteArray::number(10 + a % 200) + "." + QByteArray::number((a >> 8) & 255) + "." +
               QByteArray::number((a >> 16) & 255) + "." + QByteArray::number(a >> 24);
        if (azar() % 50 == 0)
            e.ip = "<Host not found>";
        const quint32 t = azar();
        e.tipo = tiposDistintos > 0 ? QByteArray(tipos[t % 10]) + " " + QByteArray::number(t % tiposDistintos)
                                    : QByteArray(tipos[t % 10]);
        r.push_back(std::move(e));
    }
    return r;
}

std::vector<Entrada> EntradasVariadas(int n) {
    // Bytes of the data file's code page: á é í ó ú ñ ü.
    static const char* const prefijos[] = {"servidor-produccion-madrid-", "servidor-produccion-m\xE1laga-",
                                           "servidor-pruebas-", "bd-", "c\xE1mara-almac\xE9n-",
                                           "impresora-oficina-", "n\xF3mina-", "ag\374ero-", "espa\361a-web-"};
    static const char* const tipos[] = {"Web", "Correo", "DNS", "Base de datos", "C\xE1mara", "Impresora",
                                        "Proxy", "Direcci\xF3n", "Copia de seguridad", "Escoja Tipo..."};
    static const char* const dominios[] = {".ejemplo.es", ".empresa.com", ".local", ".intranet.org"};
    std::mt19937 azar(54321);
    std::vector<Entrada> r;
    r.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (i > 0 && azar() % 20 == 0) {
            r.push_back(r[azar() % r.size()]);
            continue;
        }
        const quint32 a = azar();
        Entrada e;
        e.nombre = prefijos[azar() % 9] + QByteArray::number(azar() % 1000u) + "-" + QByteArray::number(i) +
                   dominios[azar() % 4];
        e.ip = QByteArray::number(10 + a % 200) + "." + QByteArray::number((a >> 8) & 255) + "." +
               QByteArray::number((a >> 16) & 255) + "." + QByteArray::number(a >> 24);
        if (azar() % 50 == 0)
            e.ip = "<Host not found>";
        const quint32 t = azar();
        e.tipo = t % 3 == 0 ? QByteArray(tipos[t % 10]) : QByteArray(tipos[t % 10]) + " " + QByteArray::number(t % 300);
        r.push_back(std::move(e));
    }
    return r;
}

namespace {
QByteArray Bytes(const std::vector<Entrada>& entradas) {
    QByteArray r;
    for (const Entrada& e : entradas)
        r += e.nombre + "\r\n" + e.ip + "\r\n" + e.tipo + "\r\n";
    return r;
}
} // namespace

QByteArray FicheroSintetico(int n, int tiposDistintos) { return Bytes(EntradasSinteticas(n, tiposDistintos)); }

QByteArray FicheroVariado(int n) { return Bytes(EntradasVariadas(n)); }
