// SPDX-License-Identifier: GPL-3.0-or-later
// Another program on the same display, for the end-to-end tests:
//   otro_programa arrastrar [--texto TEXTO] [--url URL]...
//       shows a small window titled "Otro programa"; a left press on it starts a drag carrying the
//       text and the URLs, offering a copy. It prints the action the drop took ("copia" or
//       "ninguna") and ends at once, as a program may once its drag is over.
//   otro_programa cerrar VENTANA
//       asks the window (its X11 id) to close as a window manager does (WM_DELETE_WINDOW).
//   otro_programa mudo DIRECCION
//       a name server at DIRECCION (IPv4, port 53) that never answers, until it is ended; it prints
//       a line for each query.
#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class Origen : public QWidget {
public:
    explicit Origen(QStringList argumentos) : argumentos_(std::move(argumentos)) {}

protected:
    void mousePressEvent(QMouseEvent* evento) override {
        if (evento->button() != Qt::LeftButton)
            return;
        auto* datos = new QMimeData;
        QList<QUrl> urls;
        for (qsizetype i = 0; i + 1 < argumentos_.size(); i += 2) {
            if (argumentos_[i] == QLatin1String("--texto"))
                datos->setText(argumentos_[i + 1]);
            else if (argumentos_[i] == QLatin1String("--url"))
                urls << QUrl(argumentos_[i + 1]);
        }
        if (!urls.isEmpty())
            datos->setUrls(urls);
        auto* arrastre = new QDrag(this);
        arrastre->setMimeData(datos);
        const Qt::DropAction accion = arrastre->exec(Qt::CopyAction);
        std::printf("%s\n", accion == Qt::CopyAction ? "copia" : "ninguna");
        std::fflush(stdout);
        QApplication::quit();
    }

private:
    QStringList argumentos_;
};

xcb_atom_t Atomo(xcb_connection_t* c, const char* nombre) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(nombre)), nombre), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

int Cerrar(const char* ventana) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "otro_programa: no display\n");
        return 1;
    }
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = static_cast<xcb_window_t>(std::strtoul(ventana, nullptr, 0));
    m.type = Atomo(c, "WM_PROTOCOLS");
    m.data.data32[0] = Atomo(c, "WM_DELETE_WINDOW");
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_send_event_checked(c, 0, m.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m)));
    const int estado = error ? 1 : 0;
    if (error)
        std::fprintf(stderr, "otro_programa: the close request was refused (X error %d)\n", error->error_code);
    std::free(error);
    xcb_disconnect(c);
    return estado;
}

// Bound, so queries are taken in (no "port unreachable" ends them); each is said on a line and
// never answered.
int Mudo(const char* direccion) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(53);
    if (s < 0 || ::inet_pton(AF_INET, direccion, &a.sin_addr) != 1 ||
        ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        std::perror("otro_programa: mudo");
        return 1;
    }
    char consulta[512];
    for (;;)
        if (::recv(s, consulta, sizeof consulta, 0) >= 0) {
            std::printf("consulta\n");
            std::fflush(stdout);
        }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "cerrar") == 0)
        return Cerrar(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "mudo") == 0)
        return Mudo(argv[2]);
    if (argc < 2 || std::strcmp(argv[1], "arrastrar") != 0) {
        std::fprintf(
            stderr,
            "usage: otro_programa arrastrar [--texto TEXTO] [--url URL]... | cerrar VENTANA | mudo DIRECCION\n");
        return 2;
    }
    QApplication aplicacion(argc, argv);
    Origen origen(QApplication::arguments().mid(2));
    origen.setWindowTitle(QStringLiteral("Otro programa"));
    origen.setGeometry(0, 0, 100, 100);
    origen.show();
    return aplicacion.exec();
}
