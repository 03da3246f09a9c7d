// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/BloqueoCarpeta.h"
#include "hostlist/CerrojoFichero.h"
#include "hostlist/DatosFichero.h"
#include "hostlist/Documento.h"
#include "hostlist/ListaEntradas.h"
#include "hostlist/PermisosComoLista.h"
#include "support/ApoyoPruebas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Ids of a team no account needs: two members, the team's group, and one outside it. Each member's
// own group has the member's number, as Debian gives every user a group of their own.
constexpr uid_t Uno = 60101;
constexpr uid_t Dos = 60102;
constexpr uid_t Fuera = 60103;
constexpr gid_t Equipo = 60110;

const QString Datos = NombreFicheroDatos;
const QString Bloqueo = BloqueoCarpeta::NombreFichero;
constexpr const char* Acl = "system.posix_acl_access";

QByteArray Ruta(const QString& nombre) {
    return QFile::encodeName(nombre);
}

struct stat Estado(const QString& nombre) {
    struct stat s {};
    if (::stat(Ruta(nombre).constData(), &s) != 0)
        s.st_mode = 0;
    return s;
}

mode_t Modo(const QString& nombre) {
    return Estado(nombre).st_mode & 07777;
}

// The access ACL's bytes, empty when the file has none.
QByteArray AclDe(const QString& nombre) {
    QByteArray acl(4096, Qt::Uninitialized);
    const ssize_t largo = ::getxattr(Ruta(nombre).constData(), Acl, acl.data(), static_cast<size_t>(acl.size()));
    return largo < 0 ? QByteArray() : acl.left(largo);
}

bool Setfacl(const QString& entrada, const QString& nombre) {
    return QProcess::execute(QStringLiteral("setfacl"), {QStringLiteral("-m"), entrada, nombre}) == 0;
}

// A file of `dueno` and `grupo` with this mode, as a member made it.
void Crear(const QString& nombre, const QByteArray& bytes, uid_t dueno, gid_t grupo, mode_t modo) {
    EscribirBytes(nombre, bytes);
    QVERIFY(::chown(Ruta(nombre).constData(), dueno, grupo) == 0);
    QVERIFY(::chmod(Ruta(nombre).constData(), modo) == 0);
}

// The process runs as one member (ids and groups) while this lives, with Debian's umask; the
// saved ids stay root's, to come back.
class ComoMiembro {
public:
    ComoMiembro(uid_t usuario, bool delEquipo) : umask_(::umask(022)) {
        const gid_t grupos[] = {static_cast<gid_t>(usuario), Equipo};
        listo_ = ::setgroups(delEquipo ? 2 : 1, grupos) == 0 && ::setresgid(usuario, usuario, 0) == 0 &&
                 ::setresuid(usuario, usuario, 0) == 0;
    }
    ~ComoMiembro() {
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0 || ::setgroups(0, nullptr) != 0)
            std::abort();
        ::umask(umask_);
    }
    ComoMiembro(const ComoMiembro&) = delete;
    ComoMiembro& operator=(const ComoMiembro&) = delete;
    bool Listo() const { return listo_; }

private:
    mode_t umask_;
    bool listo_ = false;
};

// The team's folder: the group's, writable by its members, new files taking its group when setgid.
void CarpetaDelEquipo(bool setgid) {
    QVERIFY(::chown(".", 0, Equipo) == 0);
    QVERIFY(::chmod(".", setgid ? 02775 : 0775) == 0);
}

void Anadir(const Entrada& e) {
    Documento d;
    d.CargarDatos();
    d.Anadir(e);
}

} // namespace

