#include "main_window.h"

#include <QSignalSpy>
#include <QTest>

using sepal::MainWindow;

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // The frame, title bar included, starts at (10, 10); the inner area is 1120 x 720.
    void opensTitledAtItsPlace() {
        MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("sepal"));
        QCOMPARE(window.pos(), QPoint(10, 10));
        QCOMPARE(window.size(), QSize(1120, 720));
        QVERIFY(!window.isVisible());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(10, 10));
        QCOMPARE(window.size(), QSize(1120, 720));
    }

    // The icon follows the first frame, which does not need it.
    void getsItsIconOnceItsFirstFrameIsShown() {
        MainWindow window;
        QSignalSpy shown(&window, &MainWindow::firstFrameShown);
        window.showAfterFirstFrame();
        QVERIFY(shown.wait());
        QCOMPARE(shown.count(), 1);
        QVERIFY(!window.windowIcon().availableSizes().isEmpty());
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(20);
        QCOMPARE(shown.count(), 1);
    }

    // Smaller than this the home screen's panes would be cut.
    void cannotShrinkBelowItsMinimum() {
        MainWindow window;
        QCOMPARE(window.minimumSize(), QSize(960, 560));
        window.show();
        window.resize(300, 200);
        QCOMPARE(window.size(), QSize(960, 560));
    }

    void becomesVisibleOnlyAfterItsFirstFrame() {
        MainWindow window;
        bool visibleAtFirstFrame = true;
        connect(&window, &MainWindow::firstFrameDrawn, &window,
                [&] { visibleAtFirstFrame = window.isVisible(); });
        window.showAfterFirstFrame();
        QVERIFY(!visibleAtFirstFrame);
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
