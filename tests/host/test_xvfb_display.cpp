// The X servers of the tests and benchmarks: each on a display number of its own, far from the
// ones that desktops and tools take, moved on when the number turns out to be taken, and taking
// clients from the moment it is handed out.
#include "xvfb_display.h"

#include <QTest>

#include <xcb/xcb.h>

using sepal::test::XvfbDisplay;

namespace {

int numberOf(const XvfbDisplay &display) {
    return display.name().mid(1).toInt();
}

// Whether an X client gets through to the server.
bool connects(const XvfbDisplay &display) {
    xcb_connection_t *connection = xcb_connect(display.name().toLatin1().constData(), nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
}

} // namespace

class TestXvfbDisplay : public QObject {
    Q_OBJECT
private slots:
    void eachServerHasAHighNumberOfItsOwn() {
        const XvfbDisplay first;
        const XvfbDisplay second;
        QVERIFY2(!first.name().isEmpty() && !second.name().isEmpty(), "Xvfb did not start");
        QVERIFY(first.name() != second.name());
        for (const XvfbDisplay *display : {&first, &second}) {
            QVERIFY(numberOf(*display) >= XvfbDisplay::lowestNumber);
            QVERIFY(connects(*display));
        }
    }

    // The server started on a number in use quits at once; the next number is tried.
    void aTakenNumberIsPassedBy() {
        const XvfbDisplay first;
        QVERIFY2(!first.name().isEmpty(), "Xvfb did not start");
        QList<int> numbers = XvfbDisplay::randomNumbers();
        numbers.removeAll(numberOf(first));
        numbers.prepend(numberOf(first));
        const XvfbDisplay second(QSize(640, 480), numbers);
        QVERIFY(!second.name().isEmpty());
        QVERIFY(second.name() != first.name());
        QVERIFY(numbers.contains(numberOf(second)));
        QVERIFY(connects(second));
        QVERIFY(connects(first));
    }
};

QTEST_GUILESS_MAIN(TestXvfbDisplay)
#include "test_xvfb_display.moc"
