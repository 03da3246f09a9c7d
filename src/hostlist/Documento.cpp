// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Documento.h"

#include "hostlist/Colacion.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaPreparada.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/Paralelo.h"
#include "hostlist/RegistrosDeTexto.h"
#include "hostlist/VigilanciaDatos.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

// A file this big takes tens of milliseconds to read, parse and order: an outside change to it is
// taken in on a worker, the window redrawn meanwhile. A smaller one is taken in at once.
constexpr qint64 BytesParaRecargarAparte = 4 * 1024 * 1024;

} // namespace

// The worker's part of a reload: its result, and what the list and the file were when it began.
struct Documento::Recarga {
    FirmaFichero ahora;                 // the file as the watch saw it
    VersionFichero conocida;            // version_ when it began
    quint64 cambios = 0;                // cambiosLista_ when it began
    quint64 numero = 0;                 // of the reloads begun, this one
    bool otraVez = false;               // the watch saw another change meanwhile
    std::unique_ptr<Colacion> colacion; // the worker's own
    std::unique_ptr<Colacion> colacionTipos;
    VersionFichero leida;
    bool mismosBytes = false;
    std::unique_ptr<ListaPreparada> lista;
    std::exception_ptr fallo; // the EInOutError of reading
    Encargo tarea;
};

Documento::Documento(QString ruta, QObject* parent)
    : QObject(parent), ruta_(std::move(ruta)), tipos_(new ListaTipos(this)), lista_(new ListaEntradas(*tipos_, this)),
      vigilancia_(new VigilanciaDatos(ruta_, this)), reintento_(new QTimer(this)), bloqueo_(ruta_) {
    reintento_->setSingleShot(true);
    connect(vigilancia_, &VigilanciaDatos::Cambiado, this, &Documento::CambioDeFuera);
    connect(reintento_, &QTimer::timeout, this, &Documento::CambioDeFuera);
    const auto contar = [this] { ++cambiosLista_; };
    connect(lista_, &ListaEntradas::rowsInserted, this, contar);
    connect(lista_, &ListaEntradas::rowsRemoved, this, contar);
    connect(lista_, &ListaEntradas::modelReset, this, contar);
}

// A reload still under way ends first: its worker writes into it.
Documento::~Documento() {
    if (recarga_)
        recarga_->tarea.Esperar();
}

void Documento::Anotar(const VersionFichero& version) {
    version_ = version;
    conocida_ = true;
    fallida_ = {};
    vigilancia_->Anotar(version.firma);
}

void Documento::CargarDatos() {
    try {
        Anotar(::CargarDatos(*lista_, ruta_));
    } catch (const EInOutError&) {
        // Told of once: the watch waits for the file to change again.
        fallida_ = FirmaFichero::DeRuta(ruta_);
        vigilancia_->Anotar(fallida_);
        throw;
    }
    Reaplicar();
}

void Documento::GuardarDatos() {
    Transaccion();
}

void Documento::Anadir(const Entrada& entrada) {
    const Pendiente p{Efecto::Poner, entrada, {}};
    Aplicar(p);
    pendientes_.push_back(p);
    GuardarDatos();
}

void Documento::AnadirVarias(std::vector<Entrada> entradas) {
    for (const Entrada& e : entradas)
        pendientes_.push_back({Efecto::Poner, e, {}});
    lista_->InsertarVarias(std::move(entradas));
    GuardarDatos();
}

void Documento::Quitar(const QByteArray& nombre) {
    const Pendiente p{Efecto::Quitar, {nombre, {}, {}}, {}};
    Aplicar(p);
    pendientes_.push_back(p);
    GuardarDatos();
}

void Documento::Reordenar(Orden modo) {
    if (modo == lista_->ModoOrden())
        return;
    GuardarDatos();
    // The entries just written, under the new order's keys.
    lista_->Reordenar(modo);
}

void Documento::Recomprobada(const QByteArray& nombre, const QByteArray& ip) {
    const Pendiente p{Efecto::Direccion, {nombre, ip, {}}, {}};
    if (!Aplicar(p))
        return;
    pendientes_.push_back(p);
    GuardarDatos();
}

