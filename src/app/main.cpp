#include "app/Aplicacion.h"
#include "app/TForm1.h"

#include <QIcon>

int main(int argc, char* argv[]) {
    Aplicacion aplicacion(argc, argv);
    TForm1 Form1;
    QApplication::setWindowIcon(Form1.windowIcon());
    aplicacion.SetVentanaPrincipal(&Form1);
    Form1.show();
    return aplicacion.exec();
}
