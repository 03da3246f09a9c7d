// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostlist/BloqueoCarpeta.h"
#include "hostlist/Claves.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/EInOutError.h"
#include "hostlist/EfectosPendientes.h"
#include "hostlist/Entrada.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/FirmaFichero.h"
#include "hostlist/Historial.h"
#include "hostlist/Paralelo.h"
#include "hostlist/SesionBarrido.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CargaDeArranque;
class ListaEntradas;
class ListaTipos;
struct ListaPreparada;
struct RecargaDocumento;
class QTimer;
class VigilanciaDatos;

// The list and its data file: the entries, the type list, the file's path, the watch on it, and every
// change made to the list as one transaction on the file. Each command that changes the list first
// applies its effect here, then, under the folder's lock, checks the file against the version this
// program last read or wrote, takes an outside change in (the effects not yet saved applied again
// onto it), and writes the list by replace. An effect whose save failed stays pending until a save
// succeeds, through every reload; a file that could not be read is never written over.
//
// Each command is also a step of the history, which an undo or a redo walks back or forth in a
// transaction of its own: its changes are effects like a command's, applied only to entries still
// as the step left them.
//
// A sweep refills the list through the session EmpezarBarrido gives, which holds the folder's sweep
// lock while it lives; its saves are this document's transactions, and undo and redo wait for it to go.
//
// What has a caller throws EInOutError to it; what the document does by itself (taking in a change
// the watch saw) tells of its failure through FalloAlCargar.
class Documento : public QObject {
    Q_OBJECT
public:
    explicit Documento(QString ruta = NombreFicheroDatos, QObject* parent = nullptr);
    ~Documento() override;

    ListaEntradas& Lista() const { return *lista_; }
    ListaTipos& Tipos() const { return *tipos_; }
    VigilanciaDatos& Vigilancia() const { return *vigilancia_; }
    const QString& Ruta() const { return ruta_; }

    // The file as at start, read into the list (which is not emptied first); a missing file is
    // created empty. What `arranque` read is taken instead where it is still the file's.
    void CargarDatos(CargaDeArranque* arranque = nullptr);
    // The list as it stands, written in one transaction; the type list is rebuilt from it. False
    // when it was not written now: the wait for another program was cancelled, or it was asked for
    // from inside another transaction's wait, which writes it. The effects stay pending meanwhile.
    bool GuardarDatos();

    // The commands: each applies its effect to the list and saves it, and is one step of the history.
    void Anadir(const Entrada& entrada); // added, or replacing the entry of its name
    void AnadirVarias(std::vector<Entrada> entradas);
    void Quitar(const QByteArray& nombre);
    // Saved under the old order first, so a failed write leaves order and list as they were.
    void Reordenar(Orden modo);
    // A re-checked name resolved: its address is set and saved, its type kept. An entry removed
    // meanwhile, here or by another program, stays removed.
    void Recomprobada(const QByteArray& nombre, const QByteArray& ip);
    // It did not: the placeholder stands in its address until the next save. Should another program
    // change or remove the entry before that, theirs wins.
    void RecomprobacionFallida(const QByteArray& nombre);

    // The steps the commands recorded, while the document lives.
    Historial& Historia() const { return *historial_; }
    // The last step undone, or the last undone redone, as one transaction: what others wrote is
    // taken in first, and an entry they changed or removed since the step stays as they left it.
    // A step all of whose entries others changed changes nothing and is not saved. Nothing while a
    // sweep runs.
    PasoHecho Deshacer();
    PasoHecho Rehacer();

    // One sweep per folder, held while the session lives: none when another program's sweep runs on
    // it, or this document's own.
    std::unique_ptr<SesionBarrido> EmpezarBarrido();

    // Takes in a change others made to the file, when there is one and it has held still. A big
    // file is read, parsed and ordered on a worker while the event loop runs on, and put in place
    // when that is done, unless the list or the file was changed here meanwhile: then it is looked
    // at again.
    void RecargarSiCambiado();
    // A big file's reload is under way on a worker.
    bool RecargaEnCurso() const { return recarga_ != nullptr; }
    // Effects applied to the list that the file does not hold yet.
    int Pendientes() const { return efectos_.Cuenta(); }
    // Some of them are a command's, not a failed re-check's placeholder: the next save must write them.
    bool PorGuardar() const { return efectos_.PorGuardar(); }

