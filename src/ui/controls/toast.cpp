/*
 * Shows a message over a host widget, fading and sliding it in, and removes it by itself. The
 * constructor starts both the fade and the life timer; when the timer runs out, close() plays the
 * fade backwards and the toast deletes itself at its end. _opacity drives both the painting and
 * the position, so place() runs at each animation step as well as when the host is resized.
 */
#include "ui/controls/toast.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/box_painter.h"
#include "ui/controls/overlay.h"
#include "ui/shell/theme.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

namespace sepal {

namespace {
constexpr int paddingX = tokens::space16;
constexpr int paddingY = tokens::space10;
constexpr int slide = tokens::space8;
} // namespace

Toast::Toast(QWidget *host, const QString &message) : QWidget(host), _message(message) {
    // Clicks pass through to whatever lies under the toast.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(uiFont(tokens::textBody));
    _life.setSingleShot(true);
    _life.setTimerType(Qt::PreciseTimer);
    _life.setInterval(shownMs);
    connect(&_life, &QTimer::timeout, this, &Toast::close);
    _fade.setDuration(fadeMs);
    _fade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _opacity = v.toReal();
        place();
        update();
    });
    connect(&_fade, &QVariantAnimation::finished, this, [this] {
        // The fade-in also ends with this signal, so only a closing toast may be deleted here.
        if (_closing)
            deleteLater();
    });
    setAccessibleText(this, QAccessible::AlertMessage, message);
    host->installEventFilter(this);
    place();
    raise();
    show();
    announce(this);
    _fade.setStartValue(0.0);
    _fade.setEndValue(1.0);
    _fade.start();
    // The time counts from the start of the fade-in: closing begins after 2000 ms and takes
    // another 150 ms.
    _life.start();
}

void Toast::close() {
    if (_closing)
        return;
    _closing = true;
    _life.stop();
    _fade.stop();
    // Closing during the fade-in starts from the opacity reached, say 0.4, so the toast does not
    // flash to full first.
    _fade.setStartValue(_opacity);
    _fade.setEndValue(0.0);
    _fade.start();
}

bool Toast::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void Toast::place() {
    // Real-valued metrics, rounded up: a width rounded down to whole pixels is narrower than the
    // text and wraps its last word.
    const QFontMetricsF metrics(font());
    const QRect host = parentWidget()->rect();
    // Never below 1, so a very narrow host still gives a usable text width.
    const int room = qMax(1, host.width() - 2 * sideMargin - 2 * paddingX);
    const int textWidth = qMin(room, qCeil(metrics.horizontalAdvance(_message)));
    const QRectF textBox =
        metrics.boundingRect(QRectF(0, 0, textWidth, 10000), Qt::TextWordWrap, _message);
    const QSize size(textWidth + 2 * paddingX, qCeil(textBox.height()) + 2 * paddingY);
    // At opacity 0 the toast sits a full slide lower, at 0.5 half of it, and at 1 in its final
    // place.
    const int lift = qRound((1 - _opacity) * slide);
    setGeometry((host.width() - size.width()) / 2,
                host.height() - bottomMargin - size.height() + lift, size.width(), size.height());
}

void Toast::paintEvent(QPaintEvent *) {
    const AppColors colors = AppColors::of(this);
    QPainter painter(this);
    painter.setOpacity(_opacity);
    paintBox(painter, rect(), {.fill = colors.text, .radius = tokens::tileRadius});
    painter.setPen(colors.background);
    painter.setFont(font());
    painter.drawText(rect().adjusted(paddingX, paddingY, -paddingX, -paddingY),
                     Qt::AlignCenter | Qt::TextWordWrap, _message);
}

void showToast(QWidget *context, const QString &message) {
    QWidget *host = overlayHost(context);
    // Only this host's own toasts are closed. They fade out while the new one fades in, and
    // close() does nothing for those already leaving.
    for (Toast *shown : host->findChildren<Toast *>(Qt::FindDirectChildrenOnly))
        shown->close();
    new Toast(host, message);
}

} // namespace sepal
