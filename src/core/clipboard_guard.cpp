#include "clipboard_guard.h"

#include "system_bridge.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace sepal {

namespace {

// The guard's record: what it put on the clipboard last, and how to recognise it there.
struct GuardState {
    std::optional<QString> lastText;
    std::optional<qint64> sequenceNumber;
    QPointer<QTimer> timer;
    std::shared_ptr<PlainClipboard> plainClipboard;
    std::chrono::milliseconds clearDelay = ClipboardGuard::defaultClearDelay;
};

GuardState &guard() {
    static GuardState state;
    return state;
}

void cancelTimer() {
    if (guard().timer) {
        guard().timer->stop();
    }
}

void startTimer() {
    GuardState &state = guard();
    if (!state.timer) {
        state.timer = new QTimer(QCoreApplication::instance());
        state.timer->setSingleShot(true);
        state.timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(state.timer, &QTimer::timeout, [] { ClipboardGuard::clearNow(); });
    }
    state.timer->start(state.clearDelay);
}

PlainClipboard &plainClipboard() {
    if (!guard().plainClipboard) {
        throw std::logic_error("No toolkit clipboard installed");
    }
    return *guard().plainClipboard;
}

} // namespace

QCoro::Task<> ClipboardGuard::copy(QString text) {
    cancelTimer();
    std::optional<qint64> sequenceNumber;
    try {
        sequenceNumber = co_await SystemBridge::copySecret(text);
    } catch (...) {
        // The earlier secret may still be on the clipboard: it must not wait for a lock.
        if (guard().lastText) {
            startTimer();
        }
        throw;
    }
    if (!sequenceNumber) {
        plainClipboard().setText(text);
    }
    guard().sequenceNumber = sequenceNumber;
    guard().lastText = std::move(text);
    startTimer();
}

QCoro::Task<> ClipboardGuard::clearNow() {
    cancelTimer();
    // Taken before any wait, so a copy that completes meanwhile keeps its own record.
    const std::optional<QString> lastText = std::exchange(guard().lastText, std::nullopt);
    const std::optional<qint64> sequenceNumber =
        std::exchange(guard().sequenceNumber, std::nullopt);
    if (!lastText) {
        co_return;
    }
    if (!sequenceNumber) {
        PlainClipboard &clipboard = plainClipboard();
        if (clipboard.text() == lastText) {
            clipboard.setText(QString());
        }
        co_return;
    }
    co_await SystemBridge::clearSecret(*sequenceNumber);
}

void ClipboardGuard::setPlainClipboard(std::shared_ptr<PlainClipboard> clipboard) {
    guard().plainClipboard = std::move(clipboard);
}

void ClipboardGuard::setClearDelay(std::chrono::milliseconds delay) {
    guard().clearDelay = delay;
}

} // namespace sepal
