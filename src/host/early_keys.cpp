/*
 * Queues the window's key events through an event filter, then replays them in order once the
 * first screen is shown.
 */
#include "early_keys.h"

#include "startup_milestones.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace sepal {

EarlyKeys::EarlyKeys(QWidget &window, StartupMilestones &milestones) : _window(window) {
    // With no control focused the window itself receives the keys.
    window.installEventFilter(this);
    connect(&milestones, &StartupMilestones::firstScreenShown, this, &EarlyKeys::release);
}

EarlyKeys::~EarlyKeys() {
    if (_holding)
        _window.removeEventFilter(this);
}

void EarlyKeys::release() {
    if (!_holding)
        return;
    _holding = false;
    // The filter goes before the replay: a key that the focused control ignores travels up to the
    // window, where the filter would swallow it.
    _window.removeEventFilter(this);
    const auto held = std::move(_held);
    for (const auto &key : held) {
        // Asked again for each key, since a replayed key such as Tab can move the focus.
        QWidget *focused = _window.focusWidget();
        if (!focused)
            break;
        QCoreApplication::sendEvent(focused, key.get());
    }
}

bool EarlyKeys::eventFilter(QObject *watched, QEvent *event) {
    if (watched != &_window ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    // Presses and releases count separately; beyond the limit they are swallowed too.
    if (_held.size() < maxHeld)
        _held.emplace_back(static_cast<QKeyEvent *>(event)->clone());
    return true;
}

} // namespace sepal
