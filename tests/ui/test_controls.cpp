/*
 * Exercises the shared controls one by one: buttons, tooltip, strength meter, avatar, dialogs,
 * toasts and text fields, with a few pure text helpers between them. Tests send real mouse and key
 * events, then read the state or the grabbed pixels of the control. Values that are animated are
 * checked twice where it matters, the target at once and the shown value by polling. Dialog tests
 * hold the task returned on opening and wait for its result after closing the dialog.
 */
#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_switch.h"
#include "ui/controls/overlay.h"
#include "ui/controls/widgets.h"
#include "ui/screens/generator_view.h"
#include "ui/shell/app_style.h"
#include "ui/shell/platform.h"

#include "core/password_tools.h"
#include "core/relative_time.h"

#include <QAccessible>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QStyleOption>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace sepal;

namespace {

DateTime at(qint64 usecs) {
    return DateTime::fromUsecsSinceEpoch(usecs);
}

// Times here are counted in microseconds, so 59 * second is 59,000,000.
constexpr qint64 second = 1'000'000;
constexpr qint64 minute = 60 * second;

// QToolTip does not hand out its window, so it is looked up among the top-level windows by Qt's
// internal class name. Null means that no tip is visible yet, which suits a polling check.
QWidget *shownTooltip() {
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->inherits("QTipLabel") && window->isVisible())
            return window;
    return nullptr;
}

// Everything a widget was asked to paint since this began to watch.
class PaintedRegion : public QObject {
public:
    // Watching starts with construction, so what was painted earlier is not included. Qt drops the
    // event filter by itself when this object is destroyed.
    explicit PaintedRegion(QWidget *widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // The regions are in the watched widget's own coordinates and are united, so a change
        // painted in several steps adds up.
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        // False passes the event on, so the widget still paints itself while being watched.
        return false;
    }
};

