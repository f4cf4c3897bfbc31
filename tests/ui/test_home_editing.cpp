// The home screen with the editor and the detail pane: adding from each section, editing and
// deleting the displayed entry, and an editor left open when the vault locks.
#include "ui/home_harness.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_icon_button.h"
#include "ui/screens/entry_detail.h"

#include <QAbstractItemView>

using namespace sepal;
using namespace sepal::test;

namespace {

// A dialog that is fading out can still be found under the shell by its object name, so one that
// is closing counts as no editor. Callers can therefore poll for null right after Escape or a lock
// without waiting for the object to be destroyed.
DialogOverlay *editor(const HomeHarness &h) {
    auto *dialog = h.shell.findChild<DialogOverlay *>(QStringLiteral("entryEditorDialog"));
    return dialog && !dialog->isClosing() ? dialog : nullptr;
}

// Opens the editor with Ctrl+N and types a name into the field that has the focus.
DialogOverlay *openEditor(HomeHarness &h, const QString &name, bool favorite) {
    h.press(Qt::Key_N, Qt::ControlModifier);
    DialogOverlay *dialog = editor(h);
    if (!dialog)
        return nullptr;
    // Waits out the fade with 30 ms to spare, so the typing starts once the dialog has settled.
    QTest::qWait(DialogOverlay::fadeMs + 30);
    // The keys go to whatever holds the focus, not to a field looked up by name, so this also
    // relies on the editor focusing its title field when it opens.
    QTest::keyClicks(QApplication::focusWidget(), name);
    if (favorite)
        QTest::mouseClick(dialog->findChild<AppIconButton *>(QStringLiteral("favorite")),
                          Qt::LeftButton, {}, QPoint(5, 5));
    return dialog;
}

} // namespace

// Each test builds its own harness with its own vault and drives the shell through real key
// presses and clicks. Results that depend on a save or an unlock arrive through the event loop,
// which is why they are polled with QTRY macros, while state that must already be in place is
// compared directly.
class TestHomeEditing : public QObject {
    Q_OBJECT
private slots:
    void addingFromEachSection_data() {
        QTest::addColumn<Section>("from");
        QTest::addColumn<bool>("favorite");
        QTest::addColumn<Section>("after");
        QTest::newRow("all") << Section::all << false << Section::all;
        QTest::newRow("favorites, a favourite") << Section::favorites << true << Section::favorites;
        // An entry that is not a favourite has no place under favorites, so the home screen has to
        // move to the full list to display it. The tool sections hold no entry list either, hence
        // the same target for them.
        QTest::newRow("favorites, not a favourite") << Section::favorites << false << Section::all;
        QTest::newRow("health") << Section::health << true << Section::all;
        QTest::newRow("generator") << Section::generator << false << Section::all;
        QTest::newRow("security") << Section::security << false << Section::all;
    }

    void addingFromEachSection() {
        QFETCH(Section, from);
        QFETCH(bool, favorite);
        QFETCH(Section, after);
        HomeHarness h;
        h.add(QStringLiteral("Alpha"), {}, {}, {}, true);
        h.add(QStringLiteral("Omega"));
        // Leaves "alp" in the search on purpose: it matches Alpha but not Mail, so the new entry
        // could not be listed unless saving also clears the search.
        h.search()->focusEditor();
        QTest::keyClicks(h.search()->editor(), QStringLiteral("alp"));
        h.home()->select(from);
        h.home()->setFocus();
        // The blanks around the name must be gone from the saved title, which is compared with
        // plain "Mail" below.
        QVERIFY(openEditor(h, QStringLiteral("  Mail  "), favorite));
        h.press(Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(h.controller().entries().size(), 3);
        QTRY_COMPARE(h.displayedTitle(), QStringLiteral("Mail"));
        QCOMPARE(h.home()->section(), after);
        QCOMPARE(h.search()->text(), QString());
        // The detail pane can display an entry that is not selected, so the selection is checked
        // separately from the title.
        QCOMPARE(h.home()->selectedId(), h.home()->displayedEntry()->id);
        QCOMPARE(h.home()->displayedEntry()->favorite, favorite);
    }

    // Cancelling must also leave the section alone: a saved entry moves the generator view to the
    // full list, a discarded one must not.
    void anEditorClosedWithoutSavingChangesNothing() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        h.home()->select(Section::generator);
        QVERIFY(openEditor(h, QStringLiteral("Mail"), false));
        h.press(Qt::Key_Escape);
        QTRY_VERIFY(!editor(h));
        QCOMPARE(h.controller().entries().size(), 1);
        QCOMPARE(h.home()->section(), Section::generator);
    }

