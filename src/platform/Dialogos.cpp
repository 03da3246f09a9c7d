#include "platform/Dialogos.h"

#include <QMessageBox>
#include <QPushButton>

namespace Dialogos {

namespace {
Observador& ObservadorActual() {
    static Observador observador;
    return observador;
}
Respondedor& RespondedorActual() {
    static Respondedor respondedor;
    return respondedor;
}
} // namespace

void SetRespondedor(Respondedor respondedor) {
    RespondedorActual() = std::move(respondedor);
}

bool Preguntar(QWidget* dueno, const QString& texto, const QString& titulo) {
    if (ObservadorActual()) {
        const Mensaje m{dueno, texto, titulo, Icono::Pregunta};
        ObservadorActual()(m);
        return !RespondedorActual() || RespondedorActual()(m);
    }
    QMessageBox box(QMessageBox::Question, titulo, texto, QMessageBox::NoButton, dueno);
    QPushButton* aceptar = box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(aceptar);
    box.exec();
    return box.clickedButton() == aceptar;
}

void SetObservador(Observador observador) {
    ObservadorActual() = std::move(observador);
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
    MessageBox(dueno, texto, QStringLiteral("Tolvena"), Icono::Error);
}

} // namespace Dialogos
