// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Windows-1252, the code page of the stored files. Every byte maps to one code point and back
// (the five bytes the code page leaves undefined map to the C1 controls of the same value), so a
// text read from the file and shown in a widget comes back byte for byte.
QString AnsiAUnicode(const QByteArray& ansi);
char16_t CaracterAnsi(char byte);              // one byte of it
QByteArray UnicodeAAnsi(const QString& texto); // characters the code page lacks become '?'
bool RepresentableEnAnsi(const QString& texto);

// A host name as the name service and hosts files take it: ASCII as it stands, anything else in its
// IDNA form; none when it has no such form.
std::optional<QByteArray> NombreAscii(const QByteArray& ansi);
