// The home screen over time: the idle lock, dialogs at a lock, failed saves, the update banner
// and the notice after the fingerprints changed.
#include "memory_scan.h"
#include "ui/home_harness.h"
#include "vault_fixture.h"

#include "core/otpauth.h"
#include "core/wipe.h"
#include "ui/screens/entry_detail_totp.h"

#include "ui/controls/confirm_dialog.h"
#include "ui/shell/platform.h"

#include <QThreadPool>
#include <QWheelEvent>

using namespace sepal;
using namespace sepal::test;
using namespace std::chrono_literals;

namespace {

// Long enough that the vault does not lock in the middle of a test, and the base for the limits in
// letIdleRunDown() and idleRestarted(), which must change along with it.
constexpr auto longIdle = 10s;

int idleLeft(const HomeHarness &h) {
    return h.home()->idleRemainingMs();
}

// Waits until the idle timer has visibly run down, so a restart shows.
void letIdleRunDown(const HomeHarness &h) {
    // After 300 ms about 9700 of the 10000 ms are left, so the limit of 9750 allows for a timer
    // that is up to 50 ms coarse.
    QTest::qWait(300);
    QVERIFY(idleLeft(h) <= 9'750);
}

// Accepts up to 100 ms between the restart and this reading. A timer that was not restarted has
// already fallen to 9750 or less and can't climb back to 9900, so the two cases don't overlap.
bool idleRestarted(const HomeHarness &h) {
    return idleLeft(h) >= 9'900;
}

} // namespace

// Most tests use HomeHarness; the two that need a prepared store or a second controller assemble
// the shell themselves. Where something must not happen, the test waits a fixed time and then
// compares, since an absence can't be polled for.
class TestHomeLifecycle : public QObject {
    Q_OBJECT
private slots:
    void withoutInputTheVaultLocks() {
        HomeHarness h(200ms);
        QVERIFY(h.home()->isIdleTimerActive());
        QTRY_COMPARE(h.controller().status(), VaultStatus::locked);
        QCOMPARE(h.shell.currentKey(), QStringLiteral("locked"));
    }

    // Keys count as activity wherever they go, while pointer and wheel input meant for the home
    // screen does not count when a dialog covers it.
    void inputRestartsTheIdleTime_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("underDialog");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("pointer move over home") << "move" << false << true;
        QTest::newRow("pointer press over home") << "press" << false << true;
        QTest::newRow("wheel over home") << "wheel" << false << true;
        QTest::newRow("key press") << "key" << false << true;
        QTest::newRow("key press in a dialog") << "key" << true << true;
        QTest::newRow("pointer move under a dialog") << "move" << true << false;
        QTest::newRow("wheel under a dialog") << "wheel" << true << false;
    }

