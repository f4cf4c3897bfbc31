/*
 * Draws the product's branding: the mark as an image, the tagline as spaced text and the maker's
 * line as two runs in different fonts. The image passes through two caches, the full-size pixmap
 * kept by appMarkPixmap() and a table of scaled copies shared by every AppMark. The maker's line
 * starts as inert text, and makeLink() turns on the focus and mouse handling that its constructor
 * turned off.
 */
#include "ui/controls/app_mark.h"

#include "ui/controls/design_tokens.h"
#include "ui/controls/icons.h"
#include "ui/shell/theme.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace sepal {

const QString ProductTagline::text = QStringLiteral("PASSWORD MANAGER");
const QString DeveloperMark::maker = QStringLiteral("Lumewright");

QPixmap appMarkPixmap() {
    // The first call decodes and later calls return the same pixmap. A failed read leaves a null
    // pixmap, which is kept as well and not tried again. Pixmaps need the GUI application to
    // exist, so no call may come before it.
    static const QPixmap mark = [] {
        ensureAssets();
        // Read as PNG outright: left to guess, the reader first loads every image plug-in of the
        // system to ask it about the file, milliseconds before the first screen is drawn.
        QImageReader reader(QStringLiteral(":/app_mark.png"), "png");
        reader.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(reader.read());
    }();
    return mark;
}

AppMark::AppMark(int size, QWidget *parent) : QWidget(parent) {
    setFixedSize(size, size);
    // Decoded while the screen is built, before its text needs the fonts, which may still be
    // loading on another thread at start-up.
    appMarkPixmap();
}

void AppMark::paintEvent(QPaintEvent *) {
    // Scaled once per size and screen density, so that repaints only copy pixels.
    static QHash<QString, QPixmap> scaled;
    const qreal ratio = devicePixelRatioF();
    // The width alone stands for the size because the mark is a fixed square. A mark 96 wide at a
    // ratio of 2 has the key "96@2" and a pixmap of 192 by 192 pixels.
    const QString key = QStringLiteral("%1@%2").arg(width()).arg(ratio);
    auto found = scaled.constFind(key);
    if (found == scaled.constEnd()) {
        QPixmap pixmap =
            appMarkPixmap().scaled(size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Without the ratio those 192 pixels would be drawn as 192 logical units, twice the
        // widget's width.
        pixmap.setDevicePixelRatio(ratio);
        found = scaled.insert(key, pixmap);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, *found);
}

ProductTagline::ProductTagline(int size, QWidget *parent) : QWidget(parent) {
    QFont font = uiFont(size, QFont::Medium);
    // The spacing is absolute and grows with the size: 10 gives 2.8 pixels after each letter. The
    // size hint measures with this same font, so it includes the spacing.
    font.setLetterSpacing(QFont::AbsoluteSpacing, size * 0.28);
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ProductTagline::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text), fontMetrics().height()};
}

void ProductTagline::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(AppColors::of(this).textFaint);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text);
}

DeveloperMark::DeveloperMark(int size, QWidget *parent)
    : TapButton(parent), _byFont(uiFont(size)), _makerFont(makerFont(qRound(size * 1.35))) {
    setText(QStringLiteral("by ") + maker);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Until makeLink() is called, Tab skips the mark and mouse events go to whatever lies beneath
    // it.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DeveloperMark::makeLink(const QString &tooltip) {
    _link = true;
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

QAccessible::Role DeveloperMark::accessibleRole() const {
    return _link ? QAccessible::Button : QAccessible::StaticText;
}

QSize DeveloperMark::sizeHint() const {
    const QFontMetrics by(_byFont);
    const QFontMetrics name(_makerFont);
    return {by.horizontalAdvance(QStringLiteral("by ")) + name.horizontalAdvance(maker),
            qMax(by.height(), name.height())};
}

// The two runs are measured as in sizeHint(), so at the hinted width they start at x = 0, and
// extra width is split between both sides.
void DeveloperMark::paintEvent(QPaintEvent *) {
    const AppColors colors = AppColors::of(this);
    const QFontMetrics by(_byFont);
    const QFontMetrics name(_makerFont);
    const QString prefix = QStringLiteral("by ");
    const int total = by.horizontalAdvance(prefix) + name.horizontalAdvance(maker);
    const int x = (width() - total) / 2;
    // Both runs share one baseline.
    const int baseline = (height() + name.ascent() - name.descent()) / 2;
    QPainter painter(this);
    paintFocusRing(painter, rect(), tokens::controlRadius);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(_byFont);
    painter.setPen(colors.textFaint);
    painter.drawText(x, baseline, prefix);
    painter.setFont(_makerFont);
    painter.setPen(colors.textMuted);
    painter.drawText(x + by.horizontalAdvance(prefix), baseline, maker);
}

} // namespace sepal
