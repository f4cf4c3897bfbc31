/*
 * Exercises the calls between the application and its system host, from the raw Messenger up to
 * SystemBridge and a real vault. A MethodChannel reaches the handler set on the other side under
 * the same channel name. The SystemBridge tests put a FakeSystemHost in place first, give it a
 * reply, run one operation to its end with awaitTask, and then check both the result and the
 * arguments the host recorded. The last two tests go the other way, with the host calling the
 * application to lock.
 */
#include "await_task.h"
#include "core/messenger.h"
#include "core/system_bridge.h"
#include "fake_system_host.h"
#include "vault_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

using sepal::BiometryStatus;
using sepal::ChannelError;
using sepal::ChannelSide;
using sepal::Messenger;
using sepal::MethodCall;
using sepal::MethodChannel;
using sepal::MethodReply;
using sepal::SecretKey;
using sepal::SystemBridge;
using sepal::test::awaitTask;
using sepal::test::FakeSystemHost;

namespace {

// Fills 32 bytes with i * 7 + 1, that is 1, 8, 15 up to 218. The values fit a byte, differ from
// each other and are not zero, so a shifted, cut or blank key cannot pass for this one.
SecretKey sampleKey() {
    SecretKey key(32);
    for (std::size_t i = 0; i < key.size(); ++i) {
        key.data()[i] = std::uint8_t(i * 7 + 1);
    }
    return key;
}

// Runs one bridge operation, ignoring its value; the call is what the host records.
void runOperation(const QString &operation) {
    // The names must match the rows of errorRepliesReachTheCaller_data. A name not listed here
    // falls through to the last branch and runs biometryStatus, so a new operation needs its own
    // branch.
    if (operation == QLatin1String("copySecret")) {
        awaitTask(SystemBridge::copySecret(QStringLiteral("s3cret")));
    } else if (operation == QLatin1String("clearSecret")) {
        awaitTask(SystemBridge::clearSecret(7));
    } else if (operation == QLatin1String("touchWrap")) {
        awaitTask(SystemBridge::touchWrap(sampleKey()));
    } else if (operation == QLatin1String("touchUnwrap")) {
        awaitTask(SystemBridge::touchUnwrap({}));
    } else {
        awaitTask(SystemBridge::biometryStatus());
    }
}

// Builds the argument and reply maps in one expression. A key given twice keeps its last value,
// because insert() replaces.
QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> members) {
    QVariantMap result;
    for (const auto &[key, value] : members) {
        result.insert(key, value);
    }
    return result;
}

} // namespace

class TestSystemBridge : public QObject {
    Q_OBJECT
private slots:
    void messengerAnswersNotImplementedWithoutHandler() {
        Messenger messenger;
        const MethodChannel app(QStringLiteral("c"), ChannelSide::application, messenger);
        // With nobody listening on the host side the call must still finish, with a reply of its
        // own kind instead of an error or an endless wait.
        QCOMPARE(awaitTask(app.invokeMethod(QStringLiteral("m"))).kind(),
                 MethodReply::Kind::notImplemented);
    }

