#pragma once

#include <cstddef>
#include <functional>

// Shares [0, n) out among up to eight threads in contiguous parts of at least `minimo` items; part h
// of `partes` runs trabajo(h, desde, hasta) on its own thread. Every thread is joined before
// anything one of them threw is thrown on. Returns the number of parts.
size_t EnParalelo(size_t n, size_t minimo, const std::function<void(size_t, size_t, size_t)>& trabajo);
// The number of parts EnParalelo makes of n items.
size_t PartesParalelas(size_t n, size_t minimo);
