// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <climits>

// A control as a test reaches it: by its class and object name (any name when none is given), the
// nearest one under `raiz`, as a user finds a control by its place. A window's own control comes
// before a same-named one of a window it owns. None, or two as near sharing the name, stops the
// test program at once and says which: a renamed control must not become a null pointer that
// crashes some lines later.
template <typename T> T* Hijo(const QObject& raiz, const char* nombre = nullptr) {
    const QList<T*> todos = nombre ? raiz.findChildren<T*>(QString::fromLatin1(nombre)) : raiz.findChildren<T*>();
    T* elegido = nullptr;
    int cercania = INT_MAX;
    bool empate = false;
    for (T* hijo : todos) {
        int d = 0;
        for (const QObject* p = hijo; p != &raiz; p = p->parent())
            ++d;
        if (d < cercania) {
            elegido = hijo;
            cercania = d;
            empate = false;
        } else if (d == cercania) {
            empate = true;
        }
    }
    if (!elegido || empate)
        qFatal("%s %s \"%s\" under %s", empate ? "Two controls" : "No control", T::staticMetaObject.className(),
               nombre ? nombre : "(any name)", raiz.metaObject()->className());
    return elegido;
}

template <typename T> T* Hijo(const QObject* raiz, const char* nombre = nullptr) {
    return Hijo<T>(*raiz, nombre);
}
