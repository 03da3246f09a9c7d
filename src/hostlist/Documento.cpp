// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Documento.h"

#include "hostlist/CargaDeArranque.h"
#include "hostlist/CargaLista.h"
#include "hostlist/ClaseCarpeta.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaPreparada.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/Paralelo.h"
#include "hostlist/RecargaDocumento.h"
#include "hostlist/RegistrosDeTexto.h"
#include "hostlist/SesionBarrido.h"
#include "hostlist/VigilanciaDatos.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

Documento::Documento(QString ruta, QObject* parent)
    : QObject(parent), ruta_(std::move(ruta)), tipos_(new ListaTipos(this)), lista_(new ListaEntradas(*tipos_, this)),
      vigilancia_(new VigilanciaDatos(ruta_, this)), reintento_(new QTimer(this)), bloqueo_(ruta_),
      firmaFiable_(ClaseCarpeta::De(QFileInfo(ruta_).path()).firmaFiable), efectos_(*lista_),
      historial_(new Historial(this)) {
    reintento_->setSingleShot(true);
    connect(vigilancia_, &VigilanciaDatos::Cambiado, this, &Documento::CambioDeFuera);
    connect(reintento_, &QTimer::timeout, this, &Documento::CambioDeFuera);
    const auto contar = [this] { ++cambiosLista_; };
    connect(lista_, &ListaEntradas::rowsInserted, this, contar);
    connect(lista_, &ListaEntradas::rowsRemoved, this, contar);
    connect(lista_, &ListaEntradas::modelReset, this, contar);
}

// A reload still under way ends first: its worker writes into it. A sweep session still open only
// goes, its lock with the folder's.
Documento::~Documento() {
    if (recarga_)
        recarga_->tarea.Esperar();
    if (sesion_)
        sesion_->Desligar();
}

void Documento::Anotar(const VersionFichero& version) {
    version_ = version;
    cambiosAlAnotar_ = cambiosLista_;
    fallida_ = {};
    vigilancia_->Anotar(version.firma);
}

void Documento::CargarDatos(CargaDeArranque* arranque) {
    try {
        // Only where the file's times and size tell a replaced file from the one read before.
        std::optional<CargaDeArranque::Hecha> hecha;
        if (arranque != nullptr && firmaFiable_ && lista_->Cuenta() == 0)
            hecha = arranque->Tomar(ruta_, lista_->ModoOrden());
        if (hecha) {
            lista_->Sustituir(std::move(hecha->lista));
            Anotar(hecha->version);
        } else {
            Anotar(LeerFicheroDatos(*lista_, ruta_));
        }
    } catch (const EInOutError&) {
        // Told of once: the watch waits for the file to change again.
        fallida_ = FirmaFichero::DeRuta(ruta_);
        vigilancia_->Anotar(fallida_);
        throw;
    }
    efectos_.Reaplicar();
}

bool Documento::GuardarDatos() {
    return Transaccion();
}

void Documento::Anadir(const Entrada& entrada) {
    Registrar(PasoHistorial::Clase::Anadir, {{entrada.nombre, EntradaDe(entrada.nombre), entrada}});
    efectos_.Aplicar({Efecto::Poner, entrada, {}});
    GuardarDatos();
}

void Documento::AnadirVarias(std::vector<Entrada> entradas) {
    // Per name, what it had before the first of its entries and the last of them.
    std::vector<CambioEntrada> cambios;
    QHash<QByteArray, size_t> donde;
    cambios.reserve(entradas.size());
    donde.reserve(static_cast<qsizetype>(entradas.size()));
    for (const Entrada& e : entradas) {
        const auto it = donde.constFind(e.nombre);
        if (it != donde.constEnd()) {
            cambios[*it].despues = e;
            continue;
        }
        donde.insert(e.nombre, cambios.size());
        cambios.push_back({e.nombre, EntradaDe(e.nombre), e});
    }
    Registrar(PasoHistorial::Clase::Importar, std::move(cambios));
    efectos_.Poner(std::move(entradas));
    GuardarDatos();
}

