#include "support/ApoyoPruebas.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/EInOutError.h"
#include "hostlist/FicheroTexto.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/ListaTipos.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Name, address and type of every entry, in list order.
QList<QByteArray> Contenido(const ListaEntradas& l) {
    QList<QByteArray> r;
    for (int i = 0; i < l.Cuenta(); ++i) {
        const Entrada& e = l.EntradaEn(i);
        r << e.nombre << e.ip << e.tipo;
    }
    return r;
}

const QString Muestra = QStringLiteral(TOLVENA_TEST_DATA "/IP_Data_muestra.dat");

} // namespace

class TstDatosFichero : public QObject {
    Q_OBJECT
private slots:
    void primerArranqueCreaUnFicheroVacio() {
        DirectorioTemporal dir;
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        CargarDatos(lista);
        QVERIFY(QFileInfo(dir.Ruta("IP_Data.dat")).isFile());
        QCOMPARE(QFileInfo(dir.Ruta("IP_Data.dat")).size(), 0);
        QCOMPARE(lista.Cuenta(), 0);
        QCOMPARE(tipos.Cuenta(), 0);

        CargarDatos(lista); // now it exists and is empty
        QCOMPARE(lista.Cuenta(), 0);
    }

    void carga_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("entradas");
        const QByteArray srv = LineasCRLF({"srv", "10.0.0.1", "Web"});
        const QList<QByteArray> unaSrv{"srv", "10.0.0.1", "Web"};
        const QByteArray l300(300, 'n');

        QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{};
        QTest::newRow("Ctrl-Z at start") << "\x1a" + srv << QList<QByteArray>{};
        QTest::newRow("CR LF") << srv << unaSrv;
        QTest::newRow("Ctrl-Z after the last CR LF") << srv + "\032b\r\n1\r\nx\r\n" << unaSrv;
        QTest::newRow("no final line end") << QByteArray("srv\r\n10.0.0.1\r\nWeb") << unaSrv;
        QTest::newRow("CR only") << QByteArray("srv\r10.0.0.1\rWeb\r") << unaSrv;
        QTest::newRow("LF only is one name")
            << QByteArray("srv\n10.0.0.1\nWeb\n") << QList<QByteArray>{"srv\n10.0.0.1\nWeb\n", "", ""};
        QTest::newRow("empty type") << LineasCRLF({"srv", "10.0.0.1", ""}) << QList<QByteArray>{"srv", "10.0.0.1", ""};
        QTest::newRow("last record of two lines")
            << srv + LineasCRLF({"zeta", "10.0.0.2"}) << unaSrv + QList<QByteArray>{"zeta", "10.0.0.2", ""};
        QTest::newRow("last record of one line") << srv + "zeta" << unaSrv + QList<QByteArray>{"zeta", "", ""};
        QTest::newRow("blank line at the end") << srv + "\r\n" << QList<QByteArray>{"", "", ""} + unaSrv;
        QTest::newRow("last of a name wins") << LineasCRLF({"srv1", "10.0.0.1", "Web", "srv1", "10.0.0.2", "Mail"})
                                             << QList<QByteArray>{"srv1", "10.0.0.2", "Mail"};
        QTest::newRow("300-character name")
            << LineasCRLF({l300, "10.0.0.1", "Web"}) << QList<QByteArray>{l300, "10.0.0.1", "Web"};
    }
    void carga() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, entradas);
        DirectorioTemporal dir;
        EscribirBytes("IP_Data.dat", bytes);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        CargarDatos(lista);
        QCOMPARE(Contenido(lista), entradas);
        QCOMPARE(LeerBytes("IP_Data.dat"), bytes);
    }

    // Loading in bulk must leave what one insertion per record, in file order, would leave.
    void cargaIgualQueUnaInsercionPorRegistro() {
        DirectorioTemporal dir;
        const QByteArray bytes = LineasCRLF({"web2", "10.0.0.2", "web",    "Web1",    "10.0.0.1",         "WEB",
                                             "web2", "10.0.0.9", "Correo", "web1",    "<Host not found>", "",
                                             "Web1", "10.0.0.3", "Web",    "caf\xe9", "10.0.0.4",         "Caf\xe9",
                                             "x",    "1.2",      "CAFE"});
        EscribirBytes("IP_Data.dat", bytes);
        ListaTipos tiposA;
        ListaEntradas enBloque(tiposA);
        enBloque.InsertarEntrada("web1", "10.0.0.8", "viejo"); // present before the load
        CargarDatos(enBloque);

        ListaTipos tiposB;
        ListaEntradas unaAUna(tiposB);
        unaAUna.InsertarEntrada("web1", "10.0.0.8", "viejo");
        LectorTexto lector = LectorTexto::DesdeBytes(bytes);
        while (!lector.Eof()) {
            const QByteArray nombre = lector.LeerLinea();
            const QByteArray ip = lector.LeerLinea();
            unaAUna.InsertarEntrada(nombre, ip, lector.LeerLinea());
        }
        QCOMPARE(Contenido(enBloque), Contenido(unaAUna));
        QCOMPARE(Tipos(tiposA), Tipos(tiposB));
        QCOMPARE(enBloque.Cuenta(), 5);
    }

    void cargaNoVaciaLaLista() {
        DirectorioTemporal dir;
        EscribirBytes("IP_Data.dat", LineasCRLF({"b", "10.0.0.2", "Web"}));
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarEntrada("a", "10.0.0.1", "Mail");
        CargarDatos(lista);
        QCOMPARE(Contenido(lista), (QList<QByteArray>{"a", "10.0.0.1", "Mail", "b", "10.0.0.2", "Web"}));
    }

    void idaYVueltaByteAByte() {
        DirectorioTemporal dir;
        const QByteArray muestra = LeerBytes(Muestra);
        QVERIFY(!muestra.isEmpty());
        EscribirBytes("IP_Data.dat", muestra);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        CargarDatos(lista);
        QCOMPARE(lista.Cuenta(), 7);
        GuardarDatos(lista, tipos);
        QCOMPARE(LeerBytes("IP_Data.dat"), muestra);
        GuardarDatos(lista, tipos);
        QCOMPARE(LeerBytes("IP_Data.dat"), muestra);

        ListaTipos tipos2;
        ListaEntradas otra(tipos2);
        CargarDatos(otra);
        QCOMPARE(Contenido(otra), Contenido(lista));
        QCOMPARE(QDir(".").entryList(QDir::Files | QDir::Hidden), QStringList{"IP_Data.dat"});
    }

    void guardarReconstruyeLosTipos() {
        DirectorioTemporal dir;
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarEntrada("c", "10.0.0.3", "web");
        lista.InsertarEntrada("a", "10.0.0.1", "Web");
        lista.InsertarEntrada("b", "10.0.0.2", "");
        lista.InsertarEntrada("d", "10.0.0.4", "");
        lista.InsertarEntrada("viejo", "10.0.0.5", "Viejo");
        lista.Eliminar(lista.PosicionDe("viejo"));
        QCOMPARE(tipos.Cuenta(), 3);

        GuardarDatos(lista, tipos);
        // The spelling met first in list order stays; an unused type goes; empty types are one item.
        QCOMPARE(tipos.Cuenta(), 2);
        QVERIFY(Tipos(tipos).contains("Web"));
        QVERIFY(Tipos(tipos).contains(""));
        QCOMPARE(LeerBytes("IP_Data.dat"), LineasCRLF({"a", "10.0.0.1", "Web", "b", "10.0.0.2", "", "c", "10.0.0.3",
                                                       "web", "d", "10.0.0.4", ""}));
    }

    void guardarListaVaciaEscribeCeroBytes() {
        DirectorioTemporal dir;
        EscribirBytes("IP_Data.dat", LineasCRLF({"a", "10.0.0.1", "Web"}));
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        tipos.AnadirTipo("Web");
        GuardarDatos(lista, tipos);
        QVERIFY(QFile::exists("IP_Data.dat"));
        QCOMPARE(QFileInfo("IP_Data.dat").size(), 0);
        QCOMPARE(tipos.Cuenta(), 0);
    }

    void directorioConElNombreDelFichero() {
        DirectorioTemporal dir;
        QVERIFY(QDir(".").mkdir("IP_Data.dat"));
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        lista.InsertarEntrada("a", "10.0.0.1", "Web");
        QCOMPARE(MensajeDe([&] { CargarDatos(lista); }), "File access denied");
        QCOMPARE(MensajeDe([&] { GuardarDatos(lista, tipos); }), "File access denied");
        QVERIFY(QFileInfo("IP_Data.dat").isDir());
        QCOMPARE(lista.Cuenta(), 1);
        QCOMPARE(Tipos(tipos), QList<QByteArray>{"Web"});
    }

    void guardadoFallidoDejaElFicheroAnterior() {
        DirectorioTemporal dir;
        const QByteArray viejo = LineasCRLF({"a", "10.0.0.1", "Web"});
        EscribirBytes("IP_Data.dat", viejo);
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        tipos.AnadirTipo("Viejo");
        for (int i = 0; i < 5000; ++i)
            lista.InsertarEntrada("srv" + QByteArray::number(i), "10.0.0.1", i == 0 ? "Mail" : "Web");
        QString mensaje;
        {
            LimiteTamano limite(50000);
            mensaje = MensajeDe([&] { GuardarDatos(lista, tipos); });
        }
        QCOMPARE(mensaje, QString("I/O error %1").arg(EFBIG));
        QCOMPARE(LeerBytes("IP_Data.dat"), viejo);
        // The types are those of the list shown, whatever became of the file.
        QCOMPARE(tipos.Cuenta(), 2);
        QVERIFY(Tipos(tipos).contains("Mail") && Tipos(tipos).contains("Web"));
    }

    void ficheroDeSoloLectura() {
        DirectorioTemporal dir;
        ComoUsuarioCorriente usuario;
        QVERIFY(usuario.Listo());
        const QByteArray viejo = LineasCRLF({"a", "10.0.0.1", "Web"});
        EscribirBytes("IP_Data.dat", viejo);
        QVERIFY(QFile::setPermissions("IP_Data.dat", QFile::ReadOwner | QFile::ReadUser));
        ListaTipos tipos;
        ListaEntradas lista(tipos);
        CargarDatos(lista);
        lista.InsertarEntrada("b", "10.0.0.2", "Mail");
        QCOMPARE(MensajeDe([&] { GuardarDatos(lista, tipos); }), "File access denied");
        QCOMPARE(LeerBytes("IP_Data.dat"), viejo);
        QCOMPARE(tipos.Cuenta(), 2); // nothing was opened, nothing rebuilt
    }
};

QTEST_GUILESS_MAIN(TstDatosFichero)
#include "tst_datosfichero.moc"
