#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <optional>

// Address texts as a hosts file writes them (inet_pton's forms): IPv4 as four decimal numbers
// without leading zeros, IPv6 as hexadecimal groups with at most one "::" and an IPv4 tail allowed.
std::optional<quint32> LeerIPv4(QByteArrayView texto); // host byte order
std::optional<std::array<quint8, 16>> LeerIPv6(QByteArrayView texto);
bool EsDireccionIP(QByteArrayView texto);
