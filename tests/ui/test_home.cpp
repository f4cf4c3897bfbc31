// The home screen: sections, list, selection, search keys, the keyboard map and copying.
#include "ui/home_harness.h"

#include "ui/controls/confirm_dialog.h"

#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

using namespace sepal;
using namespace sepal::test;

namespace {

// keyboardMap sets this PIN before it locks, so that canQuickUnlock() can tell Ctrl+L, which
// leaves the PIN usable, from Ctrl+Shift+L, which does not.
constexpr char pin[] = "258036";

// Sends a key to `widget` and tells whether anything took it.
bool consumed(QWidget *widget, int key) {
    // sendEvent delivers at once and bypasses the shortcut map. QApplication hands an ignored key
    // press on to the parent widgets, so the flag read afterwards covers `widget` and its
    // ancestors.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// The position in tiles() serves as the model row, so tiles() has to list the titles in model
// order. With duplicate titles the first one is clicked.
void clickTile(HomeHarness &h, const QString &title) {
    const int row = h.tiles().indexOf(title);
    QVERIFY(row >= 0);
    QListView *view = h.list()->view();
    // visualRect() is in viewport coordinates, hence the click goes to the viewport and not to the
    // view. The tile has to be scrolled into view, or its centre lies outside.
    const QRect rect = view->visualRect(h.list()->model()->index(row));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// The click lands near the top left corner, so an item must be larger than 5 pixels each way.
void clickItem(QWidget *item) {
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(5, 5));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Every test builds its own HomeHarness, so no vault, selection or clipboard carries
// over. The tests act through keys, clicks and controller calls, then read the screen back.
// Controller tasks are awaited before the checks, while copies and toasts arrive later and need
// QTRY_ or a short wait.
class TestHome : public QObject {
    Q_OBJECT
private slots:
    void emptyVault() {
        HomeHarness h;
        QCOMPARE(h.list()->emptyText(), QStringLiteral("Vault masih kosong"));
        QVERIFY(h.home()->detailPane()->emptyDetail()->isVisible());
        QVERIFY(!h.home()->detailPane()->detail());
        QStringList texts;
        // Hidden labels are skipped because the empty pane may hold more than one hint. Which one
        // is visible tells an empty vault from a list that merely shows nothing, as in
        // favoritesWithoutAny.
        for (const QLabel *label : h.home()->detailPane()->emptyDetail()->findChildren<QLabel *>())
            if (label->isVisible())
                texts.append(label->text());
        QVERIFY(texts.contains(QStringLiteral("Simpan password pertamamu")));
        QVERIFY(!texts.contains(QStringLiteral("Pilih entri")));
        QCOMPARE(h.home()->sidebar()->countText(Section::all), QStringLiteral("0"));
        // Only the count of all entries shows a zero; favorites and health stay blank when they
        // have nothing to count.
        QCOMPARE(h.home()->sidebar()->countText(Section::favorites), QString());
        QCOMPARE(h.home()->sidebar()->countText(Section::health), QString());
    }

    void countsFollowTheVault() {
        HomeHarness h;
        h.add(QStringLiteral("Bank"), QStringLiteral("ana"), QStringLiteral("sayang1"));
        // The last argument marks Mail as the favorite, which gives the favorites count of 1
        // below.
        h.add(QStringLiteral("Mail"), QStringLiteral("ana"), QStringLiteral("Vq7#pLm2!xRt9@wZ"), {},
              true);
        const HomeSidebar *sidebar = h.home()->sidebar();
        QCOMPARE(sidebar->countText(Section::all), QStringLiteral("2"));
        QCOMPARE(sidebar->countText(Section::favorites), QStringLiteral("1"));
        // "sayang1" is weak: one flagged entry.
        QTRY_COMPARE(sidebar->countText(Section::health), QStringLiteral("1"));
    }

    // Displayed and selected are two states: with nothing selected the first entry is still
    // displayed, but the keys that act on a selection ignore it.
    void startsWithoutSelection() {
        HomeHarness h;
        h.add(QStringLiteral("Zeta"), {}, QStringLiteral("pw-zeta"));
        h.add(QStringLiteral("alpha"), {}, QStringLiteral("pw-alpha"));
        // The order ignores case and the order of adding: by character code "Z" would come before
        // "a", and Zeta was added first.
        QCOMPARE(h.tiles(), QStringList({QStringLiteral("alpha"), QStringLiteral("Zeta")}));
        QCOMPARE(h.home()->selectedId(), std::nullopt);
        QCOMPARE(h.displayedTitle(), QStringLiteral("alpha"));
        QCOMPARE(h.list()->model()->displayedId(), h.home()->displayedEntry()->id);

        h.press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        // Nothing is expected to happen, so there is no condition to wait for. The pause gives a
        // wrongly started copy time to show up before the checks.
        QTest::qWait(20);
        QVERIFY(h.copies().isEmpty());
        QCOMPARE(h.toast(), QString());

        h.search()->focusEditor();
        // The first Down selects the entry already displayed and does not step past it to Zeta.
        h.press(Qt::Key_Down);
        QCOMPARE(h.home()->selectedId(), h.home()->displayedEntry()->id);
        QCOMPARE(h.displayedTitle(), QStringLiteral("alpha"));
    }

    void upAndDownStopAtTheEnds() {
        HomeHarness h;
        for (const char *title : {"a", "b", "c"})
            h.add(QString::fromLatin1(title));
        h.search()->focusEditor();
        // With nothing selected, Up also starts at the first entry; the second Up then has nowhere
        // to go and does not wrap round to "c".
        h.press(Qt::Key_Up);
        QCOMPARE(h.displayedTitle(), QStringLiteral("a"));
        QVERIFY(h.home()->selectedId());
        h.press(Qt::Key_Up);
        QCOMPARE(h.displayedTitle(), QStringLiteral("a"));
        // From "a", two presses reach "c" and the other two must leave it there. The Up that
        // follows gives "b", so the extra presses were not stored up either.
        for (int i = 0; i < 4; ++i)
            h.press(Qt::Key_Down);
        QCOMPARE(h.displayedTitle(), QStringLiteral("c"));
        h.press(Qt::Key_Up);
        QCOMPARE(h.displayedTitle(), QStringLiteral("b"));
    }

    void aClickSelectsAndKeepsTheKeysInTheSearch() {
        HomeHarness h;
        for (const char *title : {"a", "b", "c"})
            h.add(QString::fromLatin1(title));
        clickTile(h, QStringLiteral("b"));
        QCOMPARE(h.displayedTitle(), QStringLiteral("b"));
        QCOMPARE(h.home()->selectedId(), h.home()->displayedEntry()->id);
        // The click must not take the focus into the list, since the next Down is expected to move
        // on from the clicked tile.
        QVERIFY(h.search()->hasEditorFocus());
        h.press(Qt::Key_Down);
        QCOMPARE(h.displayedTitle(), QStringLiteral("c"));
    }

    void searchFiltersTitleUsernameAndWebsiteNotNotes() {
        HomeHarness h;
        h.add(QStringLiteral("GitHub"), QStringLiteral("dev"));
        h.add(QStringLiteral("Bank"), QStringLiteral("Ana.Putri"));
        h.add(QStringLiteral("Shop"), {}, {}, QStringLiteral("https://toko.example"));
        // The searched word stands only in this entry's notes, so searching them would add a
        // second tile to the result for "GIT".
        Entry noted = Entry::create(
            {.title = QStringLiteral("Notes"), .notes = QStringLiteral("github")}, h.vault.now);
        awaitTask(h.controller().upsert(noted));
        // Surrounding spaces and upper case are typed on purpose: the query is trimmed and
        // compared without regard to case.
        QTest::keyClicks(h.search()->editor(), QStringLiteral("  GIT "));
        QCOMPARE(h.tiles(), QStringList({QStringLiteral("GitHub")}));
        h.search()->clear();
        // A match may start inside a field: "putri" is the second half of "Ana.Putri".
        QTest::keyClicks(h.search()->editor(), QStringLiteral("putri"));
        QCOMPARE(h.tiles(), QStringList({QStringLiteral("Bank")}));
        h.search()->clear();
        QTest::keyClicks(h.search()->editor(), QStringLiteral("toko"));
        QCOMPARE(h.tiles(), QStringList({QStringLiteral("Shop")}));
        // The field is not cleared first, so the query becomes "tokozz" and matches nothing. With
        // no selection to hold on to, the detail pane then displays no entry.
        QTest::keyClicks(h.search()->editor(), QStringLiteral("zz"));
        QCOMPARE(h.list()->emptyText(), QStringLiteral("Tidak ada hasil"));
        QCOMPARE(h.displayedTitle(), std::nullopt);
    }

    // The list scrolled far down, a search shows its results from the first, the one displayed.
    void aSearchShowsItsResultsFromTheTop() {
        HomeHarness h;
        QList<Entry> entries;
        // The titles run from "Akun 000" to "Akun 199"; the zero padding makes their sorted order
        // the same as their numeric order.
        for (int i = 0; i < 200; ++i)
            entries.append(Entry::create(
                {.title = QStringLiteral("Akun %1").arg(i, 3, 10, QChar(u'0'))}, h.vault.now));
        awaitTask(h.controller().addAll(entries));
        QListView *view = h.list()->view();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        // Makes sure that the list really was far down, as otherwise the check for row 0 after the
        // search would prove nothing.
        QVERIFY(view->indexAt(QPoint(5, 5)).row() > 150);
        h.search()->focusEditor();
        QTest::keyClicks(h.search()->editor(), QStringLiteral("akun 1"));
        // "akun 1" matches 100 to 199 only. Padded titles such as "Akun 010" continue with a 0
        // after the space and drop out.
        QCOMPARE(h.tiles().size(), 100);
        QCOMPARE(view->indexAt(QPoint(5, 5)).row(), 0);
        QCOMPARE(h.displayedTitle(), QStringLiteral("Akun 100"));
    }

    // A large list is laid out from the top over several turns; a place further down is still
    // reached at once: an entry opened there, and the place kept across an edit.
    void aPlaceFarDownALargeListIsReached_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("in the first turn's rows") << 40;
        // This row lies past the first batch of rows laid out, yet below it there are still 200
        // entries, so it is not simply the end of the list.
        QTest::newRow("beyond the first turn's rows") << EntryListPane::rowsPerLayoutTurn + 300;
    }

    void aPlaceFarDownALargeListIsReached() {
        QFETCH(int, row);
        HomeHarness h;
        QList<Entry> entries;
        // Five padded digits keep the sorted order equal to the order of creation, which lets
        // entries[row] and model row `row` stand for the same entry.
        for (int i = 0; i < EntryListPane::rowsPerLayoutTurn + 500; ++i)
            entries.append(Entry::create(
                {.title = QStringLiteral("Akun %1").arg(i, 5, 10, QChar(u'0'))}, h.vault.now));
        awaitTask(h.controller().addAll(entries));
        QListView *view = h.list()->view();
        const QModelIndex wanted = h.list()->model()->index(row);
        // Judged by the tile's centre, so a tile cut off at an edge still counts as long as its
        // middle shows.
        const auto inView = [&] {
            return view->viewport()->rect().contains(view->visualRect(wanted).center());
        };

        // The checks that follow do not retry: the tile has to be in view when openEntry()
        // returns, without waiting for later layout turns.
        h.home()->openEntry(entries[row].id);
        QVERIFY(inView());
        QCOMPARE(h.displayedTitle(), entries[row].title);

        const int scrolled = view->verticalScrollBar()->value();
        // The edited entry is the first one, far from the place looked at. Its title stays the
        // same, so no row moves and the scroll value can be compared exactly.
        awaitTask(h.controller().upsert(
            entries.first().edit({.username = QStringLiteral("ana")}, h.vault.now)));
        QCOMPARE(view->verticalScrollBar()->value(), scrolled);
        QVERIFY(inView());
    }

    void searchKeys() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"), QStringLiteral("ana"), QStringLiteral("pw-alpha"));
        h.add(QStringLiteral("Beta"), QStringLiteral("budi"), QStringLiteral("pw-beta"));
        QWidget *editor = h.search()->editor();
        h.search()->focusEditor();

        // The field has to accept the arrows itself although they move the selection in the list.
        QVERIFY(consumed(editor, Qt::Key_Down));
        QCOMPARE(h.displayedTitle(), QStringLiteral("Alpha"));
        QVERIFY(consumed(editor, Qt::Key_Down));
        QCOMPARE(h.displayedTitle(), QStringLiteral("Beta"));
        QVERIFY(consumed(editor, Qt::Key_Up));
        QCOMPARE(h.displayedTitle(), QStringLiteral("Alpha"));

        // With an empty field Escape has nothing to clear and is left unaccepted, free for others
        // to use. Once there is text, the same key is taken and clears it.
        QVERIFY(!consumed(editor, Qt::Key_Escape));

        // Alpha is selected and this search hides it. The selection outlasts both the search and
        // its clearing, which is why Enter further down copies Alpha's password and not Beta's.
        QTest::keyClicks(editor, QStringLiteral("be"));
        QCOMPARE(h.tiles(), QStringList({QStringLiteral("Beta")}));
        QVERIFY(consumed(editor, Qt::Key_Escape));
        QCOMPARE(h.search()->text(), QString());
        QCOMPARE(h.tiles().size(), 2);

        // Enter copies the selected password and leaves the keyboard in the field.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(h.copies().size(), 1);
        QVERIFY(h.copies().first() == QStringLiteral("pw-alpha"));
        QTRY_COMPARE(h.toast(), QStringLiteral("Password Alpha disalin · dihapus dalam 30 detik"));
        QVERIFY(h.search()->hasEditorFocus());
    }

    void searchHidingTheSelectionKeepsItDisplayed() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"), {}, QStringLiteral("pw-alpha"));
        h.add(QStringLiteral("Beta"), {}, QStringLiteral("pw-beta"));
        h.add(QStringLiteral("Gamma"), {}, QStringLiteral("pw-gamma"));
        clickTile(h, QStringLiteral("Beta"));
        // "mm" occurs in Gamma alone, so the selected Beta leaves the list while the detail pane
        // goes on showing it.
        QTest::keyClicks(h.search()->editor(), QStringLiteral("mm"));
        QCOMPARE(h.tiles(), QStringList({QStringLiteral("Gamma")}));
        QCOMPARE(h.displayedTitle(), QStringLiteral("Beta"));
        // Enter acts on the selection, not on the only tile visible, so what is copied agrees with
        // what is displayed.
        QTest::keyClick(h.search()->editor(), Qt::Key_Enter);
        QTRY_COMPARE(h.copies().size(), 1);
        QVERIFY(h.copies().first() == QStringLiteral("pw-beta"));

        // Choosing a section, even the current one, drops a selection that the list does not show
        // and selects the first tile. That is Gamma and not Alpha because the search text still
        // applies.
        clickItem(h.home()->sidebar()->item(Section::all));
        QCOMPARE(h.displayedTitle(), QStringLiteral("Gamma"));
        QCOMPARE(h.home()->selectedId(), h.home()->displayedEntry()->id);
    }

