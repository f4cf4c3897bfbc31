#pragma once

#include "core/messenger.h"

#include <QList>
#include <QMap>
#include <QObject>

#include <functional>
#include <optional>

namespace sepal::test {

// The host's end of "tesk/system" for tests. Every method answers not implemented until a test
// gives it an answer; every call is recorded; replies can be held back to test interleavings.
class FakeSystemHost : public QObject {
    Q_OBJECT
public:
    using Responder = std::function<MethodReply(const QVariant &argument)>;

    FakeSystemHost();
    ~FakeSystemHost() override;

    void answer(const QString &method, Responder responder);
    void answer(const QString &method, const MethodReply &reply);
    void stopAnswering(const QString &method);

    // copySecret and clearSecret as a host with a real clipboard serves them: a change counter,
    // and clearing only while the counter is unchanged.
    void serveClipboard();
    QString clipboardText() const { return _clipboardText; }
    qint64 sequenceNumber() const { return _sequenceNumber; }
    // Something else is copied, as the user would in another program.
    void userCopies(const QString &text);

    // touchWrap, touchUnwrap and biometryStatus as a host with biometric hardware serves them.
    // The sealed form is reversible by this fake only; `domainState` stands for the enrolled
    // fingerprints.
    void serveBiometrics(const std::optional<QString> &domainState);
    // The next touchUnwrap calls answer with this error code (none: with the key).
    void failUnwrapWith(const std::optional<QString> &error) { _unwrapError = error; }
    // The next touchUnwrap calls give back these bytes instead of the wrapped key.
    void unwrapTo(const QByteArray &key) { _unwrapKey = key; }

    // While held, calls are recorded at once but answered only after release().
    void holdReplies() { _held = true; }
    void release();

    const QList<MethodCall> &calls() const { return _calls; }
    QList<QVariant> argumentsOf(const QString &method) const;

    // A call of the host to the application.
    QCoro::Task<MethodReply> callApplication(QString method, QVariant argument = {});

signals:
    void released();

private:
    QCoro::Task<MethodReply> _handle(MethodCall call);

    QMap<QString, Responder> _responders;
    QList<MethodCall> _calls;
    bool _held = false;
    std::optional<QString> _unwrapError;
    std::optional<QByteArray> _unwrapKey;
    QString _clipboardText;
    qint64 _sequenceNumber = 0;
};

} // namespace sepal::test
