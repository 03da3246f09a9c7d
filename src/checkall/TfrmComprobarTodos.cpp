#include "checkall/TfrmComprobarTodos.h"

#include "checkall/AnfitrionBarrido.h"
#include "checkall/LectorFicheroTemp.h"
#include "hostlist/Ansi.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/EInOutError.h"
#include "hostlist/Entrada.h"
#include "hostlist/FicheroTexto.h"
#include "platform/Dialogos.h"
#include "platform/FuenteVentana.h"
#include "platform/TBevel.h"
#include "platform/TGauge.h"
#include "platform/TNMEcho.h"

#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <memory>

namespace {

void BorrarFicheroTemp() {
    if (std::remove(QFile::encodeName(NombreFicheroTemp).constData()) != 0)
        throw EInOutError(errno, NombreFicheroTemp);
}

bool ConBotonIzquierdo(Qt::MouseButtons estado) {
    return estado.testFlag(Qt::LeftButton);
}

} // namespace

TfrmComprobarTodos::TfrmComprobarTodos(QWidget* dueno, AnfitrionBarrido& anfitrion)
    : QWidget(dueno, Qt::Window | Qt::FramelessWindowHint), anfitrion_(anfitrion) {
    setWindowTitle(QStringLiteral("frmComprobarTodos"));
    CrearControles();
    FormCreate();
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

    Panel1->installEventFilter(this);
    EditComprobando->installEventFilter(this);

    Timer = new QTimer(this); // no interval, no ticks until the sweep starts them
    Timer->setTimerType(Qt::PreciseTimer);
    connect(Timer, &QTimer::timeout, this, &TfrmComprobarTodos::TimerTimer);

    Echo2 = new TNMEcho(this);
    Echo2->OnHostResolved = [this](TNMEcho* sender) { Echo2HostResolved(sender); };
}

void TfrmComprobarTodos::FormCreate() {
    ProgressBar->SetProgress(0);
    EditComprobando->setText(TextoInicial);
}

void TfrmComprobarTodos::IniciarComprobacion() {
    if (iniciada_)
        return; // one sweep per window
    iniciada_ = true;
    enCurso_ = true;
    try {
        b_.ultimoLeido = false;
        b_.totalEntradas = 0;
        {
            LectorTexto datos(NombreFicheroDatos);
            EscritorTexto temp(NombreFicheroTemp);
            while (!datos.Eof()) {
                Entrada e = LeerRegistro(datos); // the address is looked up anew
                temp.EscribirLinea(e.nombre);
                temp.EscribirLinea(e.tipo);
                b_.alEmpezar.push_back(std::move(e));
                ++b_.totalEntradas;
            }
            temp.Cerrar();
        }
        ProgressBar->SetMaxValue(b_.totalEntradas);
        b_.ficheroTemp = LectorFicheroTemp::Abrir(NombreFicheroTemp);
        b_.entradasHechas = 0;
        anfitrion_.VaciarLista();
        listaVaciada_ = true;
        if (b_.totalEntradas == 0) {
            // No pair will ever be read, so no result would end the sweep: it ends here.
            Finalizar(true);
            return;
        }
        Timer->start(IntervaloTicks);
    } catch (const std::exception& e) {
        TerminarConError(e);
    }
}

void TfrmComprobarTodos::TimerTimer() {
    if (b_.ocupado || !enCurso_ || terminando_ || b_.detener)
        return;
    try {
        if (b_.ficheroTemp->Eof())
            return;
        b_.ocupado = true;
        const QByteArray nombre = b_.ficheroTemp->LeerLinea();
        b_.tipoActual = b_.ficheroTemp->LeerLinea();
        ++b_.entradasHechas;
        ProgressBar->SetProgress(b_.entradasHechas);
        EditComprobando->setText(TextoInicial + QLatin1Char(' ') + AnsiAUnicode(nombre));
        EditComprobando->setCursorPosition(0); // a long name must not scroll "Comprobando:" away
        if (b_.ficheroTemp->Eof())
            b_.ultimoLeido = true;

        Echo2->Host = nombre;
        resultadoRegistrado_ = false;
        try {
            Echo2->ResolveRemoteHost(); // keeps the event loop running, so ticks come in meanwhile
        } catch (const std::exception&) {
            // Once the result is in, an error comes from what follows it: recording the entry
            // again as not found would store it twice.
            if (resultadoRegistrado_)
                throw;
            RegistrarFallo();
        }
    } catch (const std::exception& e) {
        TerminarConError(e);
    }
}

void TfrmComprobarTodos::Echo2HostResolved(TNMEcho* sender) {
    Registrar(sender->Host, sender->RemoteIP());
    TrasRegistrar(true);
}

void TfrmComprobarTodos::RegistrarFallo() {
    Registrar(Echo2->Host, SinResolver);
    TrasRegistrar(false); // after the last entry the work file stays, with every pair
}

