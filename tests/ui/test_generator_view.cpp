/*
 * Drives the password generator screen with clicks and key presses, then checks the text it shows,
 * its strength label, its layout and what reaches the clipboard. Each test builds a Shown, which
 * puts the view in an exposed window, acts on it through real widgets and reads the outcome back
 * through the view's accessors. A FakeSystemHost stands in for the clipboard service: it is set up
 * before the test and dropped after it, and lets a test hold replies back, answer copySecret with
 * an error or read the copied text. Copies end asynchronously, so the clipboard tests wait for the
 * call or the toast before they judge.
 */
#include "fake_system_host.h"

#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_switch.h"
#include "ui/controls/strength_meter.h"
#include "ui/controls/toast.h"
#include "ui/screens/generator_view.h"
#include "ui/shell/app_style.h"

#include "core/clipboard_guard.h"
#include "core/password_tools.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <memory>

using namespace sepal;
using sepal::MethodReply;
using sepal::test::FakeSystemHost;

namespace {

// Compared as a whole with the toast's message, so a change of the wording or of the 30 seconds in
// the view has to be made here too.
const QString copiedToast = QStringLiteral("Disalin · dihapus dari clipboard dalam 30 detik");

const QString upperCase = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
const QString digitChars = QStringLiteral("23456789");
// The hyphen is one of the symbols, so a password may hold hyphens just as a passphrase does.
const QString symbolChars = QStringLiteral("!@#$%^&*-_=+?");

// Stops at the first match. An empty text gives false, which is why the switch test compares the
// size with 20 before it relies on a negative answer.
bool containsAnyOf(const QString &text, const QString &characters) {
    for (const QChar c : text)
        if (characters.contains(c))
            return true;
    return false;
}

// The view as the home screen shows it: inside a window of the home screen's right-hand size.
struct Shown {
    // The window is declared first because the view's initializer takes its address as parent. The
    // window then owns the view, so a plain pointer is enough, and a test may delete the view
    // early: a deleted child leaves its parent's list and is not deleted twice.
    QWidget window;
    GeneratorView *view = new GeneratorView(&window);

    // The window has no layout, so the view must be given its size by hand. Waiting for exposure
    // makes sure that clicks, focus and grabs act on a window that is really on the screen.
    Shown() {
        window.resize(910, 720);
        view->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Hits the middle of one of two equal halves. With a width of 200, index 0 gives x = 200 * 1 /
    // 4 = 50 and index 1 gives 200 * 3 / 4 = 150.
    void clickSegment(int index) {
        QWidget *segments = view->modeControl();
        const int x = segments->width() * (2 * index + 1) / 4;
        QTest::mouseClick(segments, Qt::LeftButton, {}, QPoint(x, segments->height() / 2));
    }

    void click(QWidget *widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Looks through the whole window rather than the view, so it still works after a test has
    // deleted the view. Toasts on their way out are skipped, since they stay children of the
    // window until they are gone.
    QStringList toasts() const {
        QStringList shown;
        for (Toast *toast : window.findChildren<Toast *>())
            if (!toast->isClosing())
                shown.append(toast->message());
        return shown;
    }

    // Meaningful in passphrase mode alone: a password with a hyphen among its symbols would be cut
    // up as well.
    QStringList words() const { return view->value().split(QLatin1Char('-')); }
};

} // namespace

// Qt Test calls initTestCase once and init and cleanup around each test function, again for each
// row of a _data slot. That slot has to carry its test's name plus _data for the rows to be found.
class TestGeneratorView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppStyle::install(); }

    // A new host for each run starts with no recorded calls, and the tests that expect exactly one
    // copySecret depend on that.
    void init() {
        _host = std::make_unique<FakeSystemHost>();
        _host->serveClipboard();
    }

    // The guard is static and outlives a test, so it is cleared here to keep a copy from reaching
    // into the next one. That has to be finished before the host goes, while there is still
    // something to answer the call.
    void cleanup() {
        QCoro::waitFor(ClipboardGuard::clearNow());
        _host.reset();
    }

