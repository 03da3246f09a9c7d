// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostlist/Paralelo.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// The parts of one call: whoever takes the next number runs that part, the caller or a worker.
struct RepartoParalelo {
    RepartoParalelo(size_t n, std::function<void(size_t)> f) : partes(n), parte(std::move(f)), fallos(n) {}

    // Runs parts until none is left to take.
    void Tomar() {
        for (size_t h; (h = siguiente.fetch_add(1)) < partes;) {
            try {
                parte(h);
            } catch (...) {
                fallos[h] = std::current_exception();
            }
            const std::lock_guard<std::mutex> cerrojo(m);
            if (++hechas == partes)
                hecho.notify_all();
        }
    }

    // Until every part has ended; then throws on what the first part that failed threw. The
    // failures are taken out first: a worker may drop the last hold of this after the caller has
    // gone, and what was thrown must not end on that worker while the caller still reads it.
    void Esperar() {
        std::unique_lock<std::mutex> cerrojo(m);
        hecho.wait(cerrojo, [this] { return hechas == partes; });
        const std::vector<std::exception_ptr> tomados = std::move(fallos);
        cerrojo.unlock();
        for (const std::exception_ptr& fallo : tomados)
            if (fallo)
                std::rethrow_exception(fallo);
    }

    const size_t partes;
    // Called only for a part taken, so whatever it refers to need outlive the call only until the
    // last part has ended: a worker that finds nothing left never calls it.
    const std::function<void(size_t)> parte;
    std::vector<std::exception_ptr> fallos;
    std::atomic<size_t> siguiente{0};
    std::mutex m;
    std::condition_variable hecho;
    size_t hechas = 0;
};

namespace {

// The workers: started as offers outnumber the idle ones, up to one per usable CPU, kept until the
// process ends. An idle worker sleeps in the kernel and wakes for nothing but work.
class Reserva {
public:
    static Reserva& Una() {
        static Reserva reserva;
        return reserva;
    }

    ~Reserva() {
        {
            const std::lock_guard<std::mutex> cerrojo(m_);
            fin_ = true;
        }
        hayTrabajo_.notify_all();
        for (std::thread& t : hilos_)
            t.join();
    }

    // Offers the parts to `cuantos` workers. Returns false, offering nothing, when there is no
    // worker at all: none could be started.
    bool Ofrecer(const std::shared_ptr<RepartoParalelo>& reparto, size_t cuantos) {
        {
            const std::lock_guard<std::mutex> cerrojo(m_);
            cola_.insert(cola_.end(), cuantos, reparto);
            while (libres_ < cola_.size() && hilos_.size() < NucleosUtiles()) {
                try {
                    hilos_.emplace_back([this] { Trabajar(); });
                } catch (const std::system_error&) {
                    break; // refused: the parts wait for the workers there are, or the caller
                }
                ++libres_;
            }
            if (hilos_.empty()) {
                cola_.clear();
                return false;
            }
        }
        // One worker woken per offer: the others stay asleep rather than wake to find nothing.
        for (size_t i = 0; i < cuantos; ++i)
            hayTrabajo_.notify_one();
        return true;
    }

    size_t EnMarcha() {
        const std::lock_guard<std::mutex> cerrojo(m_);
        return hilos_.size();
    }

private:
    void Trabajar() {
        std::unique_lock<std::mutex> cerrojo(m_);
        for (;;) {
            hayTrabajo_.wait(cerrojo, [this] { return fin_ || !cola_.empty(); });
            if (fin_)
                return;
            std::shared_ptr<RepartoParalelo> reparto = std::move(cola_.front());
            cola_.pop_front();
            --libres_;
            cerrojo.unlock();
            reparto->Tomar();
            reparto.reset();
            cerrojo.lock();
            ++libres_;
        }
    }

    std::mutex m_;
    std::condition_variable hayTrabajo_;
    std::deque<std::shared_ptr<RepartoParalelo>> cola_; // one entry per offer; a spent one is dropped
    std::vector<std::thread> hilos_;
    size_t libres_ = 0; // workers not running a task
    bool fin_ = false;
};

} // namespace

size_t NucleosUtiles() {
    static const size_t nucleos = [] {
#ifdef __linux__
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0)
            return static_cast<size_t>(CPU_COUNT(&cpus));
#endif
        return static_cast<size_t>(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return nucleos;
}

size_t TrabajadoresEnMarcha() {
    return Reserva::Una().EnMarcha();
}

size_t PartesParalelas(size_t n, size_t minimo) {
    return std::max<size_t>(1, std::min<size_t>({NucleosUtiles(), MaxPartes, n / std::max<size_t>(minimo, 1)}));
}

size_t EnParalelo(size_t n, size_t minimo, const std::function<void(size_t, size_t, size_t)>& trabajo) {
    const size_t partes = PartesParalelas(n, minimo);
    if (partes == 1) {
        trabajo(0, 0, n);
        return 1;
    }
    const auto reparto = std::make_shared<RepartoParalelo>(
        partes, [&trabajo, n, partes](size_t h) { trabajo(h, n * h / partes, n * (h + 1) / partes); });
    Reserva::Una().Ofrecer(reparto, partes - 1);
    reparto->Tomar();
    reparto->Esperar();
    return partes;
}

Encargo::Encargo(std::function<void()> tarea)
    : reparto_(std::make_shared<RepartoParalelo>(1, [t = std::move(tarea)](size_t) { t(); })) {
    if (!Reserva::Una().Ofrecer(reparto_, 1))
        reparto_->Tomar();
}

Encargo::~Encargo() {
    try {
        Esperar();
    } catch (...) {
        // Nobody is left to tell.
    }
}

Encargo& Encargo::operator=(Encargo&& otro) noexcept {
    if (this != &otro) {
        try {
            Esperar();
        } catch (...) {
        }
        reparto_ = std::move(otro.reparto_);
    }
    return *this;
}

void Encargo::Esperar() {
    if (!reparto_)
        return;
    const std::shared_ptr<RepartoParalelo> reparto = std::move(reparto_);
    reparto->Tomar();
    reparto->Esperar();
}