class PruebaPermisosComoLista : public QObject {
    Q_OBJECT
private slots:
    // The lock files are made with the list's read and write bits, whatever the umask: its owner's
    // own read and write always, execute bits never.
    void bloqueoNuevoComoLaLista_data() {
        QTest::addColumn<int>("lista");
        QTest::addColumn<int>("bloqueo");
        QTest::newRow("del grupo") << 0664 << 0664;
        QTest::newRow("de todos") << 0666 << 0666;
        QTest::newRow("del grupo solo") << 0660 << 0660;
        QTest::newRow("personal") << 0644 << 0644;
        QTest::newRow("de solo lectura") << 0444 << 0644;
        QTest::newRow("con ejecución") << 0775 << 0664;
    }
    void bloqueoNuevoComoLaLista() {
        QFETCH(int, lista);
        QFETCH(int, bloqueo);
        DirectorioTemporal dir;
        const mode_t antes = ::umask(077);
        EscribirBytes(Datos, {});
        QVERIFY(::chmod(Ruta(Datos).constData(), static_cast<mode_t>(lista)) == 0);
        {
            BloqueoCarpeta b(Datos);
            const BloqueoCarpeta::Cambio cambio(b);
        }
        // So is a network folder's exclusive lock file, while it is held.
        mode_t red = 0;
        {
            CerrojoFichero cerrojo(BloqueoCarpeta::NombreCambioRed, Datos);
            QCOMPARE(cerrojo.Intentar(), CerrojoFichero::Resultado::Tomado);
            red = Modo(BloqueoCarpeta::NombreCambioRed);
        }
        ::umask(antes);
        QCOMPARE(Modo(Bloqueo), static_cast<mode_t>(bloqueo));
        QCOMPARE(red, static_cast<mode_t>(bloqueo));
        // Made under a name of its own first, which goes.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // PermisosComoLista only ever widens, and gives the lock file the list's group.
    void soloEnsancha_data() {
        QTest::addColumn<int>("bloqueo");
        QTest::addColumn<int>("lista");
        QTest::addColumn<int>("queda");
        QTest::newRow("estrecho") << 0644 << 0664 << 0664;
        QTest::newRow("más ancho") << 0666 << 0644 << 0666;
        QTest::newRow("otro ancho") << 0660 << 0646 << 0666;
        QTest::newRow("igual") << 0664 << 0664 << 0664;
    }
    void soloEnsancha() {
        QFETCH(int, bloqueo);
        QFETCH(int, lista);
        QFETCH(int, queda);
        DirectorioTemporal dir;
        EscribirBytes(Datos, {});
        EscribirBytes(Bloqueo, {});
        QVERIFY(::chmod(Ruta(Datos).constData(), static_cast<mode_t>(lista)) == 0);
        QVERIFY(::chmod(Ruta(Bloqueo).constData(), static_cast<mode_t>(bloqueo)) == 0);
        const bool raiz = ::geteuid() == 0;
        if (raiz)
            QVERIFY(::chown(Ruta(Datos).constData(), 0, Equipo) == 0);
        const int d = ::open(Ruta(Bloqueo).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(d >= 0);
        QVERIFY(PermisosComoLista(d, Datos));
        ::close(d);
        QCOMPARE(Modo(Bloqueo), static_cast<mode_t>(queda));
        if (raiz)
            QCOMPARE(Estado(Bloqueo).st_gid, Equipo);
    }

    // Two members of a team, Debian's umask: the first one's program makes the lock file, the
    // second one's locks it too; a lock file made before the list was opened to the group is
    // widened by its owner's program at its next change.
    void elEquipoBloqueaElMismoFichero() {
        if (::geteuid() != 0)
            QSKIP("the members' ids need root");
        DirectorioTemporal dir;
        CarpetaDelEquipo(true);
        Crear(Datos, {}, Uno, Equipo, 0644);
        {
            const ComoMiembro uno(Uno, true);
            QVERIFY(uno.Listo());
            Anadir({"a", "10.0.0.1", "Web"});
        }
        QCOMPARE(Modo(Bloqueo), mode_t{0644}); // as the list was then
        QVERIFY(::chmod(Ruta(Datos).constData(), 0664) == 0);
        {
            const ComoMiembro uno(Uno, true);
            Anadir({"b", "10.0.0.2", "Web"});
        }
        QCOMPARE(Modo(Bloqueo), mode_t{0664});
        QCOMPARE(Estado(Bloqueo).st_gid, Equipo);
        const ComoMiembro dos(Dos, true);
        QVERIFY(dos.Listo());
        const int d = ::open(Ruta(Bloqueo).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(d >= 0);
        ::close(d);
    }

    // A lock file of this member's own closed even to its owner (by hand) is mended, and locked.
    void bloqueoPropioCerrado() {
        if (::geteuid() != 0)
            QSKIP("the members' ids need root");
        DirectorioTemporal dir;
        CarpetaDelEquipo(true);
        Crear(Datos, {}, Uno, Equipo, 0664);
        Crear(Bloqueo, {}, Uno, Equipo, 0444);
        const ComoMiembro uno(Uno, true);
        QVERIFY(uno.Listo());
        Documento d;
        d.CargarDatos();
        QSignalSpy sinBloqueo(&d, &Documento::SinBloqueo);
        d.Anadir({"a", "10.0.0.1", "Web"});
        QCOMPARE(sinBloqueo.count(), 0);
        QCOMPARE(Modo(Bloqueo), mode_t{0664});
    }

    // Another member's lock file, narrower than the list: not opened, not widened, and not swapped
    // for a lock on the data file nobody else takes. The member who may write the list is told
    // once, naming the lock file, and the changes are still saved; one who may not is not told.
    void bloqueoAjenoSeDiceUnaVez() {
        if (::geteuid() != 0)
            QSKIP("the members' ids need root");
        DirectorioTemporal dir;
        CarpetaDelEquipo(true);
        Crear(Datos, {}, Uno, Equipo, 0664);
        Crear(Bloqueo, {}, Uno, Equipo, 0644);
        {
            const ComoMiembro dos(Dos, true);
            QVERIFY(dos.Listo());
            Documento d;
            d.CargarDatos();
            QSignalSpy sinBloqueo(&d, &Documento::SinBloqueo);
            d.Anadir({"a", "10.0.0.1", "Web"});
            QCOMPARE(sinBloqueo.count(), 1);
            QCOMPARE(sinBloqueo.at(0).at(0).toString(), QFileInfo(Bloqueo).absoluteFilePath());
            d.Anadir({"b", "10.0.0.2", "Web"});
            QVERIFY(d.EmpezarBarrido()); // taken, and let go with the session
            QCOMPARE(sinBloqueo.count(), 1);
            QCOMPARE(LeerBytes(Datos), Fichero({{"a", "10.0.0.1", "Web"}, {"b", "10.0.0.2", "Web"}}));
        }
        QCOMPARE(Modo(Bloqueo), mode_t{0644});
        QCOMPARE(Estado(Bloqueo).st_uid, Uno);

        const ComoMiembro fuera(Fuera, false);
        QVERIFY(fuera.Listo());
        Documento d;
        d.CargarDatos();
        QSignalSpy sinBloqueo(&d, &Documento::SinBloqueo);
        QCOMPARE(MensajeDe([&] { d.Anadir({"c", "10.0.0.3", "Web"}); }), QStringLiteral("File access denied"));
        QCOMPARE(sinBloqueo.count(), 0);
    }

    // A save keeps the list's mode, group and ACL, whoever saves it: the list's owner or another
    // member, in a setgid folder or in one whose new files get the saver's own group.
    void guardarConservaLosPermisos_data() {
        QTest::addColumn<uint>("quien");
        QTest::addColumn<bool>("setgid");
        QTest::addColumn<int>("modo");
        QTest::newRow("el dueño") << uint{Uno} << true << 0664;
        QTest::newRow("otro miembro") << uint{Dos} << true << 0664;
        QTest::newRow("otro miembro, solo el equipo") << uint{Dos} << true << 0660;
        QTest::newRow("otro miembro, sin setgid") << uint{Dos} << false << 0664;
        QTest::newRow("el dueño, sin setgid") << uint{Uno} << false << 0660;
    }
    void guardarConservaLosPermisos() {
        QFETCH(uint, quien);
        QFETCH(bool, setgid);
        QFETCH(int, modo);
        if (::geteuid() != 0)
            QSKIP("the members' ids need root");
        DirectorioTemporal dir;
        CarpetaDelEquipo(setgid);
        Crear(Datos, {}, Uno, Equipo, static_cast<mode_t>(modo));
        // One outside the team may read it too, by name: the ACL goes with the list.
        const bool conAcl = Setfacl(QStringLiteral("u:%1:r").arg(Fuera), Datos);
        const QByteArray acl = AclDe(Datos);
        QCOMPARE(acl.isEmpty(), !conAcl);
        const struct stat antes = Estado(Datos);
        {
            const ComoMiembro miembro(quien, true);
            QVERIFY(miembro.Listo());
            Anadir({"a", "10.0.0.1", "Web"});
            Anadir({"b", "10.0.0.2", "Web"});
        }
        const struct stat despues = Estado(Datos);
        QCOMPARE(despues.st_uid, static_cast<uid_t>(quien)); // replaced, by its saver
        QCOMPARE(despues.st_mode & 07777, antes.st_mode & 07777);
        QCOMPARE(despues.st_gid, Equipo);
        QCOMPARE(AclDe(Datos), acl);
        QCOMPARE(LeerBytes(Datos), Fichero({{"a", "10.0.0.1", "Web"}, {"b", "10.0.0.2", "Web"}}));
    }

    // A sticky team folder lets no member replace another's file: the list is written in place, so
    // it keeps its owner too.
    void guardarEnCarpetaConSticky() {
        if (::geteuid() != 0)
            QSKIP("the members' ids need root");
        DirectorioTemporal dir;
        CarpetaDelEquipo(true);
        QVERIFY(::chmod(".", 03775) == 0);
        Crear(Datos, Fichero({{"a", "10.0.0.1", "Web"}}), Uno, Equipo, 0664);
        {
            const ComoMiembro dos(Dos, true);
            QVERIFY(dos.Listo());
            Anadir({"b", "10.0.0.2", "Web"});
        }
        QCOMPARE(LeerBytes(Datos), Fichero({{"a", "10.0.0.1", "Web"}, {"b", "10.0.0.2", "Web"}}));
        QCOMPARE(Estado(Datos).st_uid, Uno);
        QCOMPARE(Estado(Datos).st_gid, Equipo);
        QCOMPARE(Modo(Datos), mode_t{0664});
        // Its owner still replaces it, and nothing is left beside it.
        {
            const ComoMiembro uno(Uno, true);
            Anadir({"c", "10.0.0.3", "Web"});
        }
        QCOMPARE(Modo(Datos), mode_t{0664});
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
                 (QStringList{BloqueoCarpeta::NombreFichero, NombreFicheroDatos}));
    }

    // A folder's default ACL gives a new file entries the list never had: the save takes them away.
    void guardarSinLaAclDeLaCarpeta() {
        DirectorioTemporal dir;
        EscribirBytes(Datos, {});
        QVERIFY(::chmod(Ruta(Datos).constData(), 0644) == 0);
        if (!Setfacl(QStringLiteral("d:u:%1:rw").arg(Fuera), QStringLiteral(".")))
            QSKIP("no ACLs here");
        QVERIFY(AclDe(Datos).isEmpty());
        Anadir({"a", "10.0.0.1", "Web"});
        QVERIFY(AclDe(Datos).isEmpty());
        QCOMPARE(Modo(Datos), mode_t{0644});
    }

    // Saved by one outside the list's group, who may write it by name (an ACL entry): the group
    // cannot be kept, so the new file's group, the saver's own, gets no more than the others have,
    // and no ACL of the list's goes to it.
    void guardarSinPoderDarElGrupo() {
        if (::geteuid() != 0)
            QSKIP("the members' ids need root");
        DirectorioTemporal dir;
        QVERIFY(::chmod(".", 0777) == 0);
        Crear(Datos, {}, Uno, Equipo, 0664);
        if (!Setfacl(QStringLiteral("u:%1:rw").arg(Fuera), Datos))
            QSKIP("no ACLs here");
        {
            const ComoMiembro fuera(Fuera, false);
            QVERIFY(fuera.Listo());
            Anadir({"a", "10.0.0.1", "Web"});
        }
        QCOMPARE(Estado(Datos).st_gid, static_cast<gid_t>(Fuera));
        QCOMPARE(Modo(Datos), mode_t{0644});
        QVERIFY(AclDe(Datos).isEmpty());
    }
};

QTEST_GUILESS_MAIN(PruebaPermisosComoLista)
#include "tst_permisoscomolista.moc"
