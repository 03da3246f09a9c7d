// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TForm1.h"

#include "app/CambiosDestacados.h"
#include "hostlist/Historial.h"
#include "platform/Dialogos.h"
#include "platform/TNMEcho.h"

#include <QAction>

namespace {

QString EnParte(const QString& hecho, int cambiadas) {
    return hecho + QStringLiteral(" en parte: ") + QString::number(cambiadas) +
           (cambiadas == 1 ? QStringLiteral(" servidor había cambiado en otro programa.")
                           : QStringLiteral(" servidores habían cambiado en otro programa."));
}

// Steps whose changed addresses are shown in bold.
bool Destaca(PasoHistorial::Clase clase) {
    return clase == PasoHistorial::Clase::Recomprobar || clase == PasoHistorial::Clase::Barrido ||
           clase == PasoHistorial::Clase::Importar;
}

} // namespace

void TForm1::DeshacerClick() {
    if (!HistorialLibre())
        return;
    TrasPaso(Doc().Deshacer(), true);
}

void TForm1::RehacerClick() {
    if (!HistorialLibre())
        return;
    TrasPaso(Doc().Rehacer(), false);
}

// The marks follow the addresses: undone, a step's bold marks go; redone, they come back. The
// first entry the step brought back is highlighted.
void TForm1::TrasPaso(const PasoHecho& hecho, bool deshecho) {
    const PasoHistorial& paso = hecho.paso;
    int marcar = -1;
    for (const CambioEntrada& c : paso.cambios) {
        const std::optional<Entrada>& queda = deshecho ? c.antes : c.despues;
        if (Destaca(paso.clase) && !deshecho && c.antes && c.despues)
            Destacados->Destacar(c.nombre, c.antes->ip, c.despues->ip);
        else if ((Destaca(paso.clase) && deshecho) || !queda)
            Destacados->Quitar(c.nombre);
        if (marcar < 0 && queda)
            marcar = Lista().PosicionDe(c.nombre);
    }
    if (marcar >= 0)
        MarcarEntrada(marcar);
    if (hecho.cambiadas > 0)
        Dialogos::MessageBox(
            this, EnParte(deshecho ? QStringLiteral("Deshecho") : QStringLiteral("Rehecho"), hecho.cambiadas),
            QStringLiteral("Tolvena"), Dialogos::Icono::Informacion);
}

// The window's own lookup would store its result over the step, and a sweep's last save would
// store the half-refilled list.
bool TForm1::HistorialLibre() const {
    return !BarridoEnCurso() && !Echo->Consultando();
}