void Documento::Quitar(const QByteArray& nombre) {
    Registrar(PasoHistorial::Clase::Quitar, {{nombre, EntradaDe(nombre), std::nullopt}});
    efectos_.Aplicar({Efecto::Quitar, {nombre, {}, {}}, {}});
    GuardarDatos();
}

void Documento::Recomprobada(const QByteArray& nombre, const QByteArray& ip) {
    const std::optional<Entrada> antes = EntradaDe(nombre);
    if (!efectos_.Aplicar({Efecto::Direccion, {nombre, ip, {}}, {}}))
        return;
    Registrar(PasoHistorial::Clase::Recomprobar, {{nombre, antes, EntradaDe(nombre)}});
    GuardarDatos();
}

void Documento::RecomprobacionFallida(const QByteArray& nombre) {
    RecargarSiCambiado();
    const int pos = lista_->PosicionDe(nombre);
    if (pos < 0)
        return;
    const Entrada base = lista_->EntradaEn(pos);
    const Pendiente p{Efecto::Marcador, {nombre, SinResolver, base.tipo}, base};
    Registrar(PasoHistorial::Clase::Recomprobar, {{nombre, base, p.entrada}});
    efectos_.Aplicar(p);
}

std::optional<Entrada> Documento::EntradaDe(const QByteArray& nombre) const {
    return lista_->EntradaDe(nombre);
}

// Changes that leave an entry as it was are no part of a step; a step of none is not recorded.
void Documento::Registrar(PasoHistorial::Clase clase, std::vector<CambioEntrada> cambios) {
    PasoHistorial paso;
    paso.clase = clase;
    paso.cambios = std::move(cambios);
    paso.cambios.erase(std::remove_if(paso.cambios.begin(), paso.cambios.end(),
                                      [](const CambioEntrada& c) { return c.antes == c.despues; }),
                       paso.cambios.end());
    historial_->Registrar(std::move(paso));
}

// Not while a sweep refills the list: its last save would store the half-filled list. A re-sort
// still on its worker was asked for first, so it is done first, and is the step an undo takes.
PasoHecho Documento::Deshacer() {
    if (recarga_ && recarga_->modo)
        TerminarRecarga();
    if (sesion_ || !historial_->PuedeDeshacer())
        return {};
    return Hacer(historial_->TomarDeshacer(), true);
}

PasoHecho Documento::Rehacer() {
    if (recarga_ && recarga_->modo)
        TerminarRecarga();
    if (sesion_ || !historial_->PuedeRehacer())
        return {};
    return Hacer(historial_->TomarRehacer(), false);
}

// The step's changes are effects like a command's: applied to the list, pending, applied again onto
// what others wrote when the transaction takes it in, dropped where their entry is no longer as the
// step left it. What was done is counted from the list the transaction leaves, and only that goes
// to the other side of the history, even when the save fails (it stays pending, as a command does).
// An entry others left just as the undo would leave it (removed, say) counts as done.
PasoHecho Documento::Hacer(const PasoHistorial& paso, bool deshaciendo) {
    const PasoHistorial camino = deshaciendo ? paso.Inverso() : paso;
    std::exception_ptr fallo;
    try {
        // Judged against what others wrote: their change is seen before anything is applied.
        RecargarSiCambiado();
        if (paso.clase == PasoHistorial::Clase::Reordenar) {
            // Undone, the list goes back to its order and is saved so, as the file was before the
            // re-sort; redone, it is the re-sort again (saved under the order it leaves).
            if (deshaciendo) {
                lista_->Reordenar(camino.ordenDespues);
                GuardarDatos();
            } else if (lista_->ModoOrden() != camino.ordenDespues) {
                GuardarDatos();
                lista_->Reordenar(camino.ordenDespues);
            }
        } else {
            std::vector<Pendiente> pasos;
            pasos.reserve(camino.cambios.size());
            for (const CambioEntrada& c : camino.cambios)
                pasos.push_back(EfectosPendientes::DePaso(c));
            if (efectos_.AplicarPasos(std::move(pasos)))
                GuardarDatos();
        }
    } catch (...) {
        fallo = std::current_exception();
    }
    PasoHecho r;
    PasoHistorial& hecho = r.paso;
    hecho.clase = paso.clase;
    hecho.ordenAntes = paso.ordenAntes;
    hecho.ordenDespues = paso.ordenDespues;
    for (const CambioEntrada& c : camino.cambios) {
        if (!(EntradaDe(c.nombre) == c.despues)) {
            ++r.cambiadas;
            continue;
        }
        hecho.cambios.push_back(deshaciendo ? CambioEntrada{c.nombre, c.despues, c.antes} : c);
    }
    if (paso.clase != PasoHistorial::Clase::Reordenar || lista_->ModoOrden() == camino.ordenDespues) {
        if (deshaciendo)
            historial_->Deshecho(hecho);
        else
            historial_->Rehecho(hecho);
    }
    if (fallo)
        std::rethrow_exception(fallo);
    return r;
}