void Documento::RecomprobacionFallida(const QByteArray& nombre) {
    RecargarSiCambiado();
    const int pos = lista_->PosicionDe(nombre);
    if (pos < 0)
        return;
    const Entrada base = lista_->EntradaEn(pos);
    const Pendiente p{Efecto::Marcador, {nombre, SinResolver, base.tipo}, base};
    Aplicar(p);
    pendientes_.push_back(p);
}

QByteArray Documento::TipoDeLaComprobada(const QByteArray& nombre, const QByteArray& alEmpezar) const {
    const int pos = lista_->PosicionDe(nombre);
    return pos >= 0 ? lista_->EntradaEn(pos).tipo : alEmpezar;
}

bool Documento::Aplicar(const Pendiente& p) {
    const int pos = lista_->PosicionDe(p.entrada.nombre);
    switch (p.efecto) {
    case Efecto::Poner:
        lista_->InsertarEntrada(p.entrada.nombre, p.entrada.ip, p.entrada.tipo);
        return true;
    case Efecto::Quitar:
        if (pos >= 0)
            lista_->Eliminar(pos);
        return true;
    case Efecto::Direccion:
        if (pos < 0)
            return false;
        lista_->InsertarEntrada(p.entrada.nombre, p.entrada.ip, TipoDeLaComprobada(p.entrada.nombre, {}));
        return true;
    case Efecto::Marcador: {
        if (pos < 0)
            return false;
        const Entrada& ahora = lista_->EntradaEn(pos);
        // Changed by others since the lookup failed: their version stands.
        if (ahora.ip != p.base.ip || ahora.tipo != p.base.tipo)
            return ahora.ip == p.entrada.ip && ahora.tipo == p.entrada.tipo;
        lista_->InsertarEntrada(p.entrada.nombre, p.entrada.ip, p.entrada.tipo);
        return true;
    }
    }
    return false;
}

void Documento::Reaplicar() {
    std::vector<Pendiente> quedan;
    quedan.reserve(pendientes_.size());
    for (size_t i = 0; i < pendientes_.size();) {
        // A run of additions (an import) goes in as one insertion.
        if (pendientes_[i].efecto == Efecto::Poner) {
            std::vector<Entrada> tanda;
            for (; i < pendientes_.size() && pendientes_[i].efecto == Efecto::Poner; ++i) {
                tanda.push_back(pendientes_[i].entrada);
                quedan.push_back(std::move(pendientes_[i]));
            }
            lista_->InsertarVarias(std::move(tanda));
            continue;
        }
        if (Aplicar(pendientes_[i]))
            quedan.push_back(std::move(pendientes_[i]));
        ++i;
    }
    pendientes_ = std::move(quedan);
}

void Documento::InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) {
    lista_->InsertarEntrada(nombre, ip, tipo);
}

void Documento::InsertarVarias(std::vector<Entrada> entradas) {
    lista_->InsertarVarias(std::move(entradas));
}

void Documento::VaciarLista() {
    lista_->Vaciar();
}

void Documento::RecargarLista() {
    pendientes_.erase(
        std::remove_if(pendientes_.begin(), pendientes_.end(), [](const Pendiente& p) { return p.delBarrido; }),
        pendientes_.end());
    lista_->Vaciar();
    CargarDatos();
}

bool Documento::EmpezarBarrido() {
    if (barrido_)
        return false;
    const bool tomado = bloqueo_.TomarBarrido();
    AvisarSiSinBloqueo();
    if (!tomado)
        return false;
    barrido_ = true;
    return true;
}

void Documento::EntradaComprobada(const QByteArray& nombre, const QByteArray& ip) {
    pendientes_.push_back({Efecto::Direccion, {nombre, ip, {}}, {}, true});
}

void Documento::TerminarBarrido() {
    barrido_ = false;
    bloqueo_.SoltarBarrido();
}

