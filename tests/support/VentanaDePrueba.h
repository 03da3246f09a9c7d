// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/TForm1.h"
#include "hostlist/Entrada.h"
#include "platform/TNMEcho.h"
#include "support/ApoyoPruebas.h"
#include "support/Hijo.h"
#include "support/RegistroMensajes.h"
#include "support/ResolvedorDePrueba.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The main window as the window tests use it: in a fresh current directory, message boxes recorded,
// its lookups answered by `resolvedor` unless a test gives it another, every caption it shows kept
// in `titulos`.
class VentanaDePrueba {
public:
    // Writes the data file with these entries and opens the window, shown and active.
    explicit VentanaDePrueba(const std::vector<Entrada>& entradas = {});
    // Opens nothing yet, so a test can lay out the directory first and then call Abrir.
    struct SinAbrir {};
    explicit VentanaDePrueba(SinAbrir) {}
    ~VentanaDePrueba();

    // Every lookup made while the fixture lives, the sweep's own too, goes to `resolvedor`.
    void ResolverTodoConElDePrueba();

    // Creates the window over the directory as it stands (it loads the data file as it is created);
    // shown, it is also waited for until active. The result tells whether it became active.
    bool Abrir(bool mostrar = true);
    // Shows the window opened unshown and waits until it is active; tells whether it became so.
    bool Mostrar();

    TForm1* operator->() const { return f.get(); }
    Entrada En(int pos) const { return f->Lista().EntradaEn(pos); }
    QList<QByteArray> NombresDeLaLista() const;
    // The selected entry's server name, empty when none.
    QString Seleccionado() const;
    // Enabled state of the five menu items that follow the selection, in menu order.
    QList<bool> EstadosDeSeleccion() const;

    QPoint CentroDeFila(int fila) const;
    QPoint Vacio() const; // a point of the list below the last row
    void Pulsar(Qt::MouseButton boton, const QPoint& donde);
    void PulsarFila(int fila) { Pulsar(Qt::LeftButton, CentroDeFila(fila)); }
    void PulsarEncabezado(const QString& titulo);
    // The name typed into the name field as it stands and the add button clicked.
    void Anadir(const QString& nombre);
    // The watch on the data file looks as often as it takes to load a change made outside (a
    // change is taken once it has held still for one look), with no waiting for its timer.
    void MirarDatos();

    // Declared in this order so the window goes first, then the recorder, then the directory.
    DirectorioTemporal dir;
    RegistroMensajes mensajes;
    std::shared_ptr<ResolvedorDePrueba> resolvedor = std::make_shared<ResolvedorDePrueba>();
    std::unique_ptr<TForm1> f;
    QStringList titulos;
    bool activa = false;

private:
    std::unique_ptr<TNMEcho::ResolvedorTemporal> porDefecto_;
};

// A control of the fixture's window, found as Hijo finds it.
template <typename T> T* Hijo(const VentanaDePrueba& v, const char* nombre = nullptr) {
    return Hijo<T>(*v.f, nombre);
}
