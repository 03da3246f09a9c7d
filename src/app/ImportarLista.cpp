// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ImportarLista.h"

#include "app/CambiosDestacados.h"
#include "app/ComprobacionVarias.h"
#include "app/TForm1.h"
#include "hostlist/Ansi.h"
#include "hostlist/FicheroImportado.h"
#include "platform/DialogoFichero.h"
#include "platform/Dialogos.h"
#include "platform/TNMEcho.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <exception>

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
    QHash<QByteArray, size_t> donde;
    std::vector<Entrada> r;
    r.reserve(entradas.size());
    for (Entrada& e : entradas) {
        const auto it = donde.constFind(e.nombre);
        if (it != donde.constEnd()) {
            r[*it] = std::move(e);
            continue;
        }
        donde.insert(e.nombre, r.size());
        r.push_back(std::move(e));
    }
    return r;
}

QString Cuenta(int n, const char* uno, const char* varios) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? uno : varios);
}

// Why a file is not read at all.
QString TextoRechazo(const QString& ruta, const FicheroImportado& f) {
    const QString nombre = QDir::toNativeSeparators(ruta);
    if (f.clase == FicheroImportado::Clase::Fichero) {
        const QLocale espanol(QLocale::Spanish, QLocale::Spain);
        return QStringLiteral("No se importa %1: ocupa %2, y solo se importan ficheros de hasta %3.")
            .arg(nombre, espanol.formattedDataSize(f.tamano, 1, QLocale::DataSizeTraditionalFormat),
                 espanol.formattedDataSize(FicheroImportado::Maximo, 0, QLocale::DataSizeTraditionalFormat));
    }
    QString que;
    switch (f.clase) {
    case FicheroImportado::Clase::Tuberia:
        que = QStringLiteral("es una tubería (FIFO), no un fichero");
        break;
    case FicheroImportado::Clase::Dispositivo:
        que = QStringLiteral("es un dispositivo, no un fichero");
        break;
    case FicheroImportado::Clase::Socket:
        que = QStringLiteral("es un socket, no un fichero");
        break;
    case FicheroImportado::Clase::Carpeta:
        que = QStringLiteral("es una carpeta, no un fichero");
        break;
    default:
        que = QStringLiteral("no es un fichero");
        break;
    }
    return QStringLiteral("No se importa %1: %2.").arg(nombre, que);
}

// A first line of columns none of which is one of servers.
QString TextoSinColumnaServidor(const QString& ruta) {
    const QStringList& nombres = NombresColumnaServidor();
    const QString donde =
        ruta.isEmpty() ? QStringLiteral("del texto") : QStringLiteral("de ") + QDir::toNativeSeparators(ruta);
    return QStringLiteral("La primera línea %1 no nombra ninguna columna de servidores: se acepta %2 o %3.\n"
                          "No se importa nada.")
        .arg(donde, nombres.mid(0, nombres.size() - 1).join(QStringLiteral(", ")), nombres.last());
}

// The local file a drop carries, if any.
QString FicheroSoltado(const QMimeData& datos) {
    if (!datos.hasUrls())
        return {};
    for (const QUrl& url : datos.urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

bool EsPegar(const QKeyEvent& tecla) {
    const auto combinacion = tecla.keyCombination();
    return tecla.matches(QKeySequence::Paste) || combinacion == QKeyCombination(Qt::ControlModifier, Qt::Key_V) ||
           combinacion == QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert);
}

} // namespace

ImportarLista::ImportarLista(TForm1& ventana)
    : QObject(&ventana), f_(ventana), vista_(ventana.ListView), areaVista_(ventana.ListView->viewport()) {
    f_.ListView->setAcceptDrops(true);
    f_.ListView->viewport()->setAcceptDrops(true);
    areaVista_->installEventFilter(this);
    vista_->installEventFilter(this);
    connect(f_.PopupMenuListView, &QMenu::aboutToShow, this, [this] { f_.Importar->setEnabled(Disponible()); });
}

bool ImportarLista::Disponible() const {
    return !f_.BarridoEnCurso() && !f_.Echo->Consultando();
}

void ImportarLista::ImportarListaClick() {
    if (!Disponible())
        return;
    DialogoFichero::Peticion peticion;
    peticion.dueno = &f_;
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
    if (!Disponible())
        return;
    Importacion leida;
    {
        // The bytes go before the lookups and the confirmation.
        const FicheroImportado fichero = FicheroImportado::Leer(ruta);
        if (!fichero.Legible()) {
            Dialogos::MessageBox(&f_, TextoRechazo(ruta, fichero), Titulo, Dialogos::Icono::Advertencia);
            return;
        }
        leida = LeerImportacion(fichero.bytes, QByteArray());
    }
    Importar(std::move(leida), ruta);
}

void ImportarLista::ImportarTexto(const QString& texto) {
    if (!Disponible() || texto.isEmpty())
        return;
    Importar(LeerImportacion(texto.toUtf8(), QByteArray(), Codificacion::Utf8), QString());
}

