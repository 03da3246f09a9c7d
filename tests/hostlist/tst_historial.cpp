// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Documento.h"
#include "hostlist/Historial.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/SesionBarrido.h"
#include "support/ApoyoPruebas.h"

#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const std::vector<Entrada> Cuatro = {{"alfa", "10.0.0.1", "Web"},
                                     {"beta", "10.0.0.2", "Correo"},
                                     {"delta", "<Host not found>", "Web"},
                                     {"gamma", "10.0.0.3", "Base"}};

// A new file renamed over the list, as another program saves; its times set back, so it is taken
// in at once.
void DeOtroPrograma(const std::vector<Entrada>& entradas) {
    EscribirBytes(QStringLiteral("otro.tmp"), Fichero(entradas));
    const timespec hace[2] = {{time(nullptr) - 10, 0}, {time(nullptr) - 10, 0}};
    QVERIFY(utimensat(AT_FDCWD, "otro.tmp", hace, 0) == 0);
    QVERIFY(std::rename("otro.tmp", "IP_Data.dat") == 0);
}

std::unique_ptr<Documento> Abrir(const std::vector<Entrada>& entradas = Cuatro) {
    EscribirBytes(NombreFicheroDatos, Fichero(entradas));
    auto d = std::make_unique<Documento>();
    d->CargarDatos();
    return d;
}

// A sweep as the main window runs it: saved, emptied, refilled one entry at a time with the
// addresses given (the others as they were), saved again.
void Barrido(Documento& d, const std::map<QByteArray, QByteArray>& nuevas) {
    std::unique_ptr<SesionBarrido> barrido = d.EmpezarBarrido();
    QVERIFY(barrido);
    barrido->GuardarDatos();
    std::vector<Entrada> antes;
    for (int i = 0; i < d.Lista().Cuenta(); ++i)
        antes.push_back(d.Lista().EntradaEn(i));
    barrido->VaciarLista();
    for (const Entrada& e : antes) {
        const auto it = nuevas.find(e.nombre);
        const QByteArray ip = it != nuevas.end() ? it->second : e.ip;
        barrido->InsertarEntrada(e.nombre, ip, e.tipo);
        barrido->EntradaComprobada(e.nombre, e.ip, ip);
    }
    barrido->GuardarDatos();
}

// Many new entries, and beta replaced: more than are undone one by one.
std::vector<Entrada> Muchas() {
    std::vector<Entrada> r;
    for (int i = 0; i < 600; ++i)
        r.push_back({"srv" + QByteArray::number(i),
                     "10.1." + QByteArray::number(i / 200) + "." + QByteArray::number(i % 200), "Lote"});
    r.push_back({"beta", "10.0.9.9", "Lote"});
    return r;
}

using Orden_ = std::function<void(Documento&)>;

} // namespace

Q_DECLARE_METATYPE(Orden_)

