#include "fake_system_host.h"

#include "core/system_bridge.h"

#include <QCoro/QCoroSignal>
#include <QVariantMap>

namespace sepal::test {

namespace {

// Made anew for each use: the handler set through one of these objects is cleared through another,
// so it goes by channel name and side.
MethodChannel hostEnd() {
    return MethodChannel(SystemBridge::channelName, ChannelSide::host);
}

} // namespace

FakeSystemHost::FakeSystemHost() {
    hostEnd().setMethodCallHandler([this](MethodCall call) { return _handle(std::move(call)); });
}

FakeSystemHost::~FakeSystemHost() {
    // The handler refers to this object, so it is taken away before the object is gone.
    hostEnd().setMethodCallHandler({});
}

void FakeSystemHost::answer(const QString &method, Responder responder) {
    // Replaces an earlier responder for the same method.
    _responders.insert(method, std::move(responder));
}

void FakeSystemHost::answer(const QString &method, const MethodReply &reply) {
    answer(method, [reply](const QVariant &) { return reply; });
}

void FakeSystemHost::stopAnswering(const QString &method) {
    _responders.remove(method);
}

void FakeSystemHost::serveClipboard() {
    answer(QStringLiteral("copySecret"), [this](const QVariant &argument) {
        if (argument.typeId() != QMetaType::QString) {
            return MethodReply::error(QStringLiteral("bad_args"),
                                      QStringLiteral("Expected a string"));
        }
        _clipboardText = argument.toString();
        // The counter goes up first, so the first copy answers 1. A refused argument changes
        // neither text nor counter.
        return MethodReply::success(++_sequenceNumber);
    });
    answer(QStringLiteral("clearSecret"), [this](const QVariant &argument) {
        const bool isNumber =
            argument.typeId() == QMetaType::Int || argument.typeId() == QMetaType::LongLong;
        // Only the low 32 bits are compared: with the counter at 1, both 1 and 4294967297 match.
        // After a copy numbered 1 and a copy by the user the counter is 2, so clearing 1 leaves
        // the user's text alone.
        if (isNumber && argument.toLongLong() >= 0 &&
            quint32(argument.toLongLong()) == quint32(_sequenceNumber)) {
            _clipboardText.clear();
            ++_sequenceNumber;
        }
        // Success also when nothing was cleared.
        return MethodReply::success();
    });
}

namespace {

QByteArray scrambled(QByteArray bytes) {
    for (char &byte : bytes) {
        // Doing this twice gives the bytes back, so wrapping and unwrapping share it: 0x41 becomes
        // 0x1b, then 0x41 again.
        byte = char(byte ^ 0x5a);
    }
    return bytes;
}

} // namespace

void FakeSystemHost::serveBiometrics(const std::optional<QString> &domainState) {
    answer(QStringLiteral("touchWrap"), [](const QVariant &argument) {
        QVariantMap blob;
        blob.insert(QStringLiteral("enclaveKey"), QStringLiteral("enclave-1"));
        blob.insert(QStringLiteral("ephemeralPublicKey"), QStringLiteral("ephemeral-1"));
        blob.insert(QStringLiteral("sealed"),
                    QString::fromLatin1(scrambled(argument.toByteArray()).toBase64()));
        return MethodReply::success(blob);
    });
    answer(QStringLiteral("touchUnwrap"), [this](const QVariant &argument) {
        QVariantMap reply;
        // Read at each call, so a test can change it after serving. The error travels inside a
        // successful reply and takes precedence over replacement bytes.
        if (_unwrapError) {
            reply.insert(QStringLiteral("error"), *_unwrapError);
        } else {
            const QString sealed = argument.toMap().value(QStringLiteral("sealed")).toString();
            reply.insert(QStringLiteral("key"),
                         _unwrapKey.value_or(scrambled(QByteArray::fromBase64(sealed.toLatin1()))));
        }
        return MethodReply::success(reply);
    });
    answer(QStringLiteral("biometryStatus"), [domainState](const QVariant &) {
        QVariantMap status;
        status.insert(QStringLiteral("available"), true);
        // Without a state the entry is missing altogether, not empty. The value is a copy, so
        // changing it takes another serveBiometrics call.
        if (domainState) {
            status.insert(QStringLiteral("domainState"), *domainState);
        }
        return MethodReply::success(status);
    });
}

void FakeSystemHost::userCopies(const QString &text) {
    _clipboardText = text;
    // Makes the number of an earlier copySecret stale.
    ++_sequenceNumber;
}

void FakeSystemHost::release() {
    // Lowered before the signal, so calls that the resumed ones set off are not held in turn.
    _held = false;
    emit released();
}

QList<QVariant> FakeSystemHost::argumentsOf(const QString &method) const {
    QList<QVariant> arguments;
    for (const MethodCall &call : _calls) {
        if (call.method == method) {
            arguments.append(call.argument);
        }
    }
    return arguments;
}

QCoro::Task<MethodReply> FakeSystemHost::callApplication(QString method, QVariant argument) {
    return hostEnd().invokeMethod(std::move(method), std::move(argument));
}

QCoro::Task<MethodReply> FakeSystemHost::_handle(MethodCall call) {
    // Recorded before any wait, so a test can see a call that is still unanswered, and also one
    // that has no responder.
    _calls.append(call);
    if (_held) {
        co_await qCoro(this, &FakeSystemHost::released);
    }
    // Looked up after the wait: an answer set or removed while replies are held applies to the
    // calls already waiting.
    const auto responder = _responders.find(call.method);
    if (responder == _responders.end()) {
        co_return MethodReply::notImplemented();
    }
    co_return (*responder)(call.argument);
}

} // namespace sepal::test