    void favoritesWithoutAny() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        clickItem(h.home()->sidebar()->item(Section::favorites));
        QCOMPARE(h.home()->section(), Section::favorites);
        QCOMPARE(h.list()->emptyText(), QStringLiteral("Tidak ada hasil"));
        QCOMPARE(h.displayedTitle(), std::nullopt);
        QVERIFY(h.home()->detailPane()->emptyDetail()->isVisible());
        QStringList texts;
        for (const QLabel *label : h.home()->detailPane()->emptyDetail()->findChildren<QLabel *>())
            if (label->isVisible())
                texts.append(label->text());
        // The whole list is compared, so this hint must be the only visible label. The vault does
        // hold an entry, hence the hint differs from the one in emptyVault.
        QCOMPARE(texts, QStringList({QStringLiteral("Pilih entri")}));
    }

    void favoritesShowOnlyFavorites() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        h.add(QStringLiteral("Beta"), {}, {}, {}, true);
        h.press(Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(h.tiles(), QStringList({QStringLiteral("Beta")}));
        QCOMPARE(h.displayedTitle(), QStringLiteral("Beta"));
    }

    // The effect is a small language that keyboardMap takes apart by prefix and ending. A new row
    // must use one of its forms, because text it does not recognise is treated as a section name.
    void keyboardMap_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<Section>("from");
        QTest::addColumn<QString>("effect");
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << false << Section::security
                                << QStringLiteral("editor");
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << false << Section::generator
                                << QStringLiteral("search");
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << false << Section::all
                                << QStringLiteral("locked, PIN opens");
        QTest::newRow("Ctrl+Shift+L")
            << int(Qt::Key_L) << true << Section::all << QStringLiteral("locked, master only");
        QTest::newRow("Ctrl+Shift+C")
            << int(Qt::Key_C) << true << Section::all << QStringLiteral("copy password");
        QTest::newRow("Ctrl+Shift+U")
            << int(Qt::Key_U) << true << Section::all << QStringLiteral("copy username");
        // A tool section shows no entry list, but the selection made before it was opened remains
        // and can still be copied.
        QTest::newRow("Ctrl+Shift+C in a tool")
            << int(Qt::Key_C) << true << Section::security << QStringLiteral("copy password");
        const char *sections[] = {"all", "favorites", "health", "generator", "security"};
        // Each row starts in a section other than its target, so that the key has to cause a
        // change: Ctrl+1 starts from security, the others from all.
        for (int i = 0; i < 5; ++i)
            QTest::addRow("Ctrl+%d", i + 1)
                << int(Qt::Key_1 + i) << false << (i == 0 ? Section::security : Section::all)
                << QStringLiteral("section ") + QString::fromLatin1(sections[i]);
    }

    // The preparation has a fixed order: Beta is selected in the list, then a search is typed that
    // both titles match, then the section under test is opened. Every row therefore begins with a
    // selection and a search text.
    void keyboardMap() {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(Section, from);
        QFETCH(QString, effect);
        HomeHarness h;
        awaitTask(h.controller().setPin(QString::fromLatin1(pin)));
        h.add(QStringLiteral("Alpha"), QStringLiteral("ana"), QStringLiteral("pw-alpha"));
        h.add(QStringLiteral("Beta"), QStringLiteral("budi"), QStringLiteral("pw-beta"), {}, true);
        clickTile(h, QStringLiteral("Beta"));
        QTest::keyClicks(h.search()->editor(), QStringLiteral("a"));
        h.home()->select(from);
        // Takes the keyboard away from the search field, so the shortcuts are shown to work from
        // the screen itself and Ctrl+F has a focus to move.
        h.home()->setFocus();

        h.press(key, Qt::ControlModifier | (shift ? Qt::ShiftModifier : Qt::NoModifier));

        if (effect == QStringLiteral("editor")) {
            const auto *editor =
                h.shell.findChild<DialogOverlay *>(QStringLiteral("entryEditorDialog"));
            // An overlay can still exist while it closes, so finding it by name is not enough to
            // call it open.
            QVERIFY(editor && !editor->isClosing());
        } else if (effect == QStringLiteral("search")) {
            QCOMPARE(h.home()->section(), Section::all);
            QVERIFY(h.search()->hasEditorFocus());
            // The old text is kept but fully selected, so that typing replaces it.
            QCOMPARE(h.search()->lineEdit()->selectedText(), QStringLiteral("a"));
        } else if (effect.startsWith(QStringLiteral("locked"))) {
            QCOMPARE(h.controller().status(), VaultStatus::locked);
            // Both shortcuts lock the vault; they differ only in whether the PIN may open it
            // again.
            QCOMPARE(h.controller().canQuickUnlock(), effect.endsWith(QStringLiteral("PIN opens")));
        } else if (effect.startsWith(QStringLiteral("copy"))) {
            const bool username = effect.endsWith(QStringLiteral("username"));
            QTRY_COMPARE(h.copies().size(), 1);
            QVERIFY(h.copies().first() ==
                    (username ? QStringLiteral("budi") : QStringLiteral("pw-beta")));
            QTRY_COMPARE(h.toast(),
                         (username ? QStringLiteral("Username") : QStringLiteral("Password")) +
                             QStringLiteral(" Beta disalin · dihapus dalam 30 detik"));
        } else {
            const QString name = effect.mid(QStringLiteral("section ").size());
            const QStringList names{QStringLiteral("all"), QStringLiteral("favorites"),
                                    QStringLiteral("health"), QStringLiteral("generator"),
                                    QStringLiteral("security")};
            // The names stand in the order of the Section values, so a position in the list can be
            // compared with the enum: "health" is at 2. The same position tells that the first two
            // sections are lists and have no tool view.
            QCOMPARE(int(h.home()->section()), int(names.indexOf(name)));
            QCOMPARE(h.home()->toolView() == nullptr, names.indexOf(name) < 2);
        }
    }

    // Ctrl+Shift+T copies the selected entry's current two-factor code, under the rules of the
    // other copy keys: nothing without a selection or without a secret.
    void ctrlShiftTCopiesTheSelectedCode() {
        HomeHarness h;
        // The code depends on the clock, so the time is pinned, given in microseconds. With the
        // usual period of 30 seconds, second 1111111109 is the last one of step 37037036, which
        // began at 1111111080.
        h.vault.now = DateTime::fromUsecsSinceEpoch(1111111109LL * 1'000'000);
        h.add(QStringLiteral("Alpha"), QStringLiteral("ana"), QStringLiteral("pw-alpha"));
        Entry beta = h.add(QStringLiteral("Beta"), QStringLiteral("budi"), QStringLiteral("pw-b"));
        awaitTask(h.controller().upsert(beta.edit(
            {.totp = QStringLiteral("otpauth://totp/Beta?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ")},
            h.vault.now)));
        h.home()->setFocus();
        // Two presses must stay silent: this one has no selection, and the one after the click has
        // a selected entry without a secret. A single wait then covers both.
        h.press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        clickTile(h, QStringLiteral("Alpha"));
        h.press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::qWait(20);
        QVERIFY(h.copies().isEmpty());
        QCOMPARE(h.toast(), QString());

        clickTile(h, QStringLiteral("Beta"));
        h.press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        // The code is copied as six digits of text, and its leading zero must survive.
        QTRY_COMPARE(h.copies(), QStringList{QStringLiteral("081804")});
        QTRY_COMPARE(h.toast(), QStringLiteral("Kode 2FA Beta disalin · dihapus dalam 30 detik"));
    }

    // The keypad's digits carry a modifier of their own and choose the sections as well.
    void keypadDigitsChooseSections() {
        HomeHarness h;
        h.home()->setFocus();
        // The modifiers are Ctrl and Keypad together, so a comparison with Ctrl alone would miss
        // this key.
        h.press(Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(h.home()->section(), Section::health);
    }

    void shortcutsRestWhileADialogIsOpen() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"), {}, QStringLiteral("pw-alpha"));
        // The task is kept and not awaited yet, because it ends only when the dialog is answered,
        // and the keys have to be pressed while it is open.
        auto asked = confirm(h.home(), QStringLiteral("?"), QStringLiteral("Hapus"));
        QVERIFY(hasOpenDialog(h.home()));
        // Without the dialog these would open health, lock the vault and focus the search field;
        // the three checks below look for exactly those effects.
        for (const int key : {Qt::Key_3, Qt::Key_L, Qt::Key_F})
            h.press(key, Qt::ControlModifier);
        h.press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(h.home()->section(), Section::all);
        QCOMPARE(h.controller().status(), VaultStatus::unlocked);
        QVERIFY(!h.search()->hasEditorFocus());
        h.press(Qt::Key_Escape);
        // Escape counts as a refusal. Waiting for the answer also makes sure that the dialog is
        // done before Ctrl+3 is tried again.
        QCOMPARE(QCoro::waitFor(std::move(asked)), false);
        h.press(Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(h.home()->section(), Section::health);
    }

    void ctrlFFromTheGenerator() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        QTest::keyClicks(h.search()->editor(), QStringLiteral("alp"));
        clickItem(h.home()->sidebar()->item(Section::generator));
        QVERIFY(h.home()->toolView());
        // The field is hidden in a tool section, so Ctrl+F has to return to the list first; a
        // hidden widget could not take the focus.
        QVERIFY(!h.search()->isVisible());
        h.press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(h.home()->section(), Section::all);
        QVERIFY(h.search()->hasEditorFocus());
        QCOMPARE(h.search()->lineEdit()->selectedText(), QStringLiteral("alp"));
        QVERIFY(!h.home()->toolView());
    }

    void aHiddenSearchFieldLeavesTheKeysWithTheScreen() {
        HomeHarness h;
        h.search()->focusEditor();
        // The focused field disappears with this change of section, so the focus needs a new
        // holder for the next shortcut to arrive.
        h.press(Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(h.home()->section(), Section::generator);
        // The focus did not get lost with the hidden field: the map still works.
        h.press(Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(h.home()->section(), Section::health);
    }

    // Leaving a page whose control had the focus puts no focus ring on a sidebar item the user
    // did not choose.
    void aHiddenPagesFocusStaysOffTheSidebar_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("health to generator") << int(Section::health) << int(Section::generator);
        QTest::newRow("security to generator") << int(Section::security) << int(Section::generator);
        QTest::newRow("generator to health") << int(Section::generator) << int(Section::health);
        QTest::newRow("health to all") << int(Section::health) << int(Section::all);
        QTest::newRow("all to security") << int(Section::all) << int(Section::security);
    }

    void aHiddenPagesFocusStaysOffTheSidebar() {
        QFETCH(int, from);
        QFETCH(int, to);
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        clickItem(h.home()->sidebar()->item(Section(from)));
        // A list section has no tool view, so the row that starts from all takes the other branch
        // and focuses the search field.
        if (QWidget *view = h.home()->toolView()) {
            const QList<QWidget *> children = view->findChildren<QWidget *>();
            // Picks the first visible control that Tab can reach. The policy is tested as a bit,
            // so controls that also take the focus by click qualify.
            const auto stop = std::find_if(children.begin(), children.end(), [](QWidget *w) {
                return w->isVisible() && (w->focusPolicy() & Qt::TabFocus);
            });
            QVERIFY(stop != children.end());
            (*stop)->setFocus(Qt::TabFocusReason);
        } else {
            h.search()->focusEditor();
        }
        // Confirms that the focus starts outside the sidebar, so that finding it there later could
        // only come from leaving the page.
        QVERIFY(!h.home()->sidebar()->isAncestorOf(QApplication::focusWidget()));
        clickItem(h.home()->sidebar()->item(Section(to)));
        QCOMPARE(h.home()->section(), Section(to));
        QWidget *now = QApplication::focusWidget();
        // Staying off the sidebar is not enough: the focus must still lie on the home screen or
        // inside it, or the closing Ctrl+2 would have nowhere to go.
        QVERIFY(now && (now == h.home() || h.home()->isAncestorOf(now)));
        QVERIFY(!h.home()->sidebar()->isAncestorOf(now));
        h.press(Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(h.home()->section(), Section::favorites);
    }

    void aChangeKeepsSearchFocusTextAndCursor() {
        HomeHarness h;
        const Entry alpha = h.add(QStringLiteral("Alpha"));
        h.add(QStringLiteral("Alps"));
        h.search()->focusEditor();
        QTest::keyClicks(h.search()->editor(), QStringLiteral("alp"));
        // The cursor is put after the first letter because setting the text anew would move it to
        // the end, at 3, and give itself away.
        h.search()->lineEdit()->setCursorPosition(1);
        awaitTask(h.controller().toggleFavorite(alpha.id));
        QVERIFY(h.search()->hasEditorFocus());
        QCOMPARE(h.search()->text(), QStringLiteral("alp"));
        QCOMPARE(h.search()->lineEdit()->cursorPosition(), 1);
        QCOMPARE(h.tiles().size(), 2);
        QCOMPARE(h.home()->sidebar()->countText(Section::favorites), QStringLiteral("1"));
    }

    // A tool view's page is no Tab stop, and a click on its background leaves the focus alone.
    void aToolViewsBackgroundTakesNoFocus_data() {
        QTest::addColumn<int>("section");
        QTest::newRow("health") << int(Section::health);
        QTest::newRow("generator") << int(Section::generator);
        QTest::newRow("security") << int(Section::security);
    }

    void aToolViewsBackgroundTakesNoFocus() {
        QFETCH(int, section);
        HomeHarness h;
        h.home()->select(Section(section));
        QWidget *view = h.home()->toolView();
        QVERIFY(view);
        QWidget *before = QApplication::focusWidget();
        // The deepest child near the corner stands for the background: the click goes to the
        // widget really lying there and not to the view around it.
        QTest::mouseClick(view->childAt(4, 4), Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(QApplication::focusWidget(), before);
        // Tab is pressed again and again, and after each step the focus must not have stopped on a
        // scroll area.
        for (int stop = 0; stop < 20; ++stop) {
            h.press(Qt::Key_Tab);
            QVERIFY(!qobject_cast<QScrollArea *>(QApplication::focusWidget()));
        }
    }

    void aToolViewStaysWhileItsSectionDoes() {
        HomeHarness h;
        h.home()->select(Section::generator);
        // A QPointer turns null when its widget is destroyed, so it can later show that the view
        // is gone without touching freed memory.
        const QPointer<QWidget> view = h.home()->toolView();
        h.add(QStringLiteral("Alpha"));
        // Neither the change to the vault nor choosing the same section again may rebuild the
        // view, which would lose what the user had entered there.
        h.home()->select(Section::generator);
        QCOMPARE(h.home()->toolView(), view.data());
        h.home()->select(Section::security);
        // The old view need not be destroyed by the time select() returns, so this check retries.
        QTRY_VERIFY(!view);
    }

    void openingFromTheHealthView() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        const Entry beta = h.add(QStringLiteral("Beta"), {}, QStringLiteral("sayang1"));
        // This search would hide Beta, so opening it from the health view has to clear the text as
        // well as change the section.
        QTest::keyClicks(h.search()->editor(), QStringLiteral("alp"));
        h.home()->select(Section::health);
        h.home()->openEntry(beta.id);
        QCOMPARE(h.home()->section(), Section::all);
        QCOMPARE(h.search()->text(), QString());
        QCOMPARE(h.home()->selectedId(), beta.id);
        QCOMPARE(h.displayedTitle(), QStringLiteral("Beta"));
    }

    void aSelectedEntryThatGoesDisplaysTheFirst() {
        HomeHarness h;
        h.add(QStringLiteral("Alpha"));
        const Entry beta = h.add(QStringLiteral("Beta"));
        clickTile(h, QStringLiteral("Beta"));
        // With the selected entry gone there is nothing left to keep displayed, unlike an entry
        // that a search merely hides.
        awaitTask(h.controller().remove(beta.id));
        QCOMPARE(h.displayedTitle(), QStringLiteral("Alpha"));
        QCOMPARE(h.tiles(), QStringList({QStringLiteral("Alpha")}));
    }

    void copiesGoThroughTheGuard_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("copied") << false;
        QTest::newRow("refused by the host") << true;
    }

    void copiesGoThroughTheGuard() {
        QFETCH(bool, fails);
        HomeHarness h;
        h.add(QStringLiteral("Alpha"), QStringLiteral("ana"), QStringLiteral("pw-alpha"));
        h.add(QStringLiteral("Empty"), QString(), QString());
        // The refusal is arranged before the key is pressed, so that the first copy request
        // already meets it.
        if (fails)
            h.host.answer(QStringLiteral("copySecret"),
                          MethodReply::error(QStringLiteral("clipboard"), QStringLiteral("busy")));
        clickTile(h, QStringLiteral("Alpha"));
        h.press(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        // The request reaches the host in both rows; only the answer differs. The toast must
        // therefore wait for success and stay away after an error.
        QTRY_COMPARE(h.host.argumentsOf(QStringLiteral("copySecret")).size(), 1);
        QTest::qWait(20);
        QCOMPARE(h.toast(),
                 fails ? QString()
                       : QStringLiteral("Username Alpha disalin · dihapus dalam 30 detik"));
        if (!fails)
            QVERIFY(h.host.clipboardText() == QStringLiteral("ana"));

        // An empty value copies nothing and says nothing.
        clickTile(h, QStringLiteral("Empty"));
        h.press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::qWait(20);
        // The count is still the one from Alpha: the empty password never becomes a request to the
        // host.
        QCOMPARE(h.host.argumentsOf(QStringLiteral("copySecret")).size(), 1);
    }

    void sidebarLockAndMakerMark() {
        HomeHarness h;
        QCOMPARE(h.home()->sidebar()->makerMark()->toolTip(), QStringLiteral("Tentang sepal"));
        QTest::mouseClick(h.home()->sidebar()->makerMark(), Qt::LeftButton, {}, QPoint(10, 5));
        QVERIFY(hasOpenDialog(h.home()));
        h.press(Qt::Key_Escape);
        // The dialog may take a moment to close, and the lock item is clicked only after it has
        // gone.
        QTRY_VERIFY(!hasOpenDialog(h.home()));
        clickItem(h.home()->sidebar()->lockItem());
        QCOMPARE(h.controller().status(), VaultStatus::locked);
    }
};

// Supplies main() with the application object that widgets need. The class is declared in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(TestHome)
#include "test_home.moc"
