// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SustitucionTemporal.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// The work file as the sweep reads it, one line at a time. Both calls may throw EInOutError.
class LectorFicheroTemp {
public:
    virtual ~LectorFicheroTemp() = default;
    virtual bool Eof() = 0;
    virtual QByteArray LeerLinea() = 0;

    // Opens a file by the data file's reading rules, or by the opener a test put in its place.
    using Abridor = std::function<std::unique_ptr<LectorFicheroTemp>(const QString& ruta)>;
    static std::unique_ptr<LectorFicheroTemp> Abrir(const QString& ruta);

    // While one of these lives, work files open through its opener (one that fails part-way, say;
    // an empty one: the real reader). The one before it comes back when it goes.
    class AbridorTemporal : public SustitucionTemporal<Abridor> {
    public:
        explicit AbridorTemporal(Abridor abridor);
    };
};
