// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/VistaLista.h"
#include "checkall/ResultadoBarrido.h"
#include "hostlist/Documento.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/SesionBarrido.h"
#include "platform/Dialogos.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class ImportarLista;
class CambiosDestacados;
class TNMEcho;
class TfrmComprobarTodos;
struct Hueco;

// The main window: the add strip, the server list and the search strip.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    static inline const QString TituloInicial = QStringLiteral("Tolvena v1.2");
    static inline const QString TituloReposo = QStringLiteral("Tolvena v1.1");

    // `arranque`: the list read while the program started, taken where it is still the file's.
    explicit TForm1(QWidget* parent = nullptr, CargaDeArranque* arranque = nullptr);
    ~TForm1() override;

    // Loads the data file and sets the initial state; errors reach the default error report.
    void FormCreate(CargaDeArranque* arranque = nullptr);

    // The list and its file.
    Documento& Doc() { return *documento_; }
    ListaEntradas& Lista() { return documento_->Lista(); }
    ListaTipos& Tipos() { return documento_->Tipos(); }
    // The position of the search's current match, which "Siguiente" goes on from; none before a
    // search, after one that found nothing, and once typing or a failed step has ended it.
    std::optional<int> Coincidencia() const { return coincidencia_; }
    // This window's sweep runs: its session, holding the folder's sweep lock, is the engine's host,
    // from after the first save until the engine has ended. While it refills the list, commands that
    // save or reload it stay off.
    bool BarridoEnCurso() const { return barrido_ != nullptr; }
    // The sweep window (a TfrmComprobarTodos) while a sweep runs.
    QWidget* frmComprobarTodos() const { return frmComprobarTodos_; }

    // Caption helpers: the caption doubles as a status line.
    void TituloEstado(const QString& estado); // "Tolvena v1.1  (" + estado + ")"
    void TituloEnReposo();

    // Focus the list, scroll the entry into view, select it, make it current.
    void MarcarEntrada(int pos) { ListView->Marcar(pos); }
    int EntradaSeleccionada() const { return ListView->FilaSeleccionada(); } // -1 when none

    // Event handlers.
    void btnAnadirClick();
    void editNombreServidorKeyPress(int tecla);
    void ComprobarEsteClick();
    void EchoHostResolved();
    void FalloResolucion();
    void ListViewColumnClick(int columna);
    void ListViewDblClick();
    void ExplorarClick();
    void EliminarClick();
    void CopiarIPClick();
    void CopiarNombreClick();
    void ListViewMouseDown();
    void btnBuscarClick();
    void EditBuscarKeyPress(int tecla);
    void btnSiguienteClick();
    void ComprobarTodosClick();
    void DeshacerClick();
    void RehacerClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    // Tests find every control by its object name, as a user finds it by its place.
    QLabel* lblServidor = nullptr;
    QLineEdit* editNombreServidor = nullptr;
    QComboBox* ComboBoxTipo = nullptr;
    VistaLista* ListView = nullptr;
    QComboBox* ComboBoxBuscar = nullptr;
    QLineEdit* EditBuscar = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* btnAnadir = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* btnBuscar = nullptr;
    QPushButton* btnSiguiente = nullptr;
    TNMEcho* Echo = nullptr;
    QMenu* PopupMenuListView = nullptr;
    QAction* Explorar = nullptr;
    QAction* Eliminar = nullptr;
    QAction* CopiarIP = nullptr;
    QAction* CopiarNombre = nullptr;
    QAction* ComprobarEste = nullptr;
    QAction* ComprobarTodos = nullptr;
    QAction* Importar = nullptr;
    QAction* Exportar = nullptr;
    QAction* Deshacer = nullptr;             // also Ctrl+Z on the window
    QAction* Rehacer = nullptr;              // also Ctrl+Shift+Z
    CambiosDestacados* Destacados = nullptr; // the address column, changed addresses in bold

    void CrearControles();
    std::vector<Hueco> HuecosDeTexto() const;
    void CrearMenu();
    void Conectar();
    // The one place that sets which commands are enabled, from the window's state (see the .cpp).
    void ActualizarComandos();
    void DetenerBarridoAntesDeCerrar();
    // The running sweep's end.
    void BarridoTerminado(const ResultadoBarrido& resultado);
    void ConectarDocumento();
    // The main window's own lookup, with the commands it refuses meanwhile shown disabled.
    void Resolver();
    // Every event handler runs through here: under the default error report, after any change made
    // to the data file by others has been loaded (for a big file: its reload begun on a worker, the
    // handler's transaction taking it in), and counted, so no reload comes in its middle.
    template <typename F> void Manejar(F&& manejador);
    bool Atareada() const; // a handler, a lookup or a sweep is running
    // A close held while a handler ran (an import) takes effect once the last one has ended.
    void CerrarSiPendiente();
    void RecargarSiCambiado();
    bool HistorialLibre() const;
    void TrasPaso(const PasoHecho& hecho, bool deshecho);

    // A child of the window, made before the views that show its lists.
    Documento* documento_ = nullptr;
    std::optional<QByteArray> seleccionadaAlRecargar_; // the selected entry's name while a reload replaces the list

    std::optional<int> coincidencia_;
    // What the answer of this window's lookup is for.
    enum class ConsultaPara { Anadir, Recomprobar };
    ConsultaPara consultaPara_ = ConsultaPara::Anadir;
    bool cierrePendiente_ = false;
    bool consultando_ = false;                    // this window's lookup waits
    bool haySeleccionAlPulsar_ = true;            // an entry was selected at the last press in the list
    std::optional<QString> tituloAntesDeEsperar_; // while another program holds the list
    std::unique_ptr<SesionBarrido> barrido_;      // the running sweep's host
    QPointer<QWidget> frmComprobarTodos_;         // a TfrmComprobarTodos
    int enManejador_ = 0;

    ImportarLista* importacion_ = nullptr; // the import by menu, drop and paste
};

template <typename F> void TForm1::Manejar(F&& manejador) {
    if (!Atareada())
        RecargarSiCambiado();
    struct Contar {
        int& n;
        explicit Contar(int& cuenta) : n(cuenta) { ++n; }
        ~Contar() { --n; }
    };
    {
        Contar contar(enManejador_);
        Dialogos::Protegido(this, std::forward<F>(manejador));
    }
    CerrarSiPendiente();
}
