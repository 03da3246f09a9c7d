// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TForm1.h"

#include "app/CambiosDestacados.h"
#include "hostlist/Ansi.h"
#include "hostlist/Claves.h"
#include "hostlist/DireccionIPv6.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <optional>

namespace {

// The sort mode a header asks for, by its column (each column has its fixed caption); none for the
// hidden key column.
std::optional<Orden> ModoDeColumna(int columna) {
    switch (columna) {
    case ListaEntradas::ColIP:
        return Orden::PorIP;
    case ListaEntradas::ColServidor:
        return Orden::PorNombre;
    case ListaEntradas::ColTipo:
        return Orden::PorTipo;
    default:
        return std::nullopt;
    }
}

// What a browser's address bar makes of "http://" followed by the address: an http URL with a host
// opens as it stands, path, query and fragment included. Anything else (the "<Host not found>"
// placeholder, a hand-edited line) goes out as a percent-encoded http URL without authority, which
// browsers read the same. Either way the scheme is http, so no address text can open another scheme,
// a local file or a program, or read as a command-line option. An IPv6 address goes in brackets,
// its zone after "%25" (RFC 6874).
QUrl UrlDeExplorar(const QByteArray& ip) {
    const QString direccion = AnsiAUnicode(ip);
    if (AnalizarDireccionIPv6(ip)) {
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(direccion);
        url.setPath(QStringLiteral("/"));
        return url;
    }
    QUrl tolerante(QStringLiteral("http://") + direccion, QUrl::TolerantMode);
    if (tolerante.isValid() && tolerante.scheme() == QLatin1String("http") && !tolerante.host().isEmpty())
        return tolerante;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setPath(direccion);
    return url;
}

} // namespace

void TForm1::ListViewColumnClick(int columna) {
    if (BarridoEnCurso())
        return;
    const std::optional<Orden> modo = ModoDeColumna(columna);
    // The list keeps its order until a re-sort on a worker is done: a click back on its column then
    // is a re-sort too.
    if (!modo || (*modo == Lista().ModoOrden() && !Doc().RecargaEnCurso()))
        return;
    Doc().Reordenar(*modo);
}

void TForm1::ListViewDblClick() {
    const int pos = EntradaSeleccionada();
    if (pos < 0)
        return;
    const QByteArray ip = Lista().EntradaEn(pos).ip;
    TituloEstado(QStringLiteral("Explorando \"http://") + AnsiAUnicode(ip) + QStringLiteral("\""));
    // Whether anything opened is not reported.
    QDesktopServices::openUrl(UrlDeExplorar(ip));
    TituloEnReposo();
}

void TForm1::ExplorarClick() {
    ListViewDblClick();
}

void TForm1::EliminarClick() {
    if (BarridoEnCurso())
        return;
    const int pos = EntradaSeleccionada();
    if (pos < 0)
        return;
    const QByteArray nombre = Lista().EntradaEn(pos).nombre;
    Destacados->Quitar(nombre);
    Doc().Quitar(nombre);
    if (Lista().Cuenta() > 0)
        MarcarEntrada(0);
}

void TForm1::CopiarIPClick() {
    const int pos = EntradaSeleccionada();
    if (pos < 0)
        return;
    QGuiApplication::clipboard()->setText(AnsiAUnicode(Lista().EntradaEn(pos).ip));
}

void TForm1::CopiarNombreClick() {
    const int pos = EntradaSeleccionada();
    if (pos < 0)
        return;
    QGuiApplication::clipboard()->setText(AnsiAUnicode(Lista().EntradaEn(pos).nombre));
}

void TForm1::ListViewMouseDown() {
    haySeleccionAlPulsar_ = EntradaSeleccionada() >= 0;
    ActualizarComandos();
}
