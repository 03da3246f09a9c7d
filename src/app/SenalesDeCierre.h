// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in the terminal) become a request to close, handled
// in the event loop like the window manager's close. The handler only writes the signal's number
// to a pipe of our own; nothing of Qt runs inside it.
class SenalesDeCierre : public QObject {
    Q_OBJECT
public:
    explicit SenalesDeCierre(QObject* parent = nullptr);
    ~SenalesDeCierre() override; // the signals get their default action back

    bool Instaladas() const { return instaladas_; }

signals:
    void CierrePedido(int senal);

private:
    QSocketNotifier* aviso_ = nullptr;
    bool instaladas_ = false;
};
