// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Exportacion.h"

#include "hostlist/CargaLista.h"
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
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

    // Where a piece lies in the file.
    struct Tramo {
        off_t desde;
        qsizetype largo;
    };

    // False at the end of the text. The room `pieza` has is used again.
    bool Siguiente(QByteArray& pieza) {
        pieza.resize(0);
        pieza.append(resto_);
        resto_.resize(0);
        for (;;) {
            if (!fin_)
                Leer(pieza);
            const qsizetype corte = FinDelUltimoRegistro(pieza);
            if (fin_)
                return Anotar(pieza);
            if (corte > 0) {
                resto_.append(QByteArrayView(pieza).sliced(corte));
                pieza.truncate(corte);
                return Anotar(pieza);
            }
        }
    }

    // The pieces given so far, in order.
    const std::vector<Tramo>& Tramos() const { return tramos_; }

    // The bytes of a piece given before, read again; from any thread.
    void LeerTramo(const Tramo& tramo, QByteArray& pieza) const {
        pieza.resize(tramo.largo);
        for (qsizetype hecho = 0; hecho < tramo.largo;) {
            const ssize_t n =
                ::pread(fd_, pieza.data() + hecho, static_cast<size_t>(tramo.largo - hecho), tramo.desde + hecho);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw EInOutError(errno, ruta_);
            if (n == 0)
                throw EInOutError(EIO, ruta_); // cut short since it was read
            hecho += n;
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

    bool Anotar(const QByteArray& pieza) {
        if (pieza.isEmpty())
            return false;
        const off_t desde = tramos_.empty() ? 0 : tramos_.back().desde + tramos_.back().largo;
        tramos_.push_back({desde, pieza.size()});
        return true;
    }

    QString ruta_;
    qsizetype bytesPorPieza_;
    int fd_ = -1;
    off_t pos_ = 0;
    bool fin_ = false;
    QByteArray resto_;
    std::vector<Tramo> tramos_;
};

// The pieces of the file are worked on by the workers, one a worker, up to this many at once.
constexpr size_t MaxPiezasEnVuelo = 2 * MaxPartes;

// Works on each piece of the file on a few workers while the next are read here, and hands each
// piece's result on here in the file's order. Stops when `entregar` says false, and gives that. The
// workers stay for the whole run and take the pieces from a queue of their own, so a piece costs no
// hand-over to the shared workers; whoever waits for a piece begins one no one has begun, so the
// work goes on without any worker. A piece's bytes and result are used again for a later piece.
// `leer` gives the pieces in turn (false: no more), here; it may leave a piece's bytes to `trabajo`,
// which then has the piece's number in the file's order.
// The pieces read and not handed on yet, in the file's order, and the workers that take them.
template <typename Resultado> class PiezasEnVuelo {
public:
    struct Pieza {
        size_t numero = 0;
        QByteArray bytes;
        Resultado resultado;
        bool hecha = false;
        std::exception_ptr fallo;
    };
    using Trabajo = std::function<void(size_t, QByteArray&, Resultado&)>;

    PiezasEnVuelo(const Trabajo& trabajo, size_t trabajadores) : trabajo_(trabajo) {
        try {
            for (size_t i = 0; i < trabajadores; ++i)
                trabajadores_.emplace_back([this] { Trabajar(); });
        } catch (...) {
            Parar(); // the workers begun would wait for pieces for ever
            throw;
        }
    }
    ~PiezasEnVuelo() { Parar(); }
    PiezasEnVuelo(const PiezasEnVuelo&) = delete;
    PiezasEnVuelo& operator=(const PiezasEnVuelo&) = delete;

    size_t Cuantas() {
        const std::lock_guard<std::mutex> cerrojo(m_);
        return cola_.size();
    }
    void Poner(std::unique_ptr<Pieza> p) {
        {
            const std::lock_guard<std::mutex> cerrojo(m_);
            cola_.push_back(std::move(p));
        }
        hayPieza_.notify_one();
    }
    // The first piece once it is done, working on pieces no one has begun meanwhile; nullptr when
    // none is left.
    Pieza* Primera() {
        std::unique_lock<std::mutex> cerrojo(m_);
        if (cola_.empty())
            return nullptr;
        Pieza& primera = *cola_.front();
        while (!primera.hecha) {
            if (Pieza* p = Empezar()) {
                cerrojo.unlock();
                Hacer(*p);
                cerrojo.lock();
            } else {
                hayHecha_.wait(cerrojo);
            }
        }
        return &primera;
    }
    // The first piece, handed on, for a later piece to use again.
    std::unique_ptr<Pieza> Quitar() {
        const std::lock_guard<std::mutex> cerrojo(m_);
        std::unique_ptr<Pieza> p = std::move(cola_.front());
        cola_.pop_front();
        --empezadas_;
        return p;
    }

private:
    // Before the workers are waited for, whatever ends the run: they stop once out of pieces.
    void Parar() {
        {
            const std::lock_guard<std::mutex> cerrojo(m_);
            fin_ = true;
        }
        hayPieza_.notify_all();
        trabajadores_.clear();
    }
    // With the lock held; nullptr: every piece read is begun.
    Pieza* Empezar() { return empezadas_ < cola_.size() ? cola_[empezadas_++].get() : nullptr; }
    // Without the lock held.
    void Hacer(Pieza& p) {
        try {
            trabajo_(p.numero, p.bytes, p.resultado);
        } catch (...) {
            p.fallo = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> cerrojo(m_);
            p.hecha = true;
        }
        hayHecha_.notify_one();
    }
    void Trabajar() {
        std::unique_lock<std::mutex> cerrojo(m_);
        while (!fin_) {
            if (Pieza* p = Empezar()) {
                cerrojo.unlock();
                Hacer(*p);
                cerrojo.lock();
            } else if (std::this_thread::get_id() == aqui_) {
                return; // run here for want of a worker: Primera does the work
            } else {
                hayPieza_.wait(cerrojo);
            }
        }
    }

    const Trabajo& trabajo_;
    const std::thread::id aqui_ = std::this_thread::get_id();
    std::mutex m_;
    std::condition_variable hayPieza_;
    std::condition_variable hayHecha_;
    std::deque<std::unique_ptr<Pieza>> cola_;
    size_t empezadas_ = 0; // the first of them, begun
    bool fin_ = false;
    std::vector<Encargo> trabajadores_; // last: they go first
};

// Works on each piece of the file on a few workers while the next are read here, and hands each
// piece's result on here in the file's order. Stops when `entregar` says false, and gives that. The
// workers stay for the whole run and take the pieces from a queue of their own, so a piece costs no
// hand-over to the shared workers; whoever waits for a piece begins one no one has begun, so the
// work goes on without any worker. A piece's bytes and result are used again for a later piece.
// `leer` gives the pieces in turn (false: no more), here; it may leave a piece's bytes to `trabajo`,
// which then has the piece's number in the file's order.
template <typename Resultado>
bool PorPiezas(const std::function<bool(QByteArray&)>& leer,
               const std::function<void(size_t, QByteArray&, Resultado&)>& trabajo,
               const std::function<bool(Resultado&)>& entregar) {
    using Piezas = PiezasEnVuelo<Resultado>;
    const size_t enVuelo = std::min(NucleosUtiles(), MaxPiezasEnVuelo);
    Piezas piezas(trabajo, enVuelo);
    std::vector<std::unique_ptr<typename Piezas::Pieza>> libres;
    bool quedan = true;
    size_t leidas = 0;
    for (;;) {
        // One piece read ahead beyond what the workers can be on.
        while (quedan && piezas.Cuantas() <= enVuelo) {
            std::unique_ptr<typename Piezas::Pieza> p;
            if (libres.empty()) {
                p = std::make_unique<typename Piezas::Pieza>();
            } else {
                p = std::move(libres.back());
                libres.pop_back();
                p->hecha = false;
            }
            quedan = leer(p->bytes);
            if (!quedan)
                break;
            p->numero = leidas++;
            piezas.Poner(std::move(p));
        }
        typename Piezas::Pieza* primera = piezas.Primera();
        if (!primera)
            return true;
        if (primera->fallo)
            std::rethrow_exception(primera->fallo);
        if (!entregar(primera->resultado))
            return false;
        libres.push_back(piezas.Quitar());
    }
}

// A piece's records as one part: the piece is already one worker's share.
RegistrosDeTexto RegistrosDe(const QByteArray& pieza) {
    return RegistrosDeTexto(pieza, QByteArrayView(pieza), static_cast<size_t>(pieza.size()) + 1);
}

// A record as the file holds it, read back as the same lines: a line ends at a CR alone.
QByteArray TextoDe(const RegistroVista& r) {
    QByteArray t;
    for (const QByteArrayView linea : {r.nombre, r.ip, r.tipo}) {
        t.append(linea);
        t.append("\r\n");
    }
    return t;
}

// Whether the file's records are in list order, each piece on its own; the pair across two pieces
// then by the same check, as a text of its two records.
bool FicheroEnOrden(LectorPorPiezas& lector, const ListaEntradas& lista) {
    struct Comprobada {
        bool enOrden = false;
        QByteArray primero;
        QByteArray ultimo;
    };
    const auto comprobar = [&lista](size_t, const QByteArray& pieza, Comprobada& c) {
        const RegistrosDeTexto registros = RegistrosDe(pieza);
        // The collators of each check its own: several pieces are checked at once.
        CargaLista carga = lista.NuevaCarga();
        std::optional<RegistroVista> ultimo;
        c.enOrden = carga.EnOrdenEstricto(registros, ultimo);
        RegistroVista primero;
        if (c.enOrden && ultimo && registros.Recorrer(0).Siguiente(primero)) {
            c.primero = TextoDe(primero);
            c.ultimo = TextoDe(*ultimo);
        }
    };
    QByteArray anterior;
    CargaLista enlace = lista.NuevaCarga();
    const auto enlazar = [&enlace, &anterior](Comprobada& c) {
        if (!c.enOrden)
            return false;
        if (!anterior.isEmpty()) {
            std::optional<RegistroVista> ninguno;
            if (!enlace.EnOrdenEstricto(RegistrosDe(anterior + c.primero), ninguno))
                return false;
        }
        anterior = std::move(c.ultimo);
        return true;
    };
    return PorPiezas<Comprobada>([&lector](QByteArray& pieza) { return lector.Siguiente(pieza); }, comprobar, enlazar);
}

} // namespace