// Gives null both for no match and for several, so a test that verifies the result also proves
// that there is exactly one. The search covers nested children too.
template <typename T> T *onlyChild(QWidget *parent) {
    const auto found = parent->findChildren<T *>();
    return found.size() == 1 ? found.constFirst() : nullptr;
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT
private slots:
    // Done before the first control is made, since the tooltip test relies on what the application
    // style draws and on the delay it reports.
    void initTestCase() { AppStyle::install(); }

    void disabledButtonIsDimmedAndIgnoresClicks() {
        AppButton button(QStringLiteral("Simpan"), ButtonKind::primary);
        button.setEnabled(false);
        button.show();
        QSignalSpy clicks(&button, &AppButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 0);
        QVERIFY(!button.isActive());
        // Three opacities are told apart in these button tests: 0.4 when disabled, 0.88 under the
        // pointer, and 1.0 for the loading button before the pointer enters it.
        QCOMPARE(button.targetOpacity(), 0.4);
        QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);

        // The pointer still switches the hover state of a disabled button.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        // The event is sent by hand and handled before the call returns, so the test does not
        // depend on where the real pointer is.
        QApplication::sendEvent(&button, &enter);
        QVERIFY(button.isHovered());

        // No second enter event is sent. The hover noted while the button was disabled has to
        // count at once, which gives the 0.88 below.
        button.setEnabled(true);
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button.targetOpacity(), 0.88);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
    }

    void loadingButtonKeepsFullOpacityAndIgnoresClicks() {
        AppButton button(QStringLiteral("Buat vault"), ButtonKind::primary);
        QSignalSpy clicks(&button, &AppButton::clicked);
        button.setLoading(true);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        // The key press needs the focus to reach the button, so that both ways of activating it
        // are shown to be ignored while it loads.
        button.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&button, Qt::Key_Return);
        QCOMPARE(clicks.size(), 0);
        // Loading differs from disabled: the button ignores clicks but is not dimmed to 0.4.
        QCOMPARE(button.targetOpacity(), 1.0);
        QTRY_COMPARE(button.opacity(), 1.0);
        QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
        // Under the pointer it eases like any primary button, though it ignores clicks.
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(&button, &enter);
        QCOMPARE(button.targetOpacity(), 0.88);
        // The spinner takes the icon's place beside the label.
        QVERIFY(!button.iconRect().isNull());
        QVERIFY(button.labelRect().left() > button.iconRect().right());
    }

    // A click leaves the keyboard where it was; Tab reaches every button, and Space or Enter
    // activates it once.
    void buttonsTakeTheKeyboardOnlyFromTheKeyboard_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::newRow("text button, Space") << QStringLiteral("text") << int(Qt::Key_Space);
        QTest::newRow("text button, Enter") << QStringLiteral("text") << int(Qt::Key_Return);
        QTest::newRow("icon button, Space") << QStringLiteral("icon") << int(Qt::Key_Space);
        QTest::newRow("icon button, keypad Enter") << QStringLiteral("icon") << int(Qt::Key_Enter);
    }

    // Runs the same steps on both button classes through their common base. The field holds the
    // focus first, so that the test can tell a click that leaves the focus alone from a Tab that
    // moves it.
    void buttonsTakeTheKeyboardOnlyFromTheKeyboard() {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QWidget window;
        auto *field = new QLineEdit(&window);
        TapButton *button = nullptr;
        if (kind == QStringLiteral("text"))
            button = new AppButton(QStringLiteral("Simpan"), ButtonKind::secondary, &window);
        else
            button =
                new AppIconButton(QStringLiteral("copy"), QStringLiteral("Salin"), 30, &window);
        // Moved below the field, as both would otherwise start at the window's corner and overlap.
        button->move(0, 40);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
        QVERIFY(field->hasFocus());
        QCOMPARE(button->focusPolicy(), Qt::TabFocus);

        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        QVERIFY(button->showsFocusRing());
        QTest::keyClick(button, Qt::Key(key));
        // One click from the mouse and one from the key make two; a key that activated the button
        // on both press and release would give three.
        QCOMPARE(clicks.size(), 2);
    }

    // The ring is the 2 px `accent` line at the button's edge, clear of its fill.
    void focusRingIsDrawnInAccent() {
        QWidget window;
        auto *button = new AppButton(QStringLiteral("Simpan"), ButtonKind::primary, &window);
        button->resize(120, AppButton::height);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor accent = AppColors::of(button).accent;
        const QColor page = AppColors::of(button).background;
        // Without focus the fill reaches up to the second pixel row. This is the reference for the
        // check below, where a gap appears inside the ring.
        QCOMPARE(button->grab().toImage().pixelColor(60, 1), accent);
        button->setFocus(Qt::TabFocusReason);
        const QImage focused = button->grab().toImage();
        // The grabbed image is in device pixels, so the horizontal position is scaled by the
        // ratio.
        const qreal ratio = focused.devicePixelRatio();
        QCOMPARE(focused.pixelColor(60 * ratio, 0), accent);
        QCOMPARE(focused.pixelColor(60 * ratio, 1), accent);
        // At a ratio of 1, rows 0 and 1 are the ring and row 2 is the gap before the fill. The
        // second condition lets the check pass where page and accent have the same colour and a
        // gap could not be seen.
        QVERIFY(focused.pixelColor(60 * ratio, 2) != accent || page == accent);
    }

    // The switch and the slider show the keyboard focus with the same 2 px `accent` ring as
    // every other control, not a faint line.
    void switchAndSliderShowTheAccentRing_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("switch") << QStringLiteral("switch");
        QTest::newRow("slider") << QStringLiteral("slider");
    }

    // Compares two pictures of the control that differ in focus alone. A pixel counts when it has
    // changed and is now exactly the accent colour, so parts that were drawn in accent before,
    // such as a filled track, add nothing.
    void switchAndSliderShowTheAccentRing() {
        QFETCH(QString, control);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // Holds the focus first, so that the control gets it from Tab alone.
        layout->addWidget(new QLineEdit(&window));
        QWidget *target = nullptr;
        if (control == QStringLiteral("switch")) {
            target = new AppSwitch(&window);
            layout->addWidget(target);
        } else {
            auto *view = new GeneratorView(&window);
            layout->addWidget(view);
            target = view->slider();
        }
        window.resize(480, 520);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage plain = target->grab().toImage();
        target->setFocus(Qt::TabFocusReason);
        const QImage focused = target->grab().toImage();
        // The loop reads both images at the same coordinates, so they must have the same size.
        QCOMPARE(focused.size(), plain.size());
        const QColor accent = AppColors::of(target).accent;
        int ring = 0;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                if (focused.pixel(x, y) != plain.pixel(x, y) && focused.pixelColor(x, y) == accent)
                    ++ring;
        // Anti-aliased edge pixels are blends and do not equal the accent colour, so the test asks
        // for a minimum and not for an exact number.
        QVERIFY2(ring >= 16, qPrintable(QStringLiteral("%1 ring pixels in accent").arg(ring)));
    }

    void iconOnlyButtonCentresTheIconWithoutGap() {
        AppButton button(QString(), ButtonKind::secondary);
        button.setIcon(QStringLiteral("eye"));
        // The hint is taken after the icon is set, so the size is that of the button with its
        // icon.
        button.resize(button.sizeHint());
        QVERIFY(button.labelRect().isNull());
        // A gap still reserved for the absent label would show here: 8 pixels of it on one side
        // would move the icon 4 pixels off the centre.
        QCOMPARE(button.iconRect().center(), QRectF(button.rect()).center());

        AppButton labelled(QStringLiteral("Lihat"), ButtonKind::secondary);
        labelled.setIcon(QStringLiteral("eye"));
        labelled.resize(labelled.sizeHint());
        QVERIFY(labelled.labelRect().left() - labelled.iconRect().right() > 0);
    }

    // A rounded box drawn anti-aliased on a translucent window, with room around its text.
    void tooltipIsARoundedBox() {
        QWidget anchor;
        anchor.resize(120, 40);
        anchor.show();
        QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), QStringLiteral("Tampilkan"),
                           &anchor);
        QWidget *tip = nullptr;
        // The tip appears with a delay, so the lookup is repeated until it returns a window. The
        // inner parentheses enclose the assignment, whose value is what gets tested.
        QTRY_VERIFY((tip = shownTooltip()));
        QVERIFY(tip->testAttribute(Qt::WA_TranslucentBackground));
        const QImage image = tip->grab().toImage();
        // Opposite corners must be fully transparent, while the middle of the second row below has
        // the plain tooltip colour.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0);
        QCOMPARE(image.pixelColor(image.width() / 2, 1),
                 tip->palette().color(QPalette::ToolTipBase));
        // Looks for a half-transparent pixel in the first six of the second row. A corner cut
        // without anti-aliasing would have just fully clear and fully opaque ones.
        bool blended = false;
        for (int i = 0; i < 6; ++i)
            blended = blended ||
                      (image.pixelColor(i, 1).alpha() > 0 && image.pixelColor(i, 1).alpha() < 255);
        QVERIFY(blended);
        const auto *label = qobject_cast<QLabel *>(tip);
        // The tip is a QLabel that keeps its margin inside the contents rectangle, so it is taken
        // off on each side to get the room left for the text.
        const int margin = label->margin();
        const QRect text = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        QVERIFY(text.left() >= AppStyle::tooltipPadding.left());
        QVERIFY(text.top() >= AppStyle::tooltipPadding.top());
        // QRect::right is the last column inside the rectangle, hence the extra 1. With a width of
        // 100 and a right edge of 91, 8 columns remain free.
        QVERIFY(label->width() - text.right() - 1 >= AppStyle::tooltipPadding.right());
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
        // Hides the tip so that it does not stay on screen into the next test.
        QToolTip::hideText();
    }

    void strengthMeter_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("litBars");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        // The expected colours are taken from the light palette, so these rows hold while the
        // controls are shown in the light theme.
        const AppColors &c = AppColors::light();
        QTest::newRow("empty") << QString() << 0 << QString() << c.textFaint;
        QTest::newRow("common") << QStringLiteral("password") << 1 << QStringLiteral("Sangat lemah")
                                << c.danger;
        // Eight lower-case letters light two bars and the eleven of the next row light three. The
        // first two steps share the danger colour, so there the label is what tells them apart.
        QTest::newRow("eight lower")
            << QStringLiteral("kucingku") << 2 << QStringLiteral("Lemah") << c.danger;
        QTest::newRow("fair") << QStringLiteral("kucingmerah") << 3 << QStringLiteral("Cukup")
                              << c.warning;
        // A new password is generated on each run, so the top grade must hold for whatever the
        // generator returns and not for one chosen sample.
        QTest::newRow("generated")
            << generatePassword() << 5 << QStringLiteral("Sangat kuat") << c.success;
    }

    void strengthMeter() {
        QFETCH(QString, password);
        QFETCH(int, litBars);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        StrengthMeter meter;
        meter.setPassword(password);
        QCOMPARE(meter.label(), label);
        QCOMPARE(meter.labelColor(), color);
        // Bars below litBars take the grade's colour and the others the border colour. With 3 lit,
        // bars 0 to 2 are in warning and bars 3 and 4 in border.
        for (int i = 0; i < StrengthMeter::bars; ++i)
            QCOMPARE(meter.targetBarColor(i), i < litBars ? color : AppColors::light().border);
        // The bars reach their colours through a 200 ms transition.
        QTRY_COMPARE(meter.barColor(StrengthMeter::bars - 1), meter.targetBarColor(4));
    }

    // Every grade's label fits its box whole, in the font the meter draws with.
    // Assistive technology reads the meter and a pill as their texts.
    void meterAndPillReadAsText() {
        StrengthMeter meter;
        meter.setPassword(generatePassword());
        // Asked for after the password is set, so this covers the name of a meter that already has
        // its text, not a later change of it.
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&meter);
        QCOMPARE(read->role(), QAccessible::StaticText);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Sangat kuat"));
        Pill pill(QStringLiteral("Lemah"), &AppColors::danger);
        read = QAccessible::queryAccessibleInterface(&pill);
        QCOMPARE(read->role(), QAccessible::StaticText);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Lemah"));
    }

    void strengthLabelsFitTheirBox() {
        StrengthMeter meter;
        meter.resize(340, meter.sizeHint().height());
        for (const Strength grade : {Strength::veryWeak, Strength::weak, Strength::fair,
                                     Strength::strong, Strength::veryStrong}) {
            const QString label = strengthLabel(grade);
            QVERIFY2(meter.fontMetrics().boundingRect(label).width() <= meter.labelWidth(),
                     qPrintable(label));
        }
        // The room for the label must be computed from the current font. A width fixed for the
        // normal size would be too small at 20 pixels.
        QFont larger = meter.font();
        larger.setPixelSize(20);
        meter.setFont(larger);
        QVERIFY(meter.fontMetrics().horizontalAdvance(strengthLabel(Strength::veryWeak)) <=
                meter.labelWidth());
    }

    void strengthColors_data() {
        QTest::addColumn<Strength>("strength");
        QTest::addColumn<QColor>("color");
        // Five grades share three colours: the two weakest are danger, the two strongest success,
        // and fair alone is warning.
        const AppColors &c = AppColors::light();
        QTest::newRow("veryWeak") << Strength::veryWeak << c.danger;
        QTest::newRow("weak") << Strength::weak << c.danger;
        QTest::newRow("fair") << Strength::fair << c.warning;
        QTest::newRow("strong") << Strength::strong << c.success;
        QTest::newRow("veryStrong") << Strength::veryStrong << c.success;
    }

    void strengthColors() {
        QFETCH(Strength, strength);
        QFETCH(QColor, color);
        QWidget widget;
        QCOMPARE(strengthColor(&widget, strength), color);
    }

    void avatarLetter_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("letter");
        QTest::newRow("blanks around") << QStringLiteral("  github \t") << QStringLiteral("G");
        QTest::newRow("empty") << QString() << QStringLiteral("?");
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("?");
        QTest::newRow("digit") << QStringLiteral("1password") << QStringLiteral("1");
        // The letter must be raised by Unicode rules; an ASCII conversion would leave the accented
        // one in lower case.
        QTest::newRow("accented") << QStringLiteral("éclair") << QStringLiteral("É");
    }

    void avatarLetter() {
        QFETCH(QString, title);
        QFETCH(QString, letter);
        QCOMPARE(EntryAvatar::letterFor(title), letter);
    }

    // The rows sit on both sides of the changes of unit. Parts of a unit are dropped, so 61
    // minutes is 1 hour and 29 days 23 hours is 29 days.
    void relativeTimeBoundaries_data() {
        QTest::addColumn<qint64>("ago");
        QTest::addColumn<QString>("text");
        const qint64 hour = usecsPerHour;
        const qint64 day = usecsPerDay;
        QTest::newRow("59 s") << 59 * second << QStringLiteral("baru saja");
        QTest::newRow("1 min") << minute << QStringLiteral("1 menit lalu");
        QTest::newRow("59 min 59 s") << hour - second << QStringLiteral("59 menit lalu");
        QTest::newRow("61 min") << 61 * minute << QStringLiteral("1 jam lalu");
        QTest::newRow("23 h 59 min") << day - minute << QStringLiteral("23 jam lalu");
        QTest::newRow("1 day") << day << QStringLiteral("1 hari lalu");
        QTest::newRow("29 d 23 h") << 29 * day + 23 * hour << QStringLiteral("29 hari lalu");
        QTest::newRow("30 d") << 30 * day << QStringLiteral("1 bulan lalu");
        // Months count as 30 days and years as 365, both rounded down: 359 / 30 gives 11 and 364 /
        // 30 gives 12, so "12 bulan" appears shortly before the first year. 800 / 365 gives 2.
        QTest::newRow("359 d") << 359 * day << QStringLiteral("11 bulan lalu");
        QTest::newRow("364 d") << 364 * day << QStringLiteral("12 bulan lalu");
        QTest::newRow("365 d") << 365 * day << QStringLiteral("1 tahun lalu");
        QTest::newRow("800 d") << 800 * day << QStringLiteral("2 tahun lalu");
        // A time in the future is negative here and must read as just now, not as a negative
        // count.
        QTest::newRow("tomorrow") << -day << QStringLiteral("baru saja");
    }

    void relativeTimeBoundaries() {
        QFETCH(qint64, ago);
        QFETCH(QString, text);
        // The present is a fixed moment passed in as an argument, so the result does not depend on
        // the clock.
        const DateTime now = at(1'700'000'000 * second);
        QCOMPARE(relativeTime(now.addUsecs(-ago), now), text);
    }

    void shortcutLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("command shift") << QStringLiteral("⌘⇧I") << QStringLiteral("Ctrl+Shift+I");
        QTest::newRow("command") << QStringLiteral("⌘L") << QStringLiteral("Ctrl+L");
        QTest::newRow("plain") << QStringLiteral("Esc") << QStringLiteral("Esc");
    }

    void shortcutLabels() {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QCOMPARE(shortcutLabel(label), shown);
    }

    void primaryShortcuts() {
        QCOMPARE(primaryShortcut(Qt::Key_N), QKeySequence(Qt::CTRL | Qt::Key_N));
        // The second argument adds Shift to the combination; without it Ctrl alone is used.
        QCOMPARE(primaryShortcut(Qt::Key_L, true), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    }

    void confirmCloses_data() {
        // The word is either the label of the button to press or one of three special ways handled
        // by name: escape, barrier and card. Confirming through "Hapus" is the single way to get
        // true.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("result");
        QTest::newRow("Hapus") << QStringLiteral("Hapus") << true;
        QTest::newRow("Batal") << QStringLiteral("Batal") << false;
        QTest::newRow("Escape") << QStringLiteral("escape") << false;
        QTest::newRow("barrier") << QStringLiteral("barrier") << false;
        QTest::newRow("card") << QStringLiteral("card") << false;
    }

    void confirmCloses() {
        QFETCH(QString, how);
        QFETCH(bool, result);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto task = confirm(&window, QStringLiteral("Entri ini akan dihapus."),
                            QStringLiteral("Hapus entri?"));
        // The dialog is expected right after the call, without waiting, because the coroutine runs
        // up to its first suspension before confirm returns.
        auto *dialog = onlyChild<DialogOverlay>(&window);
        QVERIFY(dialog);
        if (how == QStringLiteral("escape")) {
            // When no widget has the focus, for example because the window is not active, the key
            // is sent to the dialog itself.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                            Qt::Key_Escape);
        } else if (how == QStringLiteral("barrier")) {
            // Near the corner of an 800 by 600 window the point lies outside the card, so the
            // click lands on the barrier.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        } else if (how == QStringLiteral("card")) {
            // A click on the card itself keeps the dialog; Escape then closes it.
            QTest::mouseClick(dialog->card(), Qt::LeftButton, {}, QPoint(5, 5));
            QVERIFY(!dialog->isClosing());
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            AppButton *target = nullptr;
            for (auto *button : dialog->findChildren<AppButton *>())
                if (button->label() == how)
                    target = button;
            QVERIFY(target);
            QTest::mouseClick(target, Qt::LeftButton);
        }
        // Runs the event loop until the task has its result. The dialog may still be on its way
        // out then, so its removal is polled separately below.
        QCOMPARE(QCoro::waitFor(std::move(task)), result);
        QTRY_VERIFY(window.findChildren<DialogOverlay *>().isEmpty());
    }

    // The card's shadow reaches past the card: when the card shrinks (a dialog's next stage),
    // the barrier is painted again where the old shadow lay, not only where the old card was.
    void aCardThatShrinksLeavesNoShadowBehind() {
        QWidget window;
        window.resize(800, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *dialog = new DialogOverlay(&window, 440);
        auto *filler = new QWidget(dialog->card());
        filler->setFixedHeight(400);
        dialog->content()->addWidget(filler);
        auto task = DialogOverlay::exec(dialog);
        // Waits for the graphics effect of the opening to be gone and lets pending paints through.
        // Otherwise a full repaint from the opening could be recorded and hide a missing one after
        // the shrink.
        QTRY_VERIFY(!dialog->graphicsEffect());
        QApplication::processEvents();
        const QRect before = dialog->card()->geometry();

        PaintedRegion painted(dialog);
        filler->setFixedHeight(100);
        QTRY_VERIFY(dialog->card()->geometry().height() < before.height());
        // The shadow is taken to reach 8 pixels to the left and right, 4 above and 10 below, so a
        // card 440 wide gives a region 456 wide.
        const QRegion oldShadow = QRegion(before.adjusted(-8, -4, 8, 10));
        // Takes what has been painted so far away from the old shadow. An empty rest means that
        // the whole area was covered, and polling lets several paint events contribute.
        QTRY_VERIFY(oldShadow.subtracted(painted.region).isEmpty());
        dialog->dismiss();
        // Dismissing carries no answer, so the task ends with an empty optional and not with a
        // value.
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

    void dialogTakesAndGivesBackTheFocus() {
        QWidget window;
        window.resize(800, 600);
        auto *field = new AppTextField({}, &window);
        window.show();
        // Focus can be checked reliably only in an active window, so the test waits for activation
        // and not just for exposure.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->focusEditor();
        auto task = confirm(&window, QStringLiteral("x"), QStringLiteral("y"));
        auto *dialog = onlyChild<DialogOverlay>(&window);
        // The safe choice holds the keyboard: Enter cancels.
        auto *cancel = qobject_cast<AppButton *>(QApplication::focusWidget());
        QTRY_VERIFY(cancel && dialog->isAncestorOf(cancel));
        QCOMPARE(cancel->label(), QStringLiteral("Batal"));
        QTest::keyClick(cancel, Qt::Key_Escape);
        QCOMPARE(QCoro::waitFor(std::move(task)), false);
        // Closing gives the focus back to where it was.
        QVERIFY(field->hasEditorFocus());
    }

    void confirmGoesAwayWithItsScreen() {
        QWidget window;
        window.resize(800, 600);
        auto *screen = new QWidget(&window);
        // Marks the inner widget as the host, so that the dialog becomes a child of the screen and
        // not of the window. That is what ties its life to the screen.
        markOverlayHost(screen);
        window.show();
        auto task = confirm(screen, QStringLiteral("x"), QStringLiteral("y"));
        QVERIFY(onlyChild<DialogOverlay>(screen));
        // The dialog is destroyed while its task is still waiting. The task must nevertheless end,
        // with false, or the wait below would not return.
        delete screen;
        QCOMPARE(QCoro::waitFor(std::move(task)), false);
    }

    // A toast is as wide as its text, up to the window less its side margins: a message that fits
    // there stays on one line, at the window's first size and at its smallest; only a longer one
    // wraps, and then it still keeps the margins.
    void toastWrapsOnlyWhatDoesNotFit_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("oneLine");
        const QSize first(1120, 720);
        const QSize smallest(960, 560);
        const QString detailCopy =
            QStringLiteral("Password disalin · dihapus dari clipboard dalam 30 detik");
        const QString homeCopy = QStringLiteral(
            "Kode 2FA Bank Rakyat Indonesia Kantor Pusat disalin · dihapus dalam 30 detik");
        QTest::newRow("master changed")
            << first << QStringLiteral("Master password diganti") << true;
        QTest::newRow("generator copy")
            << first << QStringLiteral("Disalin · dihapus dari clipboard dalam 30 detik") << true;
        QTest::newRow("PIN") << smallest << QStringLiteral("PIN disimpan") << true;
        QTest::newRow("deleted") << smallest << QStringLiteral("GitHub dihapus") << true;
        QTest::newRow("detail copy, first size") << first << detailCopy << true;
        QTest::newRow("detail copy, smallest size") << smallest << detailCopy << true;
        QTest::newRow("copy with a long title, smallest size") << smallest << homeCopy << true;
        // Eight copies of the long message joined by blanks cannot fit on one line at this width,
        // so this row covers the wrapping case.
        QTest::newRow("wider than the window")
            << smallest << QStringList(8, homeCopy).join(QLatin1Char(' ')) << false;
    }

    void toastWrapsOnlyWhatDoesNotFit() {
        QFETCH(QSize, window);
        QFETCH(QString, message);
        QFETCH(bool, oneLine);
        QWidget host;
        host.resize(window);
        host.show();
        showToast(&host, message);
        auto *toast = host.findChild<Toast *>();
        QVERIFY(toast);
        const QFontMetricsF metrics(toast->font());
        // The toast's rectangle without its padding, 16 at the sides and 10 above and below, is
        // the box in which the text has to fit.
        const QRectF text = QRectF(toast->rect()).adjusted(16, 10, -16, -10);
        const QRectF laidOut =
            metrics.boundingRect(text, Qt::AlignCenter | Qt::TextWordWrap, message);
        // Lays the message out again with word wrap in that box. If the height, rounded up, equals
        // that of one line of the font, the text did not wrap.
        QCOMPARE(qCeil(laidOut.height()) == qCeil(metrics.height()), oneLine);
        QVERIFY(laidOut.height() <= text.height() + 1);
        QVERIFY(toast->x() >= Toast::sideMargin);
        // The right edge is the last column inside the toast, so strictly less is correct. In a
        // window 960 wide with a margin of 16, column 943 passes and 944 does not.
        QVERIFY(toast->geometry().right() < window.width() - Toast::sideMargin);
    }

    void secondToastReplacesTheFirst() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        showToast(&window, QStringLiteral("Disalin"));
        auto *first = onlyChild<Toast>(&window);
        QVERIFY(first);
        // Lets the first toast grow 300 ms old. A second one that took over its timer would have
        // at most shownMs - 300 left and fail the check for more than shownMs - 200.
        QTest::qWait(300);
        showToast(&window, QStringLiteral("Tersimpan"));
        QVERIFY(first->isClosing());
        Toast *second = nullptr;
        // The first toast still exists while it closes, so both can be found and the one not
        // closing is the new one.
        for (auto *toast : window.findChildren<Toast *>())
            if (!toast->isClosing())
                second = toast;
        QVERIFY(second);
        QCOMPARE(second->message(), QStringLiteral("Tersimpan"));
        // The second one gets its full two seconds.
        QVERIFY(second->remainingMs() > Toast::shownMs - 200);
        // QPointer turns null when the toast is deleted, so its end can be awaited without
        // touching a dangling pointer.
        QPointer<Toast> leaving = first;
        QTRY_VERIFY(!leaving);
        // The end of the first toast must not take the second one along.
        QVERIFY(!second->isClosing());
        QPointer<Toast> shown = second;
        // The limit is the full display time plus a second, which leaves room for the closing.
        QTRY_VERIFY_WITH_TIMEOUT(!shown, Toast::shownMs + 1000);
    }

    void textFieldRestrictsAndObscures() {
        TextFieldOptions options;
        options.obscure = true;
        options.digitsOnlyMaxLength = 6;
        // Four lines are asked for on purpose: together with the other options a single-line
        // editor must still result, since the password echo mode exists on QLineEdit.
        options.maxLines = 4;
        AppTextField field(options);
        field.show();
        QVERIFY(field.lineEdit());
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(field.lineEdit(), QStringLiteral("12ab34x5678"));
        // Letters are dropped without using up the length: the input holds the digits 12345678, of
        // which the first six are kept.
        QCOMPARE(field.text(), QStringLiteral("123456"));
        QSignalSpy submitted(&field, &AppTextField::submitted);
        QTest::keyClick(field.lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted.size(), 1);
    }

    void multiLineFieldTakesEnterAsNewLine() {
        TextFieldOptions options;
        options.maxLines = 4;
        AppTextField field(options);
        field.show();
        QVERIFY(!field.lineEdit());
        // Measured while the field is empty, so that the growth after the second line can be shown
        // below.
        const int oneLine = field.height();
        QSignalSpy submitted(&field, &AppTextField::submitted);
        QTest::keyClicks(field.editor(), QStringLiteral("a"));
        QTest::keyClick(field.editor(), Qt::Key_Return);
        QTest::keyClicks(field.editor(), QStringLiteral("b"));
        QCOMPARE(field.text(), QStringLiteral("a\nb"));
        // Enter has gone into the text as a line break, so unlike in the single-line field it must
        // not submit as well.
        QCOMPARE(submitted.size(), 0);
        QVERIFY(field.height() > oneLine);
    }
};

QTEST_MAIN(TestControls)
#include "test_controls.moc"
