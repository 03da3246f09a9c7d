// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ImportarLista.h"

#include "app/CambiosDestacados.h"
#include "app/CierreConCajaAbierta.h"
#include "app/ComprobacionVarias.h"
#include "app/VistaLista.h"
#include "hostlist/Ansi.h"
#include "hostlist/Documento.h"
#include "hostlist/EInOutError.h"
#include "hostlist/FicheroImportado.h"
#include "hostlist/ListaEntradas.h"
#include "platform/DialogoFichero.h"
#include "platform/Dialogos.h"
#include "platform/TNMEcho.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <iterator>
#include <utility>

namespace {

const QString Titulo = QStringLiteral("Importar lista");

// Remembered for the rest of the run.
QString& UltimaCarpeta() {
    static QString carpeta;
    return carpeta;
}

// One entry per name, where the name first came, with what its last record says: what the bulk
// insertion leaves of them.
std::vector<Entrada> UnaPorNombre(std::vector<Entrada> entradas) {
    // Maps each name to its index in `r`, not in `entradas`. Records A, B, A give two entries: the
    // second A in place 0, then B.
    QHash<QByteArray, size_t> donde;
    std::vector<Entrada> r;
    r.reserve(entradas.size());
    for (Entrada& e : entradas) {
        const auto it = donde.constFind(e.nombre);
        if (it != donde.constEnd()) {
            // The whole record is replaced, address and type included, while the place stays that
            // of the first one.
            r[*it] = std::move(e);
            continue;
        }
        // The name is copied and the size read before the push: afterwards the entry has been
        // moved from and the size is one more than its index.
        donde.insert(e.nombre, r.size());
        r.push_back(std::move(e));
    }
    return r;
}

// Anything but 1 takes the plural, 0 included: "0 servidores nuevos". The forms are decoded as
// UTF-8 because some carry accents.
QString Cuenta(int n, const char* uno, const char* varios) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? uno : varios);
}

// Why a file is not read at all.
QString PorQueNoSeLee(const FicheroImportado& f) {
    // A regular file that could not be read is explained by its size, shown with one decimal
    // against the limit with none. The other kinds are explained by what they are.
    if (f.clase == FicheroImportado::Clase::Fichero) {
        const QLocale espanol(QLocale::Spanish, QLocale::Spain);
        return QStringLiteral("ocupa %1, y solo se importan ficheros de hasta %2")
            .arg(espanol.formattedDataSize(f.tamano, 1, QLocale::DataSizeTraditionalFormat),
                 espanol.formattedDataSize(FicheroImportado::Maximo, 0, QLocale::DataSizeTraditionalFormat));
    }
    switch (f.clase) {
    case FicheroImportado::Clase::Tuberia:
        return QStringLiteral("es una tubería (FIFO), no un fichero");
    case FicheroImportado::Clase::Dispositivo:
        return QStringLiteral("es un dispositivo, no un fichero");
    case FicheroImportado::Clase::Socket:
        return QStringLiteral("es un socket, no un fichero");
    case FicheroImportado::Clase::Carpeta:
        return QStringLiteral("es una carpeta, no un fichero");
    default:
        return QStringLiteral("no es un fichero");
    }
}

// A first line of columns none of which is one of servers.
QString TextoSinColumnaServidor(const QString& ruta) {
    const QStringList& nombres = NombresColumnaServidor();
    const QString donde =
        ruta.isEmpty() ? QStringLiteral("del texto") : QStringLiteral("de ") + QDir::toNativeSeparators(ruta);
    // Three accepted names a, b and c are listed as "a, b o c". The list must not be empty, since
    // last() is taken from it.
    return QStringLiteral("La primera línea %1 no nombra ninguna columna de servidores: se acepta %2 o %3.\n"
                          "No se importa nada.")
        .arg(donde, nombres.mid(0, nombres.size() - 1).join(QStringLiteral(", ")), nombres.last());
}

QString Nombrar(const QString& nombre) {
    return QStringLiteral("«") + nombre + QStringLiteral("»");
}

// What is not imported, each line a name and why, in one warning.
void AvisarRechazos(QWidget* ventana, const QStringList& rechazos) {
    if (rechazos.isEmpty())
        return;
    Dialogos::MessageBox(
        ventana,
        (rechazos.size() == 1 ? QStringLiteral("No se importa ") : QStringLiteral("No se importan:\n")) +
            rechazos.join(QLatin1Char('\n')),
        Titulo, Dialogos::Icono::Advertencia);
}

