// The setup and unlock screens and the shared dialogs.
#include "shooter.h"
#include "touch_vault.h"

#include "ui/controls/about_dialog.h"
#include "ui/controls/app_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/themed_label.h"
#include "ui/controls/toast.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"

#include "core/password_tools.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>

using namespace sepal;
using namespace sepal::test;

namespace {

// The right PIN for the vaults that have one. It must not become 111111, which the wrong tries
// use.
constexpr char pin[] = "258036";

// One form filled in step by step, so each picture depends on the steps before it.
void setupScreens(Shooter &shooter) {
    Shooter::Scene scene(shooter.brightness());
    scene.vault.init();
    shooter.save(&scene.shell, QStringLiteral("setup"));
    auto *setup = qobject_cast<SetupScreen *>(scene.shell.currentScreen());
    // Ten characters that grade weak: the meter and the problem line say so.
    const QString weak = QStringLiteral("password12345");
    // Checked against the real grading, so a change to it stops the whole run here instead of
    // leaving a picture named weak that shows something else.
    if (estimateStrength(weak) >= Strength::fair)
        qFatal("The weak example no longer grades weak");
    QTest::keyClicks(setup->passwordField()->editor(), weak);
    shooter.save(&scene.shell, QStringLiteral("setup-weak"));
    // Without this the good password would be typed on after the weak one.
    setup->passwordField()->clear();
    QTest::keyClicks(setup->passwordField()->editor(), goodPassword);
    QTest::keyClicks(setup->confirmField()->editor(), QStringLiteral("Kebun-Teh"));
    shooter.save(&scene.shell, QStringLiteral("setup-mismatch"));
    QTest::mouseClick(setup->suggestLink(), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(setup->acknowledgement(), Qt::LeftButton, {}, QPoint(3, 3));
    shooter.save(&scene.shell, QStringLiteral("setup-suggested"));
    // Given as keyboard focus, which Qt reports with a different reason than the click above.
    setup->acknowledgement()->setFocus(Qt::TabFocusReason);
    shooter.save(&scene.shell, QStringLiteral("setup-acknowledgement-focus"));
}

// The data folder's place is taken by a file: the vault cannot be made.
void setupFailed(Shooter &shooter) {
    // Declared first, so the directory outlasts the controller and the shell that work in it.
    TempVaultDir dir;
    const QString blocked = dir.file(QStringLiteral("sepal"));
    QFile file(blocked);
    // Opening for writing is enough to create the file. A directory cannot be made at a path that
    // a file already has, so creating the vault there has to fail.
    file.open(QIODevice::WriteOnly);
    file.close();
    // The controller is put together by hand because the store must point at the blocked path. The
    // quick key derivation keeps the wait for the failure short.
    VaultControllerOptions options;
    options.store = VaultStore([blocked] { return blocked; });
    options.kdfFactory = TestVault::quickKdf;
    VaultController controller(std::move(options));
    // Nothing has been written so far: the start still leads to the setup screen, and the failure
    // only comes when the form is sent.
    QCoro::waitFor(controller.init());
    AppShell shell(controller);
    shell.theme().setBrightness(shooter.brightness());
    shell.resize(1120, 720);
    shell.show();
    auto *setup = qobject_cast<SetupScreen *>(shell.currentScreen());
    QTest::keyClicks(setup->passwordField()->editor(), goodPassword);
    QTest::keyClicks(setup->confirmField()->editor(), goodPassword);
    QTest::mouseClick(setup->acknowledgement(), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::keyClick(setup->confirmField()->editor(), Qt::Key_Return);
    // A failed creation leaves the setup screen in place, so its busy state tells when the attempt
    // is over.
    waitUntil([&] { return !setup->isBusy(); });
    shooter.save(&shell, QStringLiteral("setup-failed"));
}

// The text field's context menu in the theme of its screen.
void contextMenu(Shooter &shooter) {
    Shooter::Scene scene(shooter.brightness());
    scene.vault.init();
    auto *setup = qobject_cast<SetupScreen *>(scene.shell.currentScreen());
    QTest::keyClicks(setup->passwordField()->editor(), goodPassword);
    // The menu belongs to the line edit inside the field, so the event goes there. It carries the
    // same point twice, in the widget's and in screen coordinates.
    QLineEdit *line = setup->passwordField()->lineEdit();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            line->mapToGlobal(QPoint(5, 5)));
    // sendEvent() returns only after the event has been handled, so the menu can be asked for on
    // the next line.
    QApplication::sendEvent(line, &event);
    QWidget *menu = QApplication::activePopupWidget();
    // The menu is a window of its own and would be missing from a grab of the shell, so it is
    // saved by itself.
    shooter.save(menu, QStringLiteral("context-menu"));
    // Closed while the scene, and the field the menu acts on, still exist.
    menu->close();
}

// A low window at the smallest size the main window allows: the column scrolls.
void setupLowWindow(Shooter &shooter) {
    Shooter::Scene scene(shooter.brightness());
    scene.vault.init();
    // Replaces the size the scene started with; the form is given less height than in the other
    // setup pictures.
    scene.shell.resize(960, 560);
    shooter.save(&scene.shell, QStringLiteral("setup-smallest-window"));
}

// The vault is created properly and its file spoiled afterwards, while the unlock screen is
// already up. The password typed is the right one, so the failure can only come from the file.
void unlockDamaged(Shooter &shooter) {
    Shooter::Scene scene(shooter.brightness());
    scene.vault.createLocked(goodPassword);
    QFile vaultFile(scene.vault.controller->store().vaultPath());
    // Opening for writing alone empties the file, so the single brace is all that is left: the
    // start of a JSON object that never ends.
    vaultFile.open(QIODevice::WriteOnly);
    vaultFile.write("{");
    vaultFile.close();
    auto *unlock = qobject_cast<UnlockScreen *>(scene.shell.currentScreen());
    QTest::keyClicks(unlock->field()->editor(), goodPassword);
    QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
    waitUntil([&] { return !unlock->isBusy(); });
    shooter.save(&scene.shell, QStringLiteral("unlock-damaged"));
}

// Slow key derivation keeps the screen busy long enough to be caught.
void setupBusy(Shooter &shooter) {
    Shooter::Scene scene(shooter.brightness(), TestVault::slowKdf);
    scene.vault.init();
    Shooter::settle();
    auto *setup = qobject_cast<SetupScreen *>(scene.shell.currentScreen());
    QTest::keyClicks(setup->passwordField()->editor(), goodPassword);
    QTest::keyClicks(setup->confirmField()->editor(), goodPassword);
    QTest::mouseClick(setup->acknowledgement(), Qt::LeftButton, {}, QPoint(3, 3));
    // The form comes to rest before Return, because the picture is taken straight after it.
    Shooter::settle();
    QTest::keyClick(setup->confirmField()->editor(), Qt::Key_Return);
    shooter.saveNow(&scene.shell, QStringLiteral("setup-busy"));
    // The creation is still running after the picture. Waiting for the home screen lets it finish
    // before the scene is destroyed.
    waitUntil([&] { return scene.shell.currentKey() == QStringLiteral("home"); });
}

// A wrong password first, then the shared dialogs and the toast over the same unlock screen, each
// dialog closed before the next opens.
void unlockMaster(Shooter &shooter) {
    Shooter::Scene scene(shooter.brightness());
    scene.vault.createLocked(goodPassword);
    shooter.save(&scene.shell, QStringLiteral("unlock-master"));
    auto *unlock = qobject_cast<UnlockScreen *>(scene.shell.currentScreen());
    QTest::keyClicks(unlock->field()->editor(), QStringLiteral("salah-salah"));
    QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
    // The check runs on after Return; the message can only be pictured once the screen is idle
    // again.
    waitUntil([&] { return !unlock->isBusy(); });
    shooter.save(&scene.shell, QStringLiteral("unlock-wrong-master"));

    // Held while the dialog is open and awaited after the Escapes, when the dialog has ended.
    auto about = showAbout(unlock);
    shooter.save(&scene.shell, QStringLiteral("about"));
    const auto buttons = scene.shell.findChildren<AppButton *>();
    // The label is compared in full, so a new wording has to be changed here too, or the licenses
    // never open.
    for (AppButton *button : buttons)
        if (button->label() == QStringLiteral("Lisensi"))
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
    shooter.save(&scene.shell, QStringLiteral("licenses"));
    // The first Escape closes the licenses, the second the about dialog under them; the focus is
    // looked up afresh for each.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoro::waitFor(std::move(about));

    auto asked = confirm(unlock,
                         QStringLiteral("“GitHub” akan dihapus dari vault. Tindakan ini "
                                        "tidak bisa dibatalkan."),
                         QStringLiteral("Hapus entri?"));
    shooter.save(&scene.shell, QStringLiteral("confirm"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoro::waitFor(std::move(asked));

    // Kept for the end, as a toast would otherwise linger into the pictures after it.
    showToast(unlock, QStringLiteral("Password disalin"));
    shooter.save(&scene.shell, QStringLiteral("toast"));
}

// The unlock counterpart of setupBusy(): the right password, a picture straight after Return, then
// a wait for the home screen so that the work ends before the scene does.
void unlockBusy(Shooter &shooter) {
    Shooter::Scene scene(shooter.brightness(), TestVault::slowKdf);
    scene.vault.createLocked(goodPassword);
    Shooter::settle();
    auto *unlock = qobject_cast<UnlockScreen *>(scene.shell.currentScreen());
    QTest::keyClicks(unlock->field()->editor(), goodPassword);
    QTest::keyClick(unlock->field()->editor(), Qt::Key_Return);
    shooter.saveNow(&scene.shell, QStringLiteral("unlock-busy"));
    waitUntil([&] { return scene.shell.currentKey() == QStringLiteral("home"); });
}

// The first wrong PIN gives one picture and the third the lock-out; the second is only a step on
// the way. The six digits are typed without a Return.
void unlockPin(Shooter &shooter) {
    Shooter::Scene scene(shooter.brightness());
    scene.vault.createLocked(goodPassword, QString::fromLatin1(pin));
    shooter.save(&scene.shell, QStringLiteral("unlock-pin"));
    auto *unlock = qobject_cast<UnlockScreen *>(scene.shell.currentScreen());
    QTest::keyClicks(unlock->field()->editor(), QStringLiteral("111111"));
    waitUntil([&] { return !unlock->isBusy(); });
    shooter.save(&scene.shell, QStringLiteral("unlock-pin-wrong"));
    QTest::keyClicks(unlock->field()->editor(), QStringLiteral("111111"));
    // Waiting between the tries makes each one count by itself.
    waitUntil([&] { return !unlock->isBusy(); });
    QTest::keyClicks(unlock->field()->editor(), QStringLiteral("111111"));
    waitUntil([&] { return !unlock->isBusy(); });
    shooter.save(&scene.shell, QStringLiteral("unlock-pin-locked-out"));
}

void unlockPinExpired(Shooter &shooter) {
    Shooter::Scene scene(shooter.brightness());
    scene.vault.createLocked(goodPassword, QString::fromLatin1(pin));
    auto *unlock = qobject_cast<UnlockScreen *>(scene.shell.currentScreen());
    // The clock jumps by the full quick-unlock window after the vault was locked and before the
    // PIN is typed. Since the PIN is right, only its age can have it refused.
    scene.vault.now = scene.vault.now.addUsecs(VaultController::quickUnlockWindowUsecs);
    QTest::keyClicks(unlock->field()->editor(), QString::fromLatin1(pin));
    waitUntil([&] { return !unlock->isBusy(); });
    shooter.save(&scene.shell, QStringLiteral("unlock-pin-expired"));
}

// Biometric unlock set up: the button after a cancelled prompt, then the messages of an
// unavailable sensor and of a changed fingerprint list.
void unlockTouch(Shooter &shooter) {
    sepal::test::TouchVault touch;
    // The failure must be in place before the shell is made, as the screen prompts once by itself.
    touch.host.failUnwrapWith(QStringLiteral("cancel"));
    AppShell shell(*touch.vault);
    shell.theme().setBrightness(shooter.brightness());
    shell.resize(1120, 720);
    shell.show();
    shell.activateWindow();
    auto *unlock = qobject_cast<UnlockScreen *>(shell.currentScreen());
    // Counts the prompts since the start, so the calls below pass 1, 2 and 3. The count shows that
    // the prompt was made, the busy check that its answer has been handled; either one alone could
    // let the picture come too early.
    const auto prompted = [&](qsizetype times) {
        waitUntil([&] {
            return touch.host.argumentsOf(QStringLiteral("touchUnwrap")).size() == times &&
                   !unlock->isBusy();
        });
    };
    prompted(1);
    shooter.save(&shell, QStringLiteral("unlock-touch"));
    // Changes the answer for the next prompt only after the earlier picture is saved; the click
    // then asks the sensor again.
    touch.host.failUnwrapWith(QStringLiteral("not_available"));
    QTest::mouseClick(unlock->touchButton(), Qt::LeftButton, {}, QPoint(3, 3));
    prompted(2);
    shooter.save(&shell, QStringLiteral("unlock-touch-unavailable"));
    touch.host.failUnwrapWith(QStringLiteral("invalidated"));
    QTest::mouseClick(unlock->touchButton(), Qt::LeftButton, {}, QPoint(3, 3));
    prompted(3);
    shooter.save(&shell, QStringLiteral("unlock-touch-changed"));
}

} // namespace

// The scene functions have no other caller here, so a scene without its line would not be drawn.
SEPAL_SCENE(setupScreens);
SEPAL_SCENE(setupFailed);
SEPAL_SCENE(setupLowWindow);
SEPAL_SCENE(contextMenu);
SEPAL_SCENE(setupBusy);
SEPAL_SCENE(unlockMaster);
SEPAL_SCENE(unlockDamaged);
SEPAL_SCENE(unlockBusy);
SEPAL_SCENE(unlockPin);
SEPAL_SCENE(unlockPinExpired);
SEPAL_SCENE(unlockTouch);
