// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "checkall/LectorFicheroTemp.h"
#include "hostlist/EInOutError.h"
#include "hostlist/FicheroTexto.h"

#include <QString>

#include <cerrno>
#include <memory>

// Reads the sweep's work file for real but fails with an I/O error on the n-th line read (counting
// from 0), as a disk might part-way through.
class LectorQueFalla : public LectorFicheroTemp {
public:
    LectorQueFalla(const QString& ruta, int fallarEn) : lector_(ruta), quedan_(fallarEn) {}
    bool Eof() override { return lector_.Eof(); }
    QByteArray LeerLinea() override {
        if (quedan_-- == 0)
            throw EInOutError(EIO);
        return lector_.LeerLinea();
    }

    // An opener whose work files fail so, for a LectorFicheroTemp::AbridorTemporal.
    static LectorFicheroTemp::Abridor Abridor(int fallarEn) {
        return [fallarEn](const QString& ruta) { return std::make_unique<LectorQueFalla>(ruta, fallarEn); };
    }

private:
    LectorTexto lector_;
    int quedan_;
};
