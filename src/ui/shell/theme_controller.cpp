/*
 * Moves a root widget between colour sets with an animation. setBrightness() sets the target, each
 * step blends towards it, and apply() stores the result, restyles the root and then signals.
 */
#include "ui/shell/theme_controller.h"

#include <QWidget>

namespace sepal {

ThemeController::ThemeController(QWidget *root, Brightness brightness)
    : QObject(root), _root(root), _brightness(brightness),
      _colors(AppColors::forBrightness(brightness)) {
    _transition.setDuration(transitionMs);
    _transition.setEasingCurve(QEasingCurve::OutCubic);
    _transition.setStartValue(0.0);
    _transition.setEndValue(1.0);
    connect(&_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &t) {
        apply(AppColors::blend(_from, AppColors::forBrightness(_brightness), t.toReal()));
    });
    apply(_colors);
}

void ThemeController::setBrightness(Brightness brightness) {
    if (brightness == _brightness)
        return;
    _brightness = brightness;
    // Starts from the colours now shown, not from a full set, so a reversal in mid-blend does not
    // jump.
    _from = _colors;
    _transition.stop();
    _transition.start();
}

void ThemeController::apply(const AppColors &colors) {
    _colors = colors;
    if (_root)
        applyColors(_root, colors);
    emit colorsChanged();
}

} // namespace sepal