    void firstDisplayIsAStrongPasswordOfTwentyCharacters() {
        Shown shown;
        const QString value = shown.view->value();
        QCOMPARE(shown.view->mode(), GeneratorView::Mode::password);
        QCOMPARE(value.size(), 20);
        // A single random value is checked for all four classes, so this holds reliably only if
        // the generator gives each enabled class a place instead of leaving it to chance.
        QVERIFY(containsAnyOf(value, QStringLiteral("abcdefghijkmnopqrstuvwxyz")));
        QVERIFY(containsAnyOf(value, upperCase));
        QVERIFY(containsAnyOf(value, digitChars));
        QVERIFY(containsAnyOf(value, symbolChars));
        // QVERIFY reports just the expression when it fails, where QCOMPARE would print both
        // texts.
        QVERIFY(shown.view->valueText()->toPlainText() == value);
        QCOMPARE(shown.view->meter()->label(), QStringLiteral("Sangat kuat"));
        QCOMPARE(shown.view->sliderValueText(), QStringLiteral("20"));
        QVERIFY(shown.view->upperSwitch()->isChecked());
        QVERIFY(shown.view->digitsSwitch()->isChecked());
        QVERIFY(shown.view->symbolsSwitch()->isChecked());
    }

    // The modes share one slider but each has its own value: 20 goes down to 18 for passwords, 5
    // goes up to 6 for passphrases, and each number must be back when its mode is. A single shared
    // value would fail at the first switch back.
    void eachSliderKeepsItsValueAcrossModes() {
        Shown shown;
        QTest::keyClick(shown.view->slider(), Qt::Key_Left); // 19
        QTest::keyClick(shown.view->slider(), Qt::Key_Left); // 18
        QCOMPARE(shown.view->value().size(), 18);

        shown.clickSegment(1);
        QCOMPARE(shown.view->mode(), GeneratorView::Mode::passphrase);
        QCOMPARE(shown.words().size(), 5);
        QCOMPARE(shown.view->sliderValueText(), QStringLiteral("5"));
        QVERIFY(!shown.view->upperSwitch()->isVisible());
        QTest::keyClick(shown.view->slider(), Qt::Key_Right);
        QCOMPARE(shown.words().size(), 6);
        QCOMPARE(shown.view->meter()->grade().has_value(), true);

        shown.clickSegment(0);
        QCOMPARE(shown.view->mode(), GeneratorView::Mode::password);
        QCOMPARE(shown.view->value().size(), 18);
        QCOMPARE(shown.view->sliderValueText(), QStringLiteral("18"));
        QVERIFY(shown.view->upperSwitch()->isVisible());

        shown.clickSegment(1);
        QCOMPARE(shown.words().size(), 6);
        QCOMPARE(shown.view->sliderValueText(), QStringLiteral("6"));
    }

    void aPassphraseHasOneTwoDigitNumber() {
        Shown shown;
        shown.clickSegment(1);
        // A capital, at least one small letter, then perhaps a number from 10 to 99: Kopi42
        // matches, Kopi07 and Kopi7 do not.
        const QRegularExpression word(QStringLiteral("^[A-Z][a-z]+([1-9][0-9])?$"));
        int numbered = 0;
        for (const QString &w : shown.words()) {
            QVERIFY2(word.match(w).hasMatch(), qPrintable(w));
            // back() needs a word that is not empty; the match above has already made sure of
            // that.
            numbered += w.back().isDigit() ? 1 : 0;
        }
        QCOMPARE(numbered, 1);
    }

