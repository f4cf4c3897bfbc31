/*
 * Runs VaultController::checkBreaches on a real vault file in a temporary directory, with its
 * lookups sent to a loopback server. BreachFixture creates the vault, adds entries and reads back
 * counts and raw file bytes, while rangeService or a handler of the test's own plays the breach
 * service. The tests pin down that a check stores its counts together or not at all, and how it
 * copes with a lock or with edits made while it waits for answers. For those, the check is started
 * as a coroutine and the test acts once the first request has arrived.
 */
#include "await_task.h"
#include "loopback_http_server.h"
#include "vault_fixture.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace sepal;
using namespace sepal::test;
using Server = LoopbackHttpServer;

namespace {

const QString master = QStringLiteral("correct horse battery");

QByteArray sha1Hex(const QString &text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
}

// A range service that knows how often some passwords were breached. Every answer is padded,
// and a count of 0 puts the password on a padding line.
Server::Handler rangeService(const QMap<QString, int> &breached) {
    // The map is captured by value because the handler runs long after the caller's temporary map
    // is gone.
    return [breached](const Server::Request &request) {
        // sliced needs a target at least as long as "/range/", so this handler suits range
        // requests only.
        const QByteArray prefix = request.target.sliced(QByteArray("/range/").size());
        QByteArray body = "0018A45C4D1DEF81644B54AB7F969B88D65:3\r\n";
        for (auto it = breached.cbegin(); it != breached.cend(); ++it) {
            const QByteArray hash = sha1Hex(it.key());
            // The hash is in upper case and startsWith is case-sensitive, so the request must use
            // upper case as well. Passwords that share a prefix all appear in one answer.
            if (hash.startsWith(prefix)) {
                body += hash.sliced(5) + ':' + QByteArray::number(it.value()) + "\r\n";
            }
        }
        body += "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF:0\r\n";
        return Server::Response{200, body};
    };
}

// A vault on its own directory whose breach lookups go to `server`.
class BreachFixture {
public:
    explicit BreachFixture(Server &server, std::chrono::milliseconds stall = 30s)
        : vault(VaultControllerOptions{
              .store = VaultStore([path = _dir.path()] { return path; }),
              .clock = _clock.clock(),
              .kdfFactory = fastKdf,
              .clearClipboard = {},
              .breachLookup = BreachLookup(server.baseUrl(), stall),
          }) {
        // The directory starts out empty, so the vault is first initialised and then created.
        // Tests receive it open and can add entries at once.
        awaitTask(vault.init());
        awaitTask(vault.create(master));
    }

    // The returned entry is the state before any check, so a test can compare its timestamps later
    // or build an edit from it.
    Entry add(const QString &title, const QString &password) {
        const Entry entry = Entry::create(
            {.title = title, .username = QStringLiteral("me"), .password = password}, _clock.now());
        awaitTask(vault.upsert(entry));
        return entry;
    }

    // An entry that was never checked and a title that does not exist both give nullopt, while a
    // checked password that was not found gives 0.
    std::optional<int> countOf(const QString &title) const {
        for (const Entry &entry : vault.entries()) {
            if (entry.title == title) {
                return entry.breachCount;
            }
        }
        return std::nullopt;
    }

