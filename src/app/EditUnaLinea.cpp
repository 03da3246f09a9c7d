// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EditUnaLinea.h"

#include "hostlist/Ansi.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QValidator>

#include <algorithm>
#include <memory>

namespace {

bool EsControl(QChar c) {
    return c.unicode() < 32 || c.unicode() == 127;
}

} // namespace

class EditUnaLinea::Validador : public QValidator {
public:
    explicit Validador(EditUnaLinea* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& texto, int& cursor) const override {
        if (!RepresentableEnAnsi(texto))
            return Invalid;
        if (edit_->entradaDelUsuario_ > 0)
            texto = Limpiar(edit_->anterior_, texto, cursor);
        return Acceptable;
    }

private:
    EditUnaLinea* edit_;
};

EditUnaLinea::EditUnaLinea(QWidget* parent) : QLineEdit(parent) {
    setValidator(new Validador(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& texto) { anterior_ = texto; });
}

// Whatever a user event inserts (a key, a paste by keys, menu or middle button, a drop, an input
// method) comes through here; the program's own setText does not.
bool EditUnaLinea::event(QEvent* evento) {
    ++entradaDelUsuario_;
    const bool r = QLineEdit::event(evento);
    --entradaDelUsuario_;
    return r;
}

// The field's own menu runs while its event is handled, as a modal menu, so what its "Paste"
// inserts counts as the user's. (Qt's own opens it and returns at once.)
void EditUnaLinea::contextMenuEvent(QContextMenuEvent* evento) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->exec(evento->globalPos());
    evento->accept();
}

QString EditUnaLinea::Limpiar(const QString& anterior, const QString& texto, int& cursor) {
    // The text after the cursor is the old text's tail; what stands before it and differs from the
    // old text's head was inserted. Where head and insertion agree, the result is the same either way.
    const int cola = static_cast<int>(texto.size()) - cursor;
    const int finCabeza = std::max(0, static_cast<int>(anterior.size()) - cola);
    int inicio = 0;
    while (inicio < cursor && inicio < finCabeza && texto[inicio] == anterior[inicio])
        ++inicio;
    QString insertado = texto.mid(inicio, cursor - inicio);
    auto* const salto = std::find_if(insertado.begin(), insertado.end(),
                                     [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); });
    insertado.truncate(salto - insertado.begin());
    insertado.removeIf(EsControl);
    if (insertado.size() == cursor - inicio)
        return texto;
    QString limpio = texto.left(inicio) + insertado + texto.mid(cursor);
    cursor = inicio + static_cast<int>(insertado.size());
    return limpio;
}
