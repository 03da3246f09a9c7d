// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

// Tests put their own piece in the place of one of the program's while one of these lives. The one
// before it comes back when it goes, so a fixture inside another leaves the outer one's.
template <typename T> class SustitucionTemporal {
public:
    SustitucionTemporal(T& lugar, T sustituto) : lugar_(lugar), anterior_(std::exchange(lugar, std::move(sustituto))) {}
    ~SustitucionTemporal() { lugar_ = std::move(anterior_); }
    SustitucionTemporal(const SustitucionTemporal&) = delete;
    SustitucionTemporal& operator=(const SustitucionTemporal&) = delete;

private:
    T& lugar_;
    T anterior_;
};
