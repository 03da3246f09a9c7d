// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/PermisosComoLista.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr const char* AclDeAcceso = "system.posix_acl_access";

bool MismoGrupo(int descriptor, const struct stat& yo, gid_t grupo) {
    return yo.st_gid == grupo || ::fchown(descriptor, static_cast<uid_t>(-1), grupo) == 0;
}

// Made the file's own, or taken away where the file has none (a folder's default ACL gave the new
// file one). A filesystem without ACLs has nothing to copy.
void CopiarAcl(int descriptor, const QByteArray& ruta) {
    for (int intento = 0; intento < 3; ++intento) {
        const ssize_t largo = ::getxattr(ruta.constData(), AclDeAcceso, nullptr, 0);
        if (largo < 0) {
            if (errno == ENODATA)
                (void)::fremovexattr(descriptor, AclDeAcceso);
            return;
        }
        QByteArray acl(static_cast<qsizetype>(largo), Qt::Uninitialized);
        const ssize_t leido = ::getxattr(ruta.constData(), AclDeAcceso, acl.data(), static_cast<size_t>(acl.size()));
        if (leido >= 0) {
            (void)::fsetxattr(descriptor, AclDeAcceso, acl.constData(), static_cast<size_t>(leido), 0);
            return;
        }
        if (errno != ERANGE) // grown meanwhile: asked again
            return;
    }
}

} // namespace

bool PermisosComoLista(int descriptor, const QString& rutaDatos) {
    struct stat lista {};
    struct stat yo {};
    if (::stat(QFile::encodeName(rutaDatos).constData(), &lista) != 0)
        return true;
    if (::fstat(descriptor, &yo) != 0)
        return false;
    const bool grupo = MismoGrupo(descriptor, yo, lista.st_gid);
    const mode_t quiere = (lista.st_mode & 0666) | S_IRUSR | S_IWUSR;
    const mode_t tiene = yo.st_mode & 07777;
    if ((tiene & quiere) != quiere && ::fchmod(descriptor, tiene | quiere) != 0)
        return false;
    return grupo;
}

void PermisosDelFichero(int descriptor, const QString& ruta) {
    const QByteArray nombre = QFile::encodeName(ruta);
    struct stat fichero {};
    struct stat yo {};
    if (::stat(nombre.constData(), &fichero) != 0 || ::fstat(descriptor, &yo) != 0)
        return;
    // The group first: a change of owner may clear the set-id bits the mode then sets.
    const bool grupo = MismoGrupo(descriptor, yo, fichero.st_gid);
    mode_t modo = fichero.st_mode & 07777;
    if (!grupo)
        modo = (modo & ~static_cast<mode_t>(S_ISGID | S_IRWXG)) | (modo & ((modo & S_IRWXO) << 3));
    (void)::fchmod(descriptor, modo);
    if (grupo)
        CopiarAcl(descriptor, nombre);
}
