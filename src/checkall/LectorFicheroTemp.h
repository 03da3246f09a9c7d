#pragma once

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

    // Opens a file by the data file's reading rules. Tests can put their own opener in its place
    // (one that fails part-way, say); an empty function restores the real one.
    using Abridor = std::function<std::unique_ptr<LectorFicheroTemp>(const QString& ruta)>;
    static std::unique_ptr<LectorFicheroTemp> Abrir(const QString& ruta);
    static void SetAbridor(Abridor abridor);
};