class PruebaHistorial : public QObject {
    Q_OBJECT
private slots:
    // Each kind of step: undone, the file has the bytes it had before; redone, those after; and the
    // step can go back and forth again.
    void idaYVuelta_data() {
        QTest::addColumn<Orden_>("orden");
        QTest::addColumn<int>("entradas"); // in the step
        QTest::newRow("quitar") << Orden_([](Documento& d) { d.Quitar("beta"); }) << 1;
        QTest::newRow("añadir nueva") << Orden_([](Documento& d) { d.Anadir({"epsilon", "10.0.0.5", "Web"}); }) << 1;
        QTest::newRow("añadir sustituyendo") << Orden_([](Documento& d) {
            d.Anadir({"beta", "10.0.0.9", "Nuevo"});
        }) << 1;
        QTest::newRow("recomprobar") << Orden_([](Documento& d) { d.Recomprobada("alfa", "10.0.0.7"); }) << 1;
        QTest::newRow("recomprobar sin respuesta") << Orden_([](Documento& d) {
            d.RecomprobacionFallida("gamma");
            d.GuardarDatos(); // the placeholder goes into the file with the next save
        }) << 1;
        QTest::newRow("reordenar") << Orden_([](Documento& d) { d.Reordenar(Orden::PorIP); }) << 0;
        QTest::newRow("importar") << Orden_([](Documento& d) {
            d.AnadirVarias({{"zeta", "10.0.1.1", "Web"}, {"alfa", "10.0.1.2", "Web"}, {"eta", "10.0.1.3", "Base"}});
        }) << 3;
        QTest::newRow("importar muchas") << Orden_([](Documento& d) { d.AnadirVarias(Muchas()); }) << 601;
        QTest::newRow("barrido") << Orden_([](Documento& d) {
            Barrido(d, {{"alfa", "10.0.2.1"}, {"delta", "10.0.2.4"}, {"gamma", "<Host not found>"}});
        }) << 3;
    }
    void idaYVuelta() {
        QFETCH(Orden_, orden);
        QFETCH(int, entradas);
        DirectorioTemporal dir;
        auto d = Abrir();
        // What the file looks like saved by the program, under the order the list has at first.
        d->GuardarDatos();
        const QByteArray antes = LeerBytes(NombreFicheroDatos);
        const Orden modoAntes = d->Lista().ModoOrden();
        orden(*d);
        const QByteArray despues = LeerBytes(NombreFicheroDatos);
        const Orden modoDespues = d->Lista().ModoOrden();
        QVERIFY(antes != despues || modoAntes != modoDespues);
        QCOMPARE(d->Historia().PasosADeshacer(), 1);
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            const PasoHecho deshecho = d->Deshacer();
            QCOMPARE(deshecho.cambiadas, 0);
            QCOMPARE(int(deshecho.paso.cambios.size()), entradas);
            QCOMPARE(LeerBytes(NombreFicheroDatos), antes);
            QCOMPARE(d->Lista().ModoOrden(), modoAntes);
            QVERIFY(!d->Historia().PuedeDeshacer());
            QCOMPARE(d->Historia().PasosARehacer(), 1);
            const PasoHecho rehecho = d->Rehacer();
            QCOMPARE(rehecho.cambiadas, 0);
            QCOMPARE(LeerBytes(NombreFicheroDatos), despues);
            QCOMPARE(d->Lista().ModoOrden(), modoDespues);
            QCOMPARE(d->Historia().PasosADeshacer(), 1);
            QVERIFY(!d->Historia().PuedeRehacer());
        }
        QCOMPARE(d->Pendientes(), 0);
    }

    // Steps undo in the reverse order they were made; a new step drops what could be redone.
    void variosPasos() {
        DirectorioTemporal dir;
        auto d = Abrir();
        d->GuardarDatos();
        const QByteArray inicial = LeerBytes(NombreFicheroDatos);
        d->Quitar("alfa");
        const QByteArray sinAlfa = LeerBytes(NombreFicheroDatos);
        d->Anadir({"alfa", "10.0.0.8", "Web"});
        d->Quitar("gamma");
        d->Deshacer();
        d->Deshacer();
        QCOMPARE(LeerBytes(NombreFicheroDatos), sinAlfa);
        QCOMPARE(d->Historia().PasosARehacer(), 2);
        d->Quitar("beta");
        QVERIFY(!d->Historia().PuedeRehacer());
        d->Deshacer();
        d->Deshacer();
        QCOMPARE(LeerBytes(NombreFicheroDatos), inicial);
        QVERIFY(!d->Historia().PuedeDeshacer());
        // Nothing left: nothing happens.
        QCOMPARE(d->Deshacer().paso.cambios.size(), size_t(0));
        QCOMPARE(LeerBytes(NombreFicheroDatos), inicial);
    }

    // What another program changed since the step stands: the rest of the step is undone, and the
    // entries left as the other program left them are counted.
    void cambiosDeOtroPrograma() {
        DirectorioTemporal dir;
        auto d = Abrir();
        Barrido(*d, {{"alfa", "10.0.2.1"}, {"beta", "10.0.2.2"}, {"gamma", "10.0.2.3"}});
        std::vector<Entrada> suyas = {{"alfa", "10.0.2.1", "Web"},
                                      {"beta", "10.9.9.9", "Correo"}, // a new address of theirs
                                      {"delta", "<Host not found>", "Web"},
                                      {"omega", "10.0.3.1", "Suyo"}}; // gamma removed, omega added
        DeOtroPrograma(suyas);
        const PasoHecho r = d->Deshacer();
        QCOMPARE(r.cambiadas, 2);
        QCOMPARE(r.paso.cambios.size(), size_t(1));
        suyas[0].ip = "10.0.0.1"; // alfa undone
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(suyas));
        // Redone: only what was undone.
        QCOMPARE(d->Rehacer().cambiadas, 0);
        suyas[0].ip = "10.0.2.1";
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(suyas));
    }

    // The same with a step of many entries, undone in one bulk insertion.
    void muchasConCambiosDeOtroPrograma() {
        DirectorioTemporal dir;
        auto d = Abrir();
        d->AnadirVarias(Muchas());
        std::vector<Entrada> suyas;
        for (int i = 0; i < d->Lista().Cuenta(); ++i)
            suyas.push_back(d->Lista().EntradaEn(i));
        const auto quitar = [&](const QByteArray& nombre) {
            suyas.erase(std::find_if(suyas.begin(), suyas.end(), [&](const Entrada& e) { return e.nombre == nombre; }));
        };
        quitar("srv7");
        quitar("srv300");
        for (Entrada& e : suyas)
            if (e.nombre == "beta" || e.nombre == "srv9")
                e.tipo = "Suyo";
        suyas.push_back({"omega", "10.0.3.1", "Suyo"});
        DeOtroPrograma(suyas);
        const PasoHecho r = d->Deshacer();
        // The two they removed are as the undo would leave them: no conflict.
        QCOMPARE(r.cambiadas, 2);
        // Theirs, less the imported entries they left alone.
        std::vector<Entrada> esperadas;
        for (const Entrada& e : suyas)
            if (!e.nombre.startsWith("srv") || e.nombre == "srv9")
                esperadas.push_back(e);
        std::sort(esperadas.begin(), esperadas.end(),
                  [](const Entrada& a, const Entrada& b) { return a.nombre < b.nombre; }); // as the list saves them
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(esperadas));
    }

    // A step all of whose entries another program changed does nothing: the file is not written,
    // and the step is spent.
    void todoCambiadoFuera() {
        DirectorioTemporal dir;
        auto d = Abrir();
        d->Quitar("beta");
        // Theirs, in an order of their own: a save of ours would write it in the list's order.
        const std::vector<Entrada> suyas = {{"gamma", "10.0.0.3", "Base"}, {"beta", "10.7.7.7", "Suyo"}};
        DeOtroPrograma(suyas);
        const PasoHecho r = d->Deshacer();
        QCOMPARE(r.cambiadas, 1);
        QCOMPARE(LeerBytes(NombreFicheroDatos), Fichero(suyas));
        QVERIFY(!d->Historia().PuedeDeshacer());
        QVERIFY(!d->Historia().PuedeRehacer());
    }

    // An undo whose save fails stays in the list, pending, and the next save writes it; it can be
    // redone all the same.
    void guardadoFallido() {
        DirectorioTemporal dir;
        auto d = Abrir();
        d->GuardarDatos();
        const QByteArray inicial = LeerBytes(NombreFicheroDatos);
        d->Quitar("beta");
        {
            LimiteTamano limite(10);
            QVERIFY(!MensajeDe([&] { d->Deshacer(); }).isEmpty());
        }
        QVERIFY(d->Lista().PosicionDe("beta") >= 0);
        QVERIFY(d->Historia().PuedeRehacer());
        d->GuardarDatos();
        QCOMPARE(LeerBytes(NombreFicheroDatos), inicial);
    }

    // At most a hundred steps: the oldest go first.
    void limite() {
        Historial h;
        for (int i = 0; i < Historial::MaximoPasos + 5; ++i) {
            PasoHistorial p;
            p.clase = PasoHistorial::Clase::Quitar;
            p.cambios.push_back({QByteArray::number(i), Entrada{QByteArray::number(i), "10.0.0.1", "Web"}, {}});
            h.Registrar(std::move(p));
        }
        QCOMPARE(h.PasosADeshacer(), Historial::MaximoPasos);
        QByteArray ultimo;
        while (h.PuedeDeshacer()) {
            PasoHistorial p = h.TomarDeshacer();
            ultimo = p.cambios.front().nombre;
            h.Deshecho(std::move(p));
        }
        QCOMPARE(ultimo, QByteArray("5"));
        QCOMPARE(h.PasosARehacer(), Historial::MaximoPasos);
        // A step that changes nothing is none.
        h.Registrar(PasoHistorial{});
        QCOMPARE(h.PasosARehacer(), Historial::MaximoPasos);
    }
};

QTEST_GUILESS_MAIN(PruebaHistorial)
#include "tst_historial.moc"
