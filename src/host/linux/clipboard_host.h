#pragma once

#include "core/messenger.h"

#include <QObject>
#include <QPointer>

class QClipboard;
class QMimeData;

namespace sepal {

// The host's clipboard duties on the system channel: copySecret puts a secret on the clipboard
// marked for password-aware clipboard managers, clearSecret removes it only while nothing else
// has been copied since. The sequence number counts the clipboard's changes.
//
// A secret is removed by first putting an empty text of our own in its place and then giving
// the clipboard up: a clipboard manager that keeps a copy of the last content and offers it
// again once the owner leaves (Wayland compositors, X11 managers) then keeps only that empty
// text. A secret still ours when the host goes is removed the same way, before the toolkit
// hands its clipboard to the desktop's manager at exit.
class ClipboardHost : public QObject {
    Q_OBJECT
public:
    explicit ClipboardHost(QClipboard *clipboard, QObject *parent = nullptr);
    ~ClipboardHost() override;

    MethodReply copySecret(const QVariant &argument);
    MethodReply clearSecret(const QVariant &argument);

    qint64 sequenceNumber() const { return _sequenceNumber; }

private:
    void _onChanged();
    bool _holdsOurSecret() const;
    void _removeOurSecret();

    QPointer<QClipboard> _clipboard;
    // The data of our last write; the clipboard owns it and drops it once replaced.
    QPointer<QMimeData> _written;
    qint64 _sequenceNumber = 0;
};

} // namespace sepal
