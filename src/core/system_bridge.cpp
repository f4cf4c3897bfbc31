/*
 * Turns each operation into a method call on one named channel and checks the loosely typed reply
 * before making a typed result of it. Error replies leave as exceptions, while an unserved method
 * or a value of the wrong type becomes the operation's own fallback. Key bytes cross as plain byte
 * arrays, which a scope guard zeroes afterwards. In the other direction, a handler on the same
 * channel serves the host's lock call.
 */
#include "system_bridge.h"

#include "messenger.h"

#include <QByteArray>
#include <QVariantMap>

#include <sodium.h>

#include <limits>

namespace sepal {

namespace {

MethodChannel channel() {
    return MethodChannel(SystemBridge::channelName, ChannelSide::application);
}

// Error replies travel to the caller as they are; not implemented is left to each operation.
MethodReply passOnErrors(MethodReply reply) {
    // Thrown inside a coroutine, this reaches whoever awaits the operation's task.
    if (reply.kind() == MethodReply::Kind::error) {
        throw ChannelError(reply.errorCode(), reply.errorMessage());
    }
    return reply;
}

// Zeroes key bytes that had to cross the channel as a byte array, once nothing else shares them.
class WipeOnExit {
public:
    explicit WipeOnExit(QByteArray &bytes) : _bytes(bytes) {}
    ~WipeOnExit() {
        if (!_bytes.isEmpty()) {
            // data() detaches an array that is still shared, and then a fresh copy would be zeroed
            // while the original stays. Other holders must therefore be gone before the guard
            // ends.
            sodium_memzero(_bytes.data(), static_cast<std::size_t>(_bytes.size()));
        }
    }
    WipeOnExit(const WipeOnExit &) = delete;
    WipeOnExit &operator=(const WipeOnExit &) = delete;

private:
    QByteArray &_bytes;
};

// A missing key gives an invalid variant, so absent and wrongly typed values both end as none.
// Without the type check, toString would also turn a number into text.
std::optional<QString> textOf(const QVariantMap &map, const QString &key) {
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

// Strict about the type, since toLongLong would also accept a bool or a numeric text.
bool isInteger(const QVariant &value) {
    return value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong;
}

} // namespace

// The base class is initialised before the members, so `message` is read for what() before it is
// moved from.
ChannelError::ChannelError(QString code, QString message)
    : std::runtime_error(message.toStdString()), _code(std::move(code)),
      _message(std::move(message)) {}

// Taken by value, the text lives in the coroutine's frame across the wait. A success without an
// integer also counts as none.
QCoro::Task<std::optional<qint64>> SystemBridge::copySecret(QString text) {
    const MethodReply reply =
        passOnErrors(co_await channel().invokeMethod(QStringLiteral("copySecret"), text));
    if (reply.kind() != MethodReply::Kind::success || !isInteger(reply.value())) {
        co_return std::nullopt;
    }
    co_return reply.value().toLongLong();
}

QCoro::Task<> SystemBridge::clearSecret(qint64 sequenceNumber) {
    // Integers go in the smallest width that holds them; hosts accept both.
    const bool fits = sequenceNumber >= std::numeric_limits<int>::min() &&
                      sequenceNumber <= std::numeric_limits<int>::max();
    // 5 goes out as an int, 3000000000 as a 64-bit integer.
    const QVariant argument =
        fits ? QVariant(static_cast<int>(sequenceNumber)) : QVariant(sequenceNumber);
    // The reply's value is not looked at, so a host without this method passes silently; only an
    // error reply throws.
    passOnErrors(co_await channel().invokeMethod(QStringLiteral("clearSecret"), argument));
}

QCoro::Task<std::optional<QMap<QString, QString>>> SystemBridge::touchWrap(const SecretKey &key) {
    QByteArray bytes(reinterpret_cast<const char *>(key.data()),
                     static_cast<qsizetype>(key.size()));
    // Declared after `bytes` and so destroyed before it, on a normal return and on a thrown
    // ChannelError alike.
    const WipeOnExit wipe(bytes);
    const MethodReply reply =
        passOnErrors(co_await channel().invokeMethod(QStringLiteral("touchWrap"), bytes));
    if (reply.kind() != MethodReply::Kind::success ||
        reply.value().typeId() != QMetaType::QVariantMap) {
        co_return std::nullopt;
    }
    const QVariantMap map = reply.value().toMap();
    // One entry of another type rejects the whole map, so a partial blob is never returned. An
    // empty map gives an empty blob, not none.
    QMap<QString, QString> blob;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The blob is stored as a map of texts; anything else could not be handed back.
        if (it.value().typeId() != QMetaType::QString) {
            co_return std::nullopt;
        }
        blob.insert(it.key(), it.value().toString());
    }
    co_return blob;
}

QCoro::Task<TouchUnwrapResult> SystemBridge::touchUnwrap(QMap<QString, QString> blob) {
    QVariantMap request;
    for (auto it = blob.cbegin(); it != blob.cend(); ++it) {
        request.insert(it.key(), it.value());
    }
    // Inserted after the blob's entries, so it replaces one that has the same name.
    request.insert(QStringLiteral("reason"), QStringLiteral("membuka vault"));

    MethodReply reply =
        passOnErrors(co_await channel().invokeMethod(QStringLiteral("touchUnwrap"), request));
    // Has to be tested before `reply` is overwritten below, which loses its kind.
    if (reply.kind() == MethodReply::Kind::notImplemented) {
        co_return TouchUnwrapResult{std::nullopt, QStringLiteral("not_available")};
    }
    QVariantMap map = reply.value().toMap();
    reply = MethodReply::success(); // drop the reply's share of the key bytes before wiping
    if (map.value(QStringLiteral("key")).typeId() == QMetaType::QByteArray) {
        // take removes the map's own reference to the key bytes, where value would leave one
        // behind.
        QByteArray bytes = map.take(QStringLiteral("key")).toByteArray();
        const WipeOnExit wipe(bytes);
        // Copies the bytes into guarded memory, so the returned key stays whole when the guard
        // zeroes the array.
        SecretKey key(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                      static_cast<std::size_t>(bytes.size()));
        co_return TouchUnwrapResult{std::move(key), std::nullopt};
    }
    // Without key bytes the host's error text is passed on. A reply with neither, or one that is
    // not a map, ends as "failed", so one of the two is set on every path.
    co_return TouchUnwrapResult{
        std::nullopt, textOf(map, QStringLiteral("error")).value_or(QStringLiteral("failed"))};
}

QCoro::Task<BiometryStatus> SystemBridge::biometryStatus() {
    const MethodReply reply =
        passOnErrors(co_await channel().invokeMethod(QStringLiteral("biometryStatus")));
    if (reply.kind() == MethodReply::Kind::notImplemented) {
        co_return BiometryStatus{false, std::nullopt, QStringLiteral("not_available")};
    }
    const QVariantMap map = reply.value().toMap();
    const QVariant available = map.value(QStringLiteral("available"));
    // Only a real bool that is true counts; toBool alone would also accept a 1 or the text "true".
    co_return BiometryStatus{available.typeId() == QMetaType::Bool && available.toBool(),
                             textOf(map, QStringLiteral("domainState")),
                             textOf(map, QStringLiteral("error"))};
}

void SystemBridge::listenForLock(std::function<void()> onLock) {
    channel().setMethodCallHandler(
        [onLock = std::move(onLock)](MethodCall call) -> QCoro::Task<MethodReply> {
            // Calling an empty std::function would throw, so one is skipped. onLock runs to its
            // end before the success reply is made.
            if (call.method == QLatin1String("lock") && onLock) {
                onLock();
            }
            co_return MethodReply::success();
        });
}

} // namespace sepal
