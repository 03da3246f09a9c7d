// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SenalesDeCierre.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Senales[] = {SIGTERM, SIGINT, SIGHUP};

// One pair for the process: a signal handler has no object to reach.
int extremos[2] = {-1, -1};

void AlRecibir(int senal) {
    const int guardado = errno;
    const unsigned char byte = static_cast<unsigned char>(senal);
    // Non-blocking: a pipe full of requests already says enough.
    [[maybe_unused]] const ssize_t n = ::write(extremos[1], &byte, 1);
    errno = guardado;
}

} // namespace

SenalesDeCierre::SenalesDeCierre(QObject* parent) : QObject(parent) {
    if (extremos[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, extremos) != 0) {
        std::perror("tolvena: socketpair");
        return;
    }
    aviso_ = new QSocketNotifier(extremos[0], QSocketNotifier::Read, this);
    connect(aviso_, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        int ultima = 0;
        while (::read(extremos[0], &byte, 1) == 1)
            ultima = byte;
        if (ultima != 0)
            emit CierrePedido(ultima);
    });
    struct sigaction accion {};
    accion.sa_handler = AlRecibir;
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = SA_RESTART;
    for (const int s : Senales) {
        // A signal ignored when we started (nohup, a background job of a script) stays ignored.
        struct sigaction antes {};
        if (::sigaction(s, nullptr, &antes) == 0 && antes.sa_handler == SIG_IGN)
            continue;
        ::sigaction(s, &accion, nullptr);
    }
    instaladas_ = true;
}

SenalesDeCierre::~SenalesDeCierre() {
    if (!instaladas_)
        return;
    struct sigaction porDefecto {};
    porDefecto.sa_handler = SIG_DFL;
    sigemptyset(&porDefecto.sa_mask);
    for (const int s : Senales) {
        struct sigaction ahora {};
        if (::sigaction(s, nullptr, &ahora) == 0 && ahora.sa_handler == AlRecibir)
            ::sigaction(s, &porDefecto, nullptr);
    }
}
