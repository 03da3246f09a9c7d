// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FuenteVentana.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

namespace {
// Chooses the windows' font and narrows a substitute until the given texts fit. EsFuenteSustituta
// tells the two fonts apart by this same family name, which is how FuenteAjustada knows to leave
// the preferred one alone.
const QString MsSansSerif = QStringLiteral("MS Sans Serif");
}

QFont FuenteVentana() {
    // By exact family name: fontconfig would otherwise answer with an alias.
    if (QFontDatabase::families().contains(MsSansSerif)) {
        QFont f(MsSansSerif);
        f.setPixelSize(11);
        return f;
    }
    return FuenteSustituta();
}

QFont FuenteSustituta() {
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    // defaultFamily answers for the current style hint, so the hint must be set before.
    f.setFamily(f.defaultFamily());
    f.setPointSize(8);
    return f;
}

bool EsFuenteSustituta(const QFont& fuente) {
    return fuente.family() != MsSansSerif;
}

QFont FuenteAjustada(QFont fuente, const std::vector<Hueco>& huecos) {
    if (!EsFuenteSustituta(fuente))
        return fuente;
    // Goes down from 100 one step at a time, so the widest stretch that fits wins; if none does,
    // the last one tried, 76, stays.
    for (int ancho = QFont::Unstretched; ancho > QFont::Condensed; --ancho) {
        fuente.setStretch(ancho);
        const QFontMetrics fm(fuente);
        if (std::all_of(huecos.begin(), huecos.end(),
                        [&fm](const Hueco& h) { return fm.size(Qt::TextShowMnemonic, h.texto).width() <= h.ancho; }))
            break;
    }
    return fuente;
}
