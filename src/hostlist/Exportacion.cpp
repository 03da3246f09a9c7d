// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Exportacion.h"

#include "hostlist/EInOutError.h"
#include "hostlist/Exportador.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/Paralelo.h"
#include "hostlist/RegistrosDeTexto.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Output is handed on in pieces of about this size.
constexpr qsizetype BytesPorSalida = qsizetype{1} << 20;
// Entries formatted on one thread: a share is worth a worker.
constexpr size_t EntradasPorHilo = 8192;
constexpr char CtrlZ = 26;

// The text of a file in pieces that each end where a record ends, the last where the text ends
// (its physical end or the first Ctrl-Z), read a piece at a time.
class LectorPorPiezas {
public:
    LectorPorPiezas(const QString& ruta, qsizetype bytesPorPieza) : ruta_(ruta), bytesPorPieza_(bytesPorPieza) {
        fd_ = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw EInOutError(errno, ruta_);
    }
    ~LectorPorPiezas() { ::close(fd_); }
    LectorPorPiezas(const LectorPorPiezas&) = delete;
    LectorPorPiezas& operator=(const LectorPorPiezas&) = delete;

    // From the start again.
    void Rebobinar() {
        pos_ = 0;
        fin_ = false;
        resto_.clear();
    }

    // False at the end of the text.
    bool Siguiente(QByteArray& pieza) {
        QByteArray buf = std::move(resto_);
        resto_ = QByteArray();
        for (;;) {
            if (!fin_)
                Leer(buf);
            const qsizetype corte = FinDelUltimoRegistro(buf);
            if (fin_) {
                pieza = std::move(buf);
                return !pieza.isEmpty();
            }
            if (corte > 0) {
                resto_ = buf.sliced(corte);
                buf.truncate(corte);
                pieza = std::move(buf);
                return true;
            }
        }
    }

private:
    void Leer(QByteArray& buf) {
        const qsizetype antes = buf.size();
        buf.resize(antes + bytesPorPieza_);
        ssize_t n;
        do
            n = ::pread(fd_, buf.data() + antes, static_cast<size_t>(bytesPorPieza_), pos_);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            throw EInOutError(errno, ruta_);
        buf.resize(antes + n);
        pos_ += n;
        if (n == 0)
            fin_ = true;
        if (const void* z = std::memchr(buf.constData() + antes, CtrlZ, static_cast<size_t>(n))) {
            buf.truncate(static_cast<const char*>(z) - buf.constData());
            fin_ = true;
        }
    }

    // Where the last record whose three line ends are all known ends; 0: none. Every CR ends a line:
    // they are counted, and the last record's end is found back from the end.
    qsizetype FinDelUltimoRegistro(const QByteArray& buf) const {
        const char* const p = buf.constData();
        qsizetype largo = buf.size();
        // A CR at the end of what was read: the LF that may follow belongs to it.
        if (!fin_ && largo > 0 && p[largo - 1] == '\r')
            --largo;
        const auto lineas = static_cast<qsizetype>(std::count(p, p + largo, '\r'));
        if (lineas < 3)
            return 0;
        const char* cr = p + largo;
        for (qsizetype saltar = lineas % 3; saltar >= 0; --saltar)
            cr = static_cast<const char*>(memrchr(p, '\r', static_cast<size_t>(cr - p)));
        const char* siguiente = cr + 1;
        if (siguiente < p + buf.size() && *siguiente == '\n')
            ++siguiente;
        return siguiente - p;
    }

    QString ruta_;
    qsizetype bytesPorPieza_;
    int fd_ = -1;
    off_t pos_ = 0;
    bool fin_ = false;
    QByteArray resto_;
};

// The records' lines, formatted on several threads, each part's in its own buffer, handed on in order.
void EscribirRegistros(const RegistrosDeTexto& registros, const Exportador& exportador, const EscribirPieza& escribir) {
    const size_t partes = registros.Partes();
    std::vector<QByteArray> salida(partes);
    EnParalelo(partes, 1, [&](size_t, size_t desde, size_t hasta) {
        for (size_t h = desde; h < hasta; ++h) {
            salida[h].reserve(static_cast<qsizetype>(registros.PrimeroDe(h + 1) - registros.PrimeroDe(h)) * 64);
            auto recorrido = registros.Recorrer(h);
            RegistroVista r;
            while (recorrido.Siguiente(r))
                exportador.Anadir(salida[h], r.nombre, r.ip, r.tipo);
        }
    });
    for (const QByteArray& s : salida)
        if (!s.isEmpty())
            escribir(s);
}

} // namespace