void TfrmComprobarTodos::Registrar(const QByteArray& nombre, const QByteArray& ip) {
    anfitrion_.InsertarEntrada(nombre, ip, b_.tipoActual);
    resultadoRegistrado_ = true;
    b_.ocupado = false;
    // Pairs come in the data file's order, unless someone rewrote the work file meanwhile.
    const size_t i = static_cast<size_t>(b_.resultado.comprobadas++);
    if (i < b_.alEmpezar.size() && b_.alEmpezar[i].nombre == nombre) {
        const QByteArray& antes = b_.alEmpezar[i].ip;
        anfitrion_.EntradaComprobada(nombre, antes, ip);
        if (antes != ip)
            b_.resultado.cambios.push_back({nombre, antes, ip});
    }
}

void TfrmComprobarTodos::TrasRegistrar(bool borrarFicheroTemp) {
    if (b_.ultimoLeido)
        Finalizar(borrarFicheroTemp);
    else if (b_.detener)
        Detenerse();
}

// The list holds every result: whatever fails now, it is kept. Nothing here throws, since it runs
// inside the lookup call, whose failure branch would record the entry a second time.
void TfrmComprobarTodos::Finalizar(bool borrarFicheroTemp) {
    terminando_ = true;
    Timer->stop();
    b_.ficheroTemp.reset();
    if (borrarFicheroTemp)
        Dialogos::Protegido(parentWidget(), [] { BorrarFicheroTemp(); });
    // A failed save leaves the whole list here for the next one.
    Dialogos::Protegido(parentWidget(), [this] { anfitrion_.GuardarDatos(); });
    Liberar();
}

void TfrmComprobarTodos::Detener(bool avisar) {
    if (!enCurso_ || terminando_)
        return;
    b_.avisar = b_.avisar && avisar;
    b_.detener = true;
    Timer->stop();
    if (!b_.ocupado)
        Detenerse();
}

void TfrmComprobarTodos::Detenerse() {
    terminando_ = true;
    Timer->stop();
    b_.ficheroTemp.reset();
    b_.resultado.interrumpido = true;
    // Pairs are put back in order, so the ones not yet back are the rest of the list as it began.
    const auto puestas = std::min(b_.alEmpezar.size(), static_cast<size_t>(b_.resultado.comprobadas));
    std::vector<Entrada> resto(std::make_move_iterator(b_.alEmpezar.begin() + static_cast<std::ptrdiff_t>(puestas)),
                               std::make_move_iterator(b_.alEmpezar.end()));
    Dialogos::Protegido(parentWidget(), [&] { anfitrion_.InsertarVarias(std::move(resto)); });
    Dialogos::Protegido(parentWidget(), [this] { anfitrion_.GuardarDatos(); });
    Dialogos::Protegido(parentWidget(), [] { BorrarFicheroTemp(); });
    Liberar();
}

void TfrmComprobarTodos::TerminarConError(const std::exception& e) {
    if (!enCurso_) {
        Dialogos::ShowException(parentWidget(), e);
        return;
    }
    // No tick may start another entry while the report is up, nor a stop end the sweep again.
    terminando_ = true;
    Timer->stop();
    b_.ficheroTemp.reset();
    b_.ocupado = false;
    Dialogos::ShowException(parentWidget(), e);
    // Short of results, the list is loaded again: the data file still holds the whole list saved
    // when the sweep began.
    if (listaVaciada_ && b_.resultado.comprobadas < b_.totalEntradas) {
        b_.resultado.recargada = true;
        Dialogos::Protegido(parentWidget(), [this] { anfitrion_.RecargarLista(); });
    }
    Liberar();
}

void TfrmComprobarTodos::Liberar() {
    Timer->stop();
    enCurso_ = false;
    hide();
    b_.alEmpezar = {};
    ResultadoBarrido resultado = std::move(b_.resultado);
    resultado.total = b_.totalEntradas;
    resultado.avisar = b_.avisar;
    anfitrion_.BarridoTerminado(resultado);
    deleteLater();
}

void TfrmComprobarTodos::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        Detener();
        return;
    }
    QWidget::keyPressEvent(evento);
}

// The window manager's close (Alt+F4 among them) stops the sweep; the window goes when it has.
void TfrmComprobarTodos::closeEvent(QCloseEvent* evento) {
    if (enCurso_) {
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
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(evento);
        origenPuntero_ = m->globalPosition().toPoint();
        EditComprobandoMouseDown(objeto, m->button(), m->buttons(), m->position().toPoint());
        return ConBotonIzquierdo(m->buttons()); // a drag takes the press
    }
    case QEvent::MouseMove:
        if (arrastrando_) {
            auto* m = static_cast<QMouseEvent*>(evento);
            move(origenVentana_ + m->globalPosition().toPoint() - origenPuntero_);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (arrastrando_) {
            auto* m = static_cast<QMouseEvent*>(evento);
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
