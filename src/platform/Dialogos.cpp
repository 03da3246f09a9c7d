#include "platform/Dialogos.h"

#include "hostlist/EInOutError.h"

#include <QDir>
#include <QMessageBox>

#include <utility>

namespace Dialogos {

namespace {
Observador& ObservadorActual() {
    static Observador observador;
    return observador;
}
} // namespace

ObservadorTemporal::ObservadorTemporal(Observador observador)
    : anterior_(std::exchange(ObservadorActual(), std::move(observador))) {}

ObservadorTemporal::~ObservadorTemporal() {
    ObservadorActual() = std::move(anterior_);
}

void MessageBox(QWidget* dueno, const QString& texto, const QString& titulo, Icono icono) {
    if (ObservadorActual()) {
        ObservadorActual()(Mensaje{dueno, texto, titulo, icono});
        return;
    }
    const QMessageBox::Icon icon = icono == Icono::Advertencia   ? QMessageBox::Warning
                                   : icono == Icono::Informacion ? QMessageBox::Information
                                                                 : QMessageBox::Critical;
    QMessageBox box(icon, titulo, texto, QMessageBox::Ok, dueno);
    box.exec();
}

void ShowException(QWidget* dueno, const std::exception& e) {
    QString texto = QString::fromUtf8(e.what());
    if (!texto.endsWith(QLatin1Char('.')))
        texto += QLatin1Char('.');
    // The message as it always was; a file error says on a line of its own which file it was.
    if (const auto* es = dynamic_cast<const EInOutError*>(&e); es && !es->Ruta().isEmpty())
        texto += QStringLiteral("\nFichero: ") + QDir::toNativeSeparators(es->Ruta());
    MessageBox(dueno, texto, QStringLiteral("Tolvena"), Icono::Error);
}

} // namespace Dialogos
