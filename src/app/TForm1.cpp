// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TForm1.h"

#include "app/Accesibilidad.h"
#include "app/CambiosDestacados.h"
#include "app/CentradoEnPantalla.h"
#include "app/ColumnasLista.h"
#include "app/ComboNombrado.h"
#include "app/EditUnaLinea.h"
#include "app/ExportarLista.h"
#include "app/ImportarLista.h"
#include "app/SelectorBusqueda.h"
#include "app/TextoPropioCombo.h"
#include "app/VistaLista.h"
#include "hostlist/Ansi.h"
#include "hostlist/Claves.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/Documento.h"
#include "platform/Dialogos.h"
#include "platform/FuenteVentana.h"
#include "platform/TBevel.h"
#include "platform/TNMEcho.h"
#include "platform/Teclado.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <iterator>
#include <limits>

namespace {

constexpr int AnchoCliente = 433;
constexpr int AltoCliente = 375;
constexpr int AnchoLista = 401;
// Column 0 gets no width and so stays out of sight. The others add up to 397 of the list's 401
// pixels. The "Tipo" width is only a starting value: EntradaInsertada and Recargando set it again
// from the number of entries.
constexpr int AnchoColumnas[ListaEntradas::NumColumnas] = {0, 100, 190, 107};

QLineEdit* NuevoEdit(QWidget* padre, const char* nombre, const QRect& zona) {
    auto* edit = new EditUnaLinea(padre);
    edit->setObjectName(QLatin1String(nombre));
    edit->setGeometry(zona);
    // Lifts the limit of 32767 characters that QLineEdit starts with.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

// `unaLinea`: its text goes into the data file, so it holds what one line can keep.
QComboBox* NuevoCombo(QWidget* padre, const char* nombre, const QRect& zona, bool unaLinea) {
    auto* combo = new ComboNombrado(padre);
    combo->setObjectName(QLatin1String(nombre));
    combo->setGeometry(zona);
    combo->setEditable(true);
    if (unaLinea)
        combo->setLineEdit(new EditUnaLinea(combo));
    // The typed text is used as it stands: Enter adds no item and nothing completes it.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    return combo;
}

QPushButton* NuevoBoton(QWidget* padre, const char* nombre, const QRect& zona, const QString& texto,
                        const QString& ayuda) {
    auto* boton = new QPushButton(texto, padre);
    boton->setObjectName(QLatin1String(nombre));
    boton->setGeometry(zona);
    boton->setToolTip(ayuda);
    // Not auto-default, which would reserve room for a default frame; Enter clicks it all the same.
    boton->setAutoDefault(false);
    // Makes up for the auto-default behaviour switched off above.
    EnterPulsaBoton(boton);
    return boton;
}

} // namespace

// The rooms depend on the style and the fixed sizes only, not on the font.
std::vector<Hueco> TForm1::HuecosDeTexto() const {
    std::vector<Hueco> huecos;
    huecos.push_back({lblServidor->text(), lblServidor->contentsRect().width()});
    for (QPushButton* b : {btnAnadir, btnBuscar, btnSiguiente}) {
        QStyleOptionButton opcion;
        opcion.initFrom(b);
        opcion.text = b->text();
        huecos.push_back({b->text(), b->style()->subElementRect(QStyle::SE_PushButtonContents, &opcion, b).width()});
    }
    for (QComboBox* c : {ComboBoxTipo, ComboBoxBuscar}) {
        QStyleOptionComboBox opcion;
        opcion.initFrom(c);
        opcion.editable = true;
        opcion.frame = true;
        // Less the line edit's own side margins.
        const int ancho =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, c).width() - 4;
        huecos.push_back({c->currentText(), ancho});
        for (int i = 0; i < c->count(); ++i)
            huecos.push_back({c->itemText(i), ancho});
    }
    const QHeaderView* cabecera = ListView->horizontalHeader();
    const int margenCabecera = cabecera->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecera);
    for (int c = ListaEntradas::ColIP; c < ListaEntradas::NumColumnas; ++c)
        huecos.push_back(
            {ListView->model()->headerData(c, Qt::Horizontal).toString(),
             (c == ListaEntradas::ColTipo ? AnchoColumnaTipo(13) : AnchoColumnas[c]) - 2 * margenCabecera});
    const int margenCelda = ListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListView) + 1;
    huecos.push_back({AnsiAUnicode(SinResolver), AnchoColumnas[ListaEntradas::ColIP] - 2 * margenCelda - 1});
    return huecos;
}

