#include "platform/FuenteVentana.h"

#include <QFontDatabase>
#include <QStringList>

namespace {
const QString MsSansSerif = QStringLiteral("MS Sans Serif");
}

QFont FuenteVentana() {
    // By exact family name: fontconfig would otherwise answer with an alias.
    if (QFontDatabase::families().contains(MsSansSerif)) {
        QFont f(MsSansSerif);
        f.setPixelSize(11);
        return f;
    }
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    f.setFamily(f.defaultFamily());
    f.setPointSize(8);
    return f;
}

bool EsFuenteSustituta(const QFont& fuente) {
    return fuente.family() != MsSansSerif;
}