    // The option is an index into the test's list of switches, and the absent characters are those
    // that this switch controls.
    void aSwitchTurnedOffLeavesItsCharactersOut_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("absent");
        QTest::newRow("upper") << 0 << upperCase;
        QTest::newRow("digits") << 1 << digitChars;
        QTest::newRow("symbols") << 2 << symbolChars;
    }

    void aSwitchTurnedOffLeavesItsCharactersOut() {
        QFETCH(int, option);
        QFETCH(QString, absent);
        Shown shown;
        // The order here, the option numbers of the rows and the list that kept is taken from must
        // agree: upper, digits, symbols.
        const QList<AppSwitch *> switches{shown.view->upperSwitch(), shown.view->digitsSwitch(),
                                          shown.view->symbolsSwitch()};
        const QString before = shown.view->value();
        shown.click(switches[option]);
        QVERIFY(!switches[option]->isChecked());
        // The switch itself makes a new value; no press of the regenerate button is needed.
        QVERIFY(shown.view->value() != before);
        // Many fresh values, so that a class left in would surely show up.
        for (int i = 0; i < 40; ++i) {
            const QString value = shown.view->value();
            QCOMPARE(value.size(), 20);
            QVERIFY(!containsAnyOf(value, absent));
            for (int other = 0; other < 3; ++other) {
                // The other two switches must stay on, and their characters must turn up in each
                // value, not just in some of them.
                QVERIFY(switches[other]->isChecked() == (other != option));
                const QString kept = QList<QString>{upperCase, digitChars, symbolChars}[other];
                if (other != option)
                    QVERIFY(containsAnyOf(value, kept));
            }
            // Regenerating at the end of the round lets the first round check the value that the
            // switch made.
            shown.click(shown.view->regenerateButton());
        }
    }

    void allSwitchesOffGiveLowerCaseOnly() {
        Shown shown;
        shown.click(shown.view->upperSwitch());
        shown.click(shown.view->digitsSwitch());
        shown.click(shown.view->symbolsSwitch());
        // Small letters have no switch and are what remains. The pattern leaves out l and is
        // anchored at both ends, so it checks the length of 20 too.
        const QRegularExpression lower(QStringLiteral("^[a-km-z]{20}$"));
        for (int i = 0; i < 20; ++i) {
            QVERIFY(lower.match(shown.view->value()).hasMatch());
            shown.click(shown.view->regenerateButton());
        }
        QCOMPARE(shown.view->meter()->grade().has_value(), true);
    }

    void theLengthSliderStopsAtEightAndSixtyFour_data() {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("toRight");
        QTest::addColumn<int>("length");
        QTest::newRow("pointer at the left end") << false << false << 8;
        QTest::newRow("pointer at the right end") << false << true << 64;
        QTest::newRow("Home") << true << false << 8;
        QTest::newRow("End") << true << true << 64;
    }

    void theLengthSliderStopsAtEightAndSixtyFour() {
        QFETCH(bool, byKey);
        QFETCH(bool, toRight);
        QFETCH(int, length);
        Shown shown;
        QAbstractSlider *slider = shown.view->slider();
        if (byKey) {
            QTest::keyClick(slider, toRight ? Qt::Key_End : Qt::Key_Home);
        } else {
            // Pressed in the middle, dragged past the end: every step passed makes a new text.
            const QPoint middle = slider->rect().center();
            // The press puts the slider between its ends first, so the drag has steps to pass
            // whichever way it goes.
            QTest::mousePress(slider, Qt::LeftButton, {}, middle);
            const QString atMiddle = shown.view->value();
            // 40 pixels outside the slider on either side: the value has to stop at 8 or 64 and
            // not follow the pointer.
            const QPoint end(toRight ? slider->width() + 40 : -40, middle.y());
            // In a drag no button changes its state, hence NoButton, while the held left button is
            // passed in the set of pressed ones. Without it this would be mere hovering.
            QMouseEvent move(QEvent::MouseMove, end, slider->mapToGlobal(end), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(slider, &move);
            // Checked before the release, so the text has to follow the drag while it is still
            // going on.
            QVERIFY(shown.view->value() != atMiddle);
            QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
        }
        QCOMPARE(shown.view->value().size(), length);
        QCOMPARE(shown.view->sliderValueText(), QString::number(length));
    }

    // At either end of the slider the thumb's focus ring stays whole: as wide as it is tall.
    void theFocusRingStaysWholeAtTheEnds_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Home") << int(Qt::Key_Home);
        QTest::newRow("End") << int(Qt::Key_End);
    }

    // Compares pictures of the slider with and without focus and takes the box around all pixels
    // that differ, which is the ring. A ring of 24 by 24 pixels gives 23 and 23; with 4 columns
    // cut off at the edge it would give 19 and 23.
    void theFocusRingStaysWholeAtTheEnds() {
        QFETCH(int, key);
        Shown shown;
        QAbstractSlider *slider = shown.view->slider();
        QTest::keyClick(slider, Qt::Key(key));
        // The first picture has to be taken without focus. Otherwise both would show the ring and
        // no pixel would differ.
        slider->clearFocus();
        const QImage unfocused = slider->grab().toImage();
        slider->setFocus(Qt::TabFocusReason);
        const QImage focused = slider->grab().toImage();
        // Each bound starts beyond the opposite edge, so the first differing pixel sets all four.
        // If right is still -1 afterwards, nothing differed.
        int left = focused.width(), right = -1, top = focused.height(), bottom = -1;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
        QVERIFY(right >= 0);
        QCOMPARE(right - left, bottom - top);
    }

    void theSelectedSegmentMakesANewValue() {
        Shown shown;
        const QString first = shown.view->value();
        // The password segment is already selected, so the mode and the length of 20 stay while
        // the value changes.
        shown.clickSegment(0);
        QCOMPARE(shown.view->mode(), GeneratorView::Mode::password);
        QVERIFY(shown.view->value() != first);
        QCOMPARE(shown.view->value().size(), 20);

        shown.clickSegment(1);
        const QString passphrase = shown.view->value();
        shown.clickSegment(1);
        QCOMPARE(shown.view->mode(), GeneratorView::Mode::passphrase);
        QVERIFY(shown.view->value() != passphrase);
    }

    void regenerateKeepsTheOptions() {
        Shown shown;
        shown.click(shown.view->symbolsSwitch());
        const QString before = shown.view->value();
        shown.click(shown.view->regenerateButton());
        QVERIFY(shown.view->value() != before);
        QVERIFY(!containsAnyOf(shown.view->value(), symbolChars));
        QVERIFY(shown.view->valueText()->toPlainText() == shown.view->value());
    }

    // A password of 64 is the longest one and has symbols to break at; ten words bring hyphens and
    // a length that varies from value to value.
    void theValueWrapsAnywhereAndItsHeightFollowsItsLength_data() {
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("sliderValue");
        QTest::newRow("password with symbols") << 0 << 64;
        QTest::newRow("passphrase") << 1 << 10;
    }

    // Punctuation and the passphrase's hyphens are no better place to break than any other: every
    // line but the last is full, so the box below keeps its place for values of one length.
    void theValueWrapsAnywhereAndItsHeightFollowsItsLength() {
        QFETCH(int, segment);
        QFETCH(int, sliderValue);
        Shown shown;
        shown.clickSegment(segment);
        shown.view->slider()->setValue(sliderValue);
        QTextEdit *text = shown.view->valueText();
        QHash<qsizetype, int> heightOfLength;
        for (int round = 0; round < 30; ++round) {
            shown.click(shown.view->regenerateButton());
            QTextLayout *layout = text->document()->firstBlock().layout();
            // With a single line nothing would wrap, and the checks below would pass without
            // testing anything.
            QVERIFY(layout->lineCount() > 1);
            // Lines are measured in characters, with the first one as the norm. If 30 fit, a
            // password of 64 must fall into 30, 30 and 4.
            const int full = layout->lineAt(0).textLength();
            for (int line = 1; line < layout->lineCount() - 1; ++line)
                QCOMPARE(layout->lineAt(line).textLength(), full);
            QVERIFY(layout->lineAt(layout->lineCount() - 1).textLength() <= full);
            const qsizetype length = shown.view->value().size();
            // For a length not seen before, value() falls back to the current height and the
            // comparison passes; from then on the stored height must be met. Passwords share one
            // length in all 30 rounds, passphrases are compared with those equally long.
            QCOMPARE(heightOfLength.value(length, text->height()), text->height());
            heightOfLength.insert(length, text->height());
        }
    }

    void copyConfirmsOnlyOnceTheClipboardHoldsTheText() {
        Shown shown;
        _host->holdReplies();
        shown.click(shown.view->copyButton());
        // Runs the event loop while the reply is held back, so a toast shown too early would have
        // time to appear.
        QTest::qWait(50);
        QVERIFY(shown.toasts().isEmpty());
        _host->release();
        QTRY_COMPARE(shown.toasts(), QStringList{copiedToast});
        QVERIFY(_host->clipboardText() == shown.view->value());
    }

    // The value shows no caret nor ring, so Tab passes it by; a click still selects in it.
    void theValueIsNoTabStop() {
        Shown shown;
        QTextEdit *text = shown.view->valueText();
        // Starts the walk at a button of the mode control. Each Tab then goes to whichever widget
        // has the focus at that moment.
        shown.view->modeControl()->findChild<QAbstractButton *>()->setFocus(Qt::TabFocusReason);
        for (int stop = 0; stop < 12; ++stop) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != text);
        }
        // A QTextEdit takes mouse events on its viewport, yet the focus lands on the text edit
        // itself.
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(QApplication::focusWidget(), text);
    }

    // A selection of the value copied with the keys or the context menu goes through the guard
    // as plain text; the toolkit's clipboard gets no rich copy of it.
    void aSelectionIsCopiedThroughTheGuard_data() {
        QTest::addColumn<bool>("menu");
        QTest::newRow("Ctrl+C") << false;
        QTest::newRow("menu Copy") << true;
    }

    void aSelectionIsCopiedThroughTheGuard() {
        QFETCH(bool, menu);
        Shown shown;
        // Text put on Qt's own clipboard as a marker: if it is still there at the end, nothing was
        // written past the guard.
        QGuiApplication::clipboard()->setText(QStringLiteral("sentinel"));
        QTextEdit *text = shown.view->valueText();
        text->setFocus();
        text->selectAll();
        if (menu) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4),
                                    text->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(text->viewport(), &event);
            // Read straight after sendEvent, so the menu has to open without a nested event loop;
            // one that blocked would never let the test get here.
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(popup);
            // The object name Qt gives the copy action of its text menus, which does not depend on
            // the language of the label.
            auto *copy = popup->findChild<QAction *>(QStringLiteral("edit-copy"));
            QVERIFY(copy);
            copy->trigger();
            popup->close();
        } else {
            QTest::keySequence(text, QKeySequence::Copy);
        }
        QTRY_COMPARE(_host->argumentsOf(QStringLiteral("copySecret")).size(), 1);
        QVERIFY(_host->clipboardText() == shown.view->value());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("sentinel"));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
    }

    void aFailedCopyShowsNothing() {
        Shown shown;
        _host->answer(QStringLiteral("copySecret"),
                      MethodReply::error(QStringLiteral("clipboard"),
                                         QStringLiteral("Could not open the clipboard")));
        shown.click(shown.view->copyButton());
        // Waits until the call has been made. Without this, a copy that never began would also
        // show no toast and pass.
        QTRY_COMPARE(_host->argumentsOf(QStringLiteral("copySecret")).size(), 1);
        QTest::qWait(50);
        QVERIFY(shown.toasts().isEmpty());
    }

    void aCopyThatEndsAfterTheViewIsGoneTouchesNothing() {
        Shown shown;
        _host->holdReplies();
        shown.click(shown.view->copyButton());
        // The copy is still waiting for its held reply here, and release() lets it resume with the
        // view gone. From this line on shown.view must not be used; toasts() goes through the
        // window.
        delete shown.view;
        _host->release();
        QTest::qWait(50);
        QVERIFY(shown.toasts().isEmpty());
    }

private:
    std::unique_ptr<FakeSystemHost> _host;
};

QTEST_MAIN(TestGeneratorView)
#include "test_generator_view.moc"
