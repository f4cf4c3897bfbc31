#include "main_window.h"

#include <QSignalSpy>
#include <QTest>

using sepal::MainWindow;

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void opensTitledAtItsPlace() {
        MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("sepal"));
        QCOMPARE(window.geometry(), QRect(10, 10, 1120, 720));
        QVERIFY(!window.windowIcon().availableSizes().isEmpty());
        QVERIFY(!window.isVisible());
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
