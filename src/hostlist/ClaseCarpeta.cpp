// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/ClaseCarpeta.h"

#include <QFile>
#include <QList>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace {

struct Conocido {
    unsigned long magia;
    const char* nombre;
    bool local; // one kernel sees every change, at once
    bool cerrojosCruzan;
};

// Local ones with nanosecond times; the network ones whose clients hand byte-range locks to the
// server (NFS through NLM or NFSv4's own, SMB as byte-range locks, the Ceph kernel client through its
// metadata server). 9p and the FAT family are left out: locks kept by the client, or times in whole
// seconds.
constexpr Conocido Conocidos[] = {
    {0xEF53, "ext4", true, true},         {0x58465342, "xfs", true, true},   {0x9123683E, "btrfs", true, true},
    {0x01021994, "tmpfs", true, true},    {0xF2F52010, "f2fs", true, true},  {0x2FC12FC1, "zfs", true, true},
    {0xCA451A4E, "bcachefs", true, true}, {0x6969, "nfs", false, true},      {0xFF534D42, "cifs", false, true},
    {0xFE534D42, "smb2", false, true},    {0x00C36400, "ceph", false, true}, {0x01021997, "9p", false, false},
};

constexpr unsigned long MagiaFuse = 0x65735546;

// FUSE clients that pass byte-range locks on to their servers: GlusterFS (its bricks' locks
// translator keeps them) and ceph-fuse (the metadata server). sshfs keeps them in the client, as
// SFTP has no locks, and so does every other one we do not know.
bool FuseCruzaCerrojos(const QByteArray& subtipo) {
    return subtipo == "fuse.glusterfs" || subtipo == "fuse.ceph-fuse";
}

// The type /proc/self/mountinfo gives the mount of device `dispositivo`, e.g. "fuse.sshfs".
QByteArray TipoDeMontaje(dev_t dispositivo) {
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray buscado = QByteArray::number(major(dispositivo)) + ':' + QByteArray::number(minor(dispositivo));
    QByteArray tipo;
    for (const QByteArray& linea : f.readAll().split('\n')) {
        const QList<QByteArray> campos = linea.split(' ');
        if (campos.size() < 3 || campos.at(2) != buscado)
            continue;
        // The fields after the lone "-": type, source, options. The last mount of the device wins.
        const qsizetype guion = campos.indexOf("-");
        if (guion > 0 && guion + 1 < campos.size())
            tipo = campos.at(guion + 1);
    }
    return tipo;
}

} // namespace

ClaseCarpeta ClaseCarpeta::De(const QString& carpeta) {
    const QByteArray ruta = QFile::encodeName(carpeta.isEmpty() ? QStringLiteral(".") : carpeta);
    ClaseCarpeta c;
    struct statfs fs {};
    if (::statfs(ruta.constData(), &fs) != 0) {
        c.tipo = "?";
        return c;
    }
    const auto magia = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL;
    if (magia == MagiaFuse) {
        struct stat s {};
        c.tipo = ::stat(ruta.constData(), &s) == 0 ? TipoDeMontaje(s.st_dev) : QByteArray();
        if (c.tipo.isEmpty())
            c.tipo = "fuse";
        c.cerrojosCruzan = FuseCruzaCerrojos(c.tipo);
        return c;
    }
    for (const Conocido& k : Conocidos) {
        if (k.magia == magia) {
            c.tipo = k.nombre;
            c.firmaFiable = k.local;
            c.cerrojosCruzan = k.cerrojosCruzan;
            return c;
        }
    }
    c.tipo = "0x" + QByteArray::number(static_cast<qulonglong>(magia), 16);
    return c;
}