std::unique_ptr<SesionBarrido> Documento::EmpezarBarrido() {
    if (sesion_)
        return nullptr;
    const bool tomado = bloqueo_.TomarBarrido();
    AvisarSiSinBloqueo();
    if (!tomado)
        return nullptr;
    SesionBarrido::Enlace enlace{ruta_,
                                 lista_,
                                 &efectos_,
                                 [this] { GuardarDatos(); },
                                 [this] { CargarDatos(); },
                                 [this](std::vector<CambioEntrada> cambios) {
                                     Registrar(PasoHistorial::Clase::Barrido, std::move(cambios));
                                     sesion_ = nullptr;
                                     bloqueo_.SoltarBarrido();
                                 }};
    std::unique_ptr<SesionBarrido> sesion(new SesionBarrido(std::move(enlace)));
    sesion_ = sesion.get();
    return sesion;
}

namespace {

// A reload's parts: as many as a start's would bring its peak past the old and the new list's.
constexpr size_t PartesDeRecarga = 8;

// Whether the file's last byte ends a line (or the text, Ctrl-Z); an empty file does. A file that
// cannot be read is left to the read that reports it.
bool AcabaEnFinDeLinea(const QString& ruta, qint64 tamano) {
    if (tamano <= 0)
        return true;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(tamano - 1))
        return true;
    char ultimo = 0;
    if (f.read(&ultimo, 1) != 1)
        return true;
    return ultimo == '\r' || ultimo == '\n' || ultimo == 26;
}

} // namespace

qint64 Documento::QuietoDentroDeMs(const FirmaFichero& ahora, qint64 esperadoMs) const {
    // A file put in place by a rename was written whole before; one rewritten in place (appended to,
    // or cut and written again) may be half-way.
    if (!version_ || !ahora.MismoFichero(version_->firma) || ahora == version_->firma || ahora == fallida_)
        return 0;
    const qint64 edadMs = (QDateTime::currentMSecsSinceEpoch() * 1000000 - ahora.modificadoNs) / 1000000;
    // A time ahead of ours (another machine's clock) tells nothing.
    if (edadMs < 0)
        return 0;
    if (edadMs < QuietudMs && esperadoMs < EsperaMaximaMs)
        return QuietudMs - edadMs;
    // Cut in the middle of a line by a writer still at work: it is between the halves of a record,
    // which is waited for longer, until a line ends. One that stopped so long ago has left it so.
    if (edadMs < EsperaMaximaMs && esperadoMs < EsperaCorteMs && !AcabaEnFinDeLinea(ruta_, ahora.tamano))
        return std::min<qint64>(EsperaMaximaMs - edadMs, QuietudMs);
    return 0;
}

void Documento::Esperar(qint64 ms) {
    esperoEnTransaccion_ = enTransaccion_;
    QEventLoop espera;
    QTimer::singleShot(static_cast<int>(ms), &espera, &QEventLoop::quit);
    espera.exec(QEventLoop::ExcludeUserInputEvents);
}

void Documento::EsperarQuieto() {
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        const qint64 falta = QuietoDentroDeMs(FirmaFichero::DeRuta(ruta_), reloj.elapsed());
        if (falta == 0)
            return;
        Esperar(std::min<qint64>(falta, 50));
    }
}

