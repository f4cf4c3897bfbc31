/*
 * Drives the security section and its dialogs with typed text, key presses and button presses,
 * then checks both the screen and what the controller holds. SecurityHarness opens a vault,
 * selects the section and keeps a pointer to the view, which is fetched again when a test goes on
 * using the section after a lock and unlock. Dialogs and their fields are looked up by object
 * name, and a null dialog means it has closed. Saves finish later in the event loop, so the tests
 * wait with the QTRY macros before they look at a save's outcome.
 */
#include "touch_vault.h"
#include "ui/dialog_harness.h"

#include "core/password_tools.h"
#include "ui/controls/app_switch.h"
#include "ui/controls/strength_meter.h"
#include "ui/controls/themed_label.h"
#include "ui/screens/pin_dialog.h"
#include "ui/screens/security_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

using namespace sepal;
using namespace sepal::test;

namespace {

// Both PINs have six digits, neither all equal nor a straight run, so the dialog accepts them.
const QString pinA = QStringLiteral("258036");
const QString pinB = QStringLiteral("741852");
const QString newMaster = QStringLiteral("Sawah-Hijau-Senja-83-Angin");

// The home screen's security section.
struct SecurityHarness : OpenVault {
    // This initializer runs after the OpenVault base is built, so showView() can already use
    // home().
    SecurityView *view = showView();

    explicit SecurityHarness(std::function<KdfParams()> kdf = TestVault::quickKdf)
        : OpenVault(std::move(kdf)) {}

    // Gives null when there is no home screen or when the tool view is of another type. The
    // section has to be selected before toolView() is asked for.
    SecurityView *showView() {
        if (!home())
            return nullptr;
        home()->select(Section::security);
        return qobject_cast<SecurityView *>(home()->toolView());
    }

    DialogOverlay *openPinDialog() {
        // The set button is visible while no PIN exists and the change button once one does, so
        // this helper opens the dialog in either state.
        press(view->setPinButton()->isVisible() ? view->setPinButton() : view->changePinButton());
        return dialog(QStringLiteral("pinDialog"));
    }
    DialogOverlay *openChangeMaster() {
        press(view->changeMasterButton());
        return dialog(QStringLiteral("changeMasterDialog"));
    }
    // The check macros leave a function with a plain return, so this helper has to be void. A
    // failed check ends the helper, and the calling test goes on with its next statement.
    void setPinThroughDialog(const QString &pin) {
        DialogOverlay *pinDialog = openPinDialog();
        QVERIFY(pinDialog);
        type(child<AppTextField>(pinDialog, QStringLiteral("newPin")), pin);
        type(child<AppTextField>(pinDialog, QStringLiteral("repeatPin")), pin);
        press(child<AppButton>(pinDialog, QStringLiteral("save")));
        QTRY_VERIFY(!dialog(QStringLiteral("pinDialog")));
    }
    // Locks the vault, tries the PIN and leaves the vault open either way: a refused PIN is
    // followed by the master password. Callers can therefore chain calls, as with pinA refused and
    // then pinB accepted. The view is fetched again at the end because the lock may have replaced
    // the screen it belonged to.
    bool pinOpens(const QString &pin) {
        controller().lock();
        const bool opened = QCoro::waitFor(controller().unlockWithPin(pin)) == PinResult::ok;
        if (!opened)
            QCoro::waitFor(controller().unlock(goodPassword));
        view = showView();
        return opened;
    }
};

} // namespace

