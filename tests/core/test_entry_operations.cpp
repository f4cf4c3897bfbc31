/*
 * Exercises how a vault controller adds, edits, removes and saves entries, and how it judges their
 * password health. Each test builds its own Harness: a controller over a temporary directory, with
 * a clock the test can move and a counter of finished saves. The tests drive the controller's
 * coroutines with QCoro::waitFor, then compare the list in memory, the changed signals and the
 * save count, and in some cases lock and unlock to see what reached the file. Tests of large lists
 * also block the global thread pool with HeldWorkers, so that a second change or a lock lands
 * while a build is still pending. The blocked pool must be released before waiting on a pending
 * change, or the wait would not end.
 */
#include "core/health.h"
#include "core/vault_controller.h"

#include "temp_vault_dir.h"
#include "vault_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <memory>

using namespace sepal;
using namespace Qt::StringLiterals;

namespace {

// Used both to create the vault and for every later unlock, so the two have to stay the same
// string.
const QString master = u"correct horse battery"_s;

// An unlocked vault in a private directory with a movable clock and cheap key derivation,
// counting finished saves.
class Harness {
public:
    // options() runs while the members are still being initialised. It is usable here only because
    // dir, time and writes are declared before controller. The final reset drops any saves made by
    // the setup, so tests count from zero.
    Harness() : controller(options()) {
        QCoro::waitFor(controller.init());
        QCoro::waitFor(controller.create(master));
        writes = 0;
    }

    // Each call makes a fresh store over the same directory, so a second controller can open the
    // vault the first one wrote. The lambdas keep a pointer to this Harness, which must therefore
    // stay where it is and outlive every controller built from these options.
    VaultControllerOptions options() {
        VaultStore store([this] { return dir.path(); });
        store.setFaultHook([this](VaultStore::WriteStep step) {
            // The hook is called with different steps of a write; counting only the last one gives
            // one per finished save.
            if (step == VaultStore::WriteStep::done)
                ++writes;
        });
        return {.store = std::move(store),
                .clock = [this] { return time; },
                .kdfFactory = test::fastKdf};
    }

    Entry make(const QString &title, const QString &password = u"pw"_s) {
        // The entry is stamped with the clock as it stands now; moving time later leaves it with
        // the older date.
        return Entry::create({.title = title, .username = u"user"_s, .password = password}, time);
    }

    QStringList titles() const {
        QStringList list;
        for (const Entry &e : controller.entries())
            list += e.title;
        return list;
    }

    // A vault large enough that each change builds its next list on a worker.
    void fillLarge() {
        QList<Entry> many;
        // Numbers are padded to four digits, as in "Isi 0007", so that sorting by title keeps the
        // order of creation.
        for (qsizetype i = 0; i < VaultController::listOnWorkerFrom; ++i)
            many.append(make(u"Isi %1"_s.arg(i, 4, 10, QChar(u'0'))));
        QCoro::waitFor(controller.addAll(std::move(many)));
        writes = 0;
    }

