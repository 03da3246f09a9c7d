// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Accesibilidad.h"

#include "app/ListaAccesible.h"
#include "platform/ContenedorAccesible.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

QAccessibleInterface* FabricaAccesible(const QString& clase, QObject* objeto) {
    if (!objeto || !objeto->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(objeto);
    if (clase == QLatin1String("TForm1"))
        return new ContenedorAccesible(w, QAccessible::Window);
    if (clase == QLatin1String("VistaLista"))
        return new ListaAccesible(static_cast<QTableView*>(w));
    return nullptr;
}

// An editable combo box is read as a whole, and as its text field while one types.
void Nombrar(QComboBox* combo, const QString& nombre) {
    combo->setAccessibleName(nombre);
    combo->lineEdit()->setAccessibleName(nombre);
}

} // namespace

void PrepararLectores() {
    static const bool instalada = (QAccessible::installFactory(FabricaAccesible), true);
    (void)instalada;
}

void NombrarParaLectores(const ControlesParaLectores& c) {
    // The label names its field, as a reader expects; it has no access key to give.
    c.etiquetaServidor.setBuddy(&c.servidor);
    Nombrar(&c.tipo, QStringLiteral("Tipo"));
    c.lista.setAccessibleName(QStringLiteral("Lista de servidores"));
    Nombrar(&c.buscarEn, QStringLiteral("Buscar en"));
    c.textoBuscado.setAccessibleName(QStringLiteral("Texto a buscar"));
}