TForm1::TForm1(QWidget* parent, CargaDeArranque* arranque) : QWidget(parent) {
    PrepararLectores();
    documento_ = new Documento(NombreFicheroDatos, this);
    RotularColumnas(documento_->Lista());
    Q_INIT_RESOURCE(tolvena);
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(AnchoCliente, AltoCliente);
    setWindowTitle(TituloInicial);
    setWindowIcon(QIcon(QStringLiteral(":/icons/tolvena-32.png")));
    CrearMenu();
    CrearControles();
    setFont(FuenteAjustada(FuenteVentana(), HuecosDeTexto()));
    // A pop-up is a window of its own, and the header has a font of its own class from the
    // platform theme: neither follows the window's font by itself.
    PopupMenuListView->setFont(font());
    ListView->horizontalHeader()->setFont(font());
    // The header and twelve rows fill the list exactly, whatever the style: the thirteenth entry
    // brings the vertical scroll bar, which the "Tipo" width rule makes room for.
    constexpr int AltoFila = 17;
    ListView->verticalHeader()->setMinimumSectionSize(0);
    ListView->verticalHeader()->setDefaultSectionSize(AltoFila);
    ListView->horizontalHeader()->setFixedHeight(AltoFila);
    Conectar();
    NombrarParaLectores({*lblServidor, *editNombreServidor, *ComboBoxTipo, *ListView, *ComboBoxBuscar, *EditBuscar});
    editNombreServidor->setFocus();

    FormCreate(arranque);
}

// The sweep window calls back into the sweep session this one holds while it goes: it goes first,
// then the session, while this window is whole. The rest (models, views) are children and go with
// the base class.
TForm1::~TForm1() {
    QList<QPointer<QWidget>> ventanas;
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isWindow())
            ventanas.append(w);
    for (const QPointer<QWidget>& w : ventanas)
        delete w.data();
    barrido_.reset();
}