    void messengerCopiesValuesBothWays() {
        Messenger messenger;
        const MethodChannel app(QStringLiteral("c"), ChannelSide::application, messenger);
        const MethodChannel host(QStringLiteral("c"), ChannelSide::host, messenger);
        const QByteArray sent("abc");
        const QByteArray answer("xyz");
        QByteArray received;
        // The handler captures the locals by reference, so they must outlive the call. The
        // co_return makes it a coroutine, as the Task return type requires, although it has
        // nothing to wait for.
        host.setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodReply> {
            received = call.argument.toMap().value(QStringLiteral("bytes")).toByteArray();
            co_return MethodReply::success(answer);
        });
        const MethodReply reply = awaitTask(
            app.invokeMethod(QStringLiteral("m"), map({{QStringLiteral("bytes"), sent}})));
        QCOMPARE(received, sent);
        // QByteArray shares its buffer between copies, so a value merely passed along would keep
        // the same address. A different address with equal content proves a real copy; the reply
        // is checked the same way below.
        QVERIFY(received.constData() != sent.constData());
        QCOMPARE(reply.value().toByteArray(), answer);
        QVERIFY(reply.value().toByteArray().constData() != answer.constData());
    }

    void messengerRefusesValuesTheCodecCannotCarry() {
        Messenger messenger;
        const MethodChannel app(QStringLiteral("c"), ChannelSide::application, messenger);
        // A double has no place in the codec. Both the call and the wait stand inside the macro,
        // so the exception is caught whichever of the two raises it.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 awaitTask(app.invokeMethod(QStringLiteral("m"), 1.5)));
    }

    void notImplementedGivesFallbacks() {
        FakeSystemHost host;
        QCOMPARE(awaitTask(SystemBridge::copySecret(QStringLiteral("x"))), std::nullopt);
        // There is no value to compare here; the check is that a reply of "not implemented" does
        // not throw, unlike an error reply.
        awaitTask(SystemBridge::clearSecret(3));
        QCOMPARE(awaitTask(SystemBridge::touchWrap(sampleKey())), std::nullopt);
        const auto unwrapped = awaitTask(SystemBridge::touchUnwrap({}));
        QVERIFY(!unwrapped.key);
        QCOMPARE(unwrapped.error, QStringLiteral("not_available"));
        const BiometryStatus status = awaitTask(SystemBridge::biometryStatus());
        QVERIFY(!status.available);
        QCOMPARE(status.domainState, std::nullopt);
        QCOMPARE(status.error, QStringLiteral("not_available"));
        // Five recorded calls show that the fallbacks come from the host's replies and not from
        // skipping the host.
        QCOMPARE(host.calls().size(), 5);
    }

    void errorRepliesReachTheCaller_data() {
        QTest::addColumn<QString>("operation");
        for (const char *operation :
             {"copySecret", "clearSecret", "touchWrap", "touchUnwrap", "biometryStatus"}) {
            QTest::newRow(operation) << QString::fromLatin1(operation);
        }
    }

    void errorRepliesReachTheCaller() {
        QFETCH(QString, operation);
        FakeSystemHost host;
        // The same code and message serve each operation, so the bridge must pass them on
        // untouched instead of mapping them to a fallback.
        host.answer(operation, MethodReply::error(QStringLiteral("clipboard"),
                                                  QStringLiteral("Could not open the clipboard")));
        try {
            runOperation(operation);
            // Reached only when nothing was thrown. An exception of another type would not be
            // caught below and fails the test as well.
            QFAIL("the error reply was swallowed");
        } catch (const ChannelError &error) {
            QCOMPARE(error.code(), QStringLiteral("clipboard"));
            QCOMPARE(error.message(), QStringLiteral("Could not open the clipboard"));
        }
        // Exactly one call: the error did not make the bridge try again.
        QCOMPARE(host.argumentsOf(operation).size(), 1);
    }

    void copySecretGivesTheSequenceNumber_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        // 0x100000005 is 4294967301; cut to 32 bits it would become 5, so this row fails if the
        // number passes through an int.
        QTest::newRow("64-bit") << QVariant(qint64(0x1'0000'0005))
                                << std::optional<qint64>(0x1'0000'0005);
        // A small number arrives as an int and not as a qint64, and must be accepted too.
        QTest::newRow("32-bit") << QVariant(42) << std::optional<qint64>(42);
        // Success without a value is a valid reply and gives no sequence number, the same result
        // as "not implemented".
        QTest::newRow("no value") << QVariant() << std::optional<qint64>();
    }

    void copySecretGivesTheSequenceNumber() {
        QFETCH(QVariant, value);
        QFETCH(std::optional<qint64>, expected);
        FakeSystemHost host;
        host.answer(QStringLiteral("copySecret"), MethodReply::success(value));
        QCOMPARE(awaitTask(SystemBridge::copySecret(QStringLiteral("pw"))), expected);
        QCOMPARE(host.argumentsOf(QStringLiteral("copySecret")).value(0).typeId(),
                 QMetaType::QString);
    }

    void clearSecretSendsTheSmallestInteger_data() {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<int>("type");
        // 2147483647 is the largest 32-bit signed integer and goes out as Int; one more no longer
        // fits and goes out as LongLong.
        QTest::newRow("fits 32 bits") << qint64(2'147'483'647) << int(QMetaType::Int);
        QTest::newRow("needs 64 bits") << qint64(2'147'483'648) << int(QMetaType::LongLong);
    }

    void clearSecretSendsTheSmallestInteger() {
        QFETCH(qint64, number);
        QFETCH(int, type);
        FakeSystemHost host;
        host.answer(QStringLiteral("clearSecret"), MethodReply::success());
        awaitTask(SystemBridge::clearSecret(number));
        // value(0) gives an invalid QVariant if no call was recorded, so a missing call fails the
        // type check below instead of reading past the list.
        const QVariant sent = host.argumentsOf(QStringLiteral("clearSecret")).value(0);
        QCOMPARE(sent.typeId(), type);
        QCOMPARE(sent.toLongLong(), number);
    }

    void touchWrapSendsTheKeyAndGivesTheMap() {
        FakeSystemHost host;
        const QVariantMap blob = map({{QStringLiteral("enclaveKey"), QStringLiteral("e")},
                                      {QStringLiteral("ephemeralPublicKey"), QStringLiteral("p")},
                                      {QStringLiteral("sealed"), QStringLiteral("s")}});
        host.answer(QStringLiteral("touchWrap"), MethodReply::success(blob));
        const SecretKey key = sampleKey();
        const auto wrapped = awaitTask(SystemBridge::touchWrap(key));
        QVERIFY(wrapped);
        QCOMPARE(wrapped->value(QStringLiteral("sealed")), QStringLiteral("s"));
        // The size check makes sure the other two members came through along with the one read
        // above.
        QCOMPARE(wrapped->size(), 3);
        const QByteArray sent =
            host.argumentsOf(QStringLiteral("touchWrap")).value(0).toByteArray();
        // The key is sent as its 32 raw bytes, without any text encoding.
        QVERIFY(sent == QByteArray(reinterpret_cast<const char *>(key.data()), 32));
    }

    void touchWrapWithoutAMapOfTextsGivesNone_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("none") << QVariant();
        QTest::newRow("text") << QVariant(QStringLiteral("blob"));
        // QVariant could convert these bytes to a string, so the row passes only if the bridge
        // looks at the member's actual type. One wrong member rejects the whole map.
        QTest::newRow("member not text")
            << QVariant(map({{QStringLiteral("sealed"), QByteArray("s")}}));
    }

    void touchWrapWithoutAMapOfTextsGivesNone() {
        QFETCH(QVariant, value);
        FakeSystemHost host;
        host.answer(QStringLiteral("touchWrap"), MethodReply::success(value));
        QCOMPARE(awaitTask(SystemBridge::touchWrap(sampleKey())), std::nullopt);
    }

    void touchUnwrapAddsTheReason() {
        FakeSystemHost host;
        host.answer(QStringLiteral("touchUnwrap"), MethodReply::success());
        QMap<QString, QString> blob{{QStringLiteral("enclaveKey"), QStringLiteral("e")},
                                    {QStringLiteral("ephemeralPublicKey"), QString()},
                                    {QStringLiteral("sealed"), QStringLiteral("s")}};
        awaitTask(SystemBridge::touchUnwrap(blob));
        const QVariantMap sent = host.argumentsOf(QStringLiteral("touchUnwrap")).value(0).toMap();
        // Three members of the blob plus the reason make four, so nothing was dropped or added
        // besides.
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent.value(QStringLiteral("reason")), QVariant(QStringLiteral("membuka vault")));
        QCOMPARE(sent.value(QStringLiteral("enclaveKey")), QVariant(QStringLiteral("e")));
        // An empty member is sent along and not left out. Null and empty QStrings compare equal,
        // so the check holds whichever of the two arrives.
        QCOMPARE(sent.value(QStringLiteral("ephemeralPublicKey")), QVariant(QString()));
    }

    void touchUnwrapReplies_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<std::optional<QString>>("error");
        const QByteArray key(32, '\x5a');
        QTest::newRow("key") << QVariant(map({{QStringLiteral("key"), key}})) << true
                             << std::optional<QString>();
        QTest::newRow("cancel") << QVariant(
                                       map({{QStringLiteral("error"), QStringLiteral("cancel")}}))
                                << false << std::optional<QString>(QStringLiteral("cancel"));
        // A reply with neither key nor error still has to carry an error, and "failed" fills in.
        // That differs from "not_available", which stands for a host without the method.
        QTest::newRow("neither") << QVariant(QVariantMap()) << false
                                 << std::optional<QString>(QStringLiteral("failed"));
        QTest::newRow("none") << QVariant() << false
                              << std::optional<QString>(QStringLiteral("failed"));
        // A key must come as bytes; text under the right name counts as no key at all.
        QTest::newRow("key as text")
            << QVariant(map({{QStringLiteral("key"), QStringLiteral("k")}})) << false
            << std::optional<QString>(QStringLiteral("failed"));
    }

    void touchUnwrapReplies() {
        QFETCH(QVariant, value);
        QFETCH(bool, hasKey);
        QFETCH(std::optional<QString>, error);
        FakeSystemHost host;
        host.answer(QStringLiteral("touchUnwrap"), MethodReply::success(value));
        const auto result = awaitTask(SystemBridge::touchUnwrap({}));
        QCOMPARE(result.key.has_value(), hasKey);
        QCOMPARE(result.error, error);
        if (hasKey) {
            // The size is tested first, so index 31 is read only when it exists. The last byte
            // shows that the key was carried to its end.
            QVERIFY(result.key->size() == 32 && result.key->data()[31] == 0x5a);
        }
    }

    void biometryStatusReplies_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("available");
        QTest::addColumn<std::optional<QString>>("domainState");
        QTest::addColumn<std::optional<QString>>("error");
        using Text = std::optional<QString>;
        QTest::newRow("full") << QVariant(
                                     map({{QStringLiteral("available"), true},
                                          {QStringLiteral("domainState"), QStringLiteral("d1")},
                                          {QStringLiteral("error"), QStringLiteral("e1")}}))
                              << true << Text(QStringLiteral("d1")) << Text(QStringLiteral("e1"));
        // An empty map or no value means not available but gives no error, unlike touchUnwrap,
        // which reports "failed" for the same replies.
        QTest::newRow("empty") << QVariant(QVariantMap()) << false << Text() << Text();
        QTest::newRow("none") << QVariant() << false << Text() << Text();
        // Both members could be converted, 1 to true and 5 to "5". The expected false and empty
        // show that values of the wrong type are ignored, not converted.
        QTest::newRow("available not boolean")
            << QVariant(map({{QStringLiteral("available"), 1}, {QStringLiteral("domainState"), 5}}))
            << false << Text() << Text();
    }

    void biometryStatusReplies() {
        QFETCH(QVariant, value);
        QFETCH(bool, available);
        QFETCH(std::optional<QString>, domainState);
        QFETCH(std::optional<QString>, error);
        FakeSystemHost host;
        host.answer(QStringLiteral("biometryStatus"), MethodReply::success(value));
        const BiometryStatus status = awaitTask(SystemBridge::biometryStatus());
        QCOMPARE(status.available, available);
        QCOMPARE(status.domainState, domainState);
        QCOMPARE(status.error, error);
    }

    void lockCallsTheCallbackAndEveryCallGetsSuccess() {
        FakeSystemHost host;
        int locks = 0;
        SystemBridge::listenForLock([&locks] { ++locks; });
        // "ping" is unknown and "Lock" differs in case, so neither may lock, yet both are answered
        // with success and no value. The argument 5 is there to be ignored. The counter therefore
        // ends at 1.
        for (const QString &method :
             {QStringLiteral("ping"), QStringLiteral("lock"), QStringLiteral("Lock")}) {
            const MethodReply reply = awaitTask(host.callApplication(method, 5));
            QCOMPARE(reply.kind(), MethodReply::Kind::success);
            QVERIFY(!reply.value().isValid());
        }
        QCOMPARE(locks, 1);
    }

    void theHostsLockLocksOnlyAnUnlockedVault() {
        sepal::test::VaultFixture fixture;
        FakeSystemHost host;
        sepal::VaultController &vault = fixture.controller();
        SystemBridge::listenForLock([&vault] { vault.lock(); });
        // Waits for the application's reply, so the effect of the lock can be checked as soon as
        // this returns.
        const auto lockCall = [&host] { awaitTask(host.callApplication(QStringLiteral("lock"))); };
        QSignalSpy changes(&vault, &sepal::VaultController::changed);

        lockCall(); // still loading
        awaitTask(vault.init());
        lockCall(); // not set up
        QCOMPARE(vault.status(), sepal::VaultStatus::needsSetup);
        // The single signal goes with the move from loading to needsSetup; the lock calls before
        // and after it changed nothing and must stay silent.
        QCOMPARE(changes.size(), 1);

        awaitTask(vault.create(QStringLiteral("correct horse battery")));
        // create() brings signals of its own, so the count restarts to cover the lock alone.
        changes.clear();
        lockCall();
        QCOMPARE(vault.status(), sepal::VaultStatus::locked);
        QCOMPARE(changes.size(), 1);
        // Locking a vault that is already locked must not signal again, so the count stays at 1.
        lockCall();
        QCOMPARE(changes.size(), 1);
        // The callback refers to the fixture's vault, which goes away at the end of this test, so
        // it is replaced with an empty one first.
        SystemBridge::listenForLock({});
    }
};

QTEST_GUILESS_MAIN(TestSystemBridge)
#include "test_system_bridge.moc"