    void inputRestartsTheIdleTime() {
        QFETCH(QString, input);
        QFETCH(bool, underDialog);
        QFETCH(bool, restarts);
        HomeHarness h(longIdle);
        h.add(QStringLiteral("Alpha"));
        // Holds the confirm dialog's task until the test ends; the answer itself is not needed. It
        // stays empty in the rows without a dialog.
        std::optional<QCoro::Task<bool>> asked;
        if (underDialog)
            asked.emplace(confirm(h.home(), QStringLiteral("?"), QStringLiteral("Hapus")));
        // Comes after the dialog is opened, so that opening it can't be mistaken for the input
        // that restarted the time.
        letIdleRunDown(h);
        const QPoint point(600, 400);
        if (input == QStringLiteral("move")) {
            QTest::mouseMove(&h.shell, point);
            // A second position 10 pixels on makes this a real movement even if the pointer
            // already stood at the first point.
            QTest::mouseMove(&h.shell, point + QPoint(10, 10));
        } else if (input == QStringLiteral("press")) {
            QTest::mouseClick(h.home()->sidebar(), Qt::LeftButton, {}, QPoint(100, 300));
        } else if (input == QStringLiteral("wheel")) {
            // Finds the topmost widget at the point, so with a dialog open the event goes to what
            // covers the home screen there.
            QWidget *target = h.shell.childAt(point);
            QVERIFY(target);
            // The event is built by hand, with the position in both the target's and global
            // coordinates. An angle delta of -120 is one notch downwards.
            QWheelEvent wheel(target->mapFrom(&h.shell, QPointF(point)),
                              h.shell.mapToGlobal(QPointF(point)), {}, {0, -120}, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        } else {
            // Shift alone types nothing and triggers no shortcut, so a restart can come only from
            // the key press itself.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
        }
        QCOMPARE(idleRestarted(h), restarts);
        QCOMPARE(h.controller().status(), VaultStatus::unlocked);
    }

    void aDialogOpenAtALockClosesWithNothing() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        // Two kinds of dialog are open at once: a confirmation that answers with a bool, and a
        // plain overlay whose result is optional. A lock must end them with false and nullopt.
        auto asked = confirm(h.home(), QStringLiteral("?"), QStringLiteral("Hapus"));
        auto *dialog = new DialogOverlay(h.home(), 300);
        auto plain = DialogOverlay::exec(dialog);
        // The lock may destroy the dialog, and this pointer turns null if it does, so the late
        // finish() below runs only on a living object.
        QPointer<DialogOverlay> guard = dialog;
        QTest::qWait(DialogOverlay::fadeMs + 50);

        // The host's lock call (the keys rest while a dialog is open).
        h.controller().lock();
        // Gone at once, not fading out with the screen.
        const auto left = h.shell.findChildren<DialogOverlay *>();
        // Looks at visibility and not at existence, because closed dialogs may still wait for
        // their deletion. An empty list passes too.
        QVERIFY(std::none_of(left.cbegin(), left.cend(),
                             [](const DialogOverlay *d) { return d->isVisible(); }));
        // Waiting on both tasks also proves that the lock completed them; a dialog left unanswered
        // would keep the test here.
        QCOMPARE(QCoro::waitFor(std::move(asked)), false);
        QCOMPARE(QCoro::waitFor(std::move(plain)), std::nullopt);
        // A result that would come now is not taken.
        if (guard)
            guard->finish(true);

        // What a late result would do changes nothing in a locked vault.
        awaitTask(
            h.controller().upsert(Entry::create({.title = QStringLiteral("Late")}, h.vault.now)));
        QVERIFY(awaitTask(h.controller().unlock(goodPassword)));
        // One entry is Alpha, so "Late" was not kept for the unlock either.
        QCOMPARE(h.controller().entries().size(), 1);
    }

    // Covers the whole life of a failed save: the caller gets the exception, a toast tells the
    // user, the change stays in memory, and the next successful save writes it.
    void aFailedSaveIsToldAndTheChangeStays() {
        bool failing = false;
        TempVaultDir dir;
        VaultControllerOptions options;
        options.store = VaultStore([path = dir.path()] { return path; });
        // The flag is captured by reference, so the test can turn the fault on and off while the
        // store is in use. The hook throws at one step of the write and lets the others pass.
        options.store.setFaultHook([&failing](VaultStore::WriteStep step) {
            if (failing && step == VaultStore::WriteStep::tempWritten)
                throw std::runtime_error("No space left on device");
        });
        options.kdfFactory = TestVault::quickKdf;
        // Takes the options over by move, so the hook has to be installed in the store before this
        // point.
        VaultController controller(std::move(options));
        AppShell shell(controller);
        HomeOptions homeOptions;
        homeOptions.checkUpdate = []() -> QCoro::Task<std::optional<AppUpdate>> {
            co_return std::nullopt;
        };
        shell.setHomeOptions(homeOptions);
        shell.resize(1120, 720);
        shell.show();
        awaitTask(controller.init());
        awaitTask(controller.create(goodPassword));
        awaitTask(
            controller.upsert(Entry::create({.title = QStringLiteral("Alpha")}, controller.now())));
        auto *home = qobject_cast<HomeScreen *>(shell.currentScreen());
        QVERIFY(home);

        failing = true;
        // The id is taken before the change, so the same entry can be found again after the vault
        // has been read back.
        const QString id = controller.entries().first().id;
        // The failure must reach whoever awaits the task, as an exception. Returning normally
        // fails the test.
        try {
            awaitTask(controller.toggleFavorite(id));
            QFAIL("the save should have failed");
        } catch (const std::exception &) {
        }
        QString shown;
        for (const Toast *toast : home->findChildren<Toast *>())
            if (!toast->isClosing())
                shown = toast->message();
        QVERIFY(shown.startsWith(QStringLiteral("Perubahan belum tersimpan")));
        // The favourite is counted although its save failed, so the sidebar follows the entries in
        // memory and not the file.
        QCOMPARE(home->sidebar()->countText(Section::favorites), QStringLiteral("1"));

        // The next save that works stores the change along with its own.
        failing = false;
        awaitTask(
            controller.upsert(Entry::create({.title = QStringLiteral("Beta")}, controller.now())));
        controller.lock();
        // The unlock reads the file again. Alpha being a favourite afterwards shows that Beta's
        // save carried the earlier change with it.
        QVERIFY(awaitTask(controller.unlock(goodPassword)));
        QCOMPARE(controller.entries().size(), 2);
        QVERIFY(controller.byId(id)->favorite);
    }

