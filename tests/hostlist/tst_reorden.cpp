// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Claves.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "hostlist/Reorden.h"
#include "support/ApoyoPruebas.h"

#include <QtTest>

#include <vector>

namespace {

QList<QByteArray> Filas(const ListaEntradas& l) {
    QList<QByteArray> r;
    for (int i = 0; i < l.Cuenta(); ++i) {
        const Entrada e = l.EntradaEn(i);
        r << e.nombre + '|' + e.ip + '|' + e.tipo;
    }
    return r;
}

// Names that tie in every way the order knows: equal once folded, apart only by hyphens or
// apostrophes, accented, sharing long beginnings; addresses dotted, IPv6 with and without a zone,
// placeholders and empty; types that tie with names across the joint of the key. With
// `direcciones`, only addresses whose keys are whole addresses of digits (a dotted text of five
// groups begins like one), repeated, and names that begin with digits.
std::vector<Entrada> Mezcla(int cuantas, int comun, bool direcciones = false) {
    const QByteArray principio(comun, 'p');
    const QByteArray nombres[] = {"alfa",      "ALFA",    "Alfa", "o'neil", "oneil", "o-neil", A("cámara"),
                                  A("CAMARA"), A("niño"), "nino", "ab",     "a",     ""};
    const QByteArray ips[] = {"10.0.0.1",         "10.0.0.01", "2001:db8::1",   "2001:DB8::1%eth0", "fe80::1%2",
                              "<Host not found>", "",          "9.255.255.255", "192.168.1.10"};
    const QByteArray enteras[] = {"10.0.0.1",     "10.0.0.01",        "2001:db8::1",      "2001:DB8::1",
                                  "0.0.0.0",      "1.2.3.4.5",        "<Host not found>", "9.255.255.255",
                                  "192.168.1.10", "::ffff:192.0.2.1", "255.255.255.255",  "fe80::1"};
    const QByteArray tipos[] = {"Web", "WEB", A("Cámara"), "b", "bc", "", "Tipo 1"};
    std::vector<Entrada> r;
    for (int i = 0; i < cuantas; ++i) {
        const int k = (i * 7919) % cuantas;
        // One in five without the shared beginning: the rest are a big group tied among the others.
        QByteArray nombre = (k % 5 ? principio : QByteArray()) + nombres[static_cast<size_t>(k) % std::size(nombres)];
        if (k >= static_cast<int>(std::size(nombres)))
            nombre += QByteArray::number(k / static_cast<int>(std::size(nombres)));
        if (direcciones && k % 7 == 0)
            nombre = QByteArray::number(k % 13) + nombre;
        const QByteArray& ip = direcciones ? enteras[static_cast<size_t>(i) % std::size(enteras)]
                                           : ips[static_cast<size_t>(i) % std::size(ips)];
        r.push_back({nombre, ip, tipos[static_cast<size_t>(i / 3) % std::size(tipos)]});
    }
    return r;
}

} // namespace

class PruebaReorden : public QObject {
    Q_OBJECT
private slots:
    void init() { qputenv("LC_ALL", "es_ES.UTF-8"); }