// Control+V and Shift+Insert count as paste even where the platform's own paste keys are others.
bool EsPegar(const QKeyEvent& tecla) {
    const auto combinacion = tecla.keyCombination();
    return tecla.matches(QKeySequence::Paste) || combinacion == QKeyCombination(Qt::ControlModifier, Qt::Key_V) ||
           combinacion == QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert);
}

} // namespace

// Being a child of the window, the object is deleted with it. Two filters are needed because drags
// and drops arrive at the list's viewport, while key presses arrive at the list itself.
ImportarLista::ImportarLista(const Piezas& piezas)
    : QObject(&piezas.ventana), ventana_(piezas.ventana), documento_(piezas.documento), vista_(piezas.vista),
      destacados_(piezas.destacados), echo_(piezas.echo), textoTipo_(piezas.textoTipo),
      puedeEmpezar_(piezas.puedeEmpezar), areaVista_(piezas.vista.viewport()) {
    vista_.setAcceptDrops(true);
    areaVista_->setAcceptDrops(true);
    areaVista_->installEventFilter(this);
    vista_.installEventFilter(this);
}

// Asked afresh at each start of an import, whether from the dialog, a path, a drop or a paste, so
// the answer is the one that holds at that moment.
bool ImportarLista::Disponible() const {
    return puedeEmpezar_();
}

void ImportarLista::ImportarListaClick() {
    if (!Disponible())
        return;
    DialogoFichero::Peticion peticion;
    peticion.dueno = &ventana_;
    peticion.titulo = Titulo;
    peticion.carpeta = UltimaCarpeta();
    peticion.filtros = QStringList{QStringLiteral("Todos los ficheros (*)")};
    const QString ruta = DialogoFichero::Pedir(peticion).ruta;
    if (ruta.isEmpty())
        return;
    UltimaCarpeta() = QFileInfo(ruta).absolutePath();
    ImportarFichero(ruta);
}

void ImportarLista::ImportarFichero(const QString& ruta) {
    ImportarFicheros({ruta});
}

// Gathers what all the files hold into one Importacion, so several files lead to one round of
// lookups, one confirmation and one save. A file that fails is reported and the others go on.
// Entries keep the order of the paths, so when two files give the same name the later file's
// record is the one kept.
void ImportarLista::ImportarFicheros(const QStringList& rutas, QStringList rechazos) {
    if (!Disponible())
        return;
    Importacion todas;
    QStringList leidos;
    for (const QString& ruta : rutas) {
        try {
            Importacion leida;
            {
                // The bytes go before the lookups and the confirmation.
                const FicheroImportado fichero = FicheroImportado::Leer(ruta);
                if (!fichero.Legible()) {
                    rechazos << Nombrar(QDir::toNativeSeparators(ruta)) + QStringLiteral(": ") +
                                    PorQueNoSeLee(fichero) + QLatin1Char('.');
                    continue;
                }
                leida = LeerImportacion(fichero.bytes, QByteArray());
            }
            // The file is left out of `leidos` too, so it is not named in the confirmation.
            if (leida.clase == ClaseImportacion::SinColumnaServidor) {
                Dialogos::MessageBox(&ventana_, TextoSinColumnaServidor(ruta), Titulo, Dialogos::Icono::Advertencia);
                continue;
            }
            todas.entradas.insert(todas.entradas.end(), std::make_move_iterator(leida.entradas.begin()),
                                  std::make_move_iterator(leida.entradas.end()));
            todas.omitidas += leida.omitidas;
            leidos << QFileInfo(ruta).fileName();
        } catch (const EInOutError& e) {
            // Caught inside the loop, so a read error ends this file and not the rest.
            Dialogos::ShowException(&ventana_, e);
        }
    }
    AvisarRechazos(&ventana_, rechazos);
    // A file read without finding any server is still in `leidos`, which lets Importar say so. If
    // no file was read, the warnings already shown are all there is to say.
    if (!leidos.isEmpty())
        Importar(std::move(todas), leidos);
}

// URLs that are not local files are passed on as rejections, to appear in the same warning as the
// files that cannot be read. With none but those, the import ends at that warning.
void ImportarLista::ImportarSoltados(const QList<QUrl>& urls) {
    if (!Disponible())
        return;
    QStringList rutas;
    QStringList remotas;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            rutas << url.toLocalFile();
        else
            remotas << Nombrar(url.toDisplayString()) + QStringLiteral(": no es un fichero de este equipo.");
    }
    ImportarFicheros(rutas, remotas);
}

