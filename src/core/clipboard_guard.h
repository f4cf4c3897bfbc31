#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace sepal {

// The UI toolkit's own plain-text clipboard, provided by the layer that owns the toolkit.
class PlainClipboard {
public:
    virtual ~PlainClipboard() = default;
    // None when the clipboard holds no text.
    virtual std::optional<QString> text() const = 0;
    virtual void setText(const QString &text) = 0;
};

// The one way the application copies to the clipboard. A copied text is removed again after
// `clearDelay` or at the next lock, whichever comes first, and only while the clipboard still
// holds it.
class ClipboardGuard {
public:
    static constexpr std::chrono::milliseconds defaultClearDelay{30'000};

    // Completes when the text is on the clipboard; fails with the host's error reply.
    static QCoro::Task<> copy(QString text);
    static QCoro::Task<> clearNow();

    // Used when the host does not serve copySecret.
    static void setPlainClipboard(std::shared_ptr<PlainClipboard> clipboard);
    static void setClearDelay(std::chrono::milliseconds delay);
};

} // namespace sepal
