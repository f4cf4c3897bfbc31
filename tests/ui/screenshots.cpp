// Renders every screen and dialog of the lock screens, in light and dark, to PNG files, so that
// they can be looked at: `make screenshots`.
#include "touch_vault.h"
#include "ui/ui_vault.h"

#include "ui/controls/about_dialog.h"
#include "ui/controls/app_button.h"
#include "ui/shell/app_shell.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"
#include "ui/shell/theme_controller.h"
#include "ui/controls/themed_label.h"
#include "ui/controls/toast.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>

using namespace sepal;
using sepal::test::goodPassword;
using sepal::test::TestVault;

namespace {

// The PIN the locked vaults get. The wrong tries type 111111, so this must stay different from it.
constexpr char pin[] = "258036";

// Spins the event loop until `done` holds, for at most ten seconds.
void waitUntil(const std::function<bool()> &done) {
    // Running out of time is not reported: the caller goes on and the picture shows whatever is on
    // view by then. The condition is tested before the deadline, so one that already holds costs
    // no wait.
    QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(10);
}

// Holds where the pictures go and which brightness they are in. Each public picture method builds
// its own vault and shell, so none depends on what another left behind; within a method the steps
// build on each other and their order matters.
class Shooter {
public:
    Shooter(QString directory, Brightness brightness)
        : _directory(std::move(directory)), _brightness(brightness) {}

    // A shown shell in this brightness on a fresh vault.
    struct Scene {
        // Declared before the shell, which is built on its controller and so has to be destroyed
        // first.
        TestVault vault;
        AppShell shell{*vault.controller};
        // The quick key derivation is the default; the busy pictures pass the slow one to have
        // time to catch the screen at work.
        explicit Scene(Brightness brightness, std::function<KdfParams()> kdf = TestVault::quickKdf)
            : vault(std::move(kdf)) {
            shell.theme().setBrightness(brightness);
            shell.resize(1120, 720);
            shell.show();
            shell.activateWindow();
            settle();
        }
    };

    // Settles first, so a state that passes quickly is gone before the grab. A widget saved as
    // "setup" in the dark theme ends up in setup-dark.png.
    void save(QWidget *widget, const QString &name) {
        settle();
        const QString theme = _brightness == Brightness::dark ? "dark" : "light";
        const QString path = QDir(_directory).filePath(name + "-" + theme + ".png");
        widget->grab().save(path);
        qInfo("%s", qPrintable(path));
    }

    // Outlasts the theme transition by 100 ms while events keep running, so pictures do not catch
    // colours halfway.
    static void settle() { QTest::qWait(ThemeController::transitionMs + 100); }

