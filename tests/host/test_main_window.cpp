#include "main_window.h"
#include "paint_counter.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <functional>

using sepal::MainWindow;
using sepal::test::PaintCounter;

using namespace Qt::StringLiterals;

namespace {

// Posts `work` as an ordinary queued call when the window is first exposed.
class PostAtExpose : public QObject {
public:
    PostAtExpose(QWindow *window, std::function<void()> work) : _work(std::move(work)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Expose) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, _work, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> _work;
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // The first size fits the free area of the screen: 1120 x 720 where it fits, else less (a
    // screen of 1600 x 1000 at a scale of 2 has 800 x 500 logical pixels).
    void firstSizeFitsTheScreen_data() {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        QTest::newRow("large") << QSize(1920, 1040) << QSize(1120, 720);
        QTest::newRow("just fits") << QSize(1140, 780) << QSize(1120, 720);
        QTest::newRow("scale 2 on 1600 x 1000") << QSize(800, 468) << QSize(780, 408);
        QTest::newRow("low") << QSize(1366, 728) << QSize(1120, 668);
    }

    void firstSizeFitsTheScreen() {
        QFETCH(QSize, available);
        QFETCH(QSize, size);
        QCOMPARE(MainWindow::firstSize(available), size);
    }

    // The frame, title bar included, starts at (10, 10); the inner area is 1120 x 720 where the
    // screen has room (the test's screen is smaller).
    void opensTitledAtItsPlace() {
        MainWindow window;
        const QSize first = MainWindow::firstSize(window.screen()->availableSize());
        QCOMPARE(window.windowTitle(), u"sepal"_s);
        QCOMPARE(window.pos(), QPoint(10, 10));
        QCOMPARE(window.size(), first);
        QVERIFY(!window.isVisible());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(10, 10));
        QCOMPARE(window.size(), first);
    }

    // The icon follows the first frame, which does not need it.
    void getsItsIconOnceItsFirstFrameIsShown() {
        MainWindow window;
        QSignalSpy shown(&window, &MainWindow::firstFrameShown);
        window.showAfterFirstFrame();
        QVERIFY(window.windowIcon().isNull());
        QVERIFY(shown.wait());
        QCOMPARE(shown.count(), 1);
        QTRY_VERIFY(!window.windowIcon().availableSizes().isEmpty());
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(20);
        QCOMPARE(shown.count(), 1);
    }

    // Work that was already waiting when the first frame was painted (a screen to build, say)
    // does not hold up word of that frame.
    void tellsOfItsFirstFrameAheadOfWaitingWork() {
        MainWindow window;
        QStringList order;
        connect(&window, &MainWindow::firstFrameShown, &window, [&] { order << u"frame"_s; });
        window.showAfterFirstFrame();
        QVERIFY(!window.windowHandle()->isExposed());
        PostAtExpose waiting(window.windowHandle(), [&] { order << u"waiting"_s; });
        QTRY_COMPARE(order.size(), 2);
        QCOMPARE(order, QStringList({u"frame"_s, u"waiting"_s}));
    }

    // Smaller than this the home screen's panes would be cut.
    void cannotShrinkBelowItsMinimum() {
        MainWindow window;
        const QSize smallest = MainWindow::smallestSize.boundedTo(
            MainWindow::firstSize(window.screen()->availableSize()));
        QCOMPARE(window.minimumSize(), smallest);
        window.show();
        window.resize(300, 200);
        QCOMPARE(window.size(), smallest);
    }

    // Word of the first frame goes out once the window's content has been painted into it.
    void itsFirstFrameIsPaintedBeforeItIsTold() {
        MainWindow window;
        QWidget content(&window);
        content.resize(window.size());
        PaintCounter paints(&content);
        int paintedAtFirstFrame = -1;
        connect(&window, &MainWindow::firstFrameShown, &window,
                [&] { paintedAtFirstFrame = paints.painted; });
        window.showAfterFirstFrame();
        QVERIFY(window.isVisible());
        QTRY_VERIFY(paintedAtFirstFrame >= 0);
        QCOMPARE(paintedAtFirstFrame, 1);
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