void ImportarLista::ImportarTexto(const QString& texto) {
    if (!Disponible() || texto.isEmpty())
        return;
    // The text has just been turned into UTF-8, so the encoding is stated here; for a file's bytes
    // it is not.
    Importacion leida = LeerImportacion(texto.toUtf8(), QByteArray(), Codificacion::Utf8);
    if (leida.clase == ClaseImportacion::SinColumnaServidor) {
        Dialogos::MessageBox(&ventana_, TextoSinColumnaServidor(QString()), Titulo, Dialogos::Icono::Advertencia);
        return;
    }
    Importar(std::move(leida));
}

// Returns true when the close has to wait for the import. While it is looking up or asking, the
// import is also cancelled; once it is saving, it is left to finish.
bool ImportarLista::RetenerCierre() {
    switch (fase_) {
    case Fase::Ninguna:
        return false;
    case Fase::Preguntando:
        cancelada_ = true;
        if (comprobacion_)
            comprobacion_->Cancelar();
        // The confirmation, answered "Cancelar".
        for (QMessageBox* caja : ventana_.findChildren<QMessageBox*>())
            if (caja->isVisible())
                caja->reject();
        return true;
    case Fase::Guardando:
        return true;
    }
    return false;
}

// Runs one import from start to end: duplicates out, addresses looked up, confirmation, and then
// Aplicar. The list takes no imported entry until the question is answered yes, so each earlier
// return drops the import whole.
void ImportarLista::Importar(Importacion leida, const QStringList& ficheros) {
    std::vector<Entrada> entradas = UnaPorNombre(std::move(leida.entradas));
    if (entradas.empty()) {
        const QString texto = ficheros.isEmpty()    ? QStringLiteral("El texto no contiene ningún servidor.")
                              : ficheros.size() > 1 ? QStringLiteral("Los ficheros no contienen ningún servidor.")
                                                    : QStringLiteral("El fichero no contiene ningún servidor.");
        Dialogos::MessageBox(&ventana_, texto, Titulo, Dialogos::Icono::Informacion);
        return;
    }
    // Read before any dialog opens, so the import uses the type the box held when it began.
    const QByteArray tipoCaja = UnicodeAAnsi(textoTipo_());
    // Comprobar fills in the empty addresses, so which entries needed a lookup has to be noted
    // beforehand. Both vectors share their indices.
    std::vector<bool> consultadas;
    consultadas.reserve(entradas.size());
    for (const Entrada& e : entradas)
        consultadas.push_back(e.ip.isEmpty());
    // From here to the end a close of the window waits for the import, and one that a box would
    // have kept from the window reaches it.
    struct EnCurso {
        ImportarLista& i;
        CierreConCajaAbierta cierre;
        explicit EnCurso(ImportarLista& importacion) : i(importacion), cierre(importacion.ventana_) {
            i.fase_ = Fase::Preguntando;
            i.cancelada_ = false;
        }
        // Runs on every way out, an exception from Aplicar included, so the phase does not stay
        // set and hold back later closes.
        ~EnCurso() { i.fase_ = Fase::Ninguna; }
    } enCurso(*this);
    ComprobacionVarias comprobacion(&ventana_, echo_.ResolvedorEnUso());
    // Lets RetenerCierre reach the lookups while Comprobar waits; it is cleared right after
    // because the object is local to this call.
    comprobacion_ = &comprobacion;
    const bool comprobadas = comprobacion.Comprobar(entradas);
    comprobacion_ = nullptr;
    if (!comprobadas || cancelada_)
        return;
    int noEncontrados = 0;
    // An entry that already came with the placeholder as its address was not looked up, so it is
    // not counted as not found.
    for (size_t i = 0; i < entradas.size(); ++i)
        noEncontrados += consultadas[i] && entradas[i].ip == SinResolver;
    // Counted against the list as it stands now: others may have changed the file meanwhile (a big
    // file is still being read on a worker here; the count is then against the list shown, and the
    // save takes the outside change in all the same).
    documento_.RecargarSiCambiado();
    if (cancelada_)
        return;
    // Each name appears once by now, so ten entries of which three are in the list make 3 replaced
    // and 7 new.
    int sustituidos = 0;
    for (const Entrada& e : entradas)
        sustituidos += documento_.Lista().PosicionDe(e.nombre) >= 0;
    const int nuevos = static_cast<int>(entradas.size()) - sustituidos;
    QString texto = TextoConfirmacion(nuevos, sustituidos, leida.omitidas, noEncontrados);
    if (ficheros.size() > 1)
        texto = QStringLiteral("De «") + ficheros.join(QStringLiteral("», «")) + QStringLiteral("»:\n") + texto;
    // A close while the question is open rejects the box and sets the flag; the flag stops the
    // import whatever the box returned.
    if (!Dialogos::Preguntar(&ventana_, texto, Titulo) || cancelada_)
        return;
    // From here RetenerCierre holds the close without cancelling anything.
    fase_ = Fase::Guardando;
    Aplicar(std::move(entradas), tipoCaja);
}

