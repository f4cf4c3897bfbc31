/*
 * Keeps one current brightness, taken from the desktop's own setting when it answers and from the
 * application palette otherwise. The palette event and the desktop's signal both end in update(),
 * which stores and announces a value only when it differs.
 */
#include "ui/shell/system_appearance.h"

#include "ui/shell/desktop_look.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace sepal {

SystemAppearance::SystemAppearance(QObject *parent) : QObject(parent) {
    _brightness = fromPalette();
    if (DesktopLook *look = desktopLook()) {
        if (const auto fromSystem = look->brightness()) {
            _brightness = *fromSystem;
            _systemDecides = true;
        }
        // Connected even when the look gave no brightness, since it may answer after a later
        // change.
        connect(look, &DesktopLook::changed, this, &SystemAppearance::onSystemChanged);
    }
    QCoreApplication::instance()->installEventFilter(this);
}

bool SystemAppearance::eventFilter(QObject *watched, QEvent *event) {
    // A filter on the application sees the events of other objects too, hence the check on
    // watched.
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange && !_systemDecides)
        update(fromPalette());
    return QObject::eventFilter(watched, event);
}

void SystemAppearance::onSystemChanged() {
    if (const auto brightness = desktopLook()->brightness()) {
        _systemDecides = true;
        update(*brightness);
    } else {
        _systemDecides = false;
        update(fromPalette());
    }
}

void SystemAppearance::update(Brightness brightness) {
    if (brightness == _brightness)
        return;
    _brightness = brightness;
    emit brightnessChanged(brightness);
}

Brightness SystemAppearance::fromPalette() {
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() <
                   palette.color(QPalette::WindowText).lightness()
               ? Brightness::dark
               : Brightness::light;
}

} // namespace sepal