    // The vault is initialised but not created, which leaves the shell on the setup screen. The
    // five pictures follow one form as it is filled in.
    void setupScreens() {
        Scene scene(_brightness);
        scene.vault.init();
        save(&scene.shell, QStringLiteral("setup"));
        auto *setup = qobject_cast<SetupScreen *>(scene.shell.currentScreen());
        QTest::keyClicks(setup->passwordField()->editor(), QStringLiteral("kucingku123"));
        save(&scene.shell, QStringLiteral("setup-weak"));
        // Typed keys add to what the field holds, so the weak password has to go before the good
        // one is typed.
        setup->passwordField()->clear();
        QTest::keyClicks(setup->passwordField()->editor(), goodPassword);
        QTest::keyClicks(setup->confirmField()->editor(), QStringLiteral("Kebun-Teh"));
        save(&scene.shell, QStringLiteral("setup-mismatch"));
        QTest::mouseClick(setup->suggestLink(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseClick(setup->acknowledgement(), Qt::LeftButton, {}, QPoint(3, 3));
        save(&scene.shell, QStringLiteral("setup-suggested"));
        // Focus comes as if by the Tab key, which Qt tells the widget apart from focus given by a
        // mouse click.
        setup->acknowledgement()->setFocus(Qt::TabFocusReason);
        save(&scene.shell, QStringLiteral("setup-acknowledgement-focus"));
    }

    // Catches the setup screen while the slow key derivation runs. The picture is grabbed
    // directly, since save() would first wait and might miss the busy state.
    void setupBusy() {
        Scene scene(_brightness, TestVault::slowKdf);
        scene.vault.init();
        settle();
        auto *setup = qobject_cast<SetupScreen *>(scene.shell.currentScreen());
        QTest::keyClicks(setup->passwordField()->editor(), goodPassword);
        QTest::keyClicks(setup->confirmField()->editor(), goodPassword);
        QTest::mouseClick(setup->acknowledgement(), Qt::LeftButton, {}, QPoint(3, 3));
        // Lets the effects of typing and clicking finish now, because nothing waits between Return
        // and the grab.
        settle();
        QTest::keyClick(setup->confirmField()->editor(), Qt::Key_Return);
        const QString theme = _brightness == Brightness::dark ? "dark" : "light";
        scene.shell.grab().save(QDir(_directory).filePath("setup-busy-" + theme + ".png"));
        // Lets the creation finish and the home screen appear before the scene, and the vault with
        // it, is destroyed.
        waitUntil([&] { return scene.shell.currentKey() == QStringLiteral("home"); });
    }

    // One wrong password, then the about dialog, the licenses, a confirmation and a toast, all
    // over the same unlock screen. Each dialog is closed before the next one opens.
    void unlockMaster() {
        Scene scene(_brightness);
        scene.vault.createLocked(goodPassword);
        save(&scene.shell, QStringLiteral("unlock-master"));
        auto *unlock = qobject_cast<UnlockScreen *>(scene.shell.currentScreen());
        QTest::keyClicks(unlock->field()->editor(), QStringLiteral("salah-salah"));
        QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
        waitUntil([&] { return !unlock->isBusy(); });
        save(&scene.shell, QStringLiteral("unlock-wrong-master"));

        // The task stays pending while the dialog is open, so it is kept here and awaited after
        // the dialog has been closed.
        auto about = showAbout(unlock);
        save(&scene.shell, QStringLiteral("about"));
        // The button is found by its exact label. If that text changes, nothing is clicked and the
        // next picture shows the about dialog without the licenses.
        const auto buttons = scene.shell.findChildren<AppButton *>();
        for (AppButton *button : buttons)
            if (button->label() == QStringLiteral("Lisensi"))
                QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
        save(&scene.shell, QStringLiteral("licenses"));
        // One Escape for the licenses and one for the about dialog beneath. The focus widget is
        // looked up again for the second, since closing the first moves the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoro::waitFor(std::move(about));

        auto asked = confirm(unlock,
                             QStringLiteral("“GitHub” akan dihapus dari vault. Tindakan ini "
                                            "tidak bisa dibatalkan."),
                             QStringLiteral("Hapus entri?"));
        save(&scene.shell, QStringLiteral("confirm"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoro::waitFor(std::move(asked));

        // Comes last, so the toast cannot show up in another picture of this scene.
        showToast(unlock, QStringLiteral("Password disalin"));
        save(&scene.shell, QStringLiteral("toast"));
    }

    // As with setupBusy(), the grab follows Return at once and the wait for the home screen keeps
    // the scene alive until the unlock is done.
    void unlockBusy() {
        Scene scene(_brightness, TestVault::slowKdf);
        scene.vault.createLocked(goodPassword);
        settle();
        auto *unlock = qobject_cast<UnlockScreen *>(scene.shell.currentScreen());
        QTest::keyClicks(unlock->field()->editor(), goodPassword);
        QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
        const QString theme = _brightness == Brightness::dark ? "dark" : "light";
        scene.shell.grab().save(QDir(_directory).filePath("unlock-busy-" + theme + ".png"));
        waitUntil([&] { return scene.shell.currentKey() == QStringLiteral("home"); });
    }

    // Three wrong PINs in a row: the first gives the wrong-PIN picture, the third the lock-out. No
    // Return is sent, as the sixth digit is relied on to start the check.
    void unlockPin() {
        Scene scene(_brightness);
        scene.vault.createLocked(goodPassword, QString::fromLatin1(pin));
        save(&scene.shell, QStringLiteral("unlock-pin"));
        auto *unlock = qobject_cast<UnlockScreen *>(scene.shell.currentScreen());
        QTest::keyClicks(unlock->field()->editor(), QStringLiteral("111111"));
        // Each try has to be over before the next digits are typed, or they could reach a busy
        // field and not count as a try.
        waitUntil([&] { return !unlock->isBusy(); });
        save(&scene.shell, QStringLiteral("unlock-pin-wrong"));
        QTest::keyClicks(unlock->field()->editor(), QStringLiteral("111111"));
        waitUntil([&] { return !unlock->isBusy(); });
        QTest::keyClicks(unlock->field()->editor(), QStringLiteral("111111"));
        waitUntil([&] { return !unlock->isBusy(); });
        save(&scene.shell, QStringLiteral("unlock-pin-locked-out"));
    }

    void unlockPinExpired() {
        Scene scene(_brightness);
        scene.vault.createLocked(goodPassword, QString::fromLatin1(pin));
        auto *unlock = qobject_cast<UnlockScreen *>(scene.shell.currentScreen());
        // Moves the vault's clock on by exactly the quick-unlock window. The PIN typed next is the
        // right one, so the message is due to the time passed and not to a wrong PIN.
        scene.vault.now = scene.vault.now.addUsecs(VaultController::quickUnlockWindowUsecs);
        QTest::keyClicks(unlock->field()->editor(), QString::fromLatin1(pin));
        waitUntil([&] { return !unlock->isBusy(); });
        save(&scene.shell, QStringLiteral("unlock-pin-expired"));
    }

    // Biometric unlock set up: the button after a cancelled prompt, then the messages of an
    // unavailable sensor and of a changed fingerprint list.
    void unlockTouch() {
        sepal::test::TouchVault touch;
        // Set before the shell exists, because the first prompt comes up without a click.
        touch.host.failUnwrapWith(QStringLiteral("cancel"));
        // Built by hand instead of through Scene, which would bring a vault of its own; this shell
        // has to run on the touch vault.
        AppShell shell(*touch.vault);
        shell.theme().setBrightness(_brightness);
        shell.resize(1120, 720);
        shell.show();
        shell.activateWindow();
        auto *unlock = qobject_cast<UnlockScreen *>(shell.currentScreen());
        // Waits for the given total of prompts since the start, not for that many more. Both
        // conditions are needed: the screen may be idle before a prompt begins, and the call is
        // recorded before its answer has been dealt with.
        const auto prompted = [&](qsizetype times) {
            waitUntil([&] {
                return touch.host.argumentsOf(QStringLiteral("touchUnwrap")).size() == times &&
                       !unlock->isBusy();
            });
        };
        prompted(1);
        save(&shell, QStringLiteral("unlock-touch"));
        touch.host.failUnwrapWith(QStringLiteral("not_available"));
        QTest::mouseClick(unlock->touchButton(), Qt::LeftButton, {}, QPoint(3, 3));
        prompted(2);
        save(&shell, QStringLiteral("unlock-touch-unavailable"));
        touch.host.failUnwrapWith(QStringLiteral("invalidated"));
        QTest::mouseClick(unlock->touchButton(), Qt::LeftButton, {}, QPoint(3, 3));
        prompted(3);
        save(&shell, QStringLiteral("unlock-touch-changed"));
    }

private:
    QString _directory;
    Brightness _brightness;
};

} // namespace

// Takes the output directory as its first argument, or uses "screenshots" under the working
// directory. The methods save 20 pictures per brightness, so a full run writes 40 files.
int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    const QString directory =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    // Has to come before the first picture, since saving an image does not create missing
    // directories.
    QDir().mkpath(directory);
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        Shooter shooter(directory, brightness);
        shooter.setupScreens();
        shooter.setupBusy();
        shooter.unlockMaster();
        shooter.unlockBusy();
        shooter.unlockPin();
        shooter.unlockPinExpired();
        shooter.unlockTouch();
    }
    return 0;
}
