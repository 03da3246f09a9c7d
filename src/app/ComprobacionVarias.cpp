// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ComprobacionVarias.h"

#include "hostlist/Ansi.h"
#include "platform/Resolvedor.h"
#include "platform/TNMEcho.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>

#include <functional>
#include <optional>
#include <set>

// Resolves the entries whose address is empty, keeping several lookups in flight while a local
// event loop runs behind the progress dialog. `lanzar` takes indices from `pendientes` and starts
// lookups; each result goes through `terminada`, which stores the address, moves the bar and
// either starts the next lookup or ends the loop. The lambdas hold references to this call's
// locals, so `contexto`, the receiver of the answers, must not outlive them. With nothing pending
// it returns true without a dialog.
bool ComprobacionVarias::Comprobar(std::vector<Entrada>& entradas) {
    std::vector<size_t> pendientes;
    for (size_t i = 0; i < entradas.size(); ++i)
        if (entradas[i].ip.isEmpty())
            pendientes.push_back(i);
    if (pendientes.empty())
        return true;
    const int total = static_cast<int>(pendientes.size());

    QProgressDialog dialogo(dueno_);
    dialogo.setWindowTitle(QStringLiteral("Importar lista"));
    dialogo.setCancelButtonText(QStringLiteral("Cancelar"));
    auto* barra = new QProgressBar(&dialogo);
    barra->setFormat(QStringLiteral("%v de %m"));
    barra->setTextVisible(true);
    dialogo.setBar(barra);
    dialogo.setAutoClose(false);
    dialogo.setAutoReset(false);
    dialogo.setMinimumDuration(0);
    dialogo.setRange(0, total);
    barra->setValue(0);
    dialogo.setWindowModality(Qt::WindowModal);

    // Answers that come after the end (a cancel) find their receiver gone and are dropped.
    QEventLoop bucle;
    QObject contexto;
    int siguiente = 0;
    int hechas = 0;
    std::set<size_t> enCurso; // entry indices, the oldest first
    const auto rotular = [&] {
        if (!enCurso.empty())
            dialogo.setLabelText(QStringLiteral("Comprobando ") + AnsiAUnicode(entradas[*enCurso.begin()].nombre));
    };
    // Set while `lanzar` loops: an entry finished inside the loop must not call `lanzar` again,
    // since the loop itself goes on to the next one.
    bool lanzando = false;
    std::function<void()> lanzar;
    const auto terminada = [&](size_t i, const QByteArray& ip) {
        entradas[i].ip = ip;
        enCurso.erase(i);
        // The bar's own value: the dialog's would run the event loop from inside an answer.
        barra->setValue(++hechas);
        if (hechas == total)
            bucle.quit();
        else if (!lanzando)
            lanzar();
    };
    lanzar = [&] {
        lanzando = true;
        // With 40 pending names, 16 start at once and each later answer makes room for one more.
        while (static_cast<int>(enCurso.size()) < MaximoEnCurso && siguiente < total) {
            const size_t i = pendientes[static_cast<size_t>(siguiente++)];
            enCurso.insert(i);
            const TNMEcho::Inmediata inmediata = TNMEcho::RespuestaInmediata(entradas[i].nombre);
            if (inmediata.fallo || inmediata.direccion) {
                terminada(i, inmediata.direccion.value_or(SinResolver));
                continue;
            }
            const bool empezada = resolvedor_->Resolver(
                entradas[i].nombre, &contexto, [&terminada, i](const Resolvedor::Direcciones& direcciones) {
                    terminada(i, DireccionElegida(direcciones).value_or(SinResolver));
                });
            // A lookup that did not start brings no answer, so it is finished here; otherwise
            // `hechas` would not reach `total`.
            if (!empezada)
                terminada(i, SinResolver);
        }
        lanzando = false;
        rotular();
    };

    QObject::connect(&dialogo, &QProgressDialog::canceled, &bucle, &QEventLoop::quit);
    lanzar();
    // If every name was settled during the launch, quit() has already been called, and it has no
    // effect on a loop not yet running: exec() would then wait on.
    if (hechas < total && !cancelada_) {
        bucle_ = &bucle;
        dialogo.show();
        bucle.exec();
        bucle_ = nullptr;
    }
    return hechas == total && !cancelada_;
}

// The flag makes a Comprobar with names to look up return false even if no loop is running yet;
// nothing in this class clears it.
void ComprobacionVarias::Cancelar() {
    cancelada_ = true;
    if (bucle_)
        bucle_->quit();
}
