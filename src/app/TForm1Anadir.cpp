// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TForm1.h"

#include "app/CambiosDestacados.h"
#include "app/VistaLista.h"
#include "hostlist/Ansi.h"
#include "hostlist/Entrada.h"
#include "platform/Dialogos.h"
#include "platform/TNMEcho.h"
#include "platform/Teclado.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <exception>

namespace {

QString Conectando(const QByteArray& host) {
    return QStringLiteral("Conectando con ") + AnsiAUnicode(host) + QStringLiteral(" ...");
}
} // namespace

void TForm1::btnAnadirClick() {
    // The component serves one lookup at a time: while one waits, the command does nothing. Nor
    // while a sweep refills the list, which the add's save would store half-filled; Enter in the
    // name field comes here even with the button disabled.
    if (Echo->Consultando() || BarridoEnCurso())
        return;
    const QString nombre = editNombreServidor->text();
    if (nombre.isEmpty()) {
        Dialogos::MessageBox(this, QStringLiteral("Introduzca el nombre de un Servidor"), QStringLiteral("Error!"),
                             Dialogos::Icono::Advertencia);
        editNombreServidor->setFocus(Qt::OtherFocusReason);
        return;
    }
    Echo->Host = UnicodeAAnsi(nombre);
    TituloEstado(Conectando(Echo->Host));
    consultaPara_ = ConsultaPara::Anadir;
    try {
        Resolver();
    } catch (const std::exception&) {
        FalloResolucion();
    }
}

void TForm1::editNombreServidorKeyPress(int tecla) {
    if (tecla == CaracterEnter)
        btnAnadirClick();
}

void TForm1::ComprobarEsteClick() {
    if (Echo->Consultando() || BarridoEnCurso())
        return;
    const int pos = EntradaSeleccionada();
    if (pos < 0)
        return;
    const Entrada entrada = Lista().EntradaEn(pos);
    Echo->Host = entrada.nombre;
    TituloEstado(Conectando(Echo->Host));
    consultaPara_ = ConsultaPara::Recomprobar;
    try {
        Resolver();
    } catch (const std::exception&) {
        FalloResolucion();
    }
    Destacados->Comprobada(entrada);

    // Back to the position the entry had, whatever stands there now, without scrolling: the view
    // shows the entry itself if the lookup stored it. The list may have shrunk meanwhile.
    ListView->setFocus(Qt::OtherFocusReason);
    if (pos < Lista().Cuenta())
        ListView->SeleccionarEnSuSitio(pos);
}

void TForm1::EchoHostResolved() {
    TituloEstado(QStringLiteral("Terminando conexión con ") + AnsiAUnicode(Echo->Host) + QStringLiteral(" ..."));
    // The lookup succeeded: a file that cannot be written is reported as what it is, here, and not
    // taken for a failed lookup. The entry stays in the list and the next save writes it.
    try {
        if (consultaPara_ == ConsultaPara::Recomprobar)
            Doc().Recomprobada(Echo->Host, Echo->RemoteIP());
        else
            Doc().Anadir({Echo->Host, Echo->RemoteIP(), UnicodeAAnsi(ComboBoxTipo->currentText())});
    } catch (const std::exception& e) {
        Dialogos::ShowException(this, e);
    }
    TituloEnReposo();
    MarcarEntrada(Lista().PosicionDe(Echo->Host));
}

void TForm1::FalloResolucion() {
    if (consultaPara_ == ConsultaPara::Recomprobar)
        Doc().RecomprobacionFallida(Echo->Host);
    else
        Dialogos::MessageBox(
            this, QStringLiteral("Error al conectar con el Servidor \"") + AnsiAUnicode(Echo->Host) + QLatin1Char('"'),
            QStringLiteral("Error"), Dialogos::Icono::Error);
    TituloEnReposo();
}