    // A re-sort gives what a fresh load of the same records under the new mode gives, from any mode
    // to any other, the few and the many that take the workers, and names tied far into their keys
    // (beyond what one look at a tied group reads), and rows lying in many blocks.
    void comoUnaCargaNueva_data() {
        QTest::addColumn<int>("cuantas");
        QTest::addColumn<int>("comun");
        QTest::addColumn<bool>("sueltas");
        QTest::addColumn<bool>("direcciones");
        QTest::newRow("pocas") << 60 << 0 << false << false;
        QTest::newRow("pocas, principio largo") << 60 << 90 << false << false;
        QTest::newRow("sueltas, en muchos bloques") << 3000 << 0 << true << false;
        QTest::newRow("muchas") << 20000 << 0 << false << false;
        QTest::newRow("muchas, principio largo") << 24000 << 90 << false << false;
        QTest::newRow("direcciones enteras") << 60 << 0 << false << true;
        QTest::newRow("direcciones enteras, muchas") << 24000 << 90 << false << true;
    }
    void comoUnaCargaNueva() {
        QFETCH(int, cuantas);
        QFETCH(int, comun);
        QFETCH(bool, sueltas);
        QFETCH(bool, direcciones);
        const std::vector<Entrada> entradas = Mezcla(cuantas, comun, direcciones);
        for (const Orden antes : {Orden::PorIP, Orden::PorNombre, Orden::PorTipo})
            for (const Orden despues : {Orden::PorIP, Orden::PorNombre, Orden::PorTipo}) {
                ListaTipos tiposA;
                ListaEntradas reordenada(tiposA);
                reordenada.SetModoOrden(antes);
                if (sueltas) {
                    for (const Entrada& e : entradas)
                        reordenada.InsertarEntrada(e.nombre, e.ip, e.tipo);
                } else {
                    reordenada.InsertarVarias(entradas);
                }
                // Whole addresses order by their bytes: the keys' words are not made for them.
                Reorden aparte = reordenada.NuevoReorden(despues);
                aparte.Ordenar();
                QCOMPARE(aparte.PorDirecciones(), direcciones && despues == Orden::PorIP);
                reordenada.Reordenar(despues);

                ListaTipos tiposB;
                ListaEntradas cargada(tiposB);
                cargada.SetModoOrden(despues);
                cargada.InsertarVarias(entradas);
                QCOMPARE(reordenada.ModoOrden(), despues);
                QCOMPARE(Filas(reordenada), Filas(cargada));
                // The prefixes are the new mode's: a look-up and an insertion find their places.
                for (int i = 0; i < cargada.Cuenta(); i += 7)
                    QCOMPARE(reordenada.PosicionDe(cargada.EntradaEn(i).nombre), i);
                reordenada.InsertarEntrada("zz-nueva", "10.0.0.2", "Web");
                cargada.InsertarEntrada("zz-nueva", "10.0.0.2", "Web");
                QCOMPARE(Filas(reordenada), Filas(cargada));
            }
    }

    // An order found apart goes in only onto the list it was found for: after any change it is
    // refused and the list left as it was. A list emptied meanwhile keeps the rows the order reads
    // until it is done (the sanitizers' run sees any read of rows let go).
    void soloSobreLaListaSinCambios_data() {
        QTest::addColumn<QString>("cambio");
        QTest::newRow("ninguno") << "ninguno";
        QTest::newRow("una entrada más") << "anadir";
        QTest::newRow("una menos") << "quitar";
        QTest::newRow("vaciada") << "vaciar";
        QTest::newRow("cargada otra vez") << "cargar";
    }
    void soloSobreLaListaSinCambios() {
        QFETCH(QString, cambio);
        const std::vector<Entrada> entradas = Mezcla(20000, 10);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarVarias(entradas);
        Reorden reorden = lista.NuevoReorden(Orden::PorIP);
        if (cambio == "anadir")
            lista.InsertarEntrada("otra", "10.0.0.9", "Web");
        else if (cambio == "quitar")
            lista.Eliminar(3);
        else if (cambio == "vaciar")
            lista.Vaciar();
        else if (cambio == "cargar")
            lista.InsertarVarias(Mezcla(100, 0));
        const QList<QByteArray> antes = Filas(lista);
        reorden.Ordenar();
        QCOMPARE(lista.PonerOrden(reorden), cambio == "ninguno");
        if (cambio != "ninguno") {
            QCOMPARE(lista.ModoOrden(), Orden::PorNombre);
            QCOMPARE(Filas(lista), antes);
            return;
        }
        ListaTipos otros;
        ListaEntradas cargada(otros);
        cargada.SetModoOrden(Orden::PorIP);
        cargada.InsertarVarias(entradas);
        QCOMPARE(Filas(lista), Filas(cargada));
    }
};

QTEST_GUILESS_MAIN(PruebaReorden)
#include "tst_reorden.moc"