void TForm1::CrearControles() {
    // Siblings created later are stacked on top, so the bevels come first and lie beneath the
    // groups and the list.
    Bevel1 = NuevoBisel(this, "Bevel1", QRect(0, 0, 433, 375), QFrame::Sunken);
    Bevel2 = NuevoBisel(this, "Bevel2", QRect(8, 72, 417, 294), QFrame::Raised);

    GroupBox1 = new QGroupBox(QStringLiteral("Añadir entrada:"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 417, 49);

    lblServidor = new QLabel(QStringLiteral("Servidor:"), GroupBox1);
    lblServidor->setObjectName(QStringLiteral("lblServidor"));
    lblServidor->setGeometry(10, 21, 41, 17);
    lblServidor->setAlignment(Qt::AlignRight | Qt::AlignTop);

    editNombreServidor = NuevoEdit(GroupBox1, "editNombreServidor", QRect(56, 18, 193, 21));

    ComboBoxTipo = NuevoCombo(GroupBox1, "ComboBoxTipo", QRect(256, 18, 97, 21), true);
    ComboBoxTipo->setModel(&Tipos());
    ComboBoxTipo->setToolTip(QStringLiteral("Escriba, o seleccione de la lista, un Tipo para el Servidor..."));
    new TextoPropioCombo(ComboBoxTipo);
    // Changing the index rewrites the field's text, so the prompt has to be set after it. With
    // index -1 no type counts as chosen.
    ComboBoxTipo->setCurrentIndex(-1);
    ComboBoxTipo->setEditText(QStringLiteral("Escoja Tipo..."));

    btnAnadir = NuevoBoton(GroupBox1, "btnAnadir", QRect(360, 16, 49, 25), QStringLiteral("&Añadir"),
                           QStringLiteral("Buscar el Servidor, y añadirlo a la lista"));

    auto* vista = new VistaLista(this);
    ListView = vista;
    vista->setObjectName(QStringLiteral("ListView"));
    vista->setGeometry(16, 80, AnchoLista, 225);
    vista->setModel(&Lista());
    Destacados = new CambiosDestacados(Lista(), vista);
    // Needs CrearMenu to have run already.
    vista->SetMenuContextual(PopupMenuListView);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setSelectionMode(QAbstractItemView::SingleSelection);
    vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next control instead of walking its cells, which the tab order
    // below counts on.
    vista->setTabKeyNavigation(false);
    vista->setShowGrid(true);
    vista->setWordWrap(false);
    vista->setCornerButtonEnabled(false);
    vista->verticalHeader()->hide();
    vista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* cabecera = vista->horizontalHeader();
    cabecera->setSectionsClickable(true);
    cabecera->setHighlightSections(false);
    cabecera->setSortIndicatorShown(false);
    cabecera->setStretchLastSection(false);
    // Without this the style's minimum would keep column 0 from having zero width.
    cabecera->setMinimumSectionSize(0);
    cabecera->setSectionResizeMode(QHeaderView::Interactive);

    GroupBox2 = new QGroupBox(QStringLiteral("Buscar:"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(16, 312, 401, 46);

    ComboBoxBuscar = NuevoCombo(GroupBox2, "ComboBoxBuscar", QRect(8, 16, 65, 21), false);
    ComboBoxBuscar->addItems(CamposDeBusqueda());
    // Index 1 is "Servidor" in the order of CamposDeBusqueda; reordering the captions there
    // changes the field that a search starts with.
    ComboBoxBuscar->setCurrentIndex(1);

    EditBuscar = NuevoEdit(GroupBox2, "EditBuscar", QRect(80, 16, 169, 21));

    btnBuscar = NuevoBoton(GroupBox2, "btnBuscar", QRect(256, 14, 65, 25), QStringLiteral("&Buscar"),
                           QStringLiteral("Buscar la primera coincidencia en la lista"));
    btnSiguiente = NuevoBoton(GroupBox2, "btnSiguiente", QRect(328, 13, 65, 25), QStringLiteral("&Siguiente"),
                              QStringLiteral("Buscar la siguiente coincidencia en la lista"));
    btnSiguiente->setEnabled(false);

    QWidget* orden[] = {editNombreServidor, ComboBoxTipo, btnAnadir, ListView,
                        ComboBoxBuscar,     EditBuscar,   btnBuscar, btnSiguiente};
    // Each call places the second widget right after the first, so the pairs must be linked from
    // the front: the name is joined to the type, then the type to the add button, and so on.
    for (size_t i = 1; i < std::size(orden); ++i)
        setTabOrder(orden[i - 1], orden[i]);

    Echo = new TNMEcho(this);
    Echo->setObjectName(QStringLiteral("Echo"));
}

void TForm1::CrearMenu() {
    PopupMenuListView = new QMenu(this);
    PopupMenuListView->setObjectName(QStringLiteral("PopupMenuListView"));
    const auto elemento = [this](const char* nombre, const QString& texto) {
        QAction* a = PopupMenuListView->addAction(texto);
        a->setObjectName(QLatin1String(nombre));
        return a;
    };
    const auto separador = [this](const char* nombre) {
        PopupMenuListView->addSeparator()->setObjectName(QLatin1String(nombre));
    };
    Explorar = elemento("Explorar", QStringLiteral("&Explorar"));
    separador("N3");
    Eliminar = elemento("Eliminar", QStringLiteral("&Quitar de la lista"));
    separador("N2");
    CopiarIP = elemento("CopiarIP", QStringLiteral("Copiar &IP"));
    CopiarNombre = elemento("CopiarNombre", QStringLiteral("Copiar &Nombre"));
    separador("N1");
    ComprobarEste = elemento("ComprobarEste", QStringLiteral("&Comprobar Este"));
    ComprobarTodos = elemento("ComprobarTodos", QStringLiteral("Comprobar &Todos"));
    separador("N4");
    Importar = elemento("Importar", QStringLiteral("I&mportar lista..."));
    Exportar = elemento("Exportar", QStringLiteral("E&xportar lista..."));
    separador("N5");
    Deshacer = elemento("Deshacer", QStringLiteral("&Deshacer"));
    Rehacer = elemento("Rehacer", QStringLiteral("&Rehacer"));
    // Their keys work anywhere in the window, the menu closed; a text field keeps its own undo.
    Deshacer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    Rehacer->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    addAction(Deshacer);
    addAction(Rehacer);
}

void TForm1::Conectar() {
    const auto protegido = [this](void (TForm1::*manejador)()) {
        return [this, manejador] { Manejar([this, manejador] { (this->*manejador)(); }); };
    };

    connect(btnAnadir, &QPushButton::clicked, this, protegido(&TForm1::btnAnadirClick));
    connect(btnBuscar, &QPushButton::clicked, this, protegido(&TForm1::btnBuscarClick));
    connect(btnSiguiente, &QPushButton::clicked, this, protegido(&TForm1::btnSiguienteClick));
    editNombreServidor->installEventFilter(this);
    EditBuscar->installEventFilter(this);

    VistaLista* vista = ListView;
    connect(vista, &VistaLista::RatonPulsado, this, protegido(&TForm1::ListViewMouseDown));
    connect(vista, &VistaLista::DobleClic, this, protegido(&TForm1::ListViewDblClick));
    connect(vista->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int columna) { Manejar([this, columna] { ListViewColumnClick(columna); }); });

    connect(Explorar, &QAction::triggered, this, protegido(&TForm1::ExplorarClick));
    connect(Eliminar, &QAction::triggered, this, protegido(&TForm1::EliminarClick));
    connect(CopiarIP, &QAction::triggered, this, protegido(&TForm1::CopiarIPClick));
    connect(CopiarNombre, &QAction::triggered, this, protegido(&TForm1::CopiarNombreClick));
    connect(ComprobarEste, &QAction::triggered, this, protegido(&TForm1::ComprobarEsteClick));
    connect(ComprobarTodos, &QAction::triggered, this, protegido(&TForm1::ComprobarTodosClick));
    importacion_ =
        new ImportarLista({*this, Doc(), *ListView, *Destacados, *Echo, [this] { return ComboBoxTipo->currentText(); },
                           [this] { return !BarridoEnCurso() && !Echo->Consultando(); }});
    importacion_->Manejar = [this](const std::function<void()>& orden) { Manejar(orden); };
    connect(Importar, &QAction::triggered, this, [this] { Manejar([this] { importacion_->ImportarListaClick(); }); });
    connect(Exportar, &QAction::triggered, this, [this] { Manejar([this] { ExportarListaClick(this, Lista()); }); });
    connect(Deshacer, &QAction::triggered, this, protegido(&TForm1::DeshacerClick));
    connect(Rehacer, &QAction::triggered, this, protegido(&TForm1::RehacerClick));
    connect(&Doc().Historia(), &Historial::Cambiado, this, &TForm1::ActualizarComandos);
    connect(PopupMenuListView, &QMenu::aboutToShow, this, &TForm1::ActualizarComandos);
    ActualizarComandos();
    // Now that a removal can be undone, the Delete key removes as the menu's item does.
    auto* suprimir = new QShortcut(QKeySequence(Qt::Key_Delete), ListView, ListView, protegido(&TForm1::EliminarClick),
                                   Qt::WidgetShortcut);
    suprimir->setObjectName(QStringLiteral("Suprimir"));
    // As the desktop's programs close: the same path as the window manager's close.
    auto* salir = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this, this, &QWidget::close);
    salir->setObjectName(QStringLiteral("Salir"));

    // Runs inside the lookup call: what it throws must leave that call, not be reported here.
    Echo->OnHostResolved = [this](TNMEcho*) { EchoHostResolved(); };
    // Every component announces it, so this one serves for the sweep window's lookups too. It comes
    // once the command that ran the last lookup has finished.
    connect(Echo, &TNMEcho::TodasLasEsperasTerminadas, this, [this] {
        if (cierrePendiente_ && TNMEcho::EsperasActivas() == 0) {
            cierrePendiente_ = false;
            close();
            return;
        }
        // A change others made while the lookups waited.
        if (!Atareada())
            RecargarSiCambiado();
    });

    connect(&Lista(), &ListaEntradas::FilasAnadidas, this,
            [this](int cuenta) { ListView->setColumnWidth(ListaEntradas::ColTipo, AnchoColumnaTipo(cuenta)); });
    ConectarDocumento();
}

// A reload keeps the sort mode, the selected entry (by its name) and the search state; the list
// starts over, and so does the "Tipo" width.
void TForm1::ConectarDocumento() {
    connect(documento_, &Documento::CambioDeFuera, this, [this] {
        if (!Atareada())
            RecargarSiCambiado();
    });
    connect(documento_, &Documento::Recargando, this, [this] {
        const int pos = EntradaSeleccionada();
        seleccionadaAlRecargar_.reset();
        if (pos >= 0)
            seleccionadaAlRecargar_ = Lista().EntradaEn(pos).nombre;
        ListView->setColumnWidth(ListaEntradas::ColTipo, AnchoColumnaTipo(0));
    });
    connect(documento_, &Documento::Recargada, this, [this] {
        Destacados->TrasRecargar();
        if (!seleccionadaAlRecargar_)
            return;
        if (const int nueva = Lista().PosicionDe(*seleccionadaAlRecargar_); nueva >= 0)
            ListView->SeleccionarEnSuSitio(nueva);
        seleccionadaAlRecargar_.reset();
    });
    connect(documento_, &Documento::FalloAlCargar, this,
            [this](const EInOutError& e) { Dialogos::ShowException(this, e); });
    // Another program holds the list: the caption says so, and after a while the user is asked.
    connect(documento_, &Documento::EsperaEmpezada, this, [this] {
        tituloAntesDeEsperar_ = windowTitle();
        TituloEstado(QStringLiteral("Esperando a otro programa ..."));
    });
    connect(documento_, &Documento::EsperaTerminada, this, [this] {
        if (tituloAntesDeEsperar_)
            setWindowTitle(*std::exchange(tituloAntesDeEsperar_, std::nullopt));
        if (cierrePendiente_ && TNMEcho::EsperasActivas() == 0) {
            cierrePendiente_ = false;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    });
    documento_->SeguirEsperando = [this] {
        return Dialogos::Preguntar(this, QStringLiteral("Otro programa tiene la lista ocupada."),
                                   QStringLiteral("Tolvena"), QStringLiteral("Reintentar"));
    };
    // Told from the event loop, not from inside the transaction that found it.
    connect(
        documento_, &Documento::SinBloqueo, this,
        [this](const QString& ruta) {
            Dialogos::MessageBox(this,
                                 QStringLiteral("El fichero de bloqueo de esta carpeta es de otro usuario y no se "
                                                "puede abrir para escribir: los cambios a la lista no se bloquean "
                                                "frente a los demás programas que la usan. Su dueño puede darle "
                                                "permiso de escritura, como el que tiene la lista.\nFichero: ") +
                                     QDir::toNativeSeparators(ruta),
                                 QStringLiteral("Tolvena"), Dialogos::Icono::Advertencia);
        },
        Qt::QueuedConnection);
}

bool TForm1::Atareada() const {
    // A handler may be on the stack, a lookup may be waiting or a sweep may be going. Reloading in
    // any of these would change the list under code that is still using it.
    return enManejador_ > 0 || TNMEcho::EsperasActivas() > 0 || BarridoEnCurso();
}

void TForm1::RecargarSiCambiado() {
    documento_->RecargarSiCambiado();
}

void TForm1::Resolver() {
    // The commands the component refuses meanwhile are shown disabled for the wait. A disabled
    // button passes the focus on; after a failure it gets it back, for the box that follows.
    QPointer<QWidget> foco = focusWidget();
    consultando_ = true;
    ActualizarComandos();
    QPointer<QWidget> focoDesplazado = foco != focusWidget() ? focusWidget() : nullptr;
    bool resuelta = false;
    struct Reponer {
        TForm1* f;
        const QPointer<QWidget>& foco;
        const QPointer<QWidget>& desplazado;
        const bool& resuelta;
        ~Reponer() {
            f->consultando_ = false;
            f->ActualizarComandos();
            if (!resuelta && foco && desplazado && f->focusWidget() == desplazado && foco->isEnabled())
                foco->setFocus(Qt::OtherFocusReason);
        }
    } reponer{this, foco, focoDesplazado, resuelta};
    Echo->ResolveRemoteHost();
    resuelta = true;
}

// Which commands may run now, in one place, so that every state of the window is shown the same
// way:
//  - while a sweep refills the list, nothing may save or reload it (add, remove, re-check, re-sort
//    by header, check all, import): the data file holds the whole list until the sweep's own save;
//  - while this window's lookup waits, the commands that would start another lookup or save the
//    list under it (add, re-check, check all, import) do nothing, and are shown so;
//  - the items that act on an entry follow whether one was selected at the last press in the list;
//  - undo and redo need a step, and neither a sweep nor this window's lookup under way.
void TForm1::ActualizarComandos() {
    const bool libre = !BarridoEnCurso();
    const bool sinConsulta = libre && !consultando_;
    const bool entrada = haySeleccionAlPulsar_;
    btnAnadir->setEnabled(sinConsulta);
    Explorar->setEnabled(entrada);
    Eliminar->setEnabled(entrada && libre);
    CopiarIP->setEnabled(entrada);
    CopiarNombre->setEnabled(entrada);
    ComprobarEste->setEnabled(entrada && sinConsulta);
    ComprobarTodos->setEnabled(sinConsulta);
    Importar->setEnabled(sinConsulta);
    Deshacer->setEnabled(sinConsulta && Doc().Historia().PuedeDeshacer());
    Rehacer->setEnabled(sinConsulta && Doc().Historia().PuedeRehacer());
    ListView->horizontalHeader()->setSectionsClickable(libre);
}

void TForm1::FormCreate(CargaDeArranque* arranque) {
    Dialogos::Protegido(this, [this, arranque] {
        CentradoEnPantalla::Centrar(this);
        ListView->resize(AnchoLista, ListView->height());
        for (int c = 0; c < ListaEntradas::NumColumnas; ++c)
            ListView->setColumnWidth(c, AnchoColumnas[c]);
        Lista().SetModoOrden(Orden::PorNombre);
        documento_->CargarDatos(arranque);
        coincidencia_.reset();
    });
}

void TForm1::TituloEstado(const QString& estado) {
    setWindowTitle(TituloReposo + QStringLiteral("  (") + estado + QLatin1Char(')'));
}

void TForm1::TituloEnReposo() {
    setWindowTitle(TituloReposo);
}

// Typed characters reach the key-press handlers before the field sees them.
bool TForm1::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != editNombreServidor && objeto != EditBuscar)
        return QWidget::eventFilter(objeto, evento);
    // Past the check above the object is one of the two fields, so anything but the name field is
    // EditBuscar.
    void (TForm1::*manejador)(int) =
        objeto == editNombreServidor ? &TForm1::editNombreServidorKeyPress : &TForm1::EditBuscarKeyPress;
    const auto pasar = [this, manejador](int caracter) {
        Manejar([this, manejador, caracter] { (this->*manejador)(caracter); });
    };
    if (evento->type() == QEvent::KeyPress) {
        // A negative result means that the key types no character, and the handlers are not called
        // for it.
        if (const int c = CaracterTecleado(static_cast<QKeyEvent*>(evento)); c >= 0)
            pasar(c);
    } else if (evento->type() == QEvent::InputMethod) {
        // Composed characters (dead keys, input methods) arrive here instead of as key presses.
        const QByteArray texto = UnicodeAAnsi(static_cast<QInputMethodEvent*>(evento)->commitString());
        // One commit may bring several characters, and each is passed on in order. The cast keeps
        // bytes above 127 positive, as the handlers take an int: the byte 0xF1 arrives as 241, not
        // as -15.
        for (const char c : texto)
            pasar(static_cast<unsigned char>(c));
    }
    // False lets the event go on to the field, so the handlers see a character but cannot hold it
    // back by this route.
    return false;
}