// The match is exact and case-sensitive: "CSV" gives nullopt.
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
    if (!FicheroEnOrden(lector, lista)) {
        LectorTexto entero(ruta);
        lista.InsertarVarias(RegistrosDeTexto(entero));
        ExportarPorPiezas(lista, formato, escribir);
        return;
    }
    const Exportador exportador(formato);
    if (const QByteArray cabecera = exportador.Cabecera(); !cabecera.isEmpty())
        escribir(cabecera);
    // The pieces as the check found them, each read again by the worker that lays it out.
    size_t leidas = 0;
    const auto siguiente = [&lector, &leidas](QByteArray&) { return leidas++ < lector.Tramos().size(); };
    const auto formar = [&lector, &exportador](size_t numero, QByteArray& pieza, QByteArray& salida) {
        lector.LeerTramo(lector.Tramos()[numero], pieza);
        const RegistrosDeTexto registros = RegistrosDe(pieza);
        salida.resize(0);
        salida.reserve(pieza.size() + pieza.size() / 4);
        auto recorrido = registros.Recorrer(0);
        RegistroVista r;
        while (recorrido.Siguiente(r))
            exportador.Anadir(salida, r.nombre, r.ip, r.tipo);
    };
    PorPiezas<QByteArray>(siguiente, formar, [&escribir](QByteArray& salida) {
        if (!salida.isEmpty())
            escribir(salida);
        return true;
    });
}