// Reloads again because the file may have changed while the question was open; the types and
// former addresses below must come from the list the entries are about to join. `entradas` must
// not be empty.
void ImportarLista::Aplicar(std::vector<Entrada> entradas, const QByteArray& tipoCaja) {
    documento_.RecargarSiCambiado();
    // Filled before the insertion, which replaces the addresses in the list and takes the entries
    // by move.
    std::vector<std::pair<Entrada, QByteArray>> cambios; // each entry, and the address its name had
    cambios.reserve(entradas.size());
    for (Entrada& e : entradas) {
        const int pos = documento_.Lista().PosicionDe(e.nombre);
        // An entry that came with no type keeps the one the list knew, else takes the type box's.
        if (e.tipo.isNull())
            e.tipo = pos >= 0 ? documento_.Lista().EntradaEn(pos).tipo : tipoCaja;
        // A null address stands for a name the list did not have; the loop after the save tells
        // new servers from replaced ones by it. The entry is copied once its type is settled.
        cambios.emplace_back(e, pos >= 0 ? documento_.Lista().EntradaEn(pos).ip : QByteArray());
    }
    const QByteArray primera = entradas.front().nombre;
    // One transaction on the file. A save that fails leaves the entries in the list, as an added
    // server stays: the next save writes them. It is reported once the changed ones are in bold.
    std::exception_ptr fallo;
    try {
        documento_.AnadirVarias(std::move(entradas));
    } catch (...) {
        fallo = std::current_exception();
    }
    // Runs whether or not the save failed. A new server has no former address to compare with, so
    // any highlight under its name is removed.
    for (const auto& [e, antes] : cambios) {
        if (antes.isNull())
            destacados_.Quitar(e.nombre);
        else
            destacados_.Destacar(e.nombre, antes, e.ip);
    }
    // Looked up by name after the insertion, since positions taken earlier may no longer hold.
    vista_.Marcar(documento_.Lista().PosicionDe(primera));
    if (fallo)
        std::rethrow_exception(fallo);
}

// Builds the question from the counts, each verb agreeing with its own number: 1 new and 2
// replaced give "Se añadirá 1 servidor nuevo y se sustituirán 2 que ya están en la lista." Lookups
// that failed and lines left out add a line each, only when there are some.
QString ImportarLista::TextoConfirmacion(int nuevos, int sustituidos, const Omitidas& omitidas, int noEncontrados) {
    QString texto =
        (nuevos == 1 ? QStringLiteral("Se añadirá ") : QStringLiteral("Se añadirán ")) +
        Cuenta(nuevos, "servidor nuevo", "servidores nuevos") +
        (sustituidos == 1 ? QStringLiteral(" y se sustituirá ") : QStringLiteral(" y se sustituirán ")) +
        QString::number(sustituidos) +
        (sustituidos == 1 ? QStringLiteral(" que ya está en la lista.") : QStringLiteral(" que ya están en la lista."));
    if (noEncontrados > 0)
        texto += QStringLiteral("\nNo se ha encontrado la dirección de ") +
                 Cuenta(noEncontrados, "servidor: se guardará como", "servidores: se guardarán como") +
                 QLatin1Char(' ') + QString::fromLatin1(SinResolver) + QLatin1Char('.');
    if (omitidas.Total() == 0)
        return texto;
    QStringList porque;
    if (omitidas.noEntrada > 0)
        porque << Cuenta(omitidas.noEntrada, "que no es un servidor", "que no son un servidor");
    if (omitidas.sistema > 0)
        porque << Cuenta(omitidas.sistema, "del propio sistema (bucle local, multidifusión)",
                         "del propio sistema (bucle local, multidifusión)");
    if (omitidas.caracter > 0)
        porque << Cuenta(omitidas.caracter, "con un carácter que el fichero no puede guardar",
                         "con caracteres que el fichero no puede guardar");
    if (omitidas.control > 0)
        porque << Cuenta(omitidas.control, "con un carácter de control en el nombre",
                         "con caracteres de control en el nombre");
    if (omitidas.comillas > 0)
        porque << Cuenta(omitidas.comillas, "con unas comillas que no se cierran", "con comillas que no se cierran");
    // Needs at least one reason, so any cause that Total() counts must have its own branch above.
    QString lista = porque.first();
    // The last reason is joined with " y " and those before it with commas: three reasons read "a,
    // b y c".
    for (qsizetype i = 1; i < porque.size(); ++i)
        lista += (i + 1 == porque.size() ? QStringLiteral(" y ") : QStringLiteral(", ")) + porque.at(i);
    texto += QLatin1Char('\n') + (omitidas.Total() == 1 ? QStringLiteral("Se omite ") : QStringLiteral("Se omiten ")) +
             Cuenta(omitidas.Total(), "línea", "líneas") + QStringLiteral(": ") + lista + QLatin1Char('.');
    return texto;
}

