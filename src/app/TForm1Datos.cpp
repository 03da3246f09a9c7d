#include "app/TForm1.h"

#include "app/ColumnasLista.h"
#include "app/VigilanciaDatos.h"
#include "hostlist/Claves.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/FicheroTexto.h"
#include "platform/Dialogos.h"
#include "platform/TNMEcho.h"

#include <exception>
#include <utility>
#include <vector>

// The window's list and its data file: the operations the commands and the sweep use, and the
// reload of changes others make to the file.

void TForm1::InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) {
    lista_->InsertarEntrada(nombre, ip, tipo);
}

// The type box keeps its own text through the rebuild of its list (TextoPropioCombo).
void TForm1::GuardarDatos() {
    if (BarridoEnCurso() && vigilancia_->CambiadoFuera())
        FusionarCambiosDeFuera();
    ::GuardarDatos(*lista_, *tipos_);
    vigilancia_->Anotar();
}

void TForm1::CargarDatos() {
    // Noted even when the read fails, so a file that cannot be read is reported once.
    struct Anotar {
        VigilanciaDatos* v;
        ~Anotar() { v->Anotar(); }
    } anotar{vigilancia_};
    ::CargarDatos(*lista_);
}

// A sweep saves its results while others have changed the file since it began: the file's entries
// as they stand now, each with the address the sweep found for its name. Entries the others added
// keep their addresses, those they removed stay out, the types are theirs: neither side is lost.
// A file that cannot be read leaves the sweep's list to be saved as it is.
void TForm1::FusionarCambiosDeFuera() {
    ListaTipos tipos;
    ListaEntradas deFuera(tipos);
    try {
        ::CargarDatos(deFuera);
    } catch (const std::exception&) {
        return;
    }
    std::vector<Entrada> fusion;
    fusion.reserve(static_cast<size_t>(deFuera.Cuenta()));
    for (int i = 0; i < deFuera.Cuenta(); ++i) {
        Entrada e = deFuera.EntradaEn(i);
        // Only what the sweep looked up: an entry it never reached keeps the others' address.
        if (const int pos = lista_->PosicionDe(e.nombre); pos >= 0 && comprobadosEnBarrido_.contains(e.nombre))
            e.ip = lista_->EntradaEn(pos).ip;
        fusion.push_back(std::move(e));
    }
    VaciarLista();
    ListView->setColumnWidth(ListaEntradas::ColTipo, AnchoColumnaTipo(0));
    lista_->InsertarVarias(std::move(fusion));
}

bool TForm1::Ocupado() const {
    return enManejador_ > 0 || TNMEcho::EsperasActivas() > 0 || BarridoEnCurso();
}

// As at start, under the same sort mode; the selected entry stays selected by its name, the search
// state is left alone. A file that cannot be read leaves the list as it is.
void TForm1::RecargarDesdeFuera() {
    const int pos = EntradaSeleccionada();
    const QByteArray seleccionada = pos >= 0 ? lista_->EntradaEn(pos).nombre : QByteArray();
    Dialogos::Protegido(this, [this] {
        try {
            const LectorTexto prueba(NombreFicheroDatos);
        } catch (...) {
            vigilancia_->Anotar();
            throw;
        }
        VaciarLista();
        ListView->setColumnWidth(ListaEntradas::ColTipo, AnchoColumnaTipo(0));
        CargarDatos();
    });
    if (pos >= 0)
        if (const int nueva = lista_->PosicionDe(seleccionada); nueva >= 0)
            ListView->SeleccionarEnSuSitio(nueva);
}

void TForm1::RecargarSiCambiado() {
    if (vigilancia_->CambiadoFuera())
        RecargarDesdeFuera();
}

void TForm1::VaciarLista() {
    lista_->Vaciar();
}

void TForm1::RecargarLista() {
    VaciarLista();
    CargarDatos();
}
