/*
 * Launches the real window and application with the thread pool held, so that the loading page
 * stays until the test lets start-up go on. Start builds the parts in their order of dependence,
 * and HeldPool decides when the search for the vault may run. With these two the tests fix the
 * order of frame and first screen, and type keys before any field exists. HeldPool has to be made
 * before launch(), or the search could be over before the test looks.
 */
#include "ui/ui_vault.h"

#include "app/application.h"
#include "early_keys.h"
#include "main_window.h"
#include "paint_counter.h"
#include "startup_milestones.h"
#include "ui/controls/app_text_field.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"
#include "ui/shell/app_shell.h"

#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace sepal;
using sepal::test::goodPassword;
using sepal::test::PaintCounter;
using sepal::test::TempVaultDir;
using sepal::test::TestVault;

namespace {

// The program's window and entry as main() puts them together, on a data directory of the test's
// own that holds a locked vault or none; launched when the test says.
struct Start {
    TempVaultDir dir;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Application> app;
    std::unique_ptr<StartupMilestones> milestones;
    std::unique_ptr<EarlyKeys> keys;

    explicit Start(bool withVault) {
        if (withVault) {
            // The vault is made in a directory of its own, which goes away at the end of this
            // block. Only its files are copied, and before launch(), so the application finds it
            // as a vault from an earlier run.
            TestVault existing;
            existing.createLocked(goodPassword);
            for (const QString &name : QDir(existing.dir.path()).entryList(QDir::Files))
                QFile::copy(existing.dir.file(name), dir.file(name));
        }
    }
    void launch() {
        window = std::make_unique<MainWindow>();
        VaultControllerOptions options;
        // The lambda holds a copy of the path and does not refer back to this object.
        options.store = VaultStore([path = dir.path()] { return path; });
        app = std::make_unique<Application>(window.get(), std::move(options));
        // Each part is given the ones made before it, so this order cannot be changed freely: the
        // milestones need window and application, the early keys need window and milestones.
        milestones = std::make_unique<StartupMilestones>(*window, *app);
        keys = std::make_unique<EarlyKeys>(*window, *milestones);
    }
    ~Start() {
        // Taken down in reverse, so that no part outlives what it was given. The window and then
        // the directory follow as members, being declared first.
        keys.reset();
        milestones.reset();
        app.reset();
    }

    // Gives null while another page such as the loading page is current, so a test can wait on it
    // until the first screen is there. Needs launch() to have run.
    AppTextField *firstField() const {
        if (auto *unlock = qobject_cast<UnlockScreen *>(app->shell().currentScreen()))
            return unlock->field();
        if (auto *setup = qobject_cast<SetupScreen *>(app->shell().currentScreen()))
            return setup->passwordField();
        return nullptr;
    }
};

// Keeps the pool threads busy until released, so that start-up cannot look for the vault: the
// loading page stays, as on a slow disk.
class HeldPool {
public:
    // The old limit is read before it is lowered to one thread, and that thread then sleeps on a
    // semaphore that starts at zero. Work started later queues behind it, provided the pool was
    // idle before.
    HeldPool() : _threads(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { _release.acquire(); });
    }
    ~HeldPool() { release(); }
    void release() {
        // A test calls this in its course and the destructor calls it again; the flag lets only
        // the first call act. The destructor matters when a failed check leaves the test early, as
        // the sleeping thread would otherwise never end.
        if (_held) {
            _held = false;
            _release.release();
            QThreadPool::globalInstance()->setMaxThreadCount(_threads);
        }
    }

private:
    int _threads;
    QSemaphore _release;
    bool _held = true;
};

// Types into the window as the keyboard does, to whatever holds the focus there.
void typeIntoWindow(QWindow *window, const QString &text) {
    // Only characters of Latin-1 get through, as each is narrowed to one byte.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

} // namespace

class TestStartupMilestones : public QObject {
    Q_OBJECT
private slots:
    void milestonesComeInOrder_data() {
        QTest::addColumn<bool>("withVault");
        QTest::addColumn<bool>("screenFirst");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("locked vault")
            << true << false
            << QStringList{QStringLiteral("frame"), QStringLiteral("shown:locked"),
                           QStringLiteral("drawn")};
        QTest::newRow("no vault") << false << false
                                  << QStringList{QStringLiteral("frame"),
                                                 QStringLiteral("shown:setup"),
                                                 QStringLiteral("drawn")};
        // Here the pool is released before the window is shown, so the screen is known while
        // nothing has been painted, and "drawn" must still wait for the frame.
        QTest::newRow("screen chosen before the first frame")
            << true << true
            << QStringList{QStringLiteral("shown:locked"), QStringLiteral("frame"),
                           QStringLiteral("drawn")};
    }

