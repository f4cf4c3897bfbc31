/*
 * Puts one secret at a time on the clipboard and takes it back on request or at destruction.
 * Ownership is judged by the identity of the data object, not by its text, and the sequence number
 * ties a clear request to the copy it was meant for.
 */
#include "clipboard_host.h"

#include <QClipboard>
#include <QMimeData>

namespace sepal {

ClipboardHost::ClipboardHost(QClipboard *clipboard, QObject *parent)
    : QObject(parent), _clipboard(clipboard) {
    if (_clipboard) {
        connect(_clipboard, &QClipboard::dataChanged, this, &ClipboardHost::_onChanged);
    }
}

ClipboardHost::~ClipboardHost() {
    if (_holdsOurSecret())
        _removeOurSecret();
}

MethodReply ClipboardHost::copySecret(const QVariant &argument) {
    if (argument.typeId() != QMetaType::QString) {
        return MethodReply::error(QStringLiteral("bad_args"), QStringLiteral("Expected a string"));
    }
    if (!_clipboard) {
        return MethodReply::error(QStringLiteral("clipboard"),
                                  QStringLiteral("Could not open the clipboard"));
    }
    auto *data = new QMimeData; // the clipboard takes ownership
    data->setText(argument.toString());
    // Clipboard managers (Klipper, and others that follow it) keep this out of their history.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // Set before the write, because dataChanged may arrive during it and _onChanged would then
    // count the same change a second time.
    _written = data;
    _clipboard->setMimeData(data, QClipboard::Clipboard);
    ++_sequenceNumber;
    return MethodReply::success(_sequenceNumber);
}

MethodReply ClipboardHost::clearSecret(const QVariant &argument) {
    const bool isNumber =
        argument.typeId() == QMetaType::Int || argument.typeId() == QMetaType::LongLong;
    const qint64 number = isNumber ? argument.toLongLong() : -1;
    // If copySecret returned 1 and another program then copied something, the number is 2 and a
    // clearSecret with 1 leaves that content alone. An argument that is no number becomes -1 and
    // matches nothing.
    if (number >= 0 && number == _sequenceNumber && _holdsOurSecret()) {
        _removeOurSecret();
    }
    return MethodReply::success();
}

void ClipboardHost::_removeOurSecret() {
    _written = nullptr;
    _clipboard->setText(QString(), QClipboard::Clipboard);
    _clipboard->clear(QClipboard::Clipboard);
}

void ClipboardHost::_onChanged() {
    // Our own write is counted once by copySecret, however the platform reports it.
    if (!_holdsOurSecret()) {
        ++_sequenceNumber;
        _written = nullptr;
    }
}

bool ClipboardHost::_holdsOurSecret() const {
    return _clipboard && _written && _clipboard->mimeData(QClipboard::Clipboard) == _written;
}

} // namespace sepal
