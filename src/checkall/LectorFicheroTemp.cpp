// SPDX-License-Identifier: GPL-3.0-or-later
#include "checkall/LectorFicheroTemp.h"

#include "hostlist/FicheroTexto.h"

#include <utility>

namespace {

class LectorDeFichero : public LectorFicheroTemp {
public:
    explicit LectorDeFichero(const QString& ruta) : lector_(ruta) {}
    bool Eof() override { return lector_.Eof(); }
    QByteArray LeerLinea() override { return lector_.LeerLinea(); }

private:
    LectorTexto lector_;
};

// The one slot that Abrir reads and AbridorTemporal replaces, hence the reference. Being a local
// static, it is built on first use, empty.
LectorFicheroTemp::Abridor& AbridorActual() {
    static LectorFicheroTemp::Abridor abridor;
    return abridor;
}

} // namespace

std::unique_ptr<LectorFicheroTemp> LectorFicheroTemp::Abrir(const QString& ruta) {
    // An empty std::function tests false, which leads to the real reader below.
    if (AbridorActual())
        return AbridorActual()(ruta);
    return std::make_unique<LectorDeFichero>(ruta);
}

// Hands the base class the slot itself, not a copy, so the substitution reaches Abrir.
LectorFicheroTemp::AbridorTemporal::AbridorTemporal(Abridor abridor)
    : SustitucionTemporal(AbridorActual(), std::move(abridor)) {}