bool Documento::EsperarBloqueo(BloqueoCarpeta::Cambio& cambio) {
    if (cambio.Intentar())
        return true;
    QElapsedTimer reloj;
    reloj.start();
    qint64 pregunta = esperaPreguntaMs_;
    struct Aviso {
        bool& b;
        ~Aviso() { b = false; }
    } aviso{esperandoAOtro_};
    for (;;) {
        Esperar(25);
        if (cambio.Intentar())
            return true;
        if (!esperandoAOtro_ && reloj.elapsed() >= AvisoEsperaMs) {
            esperandoAOtro_ = true;
            emit EsperaEmpezada();
        }
        if (SeguirEsperando && reloj.elapsed() >= pregunta) {
            if (!SeguirEsperando())
                return false;
            if (cambio.Intentar())
                return true;
            pregunta = reloj.elapsed() + esperaPreguntaMs_;
        }
    }
}

bool Documento::TomarDeFuera() {
    const FirmaFichero ahora = FirmaFichero::DeRuta(ruta_);
    // Gone: the write puts it back. Where the system's word on the file may come from a client's
    // cache, only its bytes tell.
    if (firmaFiable_ && (!ahora.existe || (version_ && ahora == version_->firma)))
        return false;
    std::optional<LectorTexto> lector;
    try {
        Leer(lector);
    } catch (const EInOutError& e) {
        if (!firmaFiable_ && e.Codigo() == ENOENT)
            return false;
        fallida_ = ahora;
        vigilancia_->Anotar(ahora);
        throw;
    }
    const VersionFichero leida{lector->Firma(), lector->Hash()};
    // Touched, or written again with the same bytes: nothing to take in.
    if (version_ && leida.hash == version_->hash) {
        Anotar({leida.firma, version_->hash});
        return false;
    }
    CargaLista::Origen registros(*lector);
    lector.reset();
    emit Recargando();
    lista_->Vaciar();
    lista_->InsertarVarias(std::move(registros));
    Anotar(leida);
    efectos_.Reaplicar();
    emit Recargada();
    return true;
}

// Where a client may have cached which file the name stands for, the file opened must be the one
// the folder's listing names: one another machine has just replaced is read again shortly, until the
// client has let the old binding go (GlusterFS keeps it up to a second), for EsperaMaximaMs at most.
void Documento::Leer(std::optional<LectorTexto>& lector) const {
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        const quint64 listado = firmaFiable_ ? 0 : InodoListado(ruta_);
        lector.emplace(ruta_);
        if (listado == 0 || static_cast<quint64>(lector->Firma().nodo) == listado || reloj.elapsed() >= EsperaMaximaMs)
            return;
        QThread::msleep(50);
    }
}

// The effects are in the list already, and pending: taken in, an outside version gets them again.
// The lock is let go before anything is said: a slot that opens a box must not keep other programs
// waiting on it.
//
// While it waits, the event loop runs: what starts another transaction meanwhile (a lookup's answer,
// a sweep's save) leaves its effect pending for this one to write.
bool Documento::Transaccion() {
    if (enTransaccion_)
        return false;
    enTransaccion_ = true;
    struct Fin {
        Documento& d;
        ~Fin() {
            d.enTransaccion_ = false;
            if (std::exchange(d.esperoEnTransaccion_, false))
                emit d.EsperaTerminada();
        }
    } fin{*this};
    // A reload under way is of no use now: the transaction takes the file in itself.
    // A re-sort under way is put in place first.
    if (recarga_) {
        recarga_->tarea.Esperar();
        if (recarga_->modo)
            TerminarRecarga();
        recarga_.reset();
    }
    EsperarQuieto();
    try {
        BloqueoCarpeta::Cambio cambio(bloqueo_);
        if (!EsperarBloqueo(cambio)) {
            ++canceladas_;
            return false;
        }
        const VigilanciaDatos::Pausa pausa(*vigilancia_);
        TomarDeFuera();
        QuitarRestosDeGuardado(ruta_);
        Anotar(EscribirFicheroDatos(*lista_, *tipos_, ruta_));
        efectos_.Vaciar();
    } catch (const EInOutError& e) {
        AvisarSiSinBloqueo();
        emit FalloAlGuardar(e);
        throw;
    }
    AvisarSiSinBloqueo();
    emit Guardada();
    return true;
}