    QByteArray fileBytes() const {
        QFile file(_dir.filePath(QStringLiteral("vault.tesk")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    // `vault` must stay declared below these two: its initialiser reads the directory's path and
    // the clock, and members are built in declaration order. On destruction the vault goes first,
    // while its directory still exists.
    QTemporaryDir _dir;
    ManualClock _clock;

public:
    VaultController vault;
};

// The check's outcome: empty when it completed, else the failure's message.
QString runCheck(VaultController &vault, QList<QPair<int, int>> *progress = nullptr) {
    try {
        // The callback runs during the await, so the caller's list only has to outlive this call.
        awaitTask(vault.checkBreaches([progress](int done, int total) {
            if (progress) {
                progress->append({done, total});
            }
        }));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class TestCheckBreaches : public QObject {
    Q_OBJECT
private slots:
    // Eight entries hold three distinct passwords and one empty one. "shared" is listed with 52,
    // "pad" is on a padding line and "unlisted" is missing from the answer.
    void storesACountForEveryPassword() {
        Server server;
        server.setHandler(
            rangeService({{QStringLiteral("shared"), 52}, {QStringLiteral("pad"), 0}}));
        BreachFixture fixture(server);
        const Entry first = fixture.add(QStringLiteral("A"), QStringLiteral("shared"));
        for (const char *title : {"B", "C", "D", "E"}) {
            fixture.add(QString::fromLatin1(title), QStringLiteral("shared"));
        }
        fixture.add(QStringLiteral("F"), QStringLiteral("pad"));
        fixture.add(QStringLiteral("G"), QStringLiteral("unlisted"));
        fixture.add(QStringLiteral("H"), QString());

        QList<QPair<int, int>> progress;
        QCOMPARE(runCheck(fixture.vault, &progress), QString());

        QCOMPARE(server.requests().size(), 3); // one per distinct password
        QCOMPARE(server.requests().first().target,
                 "/range/" + sha1Hex(QStringLiteral("shared")).first(5));
        // Progress counts distinct passwords, not entries, and is reported after each one.
        QCOMPARE(progress, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
        for (const char *title : {"A", "B", "C", "D", "E"}) {
            QCOMPARE(fixture.countOf(QString::fromLatin1(title)), 52);
        }
        QCOMPARE(fixture.countOf(QStringLiteral("F")), 0);
        QCOMPARE(fixture.countOf(QStringLiteral("G")), 0);
        // An empty password is not looked up, so its entry stays unchecked and does not get 0.
        QCOMPARE(fixture.countOf(QStringLiteral("H")), std::nullopt);
        const Entry checked = *fixture.vault.byId(first.id);
        // Storing a count is no edit by the user, so neither timestamp may move.
        QCOMPARE(checked.updatedAt, first.updatedAt);
        QCOMPARE(checked.passwordChangedAt, first.passwordChangedAt);

        // Saved: a restart reads the counts back.
        fixture.vault.lock();
        QVERIFY(awaitTask(fixture.vault.unlock(master)));
        QCOMPARE(fixture.countOf(QStringLiteral("A")), 52);
        QCOMPARE(fixture.countOf(QStringLiteral("G")), 0);
    }

    void aVaultWithoutPasswordsAsksNothingAndStillSaves() {
        Server server;
        server.setHandler(rangeService({}));
        BreachFixture fixture(server);
        fixture.add(QStringLiteral("A"), QString());
        const QByteArray before = fixture.fileBytes();
        QList<QPair<int, int>> progress;
        QCOMPARE(runCheck(fixture.vault, &progress), QString());
        QVERIFY(server.requests().isEmpty());
        QVERIFY(progress.isEmpty());
        // Any difference in the bytes is taken as proof of a save; the content is not looked into.
        QVERIFY(fixture.fileBytes() != before);
    }

    void aFailureChangesNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<QString>("message");
        QTest::newRow("rate limited") << 429 << false << "HTTP 429";
        // An empty message means that any failure text will do.
        QTest::newRow("stalled") << 200 << true << "";
    }

    void aFailureChangesNothing() {
        QFETCH(int, status);
        QFETCH(bool, stall);
        QFETCH(QString, message);
        Server server;
        BreachFixture fixture(server, 300ms);
        fixture.add(QStringLiteral("A"), QStringLiteral("one"));
        fixture.add(QStringLiteral("B"), QStringLiteral("two"));
        const QByteArray before = fixture.fileBytes();
        // The first password is answered, the second fails.
        server.setHandler([&server, status, stall](const Server::Request &) {
            // The request being answered is already in the list, so a size of 1 means the first.
            // "X:1" matches no suffix, which makes that first answer a valid count of 0.
            Server::Response response{server.requests().size() == 1 ? 200 : status, "X:1\r\n"};
            response.stall = stall && server.requests().size() > 1;
            return response;
        });

        const QString failure = runCheck(fixture.vault);
        QVERIFY(!failure.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(failure, message);
        }
        QCOMPARE(server.requests().size(), 2);
        // A's lookup succeeded, but its result is dropped along with the failed one.
        QCOMPARE(fixture.countOf(QStringLiteral("A")), std::nullopt);
        QCOMPARE(fixture.countOf(QStringLiteral("B")), std::nullopt);
        QVERIFY(fixture.fileBytes() == before);
    }

    void aLockDuringTheCheckDiscardsTheCounts() {
        Server server;
        Server::Response slow{200, "X:1\r\n"};
        // Keeps the answer back long enough for the lock to fall between request and answer.
        slow.delay = 200ms;
        server.respondWith(slow);
        BreachFixture fixture(server);
        fixture.add(QStringLiteral("A"), QStringLiteral("one"));
        const QByteArray before = fixture.fileBytes();

        bool done = false;
        // The captures live in the lambda object, not in the coroutine's frame, so `check` must
        // stay alive until the coroutine has finished.
        const auto check = [&]() -> QCoro::Task<> {
            co_await fixture.vault.checkBreaches({});
            done = true;
        };
        auto checking = check();
        // Once the request has arrived, the check is known to be waiting for its answer.
        QTRY_COMPARE(server.requests().size(), 1);
        fixture.vault.lock();
        // `done` is set only when the await returns normally, so a lock must end the check without
        // an exception.
        QTRY_VERIFY(done);
        QVERIFY(fixture.fileBytes() == before);
        QVERIFY(awaitTask(fixture.vault.unlock(master)));
        QCOMPARE(fixture.countOf(QStringLiteral("A")), std::nullopt);
    }

    void editsMadeMeanwhileSurvive() {
        Server server;
        Server::Handler service =
            rangeService({{QStringLiteral("one"), 7}, {QStringLiteral("two"), 9}});
        server.setHandler([service](const Server::Request &request) {
            Server::Response response = service(request);
            response.delay = 150ms;
            return response;
        });
        BreachFixture fixture(server);
        const Entry a = fixture.add(QStringLiteral("A"), QStringLiteral("one"));
        const Entry b = fixture.add(QStringLiteral("B"), QStringLiteral("two"));

        bool done = false;
        const auto check = [&]() -> QCoro::Task<> {
            co_await fixture.vault.checkBreaches({});
            done = true;
        };
        auto checking = check();
        QTRY_COMPARE(server.requests().size(), 1);
        // While the lookups run: A is renamed, B gets a new password, C is added.
        awaitTask(fixture.vault.upsert(a.edit({.title = QStringLiteral("A2")}, a.updatedAt)));
        awaitTask(fixture.vault.upsert(b.edit({.password = QStringLiteral("three")}, b.updatedAt)));
        fixture.add(QStringLiteral("C"), QStringLiteral("one"));
        QTRY_VERIFY(done);

        // Results are matched by password when they are stored, so the new title does not matter.
        QCOMPARE(fixture.countOf(QStringLiteral("A2")), 7);
        // The 9 belongs to "two", which B no longer uses, and "three" was never looked up.
        QCOMPARE(fixture.countOf(QStringLiteral("B")), std::nullopt);
        // C did not exist when the check began, but it shares the password "one" and so receives
        // the count of 7.
        QCOMPARE(fixture.countOf(QStringLiteral("C")), 7);
        QCOMPARE(fixture.vault.entries().size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestCheckBreaches)
#include "test_check_breaches.moc"