void TForm1::closeEvent(QCloseEvent* evento) {
    // A lookup, or a change waiting for another program, has this window's handlers on the stack:
    // close once every wait is over.
    if (documento_->EnTransaccion()) {
        evento->ignore();
        cierrePendiente_ = true;
        return;
    }
    const quint64 canceladas = documento_->Canceladas();
    DetenerBarridoAntesDeCerrar();
    const bool importando = importacion_->RetenerCierre();
    if (!importando && TNMEcho::EsperasActivas() == 0) {
        // A command whose save waited for another program and was cancelled: written now, unless
        // this wait is cancelled too, which keeps the window open.
        if (documento_->Canceladas() == canceladas && documento_->PorGuardar())
            Dialogos::Protegido(this, [this] { documento_->GuardarDatos(); });
        if (documento_->Canceladas() != canceladas) {
            evento->ignore();
            return;
        }
        QWidget::closeEvent(evento);
        return;
    }
    // A lookup waits, or an import ends, with this window's handlers on the stack: close once they
    // are over.
    evento->ignore();
    cierrePendiente_ = true;
}

void TForm1::CerrarSiPendiente() {
    if (!cierrePendiente_ || enManejador_ > 0 || TNMEcho::EsperasActivas() > 0)
        return;
    cierrePendiente_ = false;
    close();
}
