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

    // Every work file the sweep opens from now on fails so (LectorFicheroTemp::SetAbridor(nullptr) ends it).
    static void Instalar(int fallarEn) {
        LectorFicheroTemp::SetAbridor(
            [fallarEn](const QString& ruta) { return std::make_unique<LectorQueFalla>(ruta, fallarEn); });
    }

private:
    LectorTexto lector_;
    int quedan_;
};
