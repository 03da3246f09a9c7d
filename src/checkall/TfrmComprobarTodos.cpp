// SPDX-License-Identifier: GPL-3.0-or-later
#include "checkall/TfrmComprobarTodos.h"

#include "checkall/MotorBarrido.h"
#include "hostlist/Ansi.h"
#include "platform/ContenedorAccesible.h"
#include "platform/Dialogos.h"
#include "platform/FuenteVentana.h"
#include "platform/TBevel.h"
#include "platform/TGauge.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWindow>

namespace {

// Looks at the buttons still held, not the one that caused the event, so a right press made while
// the left is down counts as left.
bool ConBotonIzquierdo(Qt::MouseButtons estado) {
    return estado.testFlag(Qt::LeftButton);
}

// A screen reader meets a dialog, named by what it does: the caption is the form's name, never shown.
QAccessibleInterface* FabricaAccesible(const QString& clase, QObject* objeto) {
    if (clase == QLatin1String("TfrmComprobarTodos") && objeto && objeto->isWidgetType())
        return new ContenedorAccesible(static_cast<QWidget*>(objeto), QAccessible::Dialog);
    return nullptr;
}

} // namespace

TfrmComprobarTodos::TfrmComprobarTodos(QWidget* dueno, AnfitrionBarrido& anfitrion)
    // A tool window of the main window's: transient for it (kept above it by the window manager),
    // out of the taskbar, and borderless.
    : QWidget(dueno, Qt::Tool | Qt::FramelessWindowHint), motor_(new MotorBarrido(anfitrion, this)) {
    static const bool instalada = (QAccessible::installFactory(FabricaAccesible), true);
    (void)instalada;
    setWindowTitle(QStringLiteral("frmComprobarTodos"));
    setAccessibleName(QStringLiteral("Comprobar todos"));
    CrearControles();
    FormCreate();
    Conectar();
}

TfrmComprobarTodos::~TfrmComprobarTodos() = default;

void TfrmComprobarTodos::CrearControles() {
    setFixedSize(Ancho, Alto);
    setFont(FuenteVentana());
    QPalette paleta = palette();
    const QColor caraBoton = paleta.color(QPalette::Button);
    paleta.setColor(QPalette::Window, caraBoton);
    setPalette(paleta);
    setAutoFillBackground(true);

    // Created bottom to top, so each lies over the ones before it.
    Bevel1 = NuevoBisel(this, "Bevel1", QRect(0, 0, Ancho, Alto), QFrame::Raised);
    Panel1 = NuevoBisel(this, "Panel1", QRect(3, 3, 301, 69), QFrame::Sunken);
    Bevel2 = NuevoBisel(Panel1, "Bevel2", QRect(6, 36, 289, 25), QFrame::Raised);
    Bevel3 = NuevoBisel(Panel1, "Bevel3", QRect(8, 38, 285, 21), QFrame::Sunken);

    ProgressBar = new TGauge(Panel1);
    ProgressBar->setGeometry(9, 39, 283, 19);
    ProgressBar->SetForeColor(Qt::blue);
    ProgressBar->SetBackColor(caraBoton);
    ProgressBar->SetMaxValue(100);
    ProgressBar->SetProgress(0);

    // A press on these belongs to them alone; it must not reach the panel and drag the window.
    for (QWidget* w :
         {static_cast<QWidget*>(Bevel2), static_cast<QWidget*>(Bevel3), static_cast<QWidget*>(ProgressBar)})
        w->setAttribute(Qt::WA_NoMousePropagation);

    EditComprobando = new QLineEdit(this);
    EditComprobando->setGeometry(9, 9, 289, 21);
    EditComprobando->setReadOnly(true);
    EditComprobando->setAccessibleName(QStringLiteral("Servidor en comprobación"));
    EditComprobando->setFocusPolicy(Qt::ClickFocus);
    QPalette paletaEdit = EditComprobando->palette();
    paletaEdit.setColor(QPalette::Base, caraBoton);
    EditComprobando->setPalette(paletaEdit);
    EditComprobando->setText(TextoInicial);
    // The field has the focus when the window opens, so a reader says it and follows its changes;
    // it takes none from the keyboard (no tab stop), and Escape goes on to the window.
    EditComprobando->setFocus(Qt::OtherFocusReason);

    Panel1->installEventFilter(this);
    EditComprobando->installEventFilter(this);

    Timer = motor_->Temporizador();
    Echo2 = motor_->Echo();
}

