// SPDX-License-Identifier: GPL-3.0-or-later
// Takes one kind of the folder's lock once, without waiting, and says whether it got it; holds it for
// the given milliseconds if so. For the tests that run it on two mounts of one network folder.
//   tomar_cerrojo byte|fichero|carpeta|barrido FOLDER MS
// byte: the byte-range lock on the lock file alone; fichero: the exclusive lock file alone;
// carpeta: what a change takes (both, where the byte-range lock stays on the client); barrido: what
// a sweep takes.
#include "hostlist/BloqueoCarpeta.h"
#include "hostlist/CerrojoFichero.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool TomarByte(const QString& carpeta) {
    const int d = ::open(QFile::encodeName(carpeta + QLatin1Char('/') + BloqueoCarpeta::NombreFichero).constData(),
                         O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (d < 0)
        return false;
    flock l{};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_len = 1;
    return ::fcntl(d, F_OFD_SETLK, &l) == 0; // the descriptor stays open, and the lock held, until exit
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s byte|fichero|carpeta|barrido FOLDER MS\n", argv[0]);
        return 2;
    }
    const QString carpeta = QFile::decodeName(argv[2]);
    const unsigned ms = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
    bool tomado = false;
    std::unique_ptr<CerrojoFichero> fichero;
    std::unique_ptr<BloqueoCarpeta> bloqueo;
    std::unique_ptr<BloqueoCarpeta::Cambio> cambio;
    if (std::strcmp(argv[1], "byte") == 0) {
        tomado = TomarByte(carpeta);
    } else if (std::strcmp(argv[1], "fichero") == 0) {
        fichero = std::make_unique<CerrojoFichero>(carpeta + QLatin1Char('/') + BloqueoCarpeta::NombreCambioRed);
        tomado = fichero->Intentar() == CerrojoFichero::Resultado::Tomado;
    } else {
        bloqueo = std::make_unique<BloqueoCarpeta>(carpeta + QStringLiteral("/IP_Data.dat"));
        if (std::strcmp(argv[1], "barrido") == 0) {
            tomado = bloqueo->TomarBarrido();
        } else {
            cambio = std::make_unique<BloqueoCarpeta::Cambio>(*bloqueo);
            tomado = cambio->Intentar();
        }
    }
    std::printf("%s\n", tomado ? "tomado" : "ocupado");
    std::fflush(stdout);
    if (tomado)
        ::usleep(ms * 1000);
    return 0;
}
