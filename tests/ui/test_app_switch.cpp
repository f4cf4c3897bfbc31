/*
 * Drives a switch with mouse and keyboard and checks its checked state, its thumb position from
 * 0.0 to 1.0, its clicked signal and its focus ring. Most tests show a window first, since
 * exposure or activation is needed before clicks and Tab act as they do for a user. The
 * application style is installed once before them.
 */
#include "ui/controls/app_switch.h"
#include "ui/shell/app_style.h"
#include "ui/shell/theme.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace sepal;

class TestAppSwitch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppStyle::install(); }

    void aClickTogglesAndTheThumbSlidesOver() {
        AppSwitch toggle;
        toggle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toggle));
        QSignalSpy clicked(&toggle, &AppSwitch::clicked);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(toggle.isChecked());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toBool(), true);
        // Right after the click the switch is on but the thumb is still under way; a thumb that
        // jumped to its end would fail here.
        QVERIFY(toggle.position() < 1.0);
        QTRY_COMPARE(toggle.position(), 1.0);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(!toggle.isChecked());
        QTRY_COMPARE(toggle.position(), 0.0);
    }

    void aSwitchSetBeforeItIsShownStartsInPlace() {
        AppSwitch toggle;
        toggle.setChecked(true);
        // No event loop has run yet, so the position must be set directly and not by an animation.
        QCOMPARE(toggle.position(), 1.0);
    }

    void tabReachesItAndSpaceToggles() {
        QWidget window;
        auto *field = new QLineEdit(&window);
        auto *first = new AppSwitch(&window);
        auto *second = new AppSwitch(&window);
        first->move(0, 40);
        second->move(0, 80);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(first->hasFocus());
        QVERIFY(first->showsFocusRing());
        // The ring has to move along with the focus, leaving the first switch as the second gets
        // it.
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
        QVERIFY(!first->showsFocusRing());
        QVERIFY(second->showsFocusRing());
        QSignalSpy clicked(second, &AppSwitch::clicked);
        QTest::keyClick(second, Qt::Key_Space);
        QVERIFY(second->isChecked());
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!first->isChecked());
    }

    void aMouseClickGivesNoFocusRing() {
        AppSwitch toggle;
        toggle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toggle));
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(!toggle.showsFocusRing());
    }

    void aDisabledSwitchIgnoresClicks() {
        AppSwitch toggle;
        toggle.setEnabled(false);
        toggle.show();
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(!toggle.isChecked());
        QCOMPARE(toggle.cursor().shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(TestAppSwitch)
#include "test_app_switch.moc"
