#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace sepal {

// An icon of the bundled set (":/icons/<name>.svg"), drawn in `color` at `size` logical pixels
// for a screen of `devicePixelRatio`. Rendered pictures are cached.
QPixmap iconPixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio);

// Whether the bundled set holds an icon of that name.
bool hasIcon(const QString &name);

// Registers the bundled assets (icons, licences, the app mark) with the resource system.
void ensureAssets();

} // namespace sepal
