#include "ui/shell/cross_fade.h"

#include <QBackingStore>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <utility>

namespace sepal {

namespace {

constexpr int frameMs = 16;

} // namespace

CrossFade::CrossFade(QWidget *incoming, QImage &picture, int durationMs, QWidget *parent)
    : QWidget(parent), _incoming(incoming), _picture(picture) {
    setObjectName(QStringLiteral("crossFade"));
    // It draws over what the window shows, which must stay: nothing beneath is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent->rect());
    raise();
    show();
    // The incoming screen fills itself in the turn that made it and is pictured a frame later,
    // once the turns between have done its layouts and laid out its lists' first rows: two steps
    // within a frame each instead of one of two.
    auto *later = new QTimer(this);
    later->setSingleShot(true);
    connect(later, &QTimer::timeout, this, [this, durationMs] { _start(durationMs); });
    later->start(frameMs);
}

void CrossFade::_start(int durationMs) {
    if (!_running)
        return;
    if (!_incoming) {
        _finish();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (_picture.size() != pixels)
        _picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    _picture.setDevicePixelRatio(ratio);
    // Opaque, as the window shows it: a screen without a background of its own lies on the
    // shell's.
    _picture.fill(parentWidget()->palette().color(parentWidget()->backgroundRole()));
    _incoming->render(&_picture, QPoint(), QRegion(), QWidget::DrawChildren);
    _pictured = true;
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _progress = value.toReal();
        update();
    });
    connect(animation, &QVariantAnimation::finished, this, &CrossFade::_finish);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CrossFade::_finish() {
    if (!std::exchange(_running, false))
        return;
    hide();
    emit finished();
    deleteLater();
}

void CrossFade::paintEvent(QPaintEvent *) {
    if (!_pictured)
        return;
    QPainter painter(this);
    // A picture taken of the window (not its own pixels) shows the incoming screen.
    QBackingStore *store = backingStore();
    if (!store || redirected(nullptr) != store->paintDevice()) {
        painter.drawImage(QPoint(0, 0), _picture);
        return;
    }
    // The window holds the outgoing screen blended with the picture as far as `_shown`: laying
    // the picture over it at this strength brings it to `_progress`, with no picture of the
    // outgoing screen kept. Every change of `_progress` redraws the whole layer.
    if (_progress <= _shown)
        return;
    painter.setOpacity(_shown >= 1 ? 1 : (_progress - _shown) / (1 - _shown));
    painter.drawImage(QPoint(0, 0), _picture);
    _shown = _progress;
}

// The window's pixels are of the old size: a window resized during the fade shows its live
// screen.
void CrossFade::resizeEvent(QResizeEvent *) {
    if (isVisible() && _running)
        _finish();
}

} // namespace sepal
