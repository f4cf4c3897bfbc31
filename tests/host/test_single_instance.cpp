/*
 * Starts SingleInstance objects on one socket path in a temporary directory and checks which role
 * each start gets and what the first one is told. Later starts run on another thread through
 * startElsewhere, while resultOf keeps this thread's event loop turning so that the first can
 * answer. Other tests take the place of one side themselves: a plain socket client, a stale socket
 * file or a lock held by hand. The last tests change the environment and check which socket path
 * follows from it.
 */
#include "single_instance.h"
#include "temp_vault_dir.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using sepal::SingleInstance;
using Role = sepal::SingleInstance::Role;
using namespace std::chrono_literals;

namespace {

// A later start runs on a thread of its own: it waits for an answer that the first start's
// event loop, on this thread, has to give.
std::future<Role> startElsewhere(const QString &socketPath, const QByteArray &token,
                                 std::chrono::milliseconds patience = 5s) {
    // The path, token and patience are copied into the thread, and the instance is built there, so
    // its Qt objects belong to the thread that uses them. It is destroyed before the future
    // becomes ready: a later start that came out as the first has already ended when its role is
    // read.
    return std::async(std::launch::async, [=] {
        SingleInstance later(socketPath);
        return later.start(token, patience);
    });
}

Role resultOf(std::future<Role> &pending) {
    // A wait of zero only asks for the state. qWaitFor handles events between the questions; a
    // plain get() would block this thread, and the first start could not answer.
    const auto ready = [&] { return pending.wait_for(0s) == std::future_status::ready; };
    if (!QTest::qWaitFor(ready, 10000)) {
        // Ends the whole program, because the future of std::async waits for its thread when
        // destroyed: just failing the test would hang here.
        qFatal("the later start never finished");
    }
    return pending.get();
}

// What a crashed run leaves behind: a socket file that nobody listens on.
void leaveStaleSocket(const QString &path) {
    // bind() creates the file and close() does not remove it. Without listen() in between, a
    // connection to it is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The one byte more is the terminating zero, so the path and that zero must fit into sun_path
    // together.
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    ::close(fd);
    QVERIFY(QFile::exists(path));
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init() { _socketPath = _dir.file(QStringLiteral("sepal.socket")); }

    void aLaterStartHandsItsTokenToTheFirst() {
        SingleInstance first(_socketPath);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        QCOMPARE(first.start("first-token"), Role::first);

        auto later = startElsewhere(_socketPath, "launcher-token_42");
        QCOMPARE(resultOf(later), Role::handedOver);
        // Waited for, so that it does not matter whether the signal comes before or after the
        // later start has its answer.
        QTRY_COMPARE(activations.size(), 1);
        QCOMPARE(activations.at(0).at(0).toByteArray(), QByteArray("launcher-token_42"));

        // A start without a token still activates the first: a second signal comes, with empty
        // bytes.
        auto another = startElsewhere(_socketPath, {});
        QCOMPARE(resultOf(another), Role::handedOver);
        QTRY_COMPARE(activations.size(), 2);
        QCOMPARE(activations.at(1).at(0).toByteArray(), QByteArray());
    }

    void onlyThisUserMayConnect() {
        SingleInstance first(_socketPath);
        QCOMPARE(first.start({}), Role::first);
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // The mask leaves out the owner's bits, so only access for the group and for others fails
        // the test. The lock file beside the socket is held to the same rule.
        QCOMPARE(QFile::permissions(_socketPath) & others, QFile::Permissions());
        QCOMPARE(QFile::permissions(_socketPath + QStringLiteral(".lock")) & others,
                 QFile::Permissions());
    }

    void aCrashedRunsSocketIsReplaced() {
        // Only the socket file is left, with no lock held, and that is what tells a crashed run
        // from the silent holder tested further down.
        leaveStaleSocket(_socketPath);
        SingleInstance first(_socketPath);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        QCOMPARE(first.start({}), Role::first);

        // Shows that the path now leads to a socket with a listener, not just that the start
        // claimed the role.
        auto later = startElsewhere(_socketPath, {});
        QCOMPARE(resultOf(later), Role::handedOver);
        QTRY_COMPARE(activations.size(), 1);
    }

    void theNextStartAfterTheEndIsTheFirst() {
        {
            // The inner block ends the first instance before the checks: its socket file must be
            // gone and its lock free.
            SingleInstance ended(_socketPath);
            QCOMPARE(ended.start({}), Role::first);
        }
        QVERIFY(!QFile::exists(_socketPath));
        auto next = startElsewhere(_socketPath, {});
        QCOMPARE(resultOf(next), Role::first);
    }

    void aHolderThatNeverAnswersIsReported() {
        // flock() ties the lock to this opening of the file, so it also stands in the way of
        // another opening within the same process.
        const int lock =
            ::open(QFile::encodeName(_socketPath + QStringLiteral(".lock")).constData(),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(lock >= 0);
        QVERIFY(::flock(lock, LOCK_EX) == 0);
        leaveStaleSocket(_socketPath);
        // The short patience replaces the default of 5 s, which this start would otherwise spend
        // waiting for an answer.
        auto later = startElsewhere(_socketPath, {}, 300ms);
        QCOMPARE(resultOf(later), Role::noAnswer);
        ::close(lock);
    }

    void withoutAPrivatePlaceTheProgramRunsUnguarded() {
        SingleInstance unguarded{QString()};
        QCOMPARE(unguarded.start({}), Role::unguarded);
    }

    void oddRequestsAreRefused_data() {
        // A request with a wrong word must not activate at all, while a right word with a bad
        // token must still activate, only with the token emptied. The last column is therefore
        // empty in each row.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("activates");
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("another word") << QByteArray("hello\n") << false << QByteArray();
        QTest::newRow("word that begins alike")
            << QByteArray("activated\n") << false << QByteArray();
        // No newline ever comes, so the peer must be dropped for the length alone.
        QTest::newRow("endless line") << QByteArray(4096, 'a') << false << QByteArray();
        QTest::newRow("token with control characters")
            << QByteArray("activate to\x01ken\n") << true << QByteArray();
        QTest::newRow("overlong token")
            << QByteArray("activate " + QByteArray(300, 't') + '\n') << true << QByteArray();
    }

    void oddRequestsAreRefused() {
        QFETCH(QByteArray, request);
        QFETCH(bool, activates);
        QFETCH(QByteArray, token);
        SingleInstance first(_socketPath);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        QCOMPARE(first.start({}), Role::first);

        QLocalSocket client;
        client.connectToServer(_socketPath);
        // Works although both ends share this thread: the system completes the connection once the
        // first listens, before its event loop accepts it.
        QVERIFY(client.waitForConnected(2000));
        client.write(request);
        // This wait runs the event loop for both ends, so the request is sent and handled here.
        // Counting the activations only after the drop makes a count of 0 meaningful.
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(activations.size(), activates ? 1 : 0);
        if (activates) {
            QCOMPARE(activations.at(0).at(0).toByteArray(), token);
        }
    }

    void aSilentPeerIsDropped() {
        SingleInstance first(_socketPath);
        QCOMPARE(first.start({}), Role::first);
        QLocalSocket client;
        client.connectToServer(_socketPath);
        QVERIFY(client.waitForConnected(2000));
        // The client writes nothing, so the drop can only come from a time limit on the other
        // side, which must be shorter than these 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 5000);
    }

    // No stand-in such as "/tmp/runtime-$USER", which every session of the user shares.
    void noUsableRuntimeDirectoryMeansNoSocket_data() {
        QTest::addColumn<QByteArray>("runtime");
        // Tells an unset variable from one set to nothing, which the bytes alone would not.
        QTest::addColumn<bool>("set");
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("relative") << QByteArray("runtime") << true;
        QTest::newRow("missing") << QByteArray("/nonexistent/runtime") << true;
    }
    void noUsableRuntimeDirectoryMeansNoSocket() {
        QFETCH(QByteArray, runtime);
        QFETCH(bool, set);
        // A relative path would name this directory.
        QVERIFY(QDir::setCurrent(_dir.path()));
        QVERIFY(QDir().mkpath(QStringLiteral("runtime")));
        // The directory exists and is private to the owner, so the relative row can fail only for
        // being relative.
        QVERIFY(QFile::setPermissions(QStringLiteral("runtime"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (set)
            qputenv("XDG_RUNTIME_DIR", runtime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(SingleInstance::socketPathForThisUser(), QString());
    }

    void theUsersSocketLiesInTheRuntimeDirectory() {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(_dir.path()));
        const QString path = SingleInstance::socketPathForThisUser();
        // The socket must lie directly in the directory, not in a folder below it.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(_dir.path()).absoluteFilePath());
        QVERIFY(QFileInfo(path).fileName().contains(QString::number(::getuid())));
    }

private:
    // One directory serves all tests of the run, so files left by one test are still there for the
    // next.
    sepal::test::TempVaultDir _dir;
    QString _socketPath;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
