#include "hostlist/Paralelo.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

size_t PartesParalelas(size_t n, size_t minimo) {
    const size_t nucleos = std::max(1u, std::thread::hardware_concurrency());
    return std::max<size_t>(1, std::min<size_t>({nucleos, 8, n / std::max<size_t>(minimo, 1)}));
}

size_t EnParalelo(size_t n, size_t minimo, const std::function<void(size_t, size_t, size_t)>& trabajo) {
    const size_t partes = PartesParalelas(n, minimo);
    std::vector<std::exception_ptr> fallos(partes);
    const auto protegido = [&](size_t h) {
        try {
            trabajo(h, n * h / partes, n * (h + 1) / partes);
        } catch (...) {
            fallos[h] = std::current_exception();
        }
    };
    std::vector<std::thread> hilos;
    hilos.reserve(partes);
    size_t h = 1;
    // A thread the system refuses is run here instead: a joinable thread left behind would abort.
    try {
        for (; h < partes; ++h)
            hilos.emplace_back(protegido, h);
    } catch (const std::system_error&) {
    }
    for (size_t resto = h; resto < partes; ++resto)
        protegido(resto);
    protegido(0);
    for (std::thread& t : hilos)
        t.join();
    for (const std::exception_ptr& fallo : fallos)
        if (fallo)
            std::rethrow_exception(fallo);
    return partes;
}