ImportarLista::Arrastre ImportarLista::LeerArrastre(const QMimeData& datos) {
    Arrastre a;
    if (datos.hasUrls())
        a.urls = datos.urls();
    // A file manager gives the files' paths as text too: the files are what is dropped.
    if (a.urls.isEmpty() && datos.hasText())
        a.texto = datos.text();
    return a;
}

// An Arrastre with neither URLs nor text ends in ImportarTexto, which returns at once on empty
// text.
void ImportarLista::Soltar(const Arrastre& arrastre) {
    if (!arrastre.urls.isEmpty())
        ImportarSoltados(arrastre.urls);
    else
        ImportarTexto(arrastre.texto);
}

// Drops on the list's rows and pastes into it start the same import; the clipboard is only read.
bool ImportarLista::eventFilter(QObject* objeto, QEvent* evento) {
    // When `Manejar` is set, the import runs through it, so whoever set it surrounds the call;
    // otherwise it runs directly.
    const auto ejecutar = [this](std::function<void()> orden) {
        if (Manejar)
            Manejar(orden);
        else
            orden();
    };
    if (objeto == areaVista_) {
        switch (evento->type()) {
        // The data is read once, on entering, and kept in `arrastre_`, so the many moves that
        // follow only test the copy.
        case QEvent::DragEnter:
            if (const QMimeData* datos = static_cast<QDragEnterEvent*>(evento)->mimeData())
                arrastre_ = LeerArrastre(*datos);
            else
                arrastre_.reset();
            // The enter event is answered like a move; the cast below holds for both because
            // QDragEnterEvent derives from QDragMoveEvent.
            [[fallthrough]];
        case QEvent::DragMove: {
            auto* arrastre = static_cast<QDragMoveEvent*>(evento);
            if (arrastre_ && (!arrastre_->urls.isEmpty() || !arrastre_->texto.isEmpty()))
                arrastre->acceptProposedAction();
            else
                arrastre->ignore();
            return true;
        }
        case QEvent::DragLeave:
            arrastre_.reset();
            return false;
        case QEvent::Drop: {
            auto* suelta = static_cast<QDropEvent*>(evento);
            const QMimeData* datos = suelta->mimeData();
            // Takes what was kept on entering and clears it for the next drag. Without it the
            // event's own data is read, and with neither the drop is empty.
            const Arrastre soltado = arrastre_ ? *std::exchange(arrastre_, std::nullopt)
                                     : datos   ? LeerArrastre(*datos)
                                               : Arrastre{};
            suelta->acceptProposedAction();
            // After the drop has ended: the import opens dialogs of its own.
            QTimer::singleShot(0, this, [ejecutar, this, soltado] { ejecutar([this, soltado] { Soltar(soltado); }); });
            return true;
        }
        default:
            return false;
        }
    }
    if (objeto == &vista_ && evento->type() == QEvent::KeyPress && EsPegar(*static_cast<QKeyEvent*>(evento))) {
        // The text is taken at the key press, so a later change of the clipboard does not alter
        // the import. The key is consumed even when there is no text to import.
        const QString texto = QGuiApplication::clipboard()->text();
        ejecutar([this, texto] { ImportarTexto(texto); });
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}
