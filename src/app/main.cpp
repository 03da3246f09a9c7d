#include "app/Aplicacion.h"
#include "app/InstanciaUnica.h"
#include "app/LineaDeOrdenes.h"
#include "app/TForm1.h"

#include <QCoreApplication>
#include <QIcon>

#include <vector>

namespace {

// --help, --version and --exportar need no display: they are answered by a core application of
// their own, before the window system is reached.
bool RespuestaSinVentanas(int argc, char** argv, Arranque& respuesta) {
    std::vector<char*> copia(argv, argv + argc + 1);
    int cuenta = argc;
    Aplicacion::QuitarOpcionesDeAspecto(cuenta, copia.data());
    QCoreApplication nucleo(cuenta, copia.data());
    QCoreApplication::setApplicationName(QStringLiteral("Tolvena"));
    Aplicacion::TraducirAlEspanol();
    const QStringList argumentos = QCoreApplication::arguments();
    return LineaDeOrdenes::EsInformativa(argumentos, respuesta) || LineaDeOrdenes::EsExportacion(argumentos, respuesta);
}

} // namespace

int main(int argc, char* argv[]) {
    if (Arranque respuesta; RespuestaSinVentanas(argc, argv, respuesta))
        return LineaDeOrdenes::Responder(respuesta);

    Aplicacion aplicacion(argc, argv);
    const Arranque arranque = LineaDeOrdenes::Analizar(QCoreApplication::arguments());
    if (arranque.terminar)
        return LineaDeOrdenes::Responder(arranque);

    // Before the window loads the list: a second start in the same folder must touch nothing.
    InstanciaUnica instancia(arranque.carpeta);
    if (instancia.Adquirir() == InstanciaUnica::Resultado::Segunda)
        return 0;

    TForm1 Form1;
    QApplication::setWindowIcon(Form1.windowIcon());
    aplicacion.SetVentanaPrincipal(&Form1);
    QObject::connect(&instancia, &InstanciaUnica::Llamada, &Form1, [&Form1] {
        Form1.setWindowState(Form1.windowState() & ~Qt::WindowMinimized);
        Form1.show();
        Form1.raise();
        Form1.activateWindow();
    });
    Form1.show();
    return aplicacion.exec();
}
