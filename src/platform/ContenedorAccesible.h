// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <QList>

// A window as a screen reader meets it, in the role given: its controls are its children, the bevels
// drawn on it are left out, and what lies on a bevel counts as the window's own.
class ContenedorAccesible : public QAccessibleWidget {
public:
    ContenedorAccesible(QWidget* ventana, QAccessible::Role papel);

    int childCount() const override;
    QAccessibleInterface* child(int indice) const override;
    int indexOfChild(const QAccessibleInterface* hijo) const override;

    // The interface a screen reader takes as the parent of `w`: its parent widget's, past bevels.
    static QAccessibleInterface* PadreDe(const QWidget* w);

private:
    QList<QWidget*> Hijos() const;
};
