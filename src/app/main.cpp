// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Aplicacion.h"
#include "app/AvisoDeCarpeta.h"
#include "app/InstanciaUnica.h"
#include "app/LineaDeOrdenes.h"
#include "app/SenalesDeCierre.h"
#include "app/TForm1.h"
#include "hostlist/BloquesAparte.h"
#include "hostlist/CargaDeArranque.h"

#include <QCoreApplication>
#include <QIcon>
#include <QTimer>

#include <vector>

namespace {

// The whole command line is judged by a core application of its own, before the window system is
// reached: --help, --version and every error need no display. The folder is entered here, by the
// bytes it was given as.
Arranque AntesDeLaPantalla(int argc, char** argv) {
    std::vector<char*> copia(argv, argv + argc + 1);
    int cuenta = argc;
    Aplicacion::QuitarOpcionesDeQt(cuenta, copia.data());
    QList<QByteArray> crudos;
    for (int i = 0; i < cuenta; ++i)
        crudos.append(QByteArray(copia[i]));
    QCoreApplication nucleo(cuenta, copia.data());
    QCoreApplication::setApplicationName(QStringLiteral("Tolvena"));
    Aplicacion::TraducirAlEspanol();
    return LineaDeOrdenes::Analizar(QCoreApplication::arguments(), crudos);
}

// Brought to the front by a later start. On Wayland only the launcher's token lets a window take
// the focus: Qt reads it from the environment when the window asks to be activated.
void AlFrente(TForm1& ventana, const QByteArray& tokenActivacion) {
    // Qt takes it out again once used; elsewhere it would only reach the programs this one starts.
    if (!tokenActivacion.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", tokenActivacion);
    ventana.setWindowState(ventana.windowState() & ~Qt::WindowMinimized);
    ventana.show();
    ventana.raise();
    ventana.activateWindow();
}

} // namespace

int main(int argc, char* argv[]) {
    MapearBloquesGrandesAparte();
    const Arranque arranque = AntesDeLaPantalla(argc, argv);
    if (arranque.terminar)
        return LineaDeOrdenes::Responder(arranque);

    // The list is read and prepared while the window system starts and the window is built.
    CargaDeArranque lectura;
    Aplicacion aplicacion(argc, argv);

    // Before the window loads the list: a second start in the same folder must touch nothing.
    InstanciaUnica instancia;
    if (instancia.Adquirir() == InstanciaUnica::Resultado::Segunda)
        return 0;

    TForm1 Form1(nullptr, &lectura);
    QApplication::setWindowIcon(Form1.windowIcon());
    aplicacion.SetVentanaPrincipal(&Form1);
    QObject::connect(&instancia, &InstanciaUnica::Llamada, &Form1,
                     [&Form1](const QByteArray& token, const QByteArray&) { AlFrente(Form1, token); });
    // A logout or Ctrl+C in the terminal closes the program as its window's close does.
    SenalesDeCierre senales;
    QObject::connect(&senales, &SenalesDeCierre::CierrePedido, &Form1, [&Form1](int) { Form1.close(); });
    Form1.show();
    QTimer::singleShot(0, &Form1, [&Form1] { AvisoDeCarpeta::AvisarSiNoSePuedeEscribir(&Form1); });
    return QApplication::exec();
}