    // The first screen counts as drawn only once it has been painted, after the first frame.
    void milestonesComeInOrder() {
        QFETCH(bool, withVault);
        QFETCH(bool, screenFirst);
        QFETCH(QStringList, order);
        Start start(withVault);
        // Declared after Start, so it is destroyed first: the pool runs again before the
        // application is taken down.
        HeldPool pool;
        start.launch();
        QStringList seen;
        PaintCounter paints;
        // Stays at -1 if the drawn signal never comes, which the check for at least 1 would catch
        // too.
        int paintsWhenDrawn = -1;
        connect(start.milestones.get(), &StartupMilestones::firstFrame, this,
                [&] { seen << QStringLiteral("frame"); });
        connect(start.milestones.get(), &StartupMilestones::firstScreenShown, this, [&] {
            seen << QStringLiteral("shown:") + start.app->shell().currentKey();
            // Counting starts when the screen is shown, and the count is copied at the moment of
            // the drawn signal. At least 1 there proves that the paint came before the signal and
            // not just at some time during the test.
            paints.watch(start.app->shell().currentScreen());
        });
        connect(start.milestones.get(), &StartupMilestones::firstScreenDrawn, this, [&] {
            seen << QStringLiteral("drawn");
            paintsWhenDrawn = paints.painted;
        });
        if (screenFirst) {
            pool.release();
            // Waits for the screen before the window is shown; the other branch waits for the
            // frame before the pool is released. Without these waits the two events could come in
            // either order.
            QTRY_COMPARE(seen.size(), 1);
        }
        start.window->showAfterFirstFrame();
        if (!screenFirst)
            QTRY_COMPARE(seen.size(), 1);
        pool.release();
        QTRY_COMPARE(seen.size(), 3);
        QCOMPARE(seen, order);
        QVERIFY(paintsWhenDrawn >= 1);
        // Each is told once.
        QTest::qWait(50);
        QCOMPARE(seen.size(), 3);
    }

    void keysTypedBeforeTheFirstScreenReachItsField_data() {
        QTest::addColumn<bool>("withVault");
        QTest::newRow("unlock screen") << true;
        QTest::newRow("setup screen") << false;
    }

    // Typed while the loading page shows, the keys wait for the field that takes them.
    void keysTypedBeforeTheFirstScreenReachItsField() {
        QFETCH(bool, withVault);
        Start start(withVault);
        HeldPool pool;
        start.launch();
        start.window->showAfterFirstFrame();
        QVERIFY(QTest::qWaitForWindowExposed(start.window.get()));
        // Makes sure that the keys really come too early; with a screen already there the test
        // would prove nothing.
        QCOMPARE(start.app->shell().currentKey(), QStringLiteral("loading"));
        typeIntoWindow(start.window->windowHandle(), QStringLiteral("Teh-27"));
        pool.release();
        // No event can arrive between this wait and the next check unless the event loop runs, so
        // the keys must be in the field as soon as its screen is current.
        QTRY_VERIFY(start.firstField());
        QVERIFY(start.firstField()->text() == QStringLiteral("Teh-27"));
        // Later keys follow them.
        typeIntoWindow(start.window->windowHandle(), QStringLiteral("x"));
        QVERIFY(start.firstField()->text() == QStringLiteral("Teh-27x"));
    }

    // A password and Enter typed as soon as the window appears open the vault.
    void aPasswordTypedAtOnceOpensTheVault() {
        Start start(true);
        HeldPool pool;
        start.launch();
        start.window->showAfterFirstFrame();
        QVERIFY(QTest::qWaitForWindowExposed(start.window.get()));
        QCOMPARE(start.app->shell().currentKey(), QStringLiteral("loading"));
        typeIntoWindow(start.window->windowHandle(), goodPassword);
        // Enter is held back like the letters and must follow them, or the field would be
        // submitted before the password is complete.
        QTest::keyClick(start.window->windowHandle(), Qt::Key_Return);
        pool.release();
        // Nothing is typed after the release, so the vault can be unlocked only by the keys typed
        // on the loading page.
        QTRY_COMPARE_WITH_TIMEOUT(start.app->controller().status(), VaultStatus::unlocked, 10000);
    }
};

QTEST_MAIN(TestStartupMilestones)
#include "test_startup_milestones.moc"
