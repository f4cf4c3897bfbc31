// After a lock, neither the master password nor an entry's password may stay anywhere in the
// process's writable memory, in UTF-8 or UTF-16: not in live objects and not in freed blocks.
#include "memory_scan.h"
#include "vault_fixture.h"

#include "core/otpauth.h"
#include "core/totp.h"
#include "core/vault_payload.h"
#include "core/wipe.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <algorithm>

using namespace sepal;
using namespace sepal::test;

namespace {

// Lets deferred deletions and finished worker tasks go, as the event loop would after a lock.
void settle() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class TestMemoryHygiene : public QObject {
    Q_OBJECT
private slots:
    void noPasswordOutlivesALock() {
        const Secret master = makeSecret();
        const Secret first = makeSecret();
        const Secret second = makeSecret();
        const QList<QByteArray> needles{master.maskedUtf8, master.maskedUtf16, first.maskedUtf8,
                                        first.maskedUtf16, second.maskedUtf8,  second.maskedUtf16};

        VaultFixture fixture;
        VaultController &controller = fixture.controller();
        awaitTask(controller.create(reveal(master)));
        awaitTask(controller.upsert(Entry::create({.title = QStringLiteral("Mail"),
                                                   .username = QStringLiteral("alice"),
                                                   .password = reveal(first),
                                                   .url = QStringLiteral("https://m.example")},
                                                  fixture.clock().now())));
        {
            const Entry changed = controller.entries().first().edit({.password = reveal(second)},
                                                                    fixture.clock().now());
            awaitTask(controller.upsert(changed));
        }
        controller.lock();
        QVERIFY(awaitTask(controller.unlock(reveal(master))));
        QCOMPARE(controller.entries().size(), 1);
        QCOMPARE(controller.entries().first().history.size(), 1);
        settle();
        // The scan sees what is there: an open vault holds its passwords as text.
        QVERIFY(copiesInMemory({second.maskedUtf16}) > 0);
        QVERIFY(copiesInMemory({first.maskedUtf16}) > 0);

        controller.lock();
        settle();
        QCOMPARE(copiesInMemory(needles), 0);

        // Opened again by a fresh controller, as after a restart.
        auto restarted = fixture.makeController();
        awaitTask(restarted->init());
        QVERIFY(awaitTask(restarted->unlock(reveal(master))));
        restarted->lock();
        settle();
        QCOMPARE(copiesInMemory(needles), 0);
    }

    // A vault large enough that each change builds its next list, its health judgement and their
    // leftovers on workers: a deleted entry's password goes once the deletion is done (the health
    // memo keeps no list that no judgement follows), and everything goes with the lock. Judged
    // ahead for a listener, as for the home screen, or only when asked.
    void noPasswordOfALargeVaultOutlivesALock_data() {
        QTest::addColumn<bool>("listened");
        QTest::newRow("judged ahead") << true;
        QTest::newRow("judged when asked") << false;
    }
    void noPasswordOfALargeVaultOutlivesALock() {
        QFETCH(bool, listened);
        const Secret master = makeSecret();
        const Secret first = makeSecret();
        const Secret second = makeSecret();
        const Secret deleted = makeSecret();
        VaultFixture fixture;
        VaultController &controller = fixture.controller();
        awaitTask(controller.create(reveal(master)));
        std::optional<QSignalSpy> judged;
        if (listened)
            judged.emplace(&controller, &VaultController::healthJudged);
        const auto change = [&](QCoro::Task<> task) {
            if (judged)
                judged->clear();
            awaitTask(std::move(task));
            return !judged || !judged->isEmpty() || judged->wait();
        };
        // Without a listener, the memo holds the list judged last until a change lets it go.
        const auto ask = [&] { return judged || controller.health().total() > 0; };
        QList<Entry> many;
        for (qsizetype i = 0; i < VaultController::listOnWorkerFrom; ++i)
            many.append(Entry::create({.title = QStringLiteral("Isi %1").arg(i),
                                       .password = QStringLiteral("isi-%1").arg(i % 7)},
                                      fixture.clock().now()));
        many.append(Entry::create({.title = QStringLiteral("Mail"), .password = reveal(first)},
                                  fixture.clock().now()));
        many.append(Entry::create({.title = QStringLiteral("Lama"), .password = reveal(deleted)},
                                  fixture.clock().now()));
        QVERIFY(change(controller.addAll(std::move(many))));
        QVERIFY(ask());
        // Copies made apart from the change, as a screen makes them: a copy that lived through
        // the change would be the last holder of a text, which only its owner could zero.
        const auto titled = [&controller](const QString &title) {
            return *std::find_if(controller.entries().cbegin(), controller.entries().cend(),
                                 [&title](const Entry &e) { return e.title == title; });
        };
        Entry edited = titled(QStringLiteral("Mail"))
                           .edit({.password = reveal(second)}, fixture.clock().now());
        QVERIFY(change(controller.upsert(std::move(edited))));
        QVERIFY(ask());
        const QString old = titled(QStringLiteral("Lama")).id;
        QVERIFY(change(controller.remove(old)));
        settle();
        QVERIFY(copiesInMemory({second.maskedUtf16}) > 0);
        QCOMPARE(copiesInMemory({deleted.maskedUtf8, deleted.maskedUtf16}), 0);

        controller.lock();
        settle();
        QCOMPARE(copiesInMemory({master.maskedUtf8, master.maskedUtf16, first.maskedUtf8,
                                 first.maskedUtf16, second.maskedUtf8, second.maskedUtf16,
                                 deleted.maskedUtf8, deleted.maskedUtf16}),
                 0);
    }

    // A two-factor secret, in its text and in the bytes a code is made from, goes with the lock
    // too, also after codes were made from it.
    void noTotpSecretOutlivesALock() {
        const Secret master = makeSecret();
        const Secret factor = makeTotpSecret();
        VaultFixture fixture;
        VaultController &controller = fixture.controller();
        awaitTask(controller.create(reveal(master)));
        {
            QString pasted = reveal(factor);
            std::optional<QString> totp = otpauth::normalize(pasted, u"Mail");
            wipe(pasted);
            QVERIFY(totp);
            awaitTask(controller.upsert(
                Entry::create({.title = QStringLiteral("Mail"), .totp = std::move(*totp)},
                              fixture.clock().now())));
        }
        controller.lock();
        QVERIFY(awaitTask(controller.unlock(reveal(master))));
        for (int step = 0; step < 3; ++step)
            QVERIFY(totp::codeAt(controller.entries().first().totp,
                                 fixture.clock().now().addUsecs(step * 30'000'000)));
        settle();
        QVERIFY(copiesInMemory({factor.maskedUtf16}) > 0);

        controller.lock();
        settle();
        QCOMPARE(copiesInMemory({master.maskedUtf8, master.maskedUtf16, factor.maskedUtf8,
                                 factor.maskedUtf16, factor.maskedBytes}),
                 0);
    }

    // A lock while a save is being sealed on a worker: once the save is done, its copy of the
    // entries is gone too.
    void noPasswordOutlivesASaveThatALockOvertook() {
        const Secret master = makeSecret();
        const Secret secret = makeSecret();
        VaultFixture fixture;
        VaultController &controller = fixture.controller();
        awaitTask(controller.create(reveal(master)));
        auto save = controller.upsert(Entry::create({.title = QStringLiteral("Mail"),
                                                     .username = QStringLiteral("alice"),
                                                     .password = reveal(secret)},
                                                    fixture.clock().now()));
        controller.lock();
        awaitTask(std::move(save));
        settle();
        QCOMPARE(copiesInMemory({master.maskedUtf8, master.maskedUtf16, secret.maskedUtf8,
                                 secret.maskedUtf16}),
                 0);
    }

    // A long payload is read in parts at once: what each part has read is wiped however the
    // reading ends, and so is the text.
    void noPasswordOutlivesALongPayloadRead_data() {
        QTest::addColumn<QByteArray>("early");
        QTest::addColumn<QByteArray>("late");
        const QByteArray broken = R"(,{"id":"x",})";
        QTest::newRow("read whole") << QByteArray() << QByteArray();
        QTest::newRow("broken text early") << broken << QByteArray();
        QTest::newRow("broken text late") << QByteArray() << broken;
    }
    void noPasswordOutlivesALongPayloadRead() {
        QFETCH(QByteArray, early);
        QFETCH(QByteArray, late);
        const QByteArray times =
            R"("createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-01T00:00:00.000",)"
            R"("passwordChangedAt":"2024-01-01T00:00:00.000")";
        const Secret secret = makeSecret();
        {
            // One block from the start: a growing text would leave copies in freed memory.
            QByteArray text;
            text.reserve(2 << 20);
            const auto secretEntry = [&] {
                QString password = reveal(secret);
                QByteArray utf8 = password.toUtf8();
                // Piece by piece: a joined temporary would be freed with the password in it.
                text += "{\"id\":\"s\",\"password\":\"";
                text += utf8;
                text += "\"," + times + "}";
                wipe(utf8);
                wipe(password);
            };
            text += R"({"entries":[)";
            secretEntry();
            text += early;
            for (int i = 0; i < 10000; ++i)
                text += R"(,{"id":"e",)" + times + "}";
            text += ",";
            secretEntry();
            text += late + "]}";
            try {
                VaultPayload payload = readPayload(std::move(text));
                QVERIFY(early.isEmpty() && late.isEmpty());
                QCOMPARE(payload.entries.size(), 10002);
                wipeEntries(payload.entries);
            } catch (const FormatError &) {
                QVERIFY(!early.isEmpty() || !late.isEmpty());
            }
        }
        settle();
        QCOMPARE(copiesInMemory({secret.maskedUtf8, secret.maskedUtf16}), 0);
    }
};

QTEST_GUILESS_MAIN(TestMemoryHygiene)
#include "test_memory_hygiene.moc"
