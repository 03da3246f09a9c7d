// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ContenedorAccesible.h"

#include "platform/TBevel.h"

#include <QMenu>

#include <algorithm>

namespace {

// Presents a window's widgets to screen readers as if its bevels were not there, in both
// directions: Hijos unfolds them going down, and PadreDe climbs past them going up. Count, lookup
// and index each rebuild the list through Hijos, so their indices agree only while the widgets
// stay the same between calls.
bool EsBisel(const QObject* o) {
    return qobject_cast<const TBevel*>(o) != nullptr;
}

// As Qt lists a widget's accessible children (windows and menus are not among them), with each
// bevel replaced by what lies on it, in place.
void AnadirHijos(const QWidget* w, QList<QWidget*>& hijos) {
    QObjectList pendientes = w->children();
    // The size is read again on each pass because the list grows while it is walked; a bevel lying
    // on a bevel is thus unfolded too.
    for (qsizetype i = 0; i < pendientes.size(); ++i) {
        auto* hijo = qobject_cast<QWidget*>(pendientes[i]);
        if (!hijo || hijo->isWindow() || qobject_cast<QMenu*>(hijo))
            continue;
        if (EsBisel(hijo)) {
            const QObjectList encima = hijo->children();
            // With X and Y on the bevel in [A, bevel, B], the list becomes [A, bevel, X, Y, B] and
            // the children come out as A, X, Y, B.
            pendientes.insert(i + 1, encima.size(), nullptr);
            std::copy(encima.begin(), encima.end(), pendientes.begin() + i + 1);
        } else {
            hijos.append(hijo);
        }
    }
}

} // namespace

ContenedorAccesible::ContenedorAccesible(QWidget* ventana, QAccessible::Role papel)
    : QAccessibleWidget(ventana, papel) {}

QList<QWidget*> ContenedorAccesible::Hijos() const {
    QList<QWidget*> hijos;
    AnadirHijos(widget(), hijos);
    return hijos;
}

int ContenedorAccesible::childCount() const {
    return static_cast<int>(Hijos().size());
}

QAccessibleInterface* ContenedorAccesible::child(int indice) const {
    const QList<QWidget*> hijos = Hijos();
    if (indice < 0 || indice >= hijos.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(hijos.at(indice));
}

int ContenedorAccesible::indexOfChild(const QAccessibleInterface* hijo) const {
    if (!hijo || !hijo->object() || !hijo->object()->isWidgetType())
        return -1;
    return static_cast<int>(Hijos().indexOf(static_cast<QWidget*>(hijo->object())));
}

QAccessibleInterface* ContenedorAccesible::PadreDe(const QWidget* w) {
    QWidget* padre = w->parentWidget();
    while (padre && EsBisel(padre))
        padre = padre->parentWidget();
    return padre ? QAccessible::queryAccessibleInterface(padre) : nullptr;
}