namespace {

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
    if (!conocida_ || !ahora.MismoFichero(version_.firma) || ahora == version_.firma || ahora == fallida_)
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

void Documento::EsperarQuieto() {
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
        const qint64 falta = QuietoDentroDeMs(FirmaFichero::DeRuta(ruta_), reloj.elapsed());
        if (falta == 0)
            return;
        // The event loop runs meanwhile, the user's input held back for after the command.
        QEventLoop espera;
        QTimer::singleShot(static_cast<int>(std::min<qint64>(falta, 50)), &espera, &QEventLoop::quit);
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

bool Documento::TomarDeFuera() {
    const FirmaFichero ahora = FirmaFichero::DeRuta(ruta_);
    // Gone: the write puts it back.
    if (!ahora.existe || (conocida_ && ahora == version_.firma))
        return false;
    std::optional<LectorTexto> lector;
    try {
        lector.emplace(ruta_);
    } catch (const EInOutError&) {
        fallida_ = ahora;
        vigilancia_->Anotar(ahora);
        throw;
    }
    const VersionFichero leida{lector->Firma(), lector->Hash()};
    // Touched, or written again with the same bytes: nothing to take in.
    if (conocida_ && leida.hash == version_.hash) {
        Anotar({leida.firma, version_.hash});
        return false;
    }
    RegistrosDeTexto registros(*lector);
    lector.reset();
    emit Recargando();
    lista_->Vaciar();
    lista_->InsertarVarias(std::move(registros));
    Anotar(leida);
    Reaplicar();
    emit Recargada();
    return true;
}

// The effects are in the list already, and pending: taken in, an outside version gets them again.
// The lock is let go before anything is said: a slot that opens a box must not keep other programs
// waiting on it.
void Documento::Transaccion() {
    // A reload under way is of no use now: the transaction takes the file in itself.
    if (recarga_) {
        recarga_->tarea.Esperar();
        recarga_.reset();
    }
    EsperarQuieto();
    try {
        const BloqueoCarpeta::Cambio cambio(bloqueo_);
        const VigilanciaDatos::Pausa pausa(*vigilancia_);
        TomarDeFuera();
        Anotar(::GuardarDatos(*lista_, *tipos_, ruta_));
        pendientes_.clear();
    } catch (const EInOutError& e) {
        AvisarSiSinBloqueo();
        emit FalloAlGuardar(e);
        throw;
    }
    AvisarSiSinBloqueo();
    emit Guardada();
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
    if (!ahora.existe || (conocida_ && ahora == version_.firma) || ahora == fallida_)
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
    r->colacion = lista_->ColacionDeOrden().Clonar();
    r->colacionTipos = lista_->ColacionDeTipos().Clonar();
    const bool conocida = conocida_;
    r->tarea = Encargo([this, r, conocida, ruta = ruta_, lista = lista_] {
        try {
            LectorTexto lector(ruta);
            r->leida = {lector.Firma(), lector.Hash()};
            // Touched, or written again with the same bytes: nothing to take in.
            r->mismosBytes = conocida && r->leida.hash == r->conocida.hash;
            if (!r->mismosBytes)
                r->lista = lista->Preparar(RegistrosDeTexto(lector), *r->colacion, *r->colacionTipos);
        } catch (...) {
            r->fallo = std::current_exception(); // an EInOutError is told of; anything else thrown on
        }
        // Only for this reload: one dropped meanwhile (a transaction took the file in) may have been
        // followed by another, whose worker may not be done.
        QMetaObject::invokeMethod(
            this,
            [this, numero = r->numero] {
                if (recarga_ && recarga_->numero == numero)
                    TerminarRecarga();
            },
            Qt::QueuedConnection);
    });
}

// On the owner's thread, once the worker is done.
void Documento::TerminarRecarga() {
    const std::unique_ptr<Recarga> r = std::move(recarga_);
    r->tarea.Esperar();
    // Changed here meanwhile (a command, a sweep, a save): what the worker made may be out of date,
    // and the file is looked at again.
    if (r->cambios != cambiosLista_ || r->conocida.hash != version_.hash || r->conocida.firma != version_.firma) {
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
        Anotar({r->leida.firma, version_.hash});
        return;
    }
    emit Recargando();
    lista_->Sustituir(std::move(r->lista));
    Anotar(r->leida);
    Reaplicar();
    emit Recargada();
}
