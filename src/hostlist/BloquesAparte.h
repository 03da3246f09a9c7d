// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

// The process's memory policy for big lists, set by a program's main before any list is loaded.
//
// A list's big blocks (rows, file bytes, the index's tables, a load's work) must go back to the
// system whole when a reload lets them go. glibc would raise its mapping threshold each time such a
// block is freed, and the next load's blocks of up to 32 MiB would then stay in its heap once freed:
// a fixed threshold keeps every one of them a mapping of its own.
inline void MapearBloquesGrandesAparte() {
#ifdef __GLIBC__
    // Blocks this big or bigger are mapped on their own.
    constexpr int UmbralDeBloqueAparte = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, UmbralDeBloqueAparte);
#endif
}
