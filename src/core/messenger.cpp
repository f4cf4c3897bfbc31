/*
 * Carries method calls between two sides of one process by looking up a handler under a pair of
 * side and channel name. A MethodChannel keeps its own side: it registers its handler there and
 * sends its calls to the opposite one, both through the Messenger it points to. Arguments, results
 * and error texts are rebuilt on the way. The handler table has no lock, so uses of it must not
 * overlap between threads.
 */
#include "messenger.h"

#include <QByteArray>
#include <QVariantMap>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <stdexcept>

namespace sepal {

MethodReply::MethodReply(Kind kind, QVariant value, QString code, QString message)
    : _kind(kind), _value(std::move(value)), _code(std::move(code)), _message(std::move(message)) {}

MethodReply MethodReply::success(QVariant value) {
    return MethodReply(Kind::success, std::move(value), {}, {});
}

MethodReply MethodReply::error(QString code, QString message) {
    return MethodReply(Kind::error, {}, std::move(code), std::move(message));
}

MethodReply MethodReply::notImplemented() {
    return MethodReply(Kind::notImplemented, {}, {}, {});
}

QVariant copyChannelValue(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::QString: {
        const QString text = value.toString();
        // Returning the QString itself would share its buffer by reference count; building one
        // from pointer and length allocates a new buffer and keeps embedded NULs.
        return QString(text.constData(), text.size());
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QByteArray(bytes.constData(), bytes.size());
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QVariantMap copy;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // The key needs a new buffer as much as the value does. The recursion handles nested
            // maps and throws for an unsupported value at any depth.
            copy.insert(QString(it.key().constData(), it.key().size()),
                        copyChannelValue(it.value()));
        }
        return copy;
    }
    default:
        throw std::invalid_argument("Unsupported channel value");
    }
}

Messenger &Messenger::instance() {
    static Messenger messenger;
    return messenger;
}

void Messenger::setHandler(ChannelSide side, const QString &channel, MethodHandler handler) {
    const auto key = std::make_pair(side, channel);
    if (handler) {
        _handlers[key] = std::make_shared<const MethodHandler>(std::move(handler));
    } else {
        _handlers.erase(key);
    }
}

QCoro::Task<MethodReply> Messenger::send(ChannelSide to, QString channel, MethodCall call) {
    // Copied before the first suspension, so what the caller changes later does not reach the
    // handler. An unsupported argument throws here even when no handler exists, and the caller
    // gets the exception on awaiting the task.
    MethodCall delivered{QString(call.method.constData(), call.method.size()),
                         copyChannelValue(call.argument)};
    // Even a zero wait suspends until the event loop runs the timer, so the handler never runs
    // inside the sender's own call.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));

    // Looked up after the wait: a handler installed or removed in the meantime decides the reply.
    const auto found = _handlers.find(std::make_pair(to, channel));
    if (found == _handlers.end()) {
        co_return MethodReply::notImplemented();
    }
    // Held here so that the handler outlives its own call even if it is replaced meanwhile.
    const std::shared_ptr<const MethodHandler> handler = found->second;
    const MethodReply reply = co_await (*handler)(std::move(delivered));
    switch (reply.kind()) {
    case MethodReply::Kind::success:
        co_return MethodReply::success(copyChannelValue(reply.value()));
    case MethodReply::Kind::error:
        co_return MethodReply::error(
            QString(reply.errorCode().constData(), reply.errorCode().size()),
            QString(reply.errorMessage().constData(), reply.errorMessage().size()));
    case MethodReply::Kind::notImplemented:
        break;
    }
    co_return MethodReply::notImplemented();
}

MethodChannel::MethodChannel(QString name, ChannelSide side, Messenger &messenger)
    : _name(std::move(name)), _side(side), _messenger(&messenger) {}

QCoro::Task<MethodReply> MethodChannel::invokeMethod(QString method, QVariant argument) const {
    const ChannelSide other =
        _side == ChannelSide::application ? ChannelSide::host : ChannelSide::application;
    return _messenger->send(other, _name, MethodCall{std::move(method), std::move(argument)});
}

void MethodChannel::setMethodCallHandler(MethodHandler handler) const {
    _messenger->setHandler(_side, _name, std::move(handler));
}

} // namespace sepal
