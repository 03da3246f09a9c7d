// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// Address texts as a hosts file writes them (inet_pton's forms): IPv4 as four decimal numbers
// without leading zeros; IPv6 in any of its text forms, without a zone.
std::optional<quint32> LeerIPv4(QByteArrayView texto); // host byte order
bool EsDireccionIP(QByteArrayView texto);
