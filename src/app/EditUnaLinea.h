// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QString>

// A one-line edit that holds only what one line of the data file can keep, as the original
// platform's edit control does: what the user pastes, drops or composes keeps the text before its
// first line break and loses any other control character (0 to 31 and 127); a typed control
// character inserts nothing. Characters Windows-1252 lacks are refused. Text set by the program
// (a type read from the file, say) stays as it is.
class EditUnaLinea : public QLineEdit {
    Q_OBJECT
public:
    explicit EditUnaLinea(QWidget* parent = nullptr);

    // The inserted part of `texto` as one line keeps it: `anterior` is the text before the change,
    // `cursor` the position right after what was inserted (moved back with the cut).
    static QString Limpiar(const QString& anterior, const QString& texto, int& cursor);

protected:
    bool event(QEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    class Validador;
    friend class Validador;

    QString anterior_;          // the text before the change being validated
    int entradaDelUsuario_ = 0; // depth of user events being handled
};
