// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/CargaDeArranque.h"
#include "hostlist/Documento.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"
#include "support/ApoyoPruebas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString Datos = QStringLiteral("IP_Data.dat");

// Big enough to be cut into parts read on several threads; out of order, a name twice (the later
// entry wins), accented names, a line ended by CR alone and a Ctrl-Z with bytes after it.
QByteArray Variado() {
    QByteArray f;
    for (int i = 0; i < 20000; ++i)
        f += "servidor-" + QByteArray::number((i * 7919) % 20000) + ".ejemplo.es\r\n10.0." +
             QByteArray::number(i % 250) + "." + QByteArray::number(i % 7) + "\r\nTipo " + QByteArray::number(i % 300) +
             "\r\n";
    f += A("ñandú.ejemplo.es") + "\r\n::1\r\n" + A("Cámara") + "\r\n";
    f += "servidor-5.ejemplo.es\r10.9.9.9\r\nOtro\r\n";
    f += "\x1a"
         "basura\r\n";
    return f;
}

// What the list and the type list hold.
struct Estado {
    QList<QByteArray> nombres;
    std::vector<Entrada> entradas;
    QList<QByteArray> tipos;
};
Estado EstadoDe(const ListaEntradas& lista, const ListaTipos& tipos) {
    Estado e{Nombres(lista), {}, Tipos(tipos)};
    for (int i = 0; i < lista.Cuenta(); ++i)
        e.entradas.push_back(lista.EntradaEn(i));
    return e;
}

// The file read as the program reads it without any load at start.
Estado LeidoAhora() {
    ListaTipos tipos;
    ListaEntradas lista(tipos);
    LeerFicheroDatos(lista, Datos);
    return EstadoDe(lista, tipos);
}

void Comparar(const Estado& a, const Estado& b) {
    QCOMPARE(a.nombres, b.nombres);
    QCOMPARE(a.entradas.size(), b.entradas.size());
    for (size_t i = 0; i < a.entradas.size(); ++i) {
        QCOMPARE(a.entradas[i].ip, b.entradas[i].ip);
        QCOMPARE(a.entradas[i].tipo, b.entradas[i].tipo);
    }
    QCOMPARE(a.tipos, b.tipos);
}

} // namespace

class TestCargaDeArranque : public QObject {
    Q_OBJECT
private slots:
    // The list read at start is the one the document would have read, and its file the one the
    // document then saves over without taking it for another program's.
    void tomaLoLeido() {
        DirectorioTemporal dir;
        EscribirBytes(Datos, Variado());
        const Estado esperado = LeidoAhora();
        CargaDeArranque arranque;
        Documento d;
        d.CargarDatos(&arranque);
        Comparar(EstadoDe(d.Lista(), d.Tipos()), esperado);
        QVERIFY(!arranque.Tomar(Datos, Orden::PorNombre)); // given once

        d.Anadir({"zzz.ejemplo.es", "10.1.1.1", "Web"});
        QCOMPARE(d.Lista().Cuenta(), static_cast<int>(esperado.nombres.size()) + 1);
        const Estado guardado = LeidoAhora();
        QCOMPARE(guardado.nombres.size(), esperado.nombres.size() + 1);
        QCOMPARE(guardado.nombres.back(), QByteArray("zzz.ejemplo.es"));
    }

    // A file changed after it was read at start is read again: whatever the change, the document
    // holds the file as it stands.
    void leeDeNuevoLoCambiado_data() {
        QTest::addColumn<int>("cambio");
        QTest::newRow("replaced by rename") << 0;
        QTest::newRow("rewritten in place, same size") << 1;
        QTest::newRow("removed") << 2;
    }
    void leeDeNuevoLoCambiado() {
        QFETCH(int, cambio);
        DirectorioTemporal dir;
        const QByteArray antes = Variado();
        EscribirBytes(Datos, antes);
        CargaDeArranque arranque;
        arranque.Esperar();
        QByteArray despues = antes;
        despues.replace("servidor-1.ejemplo.es", "servidor-1.ejemplo.ES");
        QCOMPARE(despues.size(), antes.size());
        if (cambio == 0) {
            EscribirBytes(QStringLiteral("otro.tmp"), despues);
            QVERIFY(std::rename("otro.tmp", "IP_Data.dat") == 0);
        } else if (cambio == 1) {
            EscribirDeFuera(despues, false);
            // Times of its own, as a coarse clock could otherwise leave them as they were.
            const timespec hace[2] = {{time(nullptr) - 10, 0}, {time(nullptr) - 10, 0}};
            QVERIFY(utimensat(AT_FDCWD, "IP_Data.dat", hace, 0) == 0);
        } else {
            QVERIFY(QFile::remove(Datos));
        }
        const Estado esperado = cambio == 2 ? Estado{} : LeidoAhora();
        Documento d;
        d.CargarDatos(&arranque);
        Comparar(EstadoDe(d.Lista(), d.Tipos()), esperado);
        QVERIFY(QFileInfo(Datos).isFile()); // a missing one made empty, as at any start
        if (cambio != 2)
            QVERIFY(Nombres(d.Lista()).contains("servidor-1.ejemplo.ES"));
    }

    // The load at start only reads: a missing file is not made by it, and a file that cannot be
    // read is left for the document to tell of as it always did.
    void soloLee() {
        DirectorioTemporal dir;
        {
            CargaDeArranque arranque;
            arranque.Esperar();
            QVERIFY(!QFileInfo::exists(Datos));
        }
        QVERIFY(QDir().mkdir(Datos));
        const QString sinArranque = MensajeDe([] { Documento().CargarDatos(); });
        QVERIFY(sinArranque != QStringLiteral("(no error)"));
        CargaDeArranque arranque;
        Documento d;
        QCOMPARE(MensajeDe([&] { d.CargarDatos(&arranque); }), sinArranque);
    }
};

QTEST_GUILESS_MAIN(TestCargaDeArranque)
#include "tst_cargadearranque.moc"
