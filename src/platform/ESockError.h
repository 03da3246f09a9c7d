// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>

// A host lookup that failed. Its text is never shown to the user.
class ESockError : public std::runtime_error {
public:
    explicit ESockError(const char* mensaje = "Host Lookup Failed") : std::runtime_error(mensaje) {}
};
