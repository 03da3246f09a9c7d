// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Dialogos.h"

#include "hostlist/EInOutError.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace Dialogos {

namespace {
// Shows messages and questions in modal boxes, or hands them to an installed observer before a box
// is built. ShowException composes its text and goes on through MessageBox, so it is diverted in
// the same way. Observer and answerer sit in function-local statics that the two temporary classes
// swap, and the answerer is consulted only while an observer is installed.
Observador& ObservadorActual() {
    static Observador observador;
    return observador;
}
Respondedor& RespondedorActual() {
    static Respondedor respondedor;
    return respondedor;
}
} // namespace

ObservadorTemporal::ObservadorTemporal(Observador observador)
    : SustitucionTemporal(ObservadorActual(), std::move(observador)) {}

RespondedorTemporal::RespondedorTemporal(Respondedor respondedor)
    : SustitucionTemporal(RespondedorActual(), std::move(respondedor)) {}

bool Preguntar(QWidget* dueno, const QString& texto, const QString& titulo, const QString& si) {
    if (ObservadorActual()) {
        const Mensaje m{dueno, texto, titulo, Icono::Pregunta};
        ObservadorActual()(m);
        return !RespondedorActual() || RespondedorActual()(m);
    }
    QMessageBox box(QMessageBox::Question, titulo, texto, QMessageBox::NoButton, dueno);
    QPushButton* aceptar = box.addButton(si, QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(aceptar);
    box.exec();
    // Leaving the box in another way, with Escape for instance, counts as a refusal.
    return box.clickedButton() == aceptar;
}

void MessageBox(QWidget* dueno, const QString& texto, const QString& titulo, Icono icono) {
    if (ObservadorActual()) {
        ObservadorActual()(Mensaje{dueno, texto, titulo, icono});
        return;
    }
    // Whatever is neither a warning nor information gets the critical icon, Pregunta included.
    const QMessageBox::Icon icon = icono == Icono::Advertencia   ? QMessageBox::Warning
                                   : icono == Icono::Informacion ? QMessageBox::Information
                                                                 : QMessageBox::Critical;
    QMessageBox box(icon, titulo, texto, QMessageBox::Ok, dueno);
    box.exec();
}

void ShowException(QWidget* dueno, const std::exception& e) {
    QString texto = QString::fromUtf8(e.what());
    // "Disk full" becomes "Disk full.", while a text that already ends in a full stop keeps just
    // that one; an empty text becomes a lone full stop.
    if (!texto.endsWith(QLatin1Char('.')))
        texto += QLatin1Char('.');
    // The message as it always was; a file error says on a line of its own which file it was.
    if (const auto* es = dynamic_cast<const EInOutError*>(&e); es && !es->Ruta().isEmpty())
        texto += QStringLiteral("\nFichero: ") + QDir::toNativeSeparators(es->Ruta());
    MessageBox(dueno, texto, QStringLiteral("Tolvena"), Icono::Error);
}

} // namespace Dialogos