    void anEditorOpenAtTheIdleLockClosesAndAddsNothing() {
        // The 400 ms have to outlast the opening fade and the typing; after the last key the lock
        // comes without further input.
        HomeHarness h(std::chrono::milliseconds(400));
        h.add(QStringLiteral("Alpha"));
        QVERIFY(openEditor(h, QStringLiteral("Mail"), false));
        QTRY_COMPARE(h.controller().status(), VaultStatus::locked);
        // The dialog object may still exist at this point; it is enough that it is closing or
        // hidden.
        QVERIFY(!editor(h) || !editor(h)->isVisible());
        // The keys that would have saved it reach nothing.
        h.press(Qt::Key_S, Qt::ControlModifier);
        // The entries can be counted again only after an unlock, and the count then shows what the
        // vault really holds: Alpha without Mail.
        QVERIFY(awaitTask(h.controller().unlock(goodPassword)));
        QCOMPARE(h.controller().entries().size(), 1);
    }

    void theArrowsMoveTheSelectionBeforeAnyClick() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        h.add(QStringLiteral("Beta"));
        h.add(QStringLiteral("Gamma"));
        // Locking and unlocking again yields a home screen that has received no click, so the
        // arrow keys depend entirely on the focus it takes by itself.
        h.controller().lock(false);
        QTRY_VERIFY(!h.home());
        QVERIFY(awaitTask(h.controller().unlock(goodPassword)));
        QTRY_VERIFY(h.home() && h.home()->isVisible());
        QTRY_VERIFY(QApplication::focusWidget() == h.home());
        // Alpha is displayed at first without being selected. The first Down selects it, the
        // second moves on to Beta.
        h.press(Qt::Key_Down);
        h.press(Qt::Key_Down);
        QCOMPARE(h.displayedTitle(), QStringLiteral("Beta"));
        h.press(Qt::Key_Up);
        QCOMPARE(h.displayedTitle(), QStringLiteral("Alpha"));
    }

    void aClickInTheDetailLeavesTheKeysInTheSearch() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        h.add(QStringLiteral("Beta"));
        h.search()->focusEditor();
        h.press(Qt::Key_Down);
        EntryDetail *detail = h.home()->detailPane()->detail();
        // Picks a point in the middle, 20 pixels above the lower edge. The click must go to the
        // child lying there, in that child's own coordinates, because QTest delivers it straight
        // to the widget it is given.
        const QPoint empty(detail->width() / 2, detail->height() - 20);
        QWidget *under = detail->childAt(empty);
        QVERIFY(under);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(detail, empty));
        QVERIFY(h.search()->hasEditorFocus());
        // The first Down selected Alpha, so reaching Beta shows that the click lost neither the
        // focus nor the selection.
        h.press(Qt::Key_Down);
        QCOMPARE(h.displayedTitle(), QStringLiteral("Beta"));
    }

    void aFlaggedRowOfTheHealthViewOpensItsEntry() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"), {}, QStringLiteral("Vq7#pLm2!xRt9@wZ"));
        // Of the two passwords this is the one that gets flagged, so the health view ends up with
        // a single row and row 0 must be Bank.
        h.add(QStringLiteral("Bank"), {}, QStringLiteral("sayang1"));
        h.search()->focusEditor();
        // Bank does not match "alp"; opening it from the health view has to clear this search as
        // well as change the section.
        QTest::keyClicks(h.search()->editor(), QStringLiteral("alp"));
        h.press(Qt::Key_3, Qt::ControlModifier);
        auto *rows = h.home()->toolView()->findChild<QAbstractItemView *>();
        QVERIFY(rows);
        QTRY_COMPARE(rows->model()->rowCount(), 1);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualRect(rows->model()->index(0, 0)).center());
        QTRY_COMPARE(h.home()->section(), Section::all);
        QCOMPARE(h.search()->text(), QString());
        QCOMPARE(h.displayedTitle(), QStringLiteral("Bank"));
        QCOMPARE(h.home()->selectedId(), h.home()->displayedEntry()->id);
    }

    // Shown only as the first of the list, the entry stays displayed when its new title sorts
    // it elsewhere.
    void anEditedEntryStaysDisplayed() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        h.add(QStringLiteral("Beta"));
        QCOMPARE(h.home()->selectedId(), std::nullopt);
        QCOMPARE(h.displayedTitle(), QStringLiteral("Alpha"));
        EntryDetail *detail = h.home()->detailPane()->detail();
        QVERIFY(detail);
        QTest::mouseClick(detail->findChild<AppIconButton *>(QStringLiteral("edit")),
                          Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(h.shell.findChild<DialogOverlay *>(QStringLiteral("entryEditorDialog")));
        QTest::qWait(DialogOverlay::fadeMs + 30);
        // Selects the old title first, so that typing replaces it instead of adding to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Zulu"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(h.controller().entries().last().title, QStringLiteral("Zulu"));
        QCOMPARE(h.displayedTitle(), QStringLiteral("Zulu"));
        // Before the edit nothing was selected; afterwards the edited entry is, which is what
        // keeps it displayed although Beta now sorts first.
        QCOMPARE(h.home()->selectedId(), h.controller().entries().last().id);
        // Saves run in order: this one ends after the edit's, before the vault's folder goes.
        awaitTask(h.controller().setCheckUpdates(h.controller().settings().checkUpdates));
    }

    // Renamed to sort at the far end of a long list, the entry is scrolled into sight.
    void anEditedEntryThatMovesStaysInSight() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        // Two padded digits make the titles run from "Bank 00" to "Bank 39", so the rows between
        // Alpha and Zulu are long enough to need scrolling.
        for (int i = 0; i < 40; ++i)
            h.add(QStringLiteral("Bank %1").arg(i, 2, 10, QChar(u'0')));
        EntryDetail *detail = h.home()->detailPane()->detail();
        QVERIFY(detail);
        QTest::mouseClick(detail->findChild<AppIconButton *>(QStringLiteral("edit")),
                          Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(DialogOverlay::fadeMs + 30);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Zulu"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(h.controller().entries().last().title, QStringLiteral("Zulu"));
        auto *rows = h.home()->findChild<QAbstractItemView *>();
        QVERIFY(rows);
        const QModelIndex last = rows->model()->index(rows->model()->rowCount() - 1, 0);
        // The row's whole rectangle must lie inside the viewport; a row that is partly visible
        // does not pass. It is polled because the scrolling may follow the save.
        QTRY_VERIFY(rows->viewport()->rect().contains(rows->visualRect(last)));
        // Writes the setting back with its present value, purely to wait for a save queued behind
        // the edit's before the harness goes.
        awaitTask(h.controller().setCheckUpdates(h.controller().settings().checkUpdates));
    }

    void deletingTheDisplayedEntryDisplaysTheFirst() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        h.add(QStringLiteral("Beta"));
        h.add(QStringLiteral("Gamma"));
        h.search()->focusEditor();
        // Three presses select Alpha, Beta and Gamma in turn, so the deleted entry is the last one
        // and not the one displayed by default.
        h.press(Qt::Key_Down);
        h.press(Qt::Key_Down);
        h.press(Qt::Key_Down);
        QCOMPARE(h.displayedTitle(), QStringLiteral("Gamma"));
        EntryDetail *detail = h.home()->detailPane()->detail();
        QVERIFY(detail);
        QTest::mouseClick(detail->findChild<AppIconButton *>(QStringLiteral("delete")),
                          Qt::LeftButton, {}, QPoint(5, 5));
        auto *confirm = h.shell.findChild<DialogOverlay *>(QStringLiteral("confirm"));
        QVERIFY(confirm);
        // The dialog has more than one kind of button to offer, so the confirming one is found by
        // its label.
        for (AppButton *button : confirm->findChildren<AppButton *>())
            if (button->label() == QStringLiteral("Hapus"))
                QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(h.controller().entries().size(), 2);
        QTRY_COMPARE(h.home()->selectedId(), std::nullopt);
        QCOMPARE(h.displayedTitle(), QStringLiteral("Alpha"));
        // The next Down selects that first entry.
        h.search()->focusEditor();
        h.press(Qt::Key_Down);
        QCOMPARE(h.displayedTitle(), QStringLiteral("Alpha"));
        // Alpha was displayed before the key press too, so the title alone proves nothing; the id
        // shows that it is now selected.
        QVERIFY(h.home()->selectedId());
    }
};

QTEST_MAIN(TestHomeEditing)
#include "test_home_editing.moc"