class TestSecurityView : public QObject {
    Q_OBJECT
private slots:
    void pinRowFollowsSetChangeAndRemove() {
        SecurityHarness h;
        QCOMPARE(h.view->pinSubtitle()->text(), QStringLiteral("Belum diatur"));
        QVERIFY(h.view->setPinButton()->isVisible());
        QVERIFY(!h.view->removePinButton()->isVisible());
        QVERIFY(!h.view->changePinButton()->isVisible());
        QVERIFY(h.view->pinHint()->isVisible());

        h.setPinThroughDialog(pinA);
        QCOMPARE(h.toast(), QStringLiteral("PIN disimpan"));
        QCOMPARE(
            h.view->pinSubtitle()->text(),
            QStringLiteral("Aktif selama sepal terbuka · 3 kali salah, master password wajib"));
        QVERIFY(!h.view->setPinButton()->isVisible());
        QCOMPARE(h.view->removePinButton()->label(), QStringLiteral("Hapus"));
        QCOMPARE(h.view->removePinButton()->kind(), ButtonKind::ghost);
        QCOMPARE(h.view->changePinButton()->label(), QStringLiteral("Ganti"));
        QVERIFY(h.view->removePinButton()->isVisible() && h.view->changePinButton()->isVisible());
        QVERIFY(!h.view->pinHint()->isVisible());
        QVERIFY(h.pinOpens(pinA));

        // "Ganti" replaces the PIN: the old one no longer opens the vault.
        h.setPinThroughDialog(pinB);
        // The old PIN goes first, so the next line also shows that one wrong try and a master
        // password unlock leave the new PIN working.
        QVERIFY(!h.pinOpens(pinA));
        QVERIFY(h.pinOpens(pinB));

        // Cancelling the confirmation keeps the PIN; confirming removes it.
        press(h.view->removePinButton());
        DialogOverlay *asked = h.dialog(QStringLiteral("confirm"));
        QVERIFY(asked);
        QStringList texts;
        for (auto *label : asked->findChildren<ThemedLabel *>())
            texts << label->text();
        // Comparing the whole list fixes the order of the texts and fails on an extra label too.
        QCOMPARE(texts, QStringList({QStringLiteral("Hapus PIN?"),
                                     QStringLiteral("Setiap vault terkunci, kamu perlu master "
                                                    "password.")}));
        // The key goes to whichever widget has the focus, so this also needs the confirmation to
        // have taken it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!h.dialog(QStringLiteral("confirm")));
        QVERIFY(h.controller().settings().pinHash);

        press(h.view->removePinButton());
        QVERIFY(h.dialog(QStringLiteral("confirm")));
        // The button is searched for inside the dialog because the view behind it has a "Hapus"
        // button as well.
        for (auto *button : h.dialog(QStringLiteral("confirm"))->findChildren<AppButton *>())
            if (button->label() == QStringLiteral("Hapus"))
                press(button);
        QTRY_VERIFY(!h.controller().settings().pinHash);
        QCOMPARE(h.view->pinSubtitle()->text(), QStringLiteral("Belum diatur"));
        QVERIFY(h.view->setPinButton()->isVisible());
        QVERIFY(h.view->pinHint()->isVisible());
        // An empty hash in the settings isn't enough: once locked, the vault must not offer a
        // quick unlock either.
        h.controller().lock();
        QVERIFY(!h.controller().canQuickUnlock());
    }

    void biometricStateChangesTheHintAndTheRemovalMessage() {
        // SecurityHarness isn't used here, since the vault has to come from TouchVault; the shell
        // and the view are therefore set up by hand.
        TouchVault touch;
        QVERIFY(awaitTask(touch.vault->unlock(TouchVault::master)));
        AppShell shell(*touch.vault);
        shell.show();
        auto *home = qobject_cast<HomeScreen *>(shell.currentScreen());
        QVERIFY(home);
        home->select(Section::security);
        auto *view = qobject_cast<SecurityView *>(home->toolView());
        QVERIFY(view);
        // No PIN is set yet, and the hint is hidden all the same. In the vault without Touch ID it
        // is visible in this state.
        QVERIFY(!view->pinHint()->isVisible());
        // The PIN is set directly on the controller, because this test is about the removal
        // message and not about the dialog.
        QCoro::waitFor(touch.vault->setPin(pinA));
        press(view->removePinButton());
        QStringList texts;
        for (auto *dialog : shell.findChildren<DialogOverlay *>(QStringLiteral("confirm")))
            for (auto *label : dialog->findChildren<ThemedLabel *>())
                texts << label->text();
        QVERIFY(texts.contains(
            QStringLiteral("Saat Touch ID tidak bisa dipakai, kamu perlu master password.")));
    }