void TfrmComprobarTodos::FormCreate() {
    ProgressBar->SetProgress(0);
    EditComprobando->setText(TextoInicial);
}

void TfrmComprobarTodos::Conectar() {
    connect(motor_, &MotorBarrido::Contadas, this, [this](int total) { ProgressBar->SetMaxValue(total); });
    connect(motor_, &MotorBarrido::EntradaEmpezada, this, [this](int hechas, const QByteArray& nombre) {
        ProgressBar->SetProgress(hechas);
        EditComprobando->setText(TextoInicial + QLatin1Char(' ') + AnsiAUnicode(nombre));
        EditComprobando->setCursorPosition(0); // a long name must not scroll "Comprobando:" away
    });
    // Reported as they come, owned by the main window, while the sweep waits on each.
    connect(motor_, &MotorBarrido::Fallo, this,
            [this](const std::exception& error) { Dialogos::ShowException(parentWidget(), error); });
    connect(motor_, &MotorBarrido::Terminado, this, [this] {
        hide();
        deleteLater();
    });
}

void TfrmComprobarTodos::keyPressEvent(QKeyEvent* evento) {
    // Only plain Escape stops the sweep; with a modifier the key goes to the base class.
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        Detener();
        return;
    }
    QWidget::keyPressEvent(evento);
}

// The window manager's close (Alt+F4 among them) stops the sweep; the window goes when it has.
void TfrmComprobarTodos::closeEvent(QCloseEvent* evento) {
    // The close is refused while the sweep runs, since the engine may have to wait for a lookup.
    // The Terminado handler removes the window later.
    if (EnCurso()) {
        evento->ignore();
        Dialogos::Protegido(parentWidget(), [this] { Detener(); });
        return;
    }
    QWidget::closeEvent(evento);
}

void TfrmComprobarTodos::EditComprobandoMouseDown(QObject*, Qt::MouseButton, Qt::MouseButtons estado, QPoint) {
    if (ConBotonIzquierdo(estado))
        ArrastrarVentana();
}

void TfrmComprobarTodos::ArrastrarVentana() {
    // The platform moves the window with the pointer where it can; otherwise we follow the
    // pointer ourselves until the button is released.
    QWindow* ventana = windowHandle();
    // When the platform takes over the move, arrastrando_ stays false and the filter leaves later
    // moves and releases alone.
    if (ventana && ventana->startSystemMove())
        return;
    arrastrando_ = true;
    origenVentana_ = pos();
}

bool TfrmComprobarTodos::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != Panel1 && objeto != EditComprobando)
        return QWidget::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    // A quick second press arrives as a double click, and it must be able to start a drag too.
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(evento);
        // Stored before the handler runs, because a drag by hand measures from this point.
        origenPuntero_ = m->globalPosition().toPoint();
        EditComprobandoMouseDown(objeto, m->button(), m->buttons(), m->position().toPoint());
        return ConBotonIzquierdo(m->buttons()); // a drag takes the press
    }
    case QEvent::MouseMove:
        if (arrastrando_) {
            auto* m = static_cast<QMouseEvent*>(evento);
            // Computed from the two origins, so rounding or lost events never add up: window at
            // (100,50), press at (120,60), pointer now at (150,80) gives (130,70). Global
            // positions are needed because local ones shift as the window moves.
            move(origenVentana_ + m->globalPosition().toPoint() - origenPuntero_);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (arrastrando_) {
            auto* m = static_cast<QMouseEvent*>(evento);
            // Releasing another button while the left is still held does not end the drag.
            if (!ConBotonIzquierdo(m->buttons()))
                arrastrando_ = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(objeto, evento);
}
