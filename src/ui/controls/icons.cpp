/*
 * Renders the bundled SVG icons into tinted pixmaps and keeps two stores: the file's bytes by
 * name, and the finished pictures by name, colour, size and pixel ratio. A request is answered
 * from the pictures if possible, else drawn from the bytes, and the resource is read only the
 * first time a name is drawn.
 */
#include "ui/controls/icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

// The resources live in a static library: their registration has to be referenced to be linked.
static void initAssetResources() {
    // The macro must be used outside any namespace, hence the global function.
    Q_INIT_RESOURCE(assets);
}

namespace sepal {

namespace {

QString iconPath(const QString &name) {
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

} // namespace

void ensureAssets() {
    static const bool initialised = [] {
        initAssetResources();
        return true;
    }();
    Q_UNUSED(initialised);
}

bool hasIcon(const QString &name) {
    ensureAssets();
    return QFile::exists(iconPath(name));
}

QPixmap iconPixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio) {
    ensureAssets();
    static QHash<QString, QByteArray> sources;
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(name, color.name(QColor::HexArgb))
                            .arg(size)
                            .arg(devicePixelRatio);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    auto source = sources.constFind(name);
    if (source == sources.constEnd()) {
        QFile file(iconPath(name));
        // A name that cannot be opened is stored as empty bytes and gives a transparent pixmap,
        // without trying the file again.
        source =
            sources.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    QByteArray svg = *source;
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    // The tint above carries no alpha, so translucency becomes an opacity on the SVG element:
    // alpha 128 gives about 0.5.
    if (color.alpha() < 255)
        svg.replace("<svg", QStringLiteral("<svg opacity=\"%1\"").arg(color.alphaF()).toLatin1());

    // Size 16 at ratio 2 makes 32 by 32 device pixels; the ratio is set only after painting, so
    // the drawing works in device pixels.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace sepal
