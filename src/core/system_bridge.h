#pragma once

#include "secret_key.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace sepal {

// An error reply of the host, passed on to the caller unchanged.
class ChannelError : public std::runtime_error {
public:
    ChannelError(QString code, QString message);
    const QString &code() const { return _code; }
    const QString &message() const { return _message; }

private:
    QString _code;
    QString _message;
};

struct BiometryStatus {
    bool available = false;
    // Opaque; the host changes it when the enrolled fingerprints change.
    std::optional<QString> domainState;
    std::optional<QString> error;
};

// Exactly one of the two is set.
struct TouchUnwrapResult {
    std::optional<SecretKey> key;
    std::optional<QString> error;
};

// The application's end of the channel "tesk/system". A method that the host does not serve
// gives the fallback value of each operation, never a failure.
class SystemBridge {
public:
    static inline const QString channelName = QStringLiteral("tesk/system");

    // The clipboard's sequence number right after the write, or none.
    static QCoro::Task<std::optional<qint64>> copySecret(QString text);
    static QCoro::Task<> clearSecret(qint64 sequenceNumber);

    // The host's sealed form of the key, or none. The key is read before the first wait.
    static QCoro::Task<std::optional<QMap<QString, QString>>> touchWrap(const SecretKey &key);
    static QCoro::Task<TouchUnwrapResult> touchUnwrap(QMap<QString, QString> blob);
    static QCoro::Task<BiometryStatus> biometryStatus();

    // Serves the host's calls for the rest of the run: "lock" runs `onLock`; every call, of any
    // name, is answered with success and no value.
    static void listenForLock(std::function<void()> onLock);
};

} // namespace sepal
