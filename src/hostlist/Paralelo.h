// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// The data-parallel phases (reading, sorting, checking and writing a big list) all run on one set
// of worker threads, started as first needed and kept, so a phase pays no thread start.
//
// Qt's QThreadPool does not serve: a thread the system refuses to start leaves the task it was
// handed neither run nor queued, so whoever waits for it waits for ever. Here the caller takes every
// part that no worker has taken: a refused thread costs time, never the work.

// The CPUs this process may run on (its affinity mask, so `taskset -c 0,1` gives 2), at least 1.
size_t NucleosUtiles();
// The number of parts EnParalelo makes of n items: one per `minimo` items, at most one per usable
// CPU and at most MaxPartes.
size_t PartesParalelas(size_t n, size_t minimo);
// A big load in list order spends its time in the collator, row by row, and gains from every core up
// to sixteen; beyond that the merge passes and memory bandwidth bound it, not the CPUs.
inline constexpr size_t MaxPartes = 16;

// Shares [0, n) out in contiguous parts of at least `minimo` items (PartesParalelas); part h runs
// trabajo(h, desde, hasta), on a worker or on the caller, each part once. One part runs right here
// and takes no thread at all. Every part has ended before anything one of them threw is thrown on.
// Returns the number of parts.
size_t EnParalelo(size_t n, size_t minimo, const std::function<void(size_t, size_t, size_t)>& trabajo);

// The workers started so far (a thread the system refused is none).
size_t TrabajadoresEnMarcha();

struct RepartoParalelo;

// One task handed to a worker, to be waited for later; run here when no worker can be had.
class Encargo {
public:
    Encargo() = default;
    explicit Encargo(std::function<void()> tarea);
    ~Encargo(); // waits
    Encargo(Encargo&&) noexcept = default;
    Encargo& operator=(Encargo&& otro) noexcept;

    // Until the task has ended; a task no worker has taken yet runs here. Rethrows what it threw.
    void Esperar();

private:
    std::shared_ptr<RepartoParalelo> reparto_;
};