    QByteArray vaultFile() const {
        QFile file(controller.store().vaultPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before controller so that the directory is created first and removed last, after
    // the controller is gone.
    test::TempVaultDir dir;
    DateTime time = DateTime::fromUsecsSinceEpoch(1'700'000'000'000'000);
    int writes = 0;
    VaultController controller;
};

// Holds the pool's workers while it lives, until release: work started meanwhile is certain still
// to be running when the test acts, as it may be on a slow machine.
class HeldWorkers {
public:
    // The original limit is read before the body lowers it, so the destructor can put it back.
    HeldWorkers() : _pool(QThreadPool::globalInstance()), _maxThreads(_pool->maxThreadCount()) {
        _pool->setMaxThreadCount(1);
        // With a limit of one thread this task takes up the only worker, and whatever is started
        // afterwards queues behind it. The task holds its own share of the semaphore, which
        // therefore lives until the worker is done with it, even if this object goes first.
        _pool->start([gate = _gate] { gate->acquire(); });
    }
    HeldWorkers(const HeldWorkers &) = delete;
    HeldWorkers &operator=(const HeldWorkers &) = delete;
    // Also covers a test that returns early on a failed check: the worker is let go rather than
    // left waiting on the gate.
    ~HeldWorkers() {
        release();
        _pool->setMaxThreadCount(_maxThreads);
    }
    void release() {
        // Only the first call counts, so a test may release by hand and the destructor can still
        // call this.
        if (!_released)
            _gate->release();
        _released = true;
    }

private:
    QThreadPool *_pool;
    int _maxThreads;
    std::shared_ptr<QSemaphore> _gate = std::make_shared<QSemaphore>();
    bool _released = false;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending.
class TestEntryOperations : public QObject {
    Q_OBJECT

private slots:
    void upsertAppendsAndSorts() {
        Harness h;
        QSignalSpy changed(&h.controller, &VaultController::changed);
        for (const QString &title : {u"beta"_s, u"Alpha"_s, u"alpha2"_s})
            QCoro::waitFor(h.controller.upsert(h.make(title)));
        QCOMPARE(h.titles(), (QStringList{u"Alpha"_s, u"alpha2"_s, u"beta"_s}));
        // Three separate upserts give three signals and three saves; changes are not gathered into
        // one.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(h.writes, 3);
    }

    void upsertReplacesInPlace() {
        Harness h;
        const Entry a = h.make(u"a"_s);
        QCoro::waitFor(h.controller.addAll({a, h.make(u"b"_s), h.make(u"c"_s)}));
        // The copy keeps the id of a, which is how upsert knows to replace it: three titles
        // remain, not four, and the entry moves from first to last.
        Entry renamed = a;
        renamed.title = u"z"_s;
        QCoro::waitFor(h.controller.upsert(renamed));
        QCOMPARE(h.titles(), (QStringList{u"b"_s, u"c"_s, u"z"_s}));
        QCOMPARE(h.controller.byId(a.id)->title, u"z"_s);
    }

    // An edit puts the entry at its place without sorting the whole list again.
    void upsertMovesARenamedEntryToItsPlace_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("to the front")
            << u"d"_s << u"A"_s << QStringList{u"A"_s, u"b"_s, u"c"_s, u"e"_s};
        // "Cc" belongs between "c" and "d" only when case is ignored; by plain character codes the
        // capital would put it first.
        QTest::newRow("to the middle")
            << u"b"_s << u"Cc"_s << QStringList{u"c"_s, u"Cc"_s, u"d"_s, u"e"_s};
        QTest::newRow("to the end")
            << u"b"_s << u"zz"_s << QStringList{u"c"_s, u"d"_s, u"e"_s, u"zz"_s};
        QTest::newRow("same place")
            << u"c"_s << u"C"_s << QStringList{u"b"_s, u"C"_s, u"d"_s, u"e"_s};
    }
    void upsertMovesARenamedEntryToItsPlace() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, order);
        Harness h;
        QList<Entry> entries;
        // Added out of order on purpose: addAll has to sort them before the rename is tried.
        for (const QString &title : {u"e"_s, u"c"_s, u"b"_s, u"d"_s})
            entries.append(h.make(title));
        QCoro::waitFor(h.controller.addAll(entries));
        // The result is dereferenced unchecked, so from must be one of the four titles above.
        Entry renamed = *std::find_if(entries.begin(), entries.end(),
                                      [&](const Entry &e) { return e.title == from; });
        renamed.title = to;
        QCoro::waitFor(h.controller.upsert(renamed));
        QCOMPARE(h.titles(), order);
    }

    void savedChangesReopen() {
        Harness h;
        const Entry a = h.make(u"a"_s);
        QCoro::waitFor(h.controller.upsert(a));
        // Shares nothing with the first controller but the directory, so what it shows after
        // unlocking came from the file.
        VaultController reopened(h.options());
        QCoro::waitFor(reopened.init());
        QVERIFY(QCoro::waitFor(reopened.unlock(master)));
        QCOMPARE(reopened.entries().size(), 1);
        QVERIFY(reopened.entries().front() == a);
    }

    void byId() {
        Harness h;
        const Entry a = h.make(u"a"_s);
        QCoro::waitFor(h.controller.addAll({a, h.make(u"b"_s)}));
        QCOMPARE(h.controller.byId(a.id)->id, a.id);
        QVERIFY(!h.controller.byId(u"0000000000000000"_s));
        QVERIFY(!h.controller.byId(std::nullopt));
    }

    void removeKnownAndUnknown() {
        Harness h;
        const Entry a = h.make(u"a"_s);
        QCoro::waitFor(h.controller.addAll({a, h.make(u"b"_s)}));
        h.writes = 0;
        QSignalSpy changed(&h.controller, &VaultController::changed);
        QCoro::waitFor(h.controller.remove(a.id));
        QCOMPARE(h.titles(), QStringList{u"b"_s});
        QCoro::waitFor(h.controller.remove(u"0000000000000000"_s));
        QCOMPARE(h.titles(), QStringList{u"b"_s});
        // Removing an unknown id still signals and saves, so both counts are two although the list
        // changed once.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(h.writes, 2);
    }

    void toggleFavoriteTouchesUpdatedAt() {
        Harness h;
        const Entry a = h.make(u"a"_s);
        QCoro::waitFor(h.controller.upsert(a));
        // Moves the clock away from the creation time; otherwise an untouched updatedAt would pass
        // the check below.
        h.time = h.time.addUsecs(usecsPerHour);
        h.writes = 0;
        QCoro::waitFor(h.controller.toggleFavorite(a.id));
        Entry toggled = *h.controller.byId(a.id);
        QVERIFY(toggled.favorite);
        QCOMPARE(toggled.updatedAt, h.time);
        // Marking a favorite is an edit of the entry but not of its password, so the password's
        // date stays.
        QCOMPARE(toggled.passwordChangedAt, a.passwordChangedAt);
        QCOMPARE(h.writes, 1);
        QCoro::waitFor(h.controller.toggleFavorite(a.id));
        QVERIFY(!h.controller.byId(a.id)->favorite);
    }

    void toggleFavoriteOfUnknownDoesNothing() {
        Harness h;
        QSignalSpy changed(&h.controller, &VaultController::changed);
        // Unlike remove, toggling an unknown id ends without a signal or a save.
        QCoro::waitFor(h.controller.toggleFavorite(u"0000000000000000"_s));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(h.writes, 0);
    }

    void addAllAppendsWithoutChecks() {
        Harness h;
        const Entry a = h.make(u"b"_s);
        QCoro::waitFor(h.controller.upsert(a));
        h.writes = 0;
        QSignalSpy changed(&h.controller, &VaultController::changed);
        // Entry a is already in the list, and the same id is accepted a second time: "b" appears
        // twice. The whole batch costs one signal and one save.
        QCoro::waitFor(h.controller.addAll({h.make(u"c"_s), a, h.make(u"a"_s)}));
        QCOMPARE(h.titles(), (QStringList{u"a"_s, u"b"_s, u"b"_s, u"c"_s}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(h.writes, 1);
    }

    void addAllOfNothing() {
        Harness h;
        QSignalSpy changed(&h.controller, &VaultController::changed);
        // An empty batch returns without a signal or a save.
        QCoro::waitFor(h.controller.addAll({}));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(h.writes, 0);
    }

    void nothingChangesWhileLocked_data() {
        QTest::addColumn<QString>("operation");
        for (const char *op :
             {"upsert new", "upsert existing", "remove", "toggleFavorite", "addAll"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }

    void nothingChangesWhileLocked() {
        QFETCH(QString, operation);
        Harness h;
        const Entry a = h.make(u"a"_s);
        QCoro::waitFor(h.controller.upsert(a));
        h.controller.lock();
        const QByteArray file = h.vaultFile();
        h.writes = 0;
        QSignalSpy changed(&h.controller, &VaultController::changed);

        // Carries the id of a stored entry, so a change that slipped through would show as the
        // title "edited" after unlocking.
        Entry edited = a;
        edited.title = u"edited"_s;
        if (operation == u"upsert new")
            QCoro::waitFor(h.controller.upsert(h.make(u"new"_s)));
        else if (operation == u"upsert existing")
            QCoro::waitFor(h.controller.upsert(edited));
        else if (operation == u"remove")
            QCoro::waitFor(h.controller.remove(a.id));
        else if (operation == u"toggleFavorite")
            QCoro::waitFor(h.controller.toggleFavorite(a.id));
        else
            QCoro::waitFor(h.controller.addAll({h.make(u"new"_s)}));

        QVERIFY(h.controller.entries().isEmpty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(h.writes, 0);
        QVERIFY(h.vaultFile() == file);
        // The refused change must not be kept for later either: after unlocking, the list is
        // exactly the one entry from before the lock.
        QVERIFY(QCoro::waitFor(h.controller.unlock(master)));
        QVERIFY(h.controller.entries() == QList<Entry>{a});
    }

    // From listOnWorkerFrom entries the next list is built on a worker. Two changes started
    // before either build ends both stay, in memory and in the file.
    void twoChangesDuringOneBuildBothStay_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        const std::pair<const char *, const char *> pairs[] = {
            {"upsert", "upsert"}, {"upsert", "remove"}, {"remove", "addAll"}, {"addAll", "upsert"}};
        for (const auto &[first, second] : pairs)
            QTest::addRow("%s, then %s", first, second)
                << QString::fromLatin1(first) << QString::fromLatin1(second);
    }

    void twoChangesDuringOneBuildBothStay() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        Harness h;
        h.fillLarge();
        // Picked before any change starts, so that it names an entry both builds begin with.
        const QString removedId = h.controller.entries().at(7).id;
        const auto change = [&](const QString &operation, const QString &title) {
            if (operation == u"upsert")
                return h.controller.upsert(h.make(title));
            if (operation == u"addAll")
                return h.controller.addAll({h.make(title)});
            return h.controller.remove(removedId);
        };
        HeldWorkers held;
        // A QCoro task starts running when it is called, not when it is awaited. Both changes are
        // therefore under way here, with their builds queued behind the held worker.
        QCoro::Task<> one = change(first, u"Satu"_s);
        QCoro::Task<> two = change(second, u"Dua"_s);
        held.release();
        QCoro::waitFor(std::move(one));
        QCoro::waitFor(std::move(two));

        const auto expect = [&](const QStringList &titles) {
            // Each operation other than remove adds one entry. Two additions give listOnWorkerFrom
            // + 2; an addition paired with a remove gives listOnWorkerFrom + 1 - 1, the starting
            // size.
            const qsizetype added = (first != u"remove") + (second != u"remove");
            QCOMPARE(titles.size(), VaultController::listOnWorkerFrom + added - (added < 2));
            QCOMPARE(titles.contains(u"Satu"_s), first != u"remove");
            QCOMPARE(titles.contains(u"Dua"_s), second != u"remove");
        };
        expect(h.titles());
        // The entry may still be there only in the rows where neither change is a remove.
        QVERIFY(!h.controller.byId(removedId) || (first != u"remove" && second != u"remove"));
        QCOMPARE(h.writes, 2);
        // Locking and unlocking reads the list back from the file, so the same expectations now
        // apply to what was saved.
        h.controller.lock();
        QVERIFY(QCoro::waitFor(h.controller.unlock(master)));
        expect(h.titles());
    }

    // A lock while the next list is built drops it: nothing changes and nothing is saved.
    void aLockDuringABuildDropsIt_data() {
        QTest::addColumn<QString>("operation");
        for (const char *op : {"upsert", "remove", "addAll"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }

    void aLockDuringABuildDropsIt() {
        QFETCH(QString, operation);
        Harness h;
        h.fillLarge();
        const QList<Entry> before = h.controller.entries();
        const QByteArray file = h.vaultFile();
        HeldWorkers held;
        QCoro::Task<> change = operation == u"upsert"   ? h.controller.upsert(h.make(u"Baru"_s))
                               : operation == u"addAll" ? h.controller.addAll({h.make(u"Baru"_s)})
                                                        : h.controller.remove(before.first().id);
        h.controller.lock();
        held.release();
        // Set up after the lock, so that only signals from the pending change are counted.
        QSignalSpy changed(&h.controller, &VaultController::changed);
        QCoro::waitFor(std::move(change));
        QVERIFY(h.controller.entries().isEmpty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(h.writes, 0);
        QVERIFY(h.vaultFile() == file);
        QVERIFY(QCoro::waitFor(h.controller.unlock(master)));
        QVERIFY(h.controller.entries() == before);
    }

    // The report is judged ahead, on a worker, only while a screen listens for it; without one,
    // it is judged when asked.
    void healthIsJudgedAheadOnlyForAListener_data() {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<bool>("listensAfterTheChange");
        QTest::newRow("listened for") << true << false;
        QTest::newRow("listened for once changed") << true << true;
        QTest::newRow("not listened for") << false << false;
    }

    void healthIsJudgedAheadOnlyForAListener() {
        QFETCH(bool, listening);
        QFETCH(bool, listensAfterTheChange);
        Harness h;
        // Connecting the spy is what makes a listener, so it is built only in the rows that want
        // one, and at the moment they ask for.
        std::optional<QSignalSpy> judged;
        if (listening && !listensAfterTheChange)
            judged.emplace(&h.controller, &VaultController::healthJudged);
        QCoro::waitFor(h.controller.upsert(h.make(u"a"_s, u"abc"_s)));
        if (listensAfterTheChange)
            judged.emplace(&h.controller, &VaultController::healthJudged);
        // Lets any judging on a worker finish and its result be delivered. Without this, the row
        // with no listener could find no report merely because it looked too early.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        if (judged)
            QVERIFY(judged->count() == 1 || judged->wait());
        // Has to come before health(), which judges on demand and would blur whether a report was
        // ready ahead.
        QCOMPARE(h.controller.judgedHealth().has_value(), listening);
        QCOMPARE(h.controller.health().count(Issue::weak), 1);
    }

    void healthIsCachedUntilTheListChanges() {
        Harness h;
        QCoro::waitFor(h.controller.upsert(h.make(u"a"_s, u"Vq7#mPz9!vLk2@Rt"_s)));
        QVERIFY(h.controller.health().issues().isEmpty());

        // A year later the unchanged list still shows the first report ...
        h.time = h.time.addUsecs(400 * usecsPerDay);
        QVERIFY(h.controller.health().issues().isEmpty());

        // ... and any change of the list judges it afresh.
        QCoro::waitFor(h.controller.upsert(h.make(u"b"_s, u"Vq7#mPz9!vLk2@Rt-b"_s)));
        // The first password is now 400 days old and the second was made just now, so only one
        // counts as old.
        QCOMPARE(h.controller.health().count(Issue::old), 1);
        QCOMPARE(h.controller.health().total(), 2);

        // Locking empties the list, and the earlier report must not outlive it.
        h.controller.lock();
        QCOMPARE(h.controller.health().total(), 0);
    }
};

// Creates a QCoreApplication without a GUI, which supplies the event loop that waitFor and the
// signal spies rely on.
QTEST_GUILESS_MAIN(TestEntryOperations)
#include "test_entry_operations.moc"