    // While another program holds the list, a transaction waits with the event loop running (the
    // user's input held back). Asked every EsperaPreguntaMs whether to go on waiting: false cancels
    // the transaction, its effects kept pending. Not set: it waits as long as it takes.
    std::function<bool()> SeguirEsperando;
    // A transaction is under way: its wait runs the event loop, so a close must wait for it.
    bool EnTransaccion() const { return enTransaccion_; }
    // Transactions cancelled so far, counted.
    quint64 Canceladas() const { return canceladas_; }
    static constexpr int AvisoEsperaMs = 500;
    static constexpr int EsperaPreguntaMs = 10000;
    // Tests: asked after this instead.
    void FijarEsperaPregunta(int ms) { esperaPreguntaMs_ = ms; }

    // How long a file rewritten in place must have held still before it is taken in, and the
    // longest a command waits for that; and the longest it waits for a line a writer still at work
    // has cut in its middle to end.
    static constexpr int QuietudMs = 300;
    static constexpr int EsperaMaximaMs = 2000;
    static constexpr int EsperaCorteMs = 10000;

signals:
    void CambioDeFuera(); // the watch saw the file change: RecargarSiCambiado when the owner can
    void Recargando();    // an outside version replaces the list
    void Recargada();
    void Guardada();
    void FalloAlGuardar(const EInOutError& error); // also thrown to the caller
    void FalloAlCargar(const EInOutError& error);  // of RecargarSiCambiado only
    void EsperaEmpezada();                         // another program has held the list for AvisoEsperaMs
    void EsperaTerminada();                        // a transaction that ran the event loop while it waited has ended
    // Once: the folder's lock file is another's and closed to this user, who may write the list, so
    // this program's changes go unlocked (each still checks the file's bytes first).
    void SinBloqueo(const QString& rutaBloqueo);

private:
    using Efecto = EfectosPendientes::Efecto;
    using Pendiente = EfectosPendientes::Pendiente;

    std::optional<Entrada> EntradaDe(const QByteArray& nombre) const;
    void Registrar(PasoHistorial::Clase clase, std::vector<CambioEntrada> cambios);
    PasoHecho Hacer(const PasoHistorial& paso, bool deshaciendo);
    void Anotar(const VersionFichero& version);
    bool Transaccion();
    void AvisarSiSinBloqueo();
    void EsperarQuieto();
    bool EsperarBloqueo(BloqueoCarpeta::Cambio& cambio); // false: cancelled
    void Esperar(qint64 ms);                             // the event loop runs, the user's input held back
    bool TomarDeFuera();                                 // throws EInOutError; true when the list was replaced
    void Leer(std::optional<LectorTexto>& lector) const; // throws EInOutError; the file the folder names
    using Recarga = RecargaDocumento;
    void EmpezarRecarga(const FirmaFichero& ahora);
    // A re-sort: the rows ordered on a worker, the list going on meanwhile.
    void EmpezarReorden(Orden modo);
    void AvisarAlTerminar(quint64 numero); // from the worker
    void TerminarReorden(Recarga& r);
    void TerminarRecarga();
    void RegistrarReordenado(Orden antes, Orden despues); // a step of the history
    // Lets what a list held go on a worker.
    void Soltar(std::unique_ptr<ListaPreparada> vieja);
    // How much longer to wait before taking the file in, a command having waited `esperadoMs`; 0: go on.
    qint64 QuietoDentroDeMs(const FirmaFichero& ahora, qint64 esperadoMs) const;

    QString ruta_;
    ListaTipos* tipos_ = nullptr;
    ListaEntradas* lista_ = nullptr;
    VigilanciaDatos* vigilancia_ = nullptr;
    QTimer* reintento_ = nullptr;
    BloqueoCarpeta bloqueo_;
    bool firmaFiable_ = false; // an unchanged signature spares reading the file
    bool enTransaccion_ = false;
    bool esperandoAOtro_ = false;
    bool esperoEnTransaccion_ = false; // the event loop ran during this transaction
    quint64 canceladas_ = 0;
    int esperaPreguntaMs_ = EsperaPreguntaMs;
    std::optional<VersionFichero> version_; // the version last read or written; none yet
    FirmaFichero fallida_;                  // a state of the file that could not be read, told of once
    EfectosPendientes efectos_;
    SesionBarrido* sesion_ = nullptr; // the sweep's, while one runs
    Historial* historial_ = nullptr;
    std::unique_ptr<Recarga> recarga_; // a big file's reload, on a worker
    Encargo soltando_;                 // the list a reload replaced, being let go
    quint64 recargas_ = 0;             // reloads begun, counted
    quint64 cambiosLista_ = 0;         // every change to the list, counted
    quint64 cambiosAlAnotar_ = 0;      // cambiosLista_ when the file last held the list
};
