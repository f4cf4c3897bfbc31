#pragma once

#include <QPointer>
#include <QString>

class QClipboard;
class QMimeData;

namespace sepal::cli {

// Whether this session has a display whose clipboard `clip` can use; selects the Qt platform
// for it (X11 where DISPLAY reaches a server, else Wayland).
bool prepareDisplay();

// One secret on the system clipboard, marked for password-aware clipboard managers as the
// window marks it, and taken off again only while the clipboard still holds it.
class SecretClipboard {
public:
    explicit SecretClipboard(QClipboard *clipboard);

    void copy(const QString &text);
    bool holdsCopy() const;
    // Replaces the copy with an empty text of our own, so a clipboard manager that restores the
    // previous content finds nothing; false when something else was copied since.
    bool clearIfUnchanged();

private:
    QPointer<QClipboard> _clipboard;
    // The data of our write; the clipboard owns it and drops it once replaced.
    QPointer<QMimeData> _written;
};

} // namespace sepal::cli
