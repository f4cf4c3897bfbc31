/*
 * Puts a second window in front of the first, minimising the first in one row, and checks that
 * bringToFront makes it the active window again. It needs a display whose window manager hands
 * over the focus.
 */
#include "linux/window_activation.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

class TestWindowActivation : public QObject {
    Q_OBJECT
private slots:
    void theWindowComesForward_data() {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("behind another window") << false;
        QTest::newRow("minimised") << true;
    }

    void theWindowComesForward() {
        QFETCH(bool, minimised);
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget other;
        other.resize(400, 300);
        other.show();
        other.activateWindow();
        // The other window must be active first; otherwise the check after bringToFront could pass
        // without any change.
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        if (minimised) {
            window.showMinimized();
            QTRY_VERIFY(window.isMinimized());
        }

        // The token is made up, so the window has to come forward without a real one from a
        // launcher.
        sepal::bringToFront(window, "launch-token");
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestWindowActivation)
#include "test_window_activation.moc"