std::optional<FormatoExportacion> FormatoDeNombre(QStringView nombre) {
    if (nombre == QLatin1String("csv"))
        return FormatoExportacion::Csv;
    if (nombre == QLatin1String("hosts"))
        return FormatoExportacion::Hosts;
    if (nombre == QLatin1String("tolvena"))
        return FormatoExportacion::Tolvena;
    return std::nullopt;
}

void ExportarPorPiezas(const ListaEntradas& lista, FormatoExportacion formato, const EscribirPieza& escribir) {
    const Exportador exportador(formato);
    if (const QByteArray cabecera = exportador.Cabecera(); !cabecera.isEmpty())
        escribir(cabecera);
    const auto n = static_cast<size_t>(lista.Cuenta());
    // A few pieces at a time, each formatted on a thread of its own.
    constexpr size_t Tanda = MaxPartes * EntradasPorHilo;
    for (size_t desde = 0; desde < n; desde += Tanda) {
        const size_t hasta = std::min(n, desde + Tanda);
        std::vector<QByteArray> salida(PartesParalelas(hasta - desde, EntradasPorHilo));
        EnParalelo(hasta - desde, EntradasPorHilo, [&](size_t h, size_t primero, size_t ultimo) {
            for (size_t i = desde + primero; i < desde + ultimo; ++i) {
                const int pos = static_cast<int>(i);
                exportador.Anadir(salida[h], lista.NombreEn(pos), lista.IpEn(pos), lista.TipoEn(pos));
            }
        });
        for (const QByteArray& s : salida)
            if (!s.isEmpty())
                escribir(s);
    }
}

QByteArray Exportar(const ListaEntradas& lista, FormatoExportacion formato) {
    QByteArray r;
    ExportarPorPiezas(lista, formato, [&r](QByteArrayView pieza) { r.append(pieza); });
    return r;
}

void ExportarAFichero(const ListaEntradas& lista, FormatoExportacion formato, const QString& ruta) {
    EscritorTexto escritor(ruta);
    // Small pieces gathered, so the file is written in a few big writes.
    QByteArray junto;
    ExportarPorPiezas(lista, formato, [&](QByteArrayView pieza) {
        junto.append(pieza);
        if (junto.size() >= BytesPorSalida) {
            escritor.EscribirBytes(junto);
            junto.clear();
        }
    });
    escritor.EscribirBytes(junto);
    escritor.Cerrar();
}

void ExportarFichero(const QString& ruta, FormatoExportacion formato, const EscribirPieza& escribir,
                     qsizetype bytesPorPieza) {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    if (!QFileInfo::exists(ruta)) {
        ExportarPorPiezas(lista, formato, escribir);
        return;
    }
    // A directory opens, and fails as the data file's reader fails.
    if (QFileInfo(ruta).isDir())
        throw EInOutError(EISDIR, ruta);
    LectorPorPiezas lector(ruta, bytesPorPieza);
    bool enOrden = true;
    {
        CargaLista carga = lista.NuevaCarga();
        // The last record of the piece before lies in that piece's bytes, kept until the next is checked.
        QByteArray pieza;
        QByteArray anterior;
        std::optional<RegistroVista> ultimo;
        while (enOrden && lector.Siguiente(pieza)) {
            const RegistrosDeTexto registros(pieza, QByteArrayView(pieza));
            enOrden = carga.EnOrdenEstricto(registros, ultimo);
            anterior = std::move(pieza);
        }
    }
    if (!enOrden) {
        LectorTexto entero(ruta);
        lista.InsertarVarias(RegistrosDeTexto(entero));
        ExportarPorPiezas(lista, formato, escribir);
        return;
    }
    const Exportador exportador(formato);
    if (const QByteArray cabecera = exportador.Cabecera(); !cabecera.isEmpty())
        escribir(cabecera);
    lector.Rebobinar();
    QByteArray pieza;
    while (lector.Siguiente(pieza))
        EscribirRegistros(RegistrosDeTexto(pieza, QByteArrayView(pieza)), exportador, escribir);
}
