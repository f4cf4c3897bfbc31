#include "await_task.h"
#include "stall_probe.h"
#include "ui/ui_vault.h"

#include "app/application.h"
#include "core/clipboard_guard.h"
#include "main_window.h"
#include "ui/controls/app_text_field.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"
#include "ui/shell/app_shell.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace sepal;
using sepal::test::goodPassword;
using sepal::test::StallProbe;
using sepal::test::TestVault;

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // The program's entry on an existing vault: the window shows the unlock screen, and a real
    // 64 MiB unlock typed there keeps the UI thread turning while the key is derived.
    void unlockKeepsTheUiThreadResponsive() {
        TestVault existing(KdfParams::generate);
        existing.createLocked(goodPassword);

        MainWindow window;
        VaultControllerOptions options;
        options.store = VaultStore([path = existing.dir.path()] { return path; });
        Application app(&window, std::move(options));
        window.showAfterFirstFrame();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(app.shell().currentKey(), QStringLiteral("locked"));
        auto *unlock = qobject_cast<UnlockScreen *>(app.shell().currentScreen());
        QTRY_VERIFY(unlock->field()->hasEditorFocus());

        QTest::keyClicks(unlock->field()->editor(), goodPassword);
        StallProbe probe;
        // The probe ends when the vault has opened, before the next screen is built.
        connect(&app.controller(), &VaultController::changed, this, [&] { probe.stop(); });
        probe.start();
        QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
        QVERIFY(unlock->isBusy());
        // The status turns before the controller's last step (the biometric sync) and its
        // notification; the shell's screen is what the user waits for.
        QTRY_COMPARE_WITH_TIMEOUT(app.shell().currentKey(), QStringLiteral("home"), 30'000);
        QCOMPARE(app.controller().status(), VaultStatus::unlocked);
        qInfo("64 MiB unlock: %.1f ms; longest stall of the UI thread %.1f ms; %d ticks",
              probe.elapsedMs(), probe.longestStallMs(), probe.ticks());
        // The derivation ran beside the event loop, not in it.
        QVERIFY(probe.ticks() > 3);
    }

    // The desktop's clipboard manager keeps what a program still owns when it ends: a secret
    // copied shortly before quitting is cleared first.
    void quittingClearsACopiedSecret() {
        TestVault vault;
        MainWindow window;
        VaultControllerOptions options;
        options.store = VaultStore([path = vault.dir.path()] { return path; });
        Application app(&window, std::move(options));
        // Start-up reads the vault's folder on a worker: it ends before the folder goes.
        QTRY_COMPARE(app.controller().status(), VaultStatus::needsSetup);
        test::awaitTask(ClipboardGuard::copy(QStringLiteral("hunter2")));
        QVERIFY(QGuiApplication::clipboard()->text() == QStringLiteral("hunter2"));
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    }

    // Quitting in the first moments: start-up takes the vault's lock on a worker, and none of it
    // reaches the vault's folder once the application object is gone.
    void quittingDuringStartUpLeavesNoStartUpRunning() {
        TestVault vault;
        MainWindow window;
        VaultControllerOptions options;
        options.store = VaultStore([path = vault.dir.path()] { return path; });
        // A slow disk: its files open once the gate is open.
        const auto gate = std::make_shared<QSemaphore>();
        const auto appGone = std::make_shared<std::atomic_bool>(false);
        const auto touchedAfterQuit = std::make_shared<std::atomic_bool>(false);
        options.store.setOpenCall(
            [gate, appGone, touchedAfterQuit](const QString &path, int flags, unsigned mode) {
                gate->acquire();
                gate->release();
                if (appGone->load())
                    touchedAfterQuit->store(true);
                return files::systemOpen(path, flags, mode);
            });
        auto app = std::make_unique<Application>(&window, std::move(options));
        QTimer::singleShot(0, &window, [gate] { gate->release(); });
        app.reset();
        appGone->store(true);
        gate->release();
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!touchedAfterQuit->load());
        // Nothing is left to resume into the controller that went with the application.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Closing the program while an edit is being saved waits for that save instead of dropping it.
    void quittingWaitsForASaveInFlight() {
        TestVault vault;
        MainWindow window;
        VaultControllerOptions options;
        options.store = VaultStore([path = vault.dir.path()] { return path; });
        // A slow disk: the save is still writing when the program ends.
        options.store.setWriteCall([](int handle, const char *data, qint64 size) {
            QThread::msleep(20);
            return files::systemWrite(handle, data, qMin<qint64>(size, 64));
        });
        options.kdfFactory = TestVault::quickKdf;
        auto app = std::make_unique<Application>(&window, std::move(options));
        QTRY_COMPARE(app->controller().status(), VaultStatus::needsSetup);
        test::awaitTask(app->controller().create(goodPassword));
        const auto edit = app->controller().upsert(Entry::create(
            {.title = QStringLiteral("Kept"), .password = QStringLiteral("pw")}, vault.now));
        app.reset();

        vault.init();
        QVERIFY(test::awaitTask(vault.controller->unlock(goodPassword)));
        QCOMPARE(vault.controller->entries().size(), 1);
        QCOMPARE(vault.controller->entries().first().title, QStringLiteral("Kept"));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
