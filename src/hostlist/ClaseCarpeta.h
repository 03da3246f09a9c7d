// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// What the filesystem holding a folder promises to programs sharing a file in it, told from statfs
// (and, for FUSE, the mount's subtype in /proc/self/mountinfo).
struct ClaseCarpeta {
    QByteArray tipo; // "ext4", "fuse.sshfs", "nfs"...; the magic number in hex when unknown
    // A local filesystem only this kernel writes: a file whose identity, size and times are the ones
    // noted holds the bytes noted. Never so on a network or FUSE filesystem, whose client may show
    // metadata it cached.
    bool firmaFiable = false;
    // Byte-range locks taken through this mount exclude the other clients of the same files.
    bool cerrojosCruzan = false;

    static ClaseCarpeta De(const QString& carpeta);
};