    // "typed" holds the keys sent to the first field and "shown" what that field keeps of them.
    // "problem" is the message line, and "canSave" covers both the button and Enter.
    void pinDialogRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("canSave");
        const QString easy = QStringLiteral("Terlalu mudah ditebak (mis. 123456 atau 111111)");
        QTest::newRow("empty") << QString() << QString() << QString() << QString() << false;
        // Too few digits block saving without a message, so the user isn't told off while still
        // typing.
        QTest::newRow("five digits") << "25803" << QString() << "25803" << QString() << false;
        QTest::newRow("six equal") << "111111" << QString() << "111111" << easy << false;
        QTest::newRow("ascending") << "123456"
                                   << "123456"
                                   << "123456" << easy << false;
        QTest::newRow("descending") << "876543"
                                    << "876543"
                                    << "876543" << easy << false;
        // Letters are dropped one by one: 2a5b8c0d3e6f leaves 2, 5, 8, 0, 3, 6, which matches the
        // repeat and can be saved.
        QTest::newRow("letters refused") << "2a5b8c0d3e6f"
                                         << "258036"
                                         << "258036" << QString() << true;
        // The field is full after 258036, so the final 1 is ignored and the PIN stays valid.
        QTest::newRow("seventh digit refused") << "2580361"
                                               << "258036"
                                               << "258036" << QString() << true;
        // The repeat 25803 is one digit short and so far agrees with the PIN: saving is blocked,
        // but no mismatch is reported.
        QTest::newRow("repeat incomplete") << "258036"
                                           << "25803"
                                           << "258036" << QString() << false;
        // Here the repeat has all six digits and differs in the last, 7 against 6, so the mismatch
        // is named.
        QTest::newRow("repeat differs") << "258036"
                                        << "258037"
                                        << "258036" << QStringLiteral("PIN tidak sama") << false;
        // Two rules are broken at once, six equal digits and a different repeat; the line shows
        // the message about the easy PIN.
        QTest::newRow("easy wins over mismatch") << "000000"
                                                 << "258036"
                                                 << "000000" << easy << false;
        // 8, 9, 0, 1, 2, 3 isn't a straight run, because the step from 9 to 0 doesn't go up by
        // one. It is accepted.
        QTest::newRow("run past nine") << "890123"
                                       << "890123"
                                       << "890123" << QString() << true;
    }

    void pinDialogRules() {
        QFETCH(QString, typed);
        QFETCH(QString, repeat);
        QFETCH(QString, shown);
        QFETCH(QString, problem);
        QFETCH(bool, canSave);
        SecurityHarness h;
        DialogOverlay *pinDialog = h.openPinDialog();
        QVERIFY(pinDialog);
        auto *pin = child<AppTextField>(pinDialog, QStringLiteral("newPin"));
        auto *again = child<AppTextField>(pinDialog, QStringLiteral("repeatPin"));
        QVERIFY(pin->hasEditorFocus());
        QVERIFY(pin->isObscured() && again->isObscured());
        QCOMPARE(pin->lineEdit()->font().fixedPitch(), true);
        auto *problemLine = child<ThemedLabel>(pinDialog, QStringLiteral("problem"));
        // Measured while the line is still empty: it must already be as tall as one line of text,
        // so that a short message finds its room reserved.
        const int emptyHeight = problemLine->height();
        QVERIFY(emptyHeight >= problemLine->fontMetrics().height());
        type(pin, typed);
        type(again, repeat);
        QVERIFY(pin->text() == shown);
        QCOMPARE(problemLine->text(), problem);
        QCOMPARE(child<AppButton>(pinDialog, QStringLiteral("save"))->isActive(), canSave);
        // Enter in the repeat field saves under the same rule.
        QTest::keyClick(again->editor(), Qt::Key_Return);
        // The dialog must be gone exactly when saving is allowed. For a refused row the comparison
        // holds at once, and for an accepted one it waits for the save to close the dialog.
        QTRY_COMPARE(h.dialog(QStringLiteral("pinDialog")) == nullptr, canSave);
        QCOMPARE(h.controller().settings().pinHash.has_value(), canSave);
    }

    void closedDialogsLeaveNoSecretInTheirFields() {
        SecurityHarness h;
        DialogOverlay *pinDialog = h.openPinDialog();
        // The dialog may delete its fields after it closes, and QPointer turns null when that
        // happens. The check below therefore accepts a deleted field or an emptied one, but not a
        // living field that still holds the PIN.
        QPointer<AppTextField> pin = child<AppTextField>(pinDialog, QStringLiteral("newPin"));
        type(pin, pinA);
        QTest::keyClick(pin->editor(), Qt::Key_Escape);
        QVERIFY(!h.dialog(QStringLiteral("pinDialog")));
        QTRY_VERIFY(!pin || pin->text().isEmpty());

        DialogOverlay *change = h.openChangeMaster();
        QPointer<AppTextField> current =
            child<AppTextField>(change, QStringLiteral("currentPassword"));
        type(current, goodPassword);
        // The PIN dialog was closed with Escape; this one goes through its cancel button, so both
        // ways out are covered.
        press(child<AppButton>(change, QStringLiteral("cancel")));
        QTRY_VERIFY(!current || current->text().isEmpty());
    }

    // Each refused row breaks one condition and keeps the other fields acceptable, so a failing
    // row points to the rule concerned.
    void changeMasterReadiness_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<bool>("ready");
        QTest::newRow("no current") << QString() << newMaster << newMaster << false;
        // Nine mixed characters, with a matching repeat: the length alone stands in the way.
        QTest::newRow("nine characters") << goodPassword << "Xk9#mQ2!z"
                                         << "Xk9#mQ2!z" << false;
        // Ten characters, one more than the row above, but just two different letters, so strength
        // is what fails.
        QTest::newRow("below fair") << goodPassword << "aaaaabbbbb"
                                    << "aaaaabbbbb" << false;
        // Thirteen characters, yet still refused: digits added to a common password don't make it
        // acceptable.
        QTest::newRow("common with digits") << goodPassword << "password12345"
                                            << "password12345" << false;
        QTest::newRow("repeat differs") << goodPassword << newMaster << "Sawah-Hijau" << false;
        QTest::newRow("ready") << goodPassword << newMaster << newMaster << true;
    }

    void changeMasterReadiness() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, repeat);
        QFETCH(bool, ready);
        SecurityHarness h;
        DialogOverlay *change = h.openChangeMaster();
        QVERIFY(change);
        auto *currentField = child<AppTextField>(change, QStringLiteral("currentPassword"));
        QVERIFY(currentField->hasEditorFocus());
        type(currentField, current);
        type(child<AppTextField>(change, QStringLiteral("newPassword")), next);
        type(child<AppTextField>(change, QStringLiteral("repeatPassword")), repeat);
        QCOMPARE(child<AppButton>(change, QStringLiteral("submit"))->isActive(), ready);
        // The meter has to grade the new password, including in rows where the form isn't ready,
        // and agree with estimateStrength for the same text.
        QCOMPARE(change->findChild<StrengthMeter *>()->grade(),
                 std::optional(estimateStrength(next)));
    }

    void wrongCurrentPasswordKeepsTheVault() {
        // The loading state is read right after Enter, so the password check must still be running
        // then. This harness is given slowKdf in place of the default quickKdf.
        SecurityHarness h(TestVault::slowKdf);
        const QByteArray before = fileBytes(h.controller().store().vaultPath());
        DialogOverlay *change = h.openChangeMaster();
        auto *current = child<AppTextField>(change, QStringLiteral("currentPassword"));
        type(current, QStringLiteral("bukan-master-ini"));
        type(child<AppTextField>(change, QStringLiteral("newPassword")), newMaster);
        type(child<AppTextField>(change, QStringLiteral("repeatPassword")), newMaster);
        auto *submit = child<AppButton>(change, QStringLiteral("submit"));
        QTest::keyClick(child<AppTextField>(change, QStringLiteral("repeatPassword"))->editor(),
                        Qt::Key_Return);
        QVERIFY(submit->isLoading());
        QTRY_VERIFY(!submit->isLoading());
        QCOMPARE(child<ThemedLabel>(change, QStringLiteral("error"))->text(),
                 QStringLiteral("Master password saat ini salah"));
        // The button works again and the typed texts are still there, so the user can correct the
        // current password without entering the new one twice more.
        QVERIFY(submit->isActive());
        QVERIFY(current->text() == QStringLiteral("bukan-master-ini"));
        QVERIFY(child<AppTextField>(change, QStringLiteral("newPassword"))->text() == newMaster);
        QVERIFY(h.dialog(QStringLiteral("changeMasterDialog")));
        QVERIFY(fileBytes(h.controller().store().vaultPath()) == before);
    }

    void rightCurrentPasswordChangesTheMaster() {
        SecurityHarness h;
        DialogOverlay *change = h.openChangeMaster();
        type(child<AppTextField>(change, QStringLiteral("currentPassword")), goodPassword);
        type(child<AppTextField>(change, QStringLiteral("newPassword")), newMaster);
        type(child<AppTextField>(change, QStringLiteral("repeatPassword")), newMaster);
        press(child<AppButton>(change, QStringLiteral("submit")));
        QTRY_VERIFY(!h.dialog(QStringLiteral("changeMasterDialog")));
        QCOMPARE(h.toast(), QStringLiteral("Master password diganti"));
        h.controller().lock();
        // The old password is tried first, while the vault is still locked; the success on the
        // next line would open it.
        QVERIFY(!QCoro::waitFor(h.controller().unlock(goodPassword)));
        QVERIFY(QCoro::waitFor(h.controller().unlock(newMaster)));
    }

    void failedSavesShowAnErrorAndLeaveTheDialogsUsable() {
        SecurityHarness h;
        // Saves are broken before the dialog is used, so the first press on the button meets the
        // failure.
        h.breakSaves();
        DialogOverlay *pinDialog = h.openPinDialog();
        type(child<AppTextField>(pinDialog, QStringLiteral("newPin")), pinA);
        type(child<AppTextField>(pinDialog, QStringLiteral("repeatPin")), pinA);
        auto *save = child<AppButton>(pinDialog, QStringLiteral("save"));
        press(save);
        QTRY_VERIFY(!save->isLoading());
        QCOMPARE(child<ThemedLabel>(pinDialog, QStringLiteral("problem"))->text(), h.saveFailure());
        QVERIFY(h.dialog(QStringLiteral("pinDialog")));
        // The success toast must not appear for a save that failed.
        QVERIFY(h.toast() != QStringLiteral("PIN disimpan"));
        QVERIFY(save->isActive());
        h.repairSaves();
        // Nothing is typed again, so this press succeeds only if the dialog kept both PIN fields
        // after the failure.
        press(save);
        QTRY_VERIFY(!h.dialog(QStringLiteral("pinDialog")));
        QCOMPARE(h.toast(), QStringLiteral("PIN disimpan"));

        h.breakSaves();
        DialogOverlay *change = h.openChangeMaster();
        type(child<AppTextField>(change, QStringLiteral("currentPassword")), goodPassword);
        type(child<AppTextField>(change, QStringLiteral("newPassword")), newMaster);
        type(child<AppTextField>(change, QStringLiteral("repeatPassword")), newMaster);
        auto *submit = child<AppButton>(change, QStringLiteral("submit"));
        press(submit);
        QTRY_VERIFY(!submit->isLoading());
        QCOMPARE(child<ThemedLabel>(change, QStringLiteral("error"))->text(), h.saveFailure());
        QVERIFY(h.dialog(QStringLiteral("changeMasterDialog")));
        // Once the disk takes writes again, the same dialog finishes the change.
        h.repairSaves();
        press(submit);
        QTRY_VERIFY(!h.dialog(QStringLiteral("changeMasterDialog")));
        QCOMPARE(h.toast(), QStringLiteral("Master password diganti"));
        h.controller().lock(true);
        // The toast alone wouldn't prove the change; opening the vault with the new password does.
        QVERIFY(QCoro::waitFor(h.controller().unlock(newMaster)));
    }

    void dialogsCloseWhenTheVaultLocks() {
        SecurityHarness h;
        bool closed = false;
        // The lambda takes what it needs as parameters instead of captures, because a coroutine
        // keeps its parameters in its own frame while captures live in the lambda object. The
        // references point to locals of the test, which outlive the dialog.
        auto waiting = [](SecurityView *view, VaultController &controller,
                          bool &done) -> QCoro::Task<> {
            co_await showPinDialog(view, controller);
            done = true;
        };
        // The returned task is dropped on purpose-free terms: the coroutine starts at once and
        // runs up to the open dialog, as the next check shows.
        waiting(h.view, h.controller(), closed);
        QVERIFY(h.dialog(QStringLiteral("pinDialog")));
        h.controller().lock();
        // The flag is set after the co_await, so it proves that the lock resumed the waiting
        // caller and didn't just hide the dialog.
        QTRY_VERIFY(closed);
        QVERIFY(!h.controller().settings().pinHash);
    }

    void updateSwitchIsStoredAndSurvivesALock() {
        SecurityHarness h;
        const QString vaultPath = h.controller().store().vaultPath();
        const QByteArray before = fileBytes(vaultPath);
        AppSwitch *updates = h.view->updateSwitch();
        QVERIFY(updates->isChecked());
        press(updates);
        // The setting changes in memory at once, while the file is written later; that is why the
        // bytes are waited for below.
        QVERIFY(!h.controller().settings().checkUpdates);
        QVERIFY(!updates->isChecked());
        // The lock has to come after this wait, so that the changed file is on disk before the
        // vault is opened again.
        QTRY_VERIFY(fileBytes(vaultPath) != before);

        h.controller().lock(true);
        QVERIFY(QCoro::waitFor(h.controller().unlock(goodPassword)));
        QVERIFY(!h.controller().settings().checkUpdates);
        // The switch is read from a newly fetched view, which shows that the stored value reaches
        // the screen and not just the settings.
        h.view = h.showView();
        QVERIFY(!h.view->updateSwitch()->isChecked());
        // Space on the focused switch turns it back on.
        h.view->updateSwitch()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(h.view->updateSwitch(), Qt::Key_Space);
        QVERIFY(h.controller().settings().checkUpdates);
    }

    void lockButtonRequiresTheMasterPassword() {
        SecurityHarness h;
        QCOMPARE(h.view->lockButton()->label(), QStringLiteral("Kunci & wajibkan master password"));
        QCOMPARE(h.view->lockButton()->icon(), QStringLiteral("lock"));
        // With a PIN set, a plain lock() still allows opening by PIN, as pinOpens() relies on.
        // Without this step the quick unlock check below would prove little about the button.
        h.setPinThroughDialog(pinA);
        press(h.view->lockButton());
        QCOMPARE(h.controller().status(), VaultStatus::locked);
        QVERIFY(!h.controller().canQuickUnlock());
        // The controller is locked as soon as the button is pressed, but the shell may change
        // screens later, so this check waits.
        QTRY_COMPARE(h.shell.currentKey(), QStringLiteral("locked"));
    }
};

QTEST_MAIN(TestSecurityView)
#include "test_security_view.moc"