void ImportarLista::Importar(Importacion leida, const QString& ruta) {
    if (leida.clase == ClaseImportacion::SinColumnaServidor) {
        Dialogos::MessageBox(&f_, TextoSinColumnaServidor(ruta), Titulo, Dialogos::Icono::Advertencia);
        return;
    }
    std::vector<Entrada> entradas = UnaPorNombre(std::move(leida.entradas));
    if (entradas.empty()) {
        Dialogos::MessageBox(&f_,
                             ruta.isEmpty() ? QStringLiteral("El texto no contiene ningún servidor.")
                                            : QStringLiteral("El fichero no contiene ningún servidor."),
                             Titulo, Dialogos::Icono::Informacion);
        return;
    }
    const QByteArray tipoCaja = UnicodeAAnsi(f_.ComboBoxTipo->currentText());
    std::vector<bool> consultadas;
    consultadas.reserve(entradas.size());
    for (const Entrada& e : entradas)
        consultadas.push_back(e.ip.isEmpty());
    ComprobacionVarias comprobacion(&f_, f_.Echo->ResolvedorEnUso());
    if (!comprobacion.Comprobar(entradas))
        return;
    int noEncontrados = 0;
    for (size_t i = 0; i < entradas.size(); ++i)
        noEncontrados += consultadas[i] && entradas[i].ip == SinResolver;
    // Counted against the list as it stands now: others may have changed the file meanwhile (a big
    // file is still being read on a worker here; the count is then against the list shown, and the
    // save takes the outside change in all the same).
    f_.Doc().RecargarSiCambiado();
    int sustituidos = 0;
    for (const Entrada& e : entradas)
        sustituidos += f_.Lista().PosicionDe(e.nombre) >= 0;
    const int nuevos = static_cast<int>(entradas.size()) - sustituidos;
    if (!Dialogos::Preguntar(&f_, TextoConfirmacion(nuevos, sustituidos, leida.omitidas, noEncontrados), Titulo))
        return;
    Aplicar(std::move(entradas), tipoCaja);
}

void ImportarLista::Aplicar(std::vector<Entrada> entradas, const QByteArray& tipoCaja) {
    f_.Doc().RecargarSiCambiado();
    std::vector<std::pair<Entrada, QByteArray>> cambios; // each entry, and the address its name had
    cambios.reserve(entradas.size());
    for (Entrada& e : entradas) {
        const int pos = f_.Lista().PosicionDe(e.nombre);
        // An entry that came with no type keeps the one the list knew, else takes the type box's.
        if (e.tipo.isNull())
            e.tipo = pos >= 0 ? f_.Lista().EntradaEn(pos).tipo : tipoCaja;
        cambios.emplace_back(e, pos >= 0 ? f_.Lista().EntradaEn(pos).ip : QByteArray());
    }
    const QByteArray primera = entradas.front().nombre;
    // One transaction on the file. A save that fails leaves the entries in the list, as an added
    // server stays: the next save writes them. It is reported once the changed ones are in bold.
    std::exception_ptr fallo;
    try {
        f_.Doc().AnadirVarias(std::move(entradas));
    } catch (...) {
        fallo = std::current_exception();
    }
    for (const auto& [e, antes] : cambios) {
        if (antes.isNull())
            f_.Destacados->Quitar(e.nombre);
        else
            f_.Destacados->Destacar(e.nombre, antes, e.ip);
    }
    f_.MarcarEntrada(f_.Lista().PosicionDe(primera));
    if (fallo)
        std::rethrow_exception(fallo);
}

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
    QString lista = porque.first();
    for (qsizetype i = 1; i < porque.size(); ++i)
        lista += (i + 1 == porque.size() ? QStringLiteral(" y ") : QStringLiteral(", ")) + porque.at(i);
    texto += QLatin1Char('\n') + (omitidas.Total() == 1 ? QStringLiteral("Se omite ") : QStringLiteral("Se omiten ")) +
             Cuenta(omitidas.Total(), "línea", "líneas") + QStringLiteral(": ") + lista + QLatin1Char('.');
    return texto;
}

// Drops on the list's rows and pastes into it start the same import; the clipboard is only read.
bool ImportarLista::eventFilter(QObject* objeto, QEvent* evento) {
    const auto ejecutar = [this](std::function<void()> orden) {
        if (Manejar)
            Manejar(orden);
        else
            orden();
    };
    if (objeto == areaVista_) {
        switch (evento->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* arrastre = static_cast<QDragMoveEvent*>(evento);
            const QMimeData* datos = arrastre->mimeData();
            if (datos && (!FicheroSoltado(*datos).isEmpty() || datos->hasText()))
                arrastre->acceptProposedAction();
            else
                arrastre->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* suelta = static_cast<QDropEvent*>(evento);
            const QMimeData* datos = suelta->mimeData();
            if (!datos)
                return true;
            const QString fichero = FicheroSoltado(*datos);
            const QString texto = datos->text();
            suelta->acceptProposedAction();
            // After the drop has ended: the import opens dialogs of its own.
            QTimer::singleShot(0, this, [this, ejecutar, fichero, texto] {
                ejecutar([this, fichero, texto] {
                    if (!fichero.isEmpty())
                        ImportarFichero(fichero);
                    else
                        ImportarTexto(texto);
                });
            });
            return true;
        }
        default:
            return false;
        }
    }
    if (objeto == vista_ && evento->type() == QEvent::KeyPress && EsPegar(*static_cast<QKeyEvent*>(evento))) {
        const QString texto = QGuiApplication::clipboard()->text();
        ejecutar([this, texto] { ImportarTexto(texto); });
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}