void Documento::AvisarSiSinBloqueo() {
    if (bloqueo_.AvisarSinPermiso())
        emit SinBloqueo(QFileInfo(bloqueo_.RutaBloqueo()).absoluteFilePath());
}

void Documento::RecargarSiCambiado() {
    if (recarga_) {
        recarga_->otraVez = true;
        return;
    }
    const FirmaFichero ahora = FirmaFichero::DeRuta(ruta_);
    if (!ahora.existe || (version_ && ahora == version_->firma) || ahora == fallida_)
        return;
    // Half-written, maybe: looked at again once it has held still.
    if (const qint64 falta = QuietoDentroDeMs(ahora, 0); falta > 0) {
        reintento_->start(static_cast<int>(falta) + 1);
        return;
    }
    if (ahora.tamano >= BytesParaRecargarAparte) {
        EmpezarRecarga(ahora);
        return;
    }
    try {
        TomarDeFuera();
    } catch (const EInOutError& e) {
        emit FalloAlCargar(e);
    }
}

void Documento::EmpezarRecarga(const FirmaFichero& ahora) {
    recarga_ = std::make_unique<Recarga>();
    Recarga* const r = recarga_.get();
    r->numero = ++recargas_;
    r->ahora = ahora;
    r->conocida = version_;
    r->cambios = cambiosLista_;
    r->carga.emplace(lista_->NuevaCarga());
    const bool conocida = version_.has_value();
    r->tarea = Encargo([this, r, conocida, ruta = ruta_, renovar = !firmaFiable_] {
        try {
            // The listing binds the name afresh where a client can; the transaction checks it.
            if (renovar)
                InodoListado(ruta);
            LectorTexto lector(ruta);
            r->leida = {lector.Firma(), lector.Hash()};
            // Touched, or written again with the same bytes: nothing to take in.
            r->mismosBytes = conocida && r->leida.hash == r->conocida->hash;
            // Each part holds a table of the types it met until the load ends.
            if (!r->mismosBytes)
                r->lista =
                    r->carga->Preparar(RegistrosDeTexto(lector, RegistrosDeTexto::BytesPorParte, PartesDeRecarga));
        } catch (...) {
            r->fallo = std::current_exception(); // an EInOutError is told of; anything else thrown on
        }
        // Only for this reload: one dropped meanwhile (a transaction took the file in) may have been
        // followed by another, whose worker may not be done.
        AvisarAlTerminar(r->numero);
    });
}

// A big list's blocks and a million small texts take milliseconds to free: a worker does it.
void Documento::Soltar(std::unique_ptr<ListaPreparada> vieja) {
    const auto suelta = std::make_shared<std::unique_ptr<ListaPreparada>>(std::move(vieja));
    soltando_ = Encargo([suelta] {
        suelta->reset();
#ifdef __GLIBC__
        // The small texts of a list of many types, freed among those still held, leave pages that
        // glibc keeps unless asked: each reload would then add to the resident memory.
        malloc_trim(0);
#endif
    });
}

// On the owner's thread, once the worker is done.
void Documento::TerminarRecarga() {
    const std::unique_ptr<Recarga> r = std::move(recarga_);
    r->tarea.Esperar();
    if (r->modo) {
        TerminarReorden(*r);
        return;
    }
    // Changed here meanwhile (a command, a sweep, a save): what the worker made may be out of date,
    // and the file is looked at again.
    if (r->cambios != cambiosLista_ || r->conocida != version_) {
        emit CambioDeFuera();
        return;
    }
    if (r->otraVez)
        QMetaObject::invokeMethod(this, &Documento::CambioDeFuera, Qt::QueuedConnection);
    if (r->fallo) {
        try {
            std::rethrow_exception(r->fallo);
        } catch (const EInOutError& e) {
            fallida_ = r->ahora;
            vigilancia_->Anotar(r->ahora);
            emit FalloAlCargar(e);
        }
        return;
    }
    if (r->mismosBytes) {
        Anotar({r->leida.firma, version_->hash});
        return;
    }
    emit Recargando();
    Soltar(lista_->Sustituir(std::move(r->lista)));
    Anotar(r->leida);
    efectos_.Reaplicar();
    emit Recargada();
}