    void theUpdateBanner() {
        // With false the harness leaves the vault uncreated, so the update can be put in place
        // before create() brings up the home screen that asks for it.
        HomeHarness h(longIdle, false);
        h.update =
            AppUpdate{QStringLiteral("1.4.0"), QStringLiteral("https://sepal.example/unduh")};
        awaitTask(h.controller().create(goodPassword));
        QTRY_VERIFY(h.home()->sidebar()->banner());
        QCOMPARE(h.updateChecks, 1);
        QStringList texts;
        for (const QLabel *label : h.home()->sidebar()->banner()->findChildren<QLabel *>())
            texts.append(label->text());
        QCOMPARE(texts, QStringList({QStringLiteral("Versi 1.4.0 tersedia"),
                                     QStringLiteral("Klik untuk mengunduh")}));
        QUrl opened;
        // The opener records the address instead of starting a browser.
        setUrlOpener([&opened](const QUrl &url) { opened = url; });
        QTest::mouseClick(h.home()->sidebar()->banner(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(opened, QUrl(QStringLiteral("https://sepal.example/unduh")));
        // The opener refers to a local variable, so it has to be taken out before the test
        // returns.
        setUrlOpener({});

        // Once per appearance: again after the next unlock, never with the switch off.
        h.controller().lock();
        QVERIFY(awaitTask(h.controller().unlock(goodPassword)));
        QTRY_COMPARE(h.updateChecks, 2);
        awaitTask(h.controller().setCheckUpdates(false));
        h.controller().lock();
        QVERIFY(awaitTask(h.controller().unlock(goodPassword)));
        // Gives an unwanted check 400 ms to show up. The count must stay at 2 although the home
        // screen has appeared a third time.
        QTest::qWait(400);
        QCOMPARE(h.updateChecks, 2);
        QVERIFY(!h.home()->sidebar()->banner());
    }

    // The home screen is built while the vault is locked, so the unlock only fills it in; one
    // built at the unlock (the vault opened before it was ready) must look and act the same.
    void theHomeScreenOpensAlikeBuiltAheadOrAtTheUnlock_data() {
        QTest::addColumn<bool>("builtAhead");
        QTest::newRow("built at the unlock") << false;
        QTest::newRow("built while locked") << true;
    }

    // Both rows run the same checks after the unlock; they differ in whether the test waits for
    // the screen built during the lock or unlocks straight away.
    void theHomeScreenOpensAlikeBuiltAheadOrAtTheUnlock() {
        QFETCH(bool, builtAhead);
        HomeHarness h(longIdle);
        h.add(QStringLiteral("Beta"), QStringLiteral("bea"), QStringLiteral("sayang1"));
        h.add(QStringLiteral("Alpha"), QStringLiteral("ana"), QStringLiteral("Vq7#pLm2!xRt9@wZ"),
              {}, true);
        // The first appearance's check has to be counted before the lock; otherwise it could be
        // taken for the one that belongs to the second appearance.
        QTRY_COMPARE(h.updateChecks, 1);
        h.controller().lock();
        QPointer<HomeScreen> ahead;
        if (builtAhead) {
            // Once the old screen has faded out: one home screen, hidden, holding nothing.
            QTRY_VERIFY(h.shell.findChildren<HomeScreen *>().size() == 1 &&
                        !h.shell.findChild<HomeScreen *>()->isVisible());
            ahead = h.shell.findChild<HomeScreen *>();
            // Until the unlock the waiting screen must have no rows, no detail and no running idle
            // timer, which could otherwise fire while the vault is already locked.
            QCOMPARE(ahead->listPane()->model()->rowCount(), 0);
            QVERIFY(!ahead->detailPane()->detail());
            QVERIFY(!ahead->isIdleTimerActive());
        }
        QCOMPARE(h.shell.currentKey(), QStringLiteral("locked"));
        QCOMPARE(h.updateChecks, 1);

        QVERIFY(awaitTask(h.controller().unlock(goodPassword)));
        QVERIFY(h.home());
        if (builtAhead)
            QCOMPARE(h.home(), ahead.data());
        QVERIFY(h.home()->isVisible());
        // Beta was added first, so this order shows that the tiles are sorted by title.
        QCOMPARE(h.tiles(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        QCOMPARE(h.displayedTitle(), QStringLiteral("Alpha"));
        QVERIFY(h.home()->detailPane()->detail());
        QCOMPARE(h.home()->sidebar()->countText(Section::all), QStringLiteral("2"));
        QCOMPARE(h.home()->sidebar()->countText(Section::favorites), QStringLiteral("1"));
        // The weak password of Beta makes one finding. This count is polled, unlike the two above,
        // as it may arrive after the screen is shown.
        QTRY_COMPARE(h.home()->sidebar()->countText(Section::health), QStringLiteral("1"));
        QVERIFY(h.home()->isIdleTimerActive());
        QCOMPARE(QApplication::focusWidget(), h.home());
        // The keyboard map acts at once.
        h.press(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(h.search()->hasEditorFocus());
        // From the search field the first Down selects Alpha, which was merely displayed, and the
        // second reaches Beta.
        h.press(Qt::Key_Down);
        h.press(Qt::Key_Down);
        QCOMPARE(h.displayedTitle(), QStringLiteral("Beta"));
        QCOMPARE(h.home()->detailPane()->detail()->entry()->title, QStringLiteral("Beta"));
        // The update feed is asked once for this appearance.
        QTRY_COMPARE(h.updateChecks, 2);
        QTest::qWait(400);
        QCOMPARE(h.updateChecks, 2);
        // And the screen follows the vault's next change.
        h.add(QStringLiteral("Gamma"), QStringLiteral("gia"), QStringLiteral("Hk4!rT8#qW2@nZ5x"));
        QCOMPARE(h.tiles(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                         QStringLiteral("Gamma")}));
        QCOMPARE(h.home()->sidebar()->countText(Section::all), QStringLiteral("3"));
    }

    // Options set while a home screen waits, built, for the unlock reach the screen shown.
    void optionsSetWhileLockedReachTheNextHomeScreen() {
        HomeHarness h(longIdle);
        h.controller().lock();
        // Waits until the old screen is gone and the hidden one remains, so the options are
        // changed while a screen built with the old ones exists.
        QTRY_VERIFY(h.shell.findChildren<HomeScreen *>().size() == 1 &&
                    !h.shell.findChild<HomeScreen *>()->isVisible());
        HomeOptions options;
        options.idleTimeout = 200ms;
        options.checkUpdate = []() -> QCoro::Task<std::optional<AppUpdate>> {
            co_return std::nullopt;
        };
        h.shell.setHomeOptions(options);
        // Setting the options may replace the waiting screen, so the unlock comes after a home
        // screen is there again.
        QTRY_VERIFY(h.shell.findChild<HomeScreen *>());
        QVERIFY(awaitTask(h.controller().unlock(goodPassword)));
        // A reading of 200 ms or less can't come from the harness's 10 seconds, and the lock that
        // follows shows that the new timeout also takes effect.
        QVERIFY(h.home()->idleRemainingMs() <= 200);
        QTRY_COMPARE(h.controller().status(), VaultStatus::locked);
    }

    // The screen shares the vault's entries with the controller, which therefore cannot zero
    // them at a lock: once the screen is gone no password is left in memory, also not the one
    // the detail pane displayed.
    void noPasswordOutlivesTheHomeScreenAfterALock() {
        const Secret displayed = makeSecret();
        const Secret listed = makeSecret();
        // The patterns are kept masked. They stay in memory during the scan, so in plain form they
        // would be found themselves and the count could not reach zero.
        const QList<QByteArray> needles{displayed.maskedUtf8, displayed.maskedUtf16,
                                        listed.maskedUtf8, listed.maskedUtf16};
        HomeHarness h(longIdle);
        h.add(QStringLiteral("Mail"), QStringLiteral("ana"), reveal(displayed));
        h.add(QStringLiteral("Bank"), QStringLiteral("ana"), reveal(listed));
        // After this lock and unlock the screen works with entries read back from the vault, not
        // with the strings passed to add().
        h.controller().lock();
        QVERIFY(awaitTask(h.controller().unlock(goodPassword)));
        h.search()->focusEditor();
        // Narrows the list to Mail, so one password is displayed in the detail pane while the
        // other merely belongs to a loaded entry.
        QTest::keyClicks(h.search()->editor(), QStringLiteral("mai"));
        QCOMPARE(h.displayedTitle(), QStringLiteral("Mail"));
        // A check on the scan itself: while the entry is displayed its password must be found, or
        // the zero at the end would mean nothing.
        QVERIFY(copiesInMemory({displayed.maskedUtf16}) > 0);

        QPointer<HomeScreen> home = h.home();
        h.controller().lock();
        QTRY_VERIFY(!home);
        // Work still running in the pool could hold copies of the entries, and objects released
        // with deleteLater() keep theirs until the event is handled. Both have to be finished
        // before memory is scanned.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(copiesInMemory(needles), 0);
    }

    // The same for a two-factor secret whose code the detail pane showed.
    void noTotpSecretOutlivesTheHomeScreenAfterALock() {
        const Secret factor = makeTotpSecret();
        HomeHarness h(longIdle);
        {
            // The inner scope ends the life of the test's own copies before the scan. The pasted
            // text is wiped explicitly, and the normalised value is moved into the entry instead
            // of being copied.
            QString pasted = reveal(factor);
            std::optional<QString> totp = otpauth::normalize(pasted, u"Mail");
            wipe(pasted);
            QVERIFY(totp);
            Entry mail = h.add(QStringLiteral("Mail"), QStringLiteral("ana"), QStringLiteral("pw"));
            awaitTask(h.controller().upsert(mail.edit({.totp = std::move(*totp)}, h.vault.now)));
        }
        h.controller().lock();
        QVERIFY(awaitTask(h.controller().unlock(goodPassword)));
        QCOMPARE(h.displayedTitle(), QStringLiteral("Mail"));
        auto *row = h.home()->findChild<entry_detail_parts::TotpRow *>();
        // A code in the row shows that the secret was really used for the display, so copies made
        // on that path are covered by the scan too.
        QVERIFY(row && !row->codeText().isEmpty());
        QVERIFY(copiesInMemory({factor.maskedUtf16}) > 0);

        QPointer<HomeScreen> home = h.home();
        h.controller().lock();
        QTRY_VERIFY(!home);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The secret is searched for in a third form as well, its raw bytes, besides the two text
        // encodings.
        QCOMPARE(copiesInMemory({factor.maskedUtf8, factor.maskedUtf16, factor.maskedBytes}), 0);
    }

    void theFingerprintNoticeComesOnce() {
        // A vault whose biometric unlock was set up for other fingerprints than enrolled now.
        const QString master = goodPassword;
        FakeSystemHost host;
        host.serveBiometrics(QStringLiteral("fingerprints-2"));
        VaultFixture fixture;
        fixture.createVault(master);
        fixture.controller().lock();
        // The vault is set up with "fingerprints-1" while the host reports "fingerprints-2", which
        // is the mismatch the notice is about.
        fixture.switchTouchIdOn(master, QStringLiteral("fingerprints-1"));
        // A second controller on the same fixture starts afresh and meets the mismatch as the app
        // would at its next start.
        std::unique_ptr<VaultController> vault = fixture.makeController();
        awaitTask(vault->init());
        AppShell shell(*vault);
        HomeOptions options;
        options.checkUpdate = []() -> QCoro::Task<std::optional<AppUpdate>> {
            co_return std::nullopt;
        };
        shell.setHomeOptions(options);
        shell.resize(1120, 720);
        shell.show();
        QVERIFY(awaitTask(vault->unlock(master)));
        // Reads the current screen at each call, since the lock and unlock below can replace it. A
        // toast that is fading out does not count, and an empty string means none is shown.
        auto toastOn = [&shell] {
            for (const Toast *toast : shell.currentScreen()->findChildren<Toast *>())
                if (!toast->isClosing())
                    return toast->message();
            return QString();
        };
        QTRY_COMPARE(toastOn(), QStringLiteral("Touch ID dimatikan karena daftar sidik jari "
                                               "berubah. Aktifkan lagi di Keamanan."));
        // The flag is cleared once the notice has been shown; that is why the next unlock stays
        // silent.
        QVERIFY(!vault->touchIdWasReset());
        vault->lock();
        QVERIFY(awaitTask(vault->unlock(master)));
        QTest::qWait(50);
        QCOMPARE(toastOn(), QString());
    }
};

QTEST_MAIN(TestHomeLifecycle)
#include "test_home_lifecycle.moc"
