#pragma once

#include <QByteArray>

#include <exception>

// What the check-all window needs of the main window, and nothing more.
class AnfitrionBarrido {
public:
    virtual ~AnfitrionBarrido() = default;
    virtual void InsertarEntrada(const QByteArray& nombre, const QByteArray& ip, const QByteArray& tipo) = 0;
    virtual void GuardarDatos() = 0; // throws EInOutError
    virtual void VaciarLista() = 0;
    virtual void RecargarLista() = 0;    // empties the list and loads the data file again
    virtual void BarridoTerminado() = 0; // the sweep has ended, well or not
};
