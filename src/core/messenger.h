#pragma once

#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace sepal {

// One call over a method channel: a method name and one argument (an invalid QVariant is none).
struct MethodCall {
    QString method;
    QVariant argument;
};

// The answer to a call: a value, an error with a code and a message, or "no handler for this".
class MethodReply {
public:
    enum class Kind { success, error, notImplemented };

    static MethodReply success(QVariant value = {});
    static MethodReply error(QString code, QString message);
    static MethodReply notImplemented();

    Kind kind() const { return _kind; }
    const QVariant &value() const { return _value; }
    const QString &errorCode() const { return _code; }
    const QString &errorMessage() const { return _message; }

private:
    MethodReply(Kind kind, QVariant value, QString code, QString message);

    Kind _kind;
    QVariant _value;
    QString _code;
    QString _message;
};

using MethodHandler = std::function<QCoro::Task<MethodReply>(MethodCall)>;

// The two ends of every channel.
enum class ChannelSide { application, host };

// Gives a value that shares no storage with the given one. Values of a channel are none, bool,
// int, qint64, QString, QByteArray and QVariantMap of these; any other kind throws
// std::invalid_argument, as the codec could not encode it.
QVariant copyChannelValue(const QVariant &value);

// The in-process messenger that carries calls between the application and the host. Calls are
// delivered on a later turn of the event loop, and every argument and reply is copied on the
// way, so neither end holds the other's data.
class Messenger final {
public:
    Messenger() = default;
    // Handlers are registered with one messenger; a copy would answer calls the original never
    // sees.
    Q_DISABLE_COPY_MOVE(Messenger)

    // The messenger that the host and the application of this process share.
    static Messenger &instance();

    // Installs the handler for calls that reach `side` on `channel`; an empty handler removes it.
    void setHandler(ChannelSide side, const QString &channel, MethodHandler handler);

    // Sends a call to the handler of `to` on `channel`. Without a handler the reply is not
    // implemented.
    QCoro::Task<MethodReply> send(ChannelSide to, QString channel, MethodCall call);

private:
    std::map<std::pair<ChannelSide, QString>, std::shared_ptr<const MethodHandler>> _handlers;
};

// One end of a named channel.
class MethodChannel {
public:
    MethodChannel(QString name, ChannelSide side, Messenger &messenger = Messenger::instance());

    const QString &name() const { return _name; }

    // Calls `method` at the other end.
    QCoro::Task<MethodReply> invokeMethod(QString method, QVariant argument = {}) const;

    // Serves the calls that the other end makes; an empty handler stops serving them.
    void setMethodCallHandler(MethodHandler handler) const;

private:
    QString _name;
    ChannelSide _side;
    Messenger *_messenger;
};

} // namespace sepal
