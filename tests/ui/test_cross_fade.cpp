#include "ui/shell/cross_fade.h"

#include <QBackingStore>
#include <QEasingCurve>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using namespace sepal;

namespace {

constexpr int fadeMs = 180;
const QColor shellColour(0x20, 0xA0, 0x40);
const QColor outgoingColour(0xE0, 0x20, 0x20);
const QColor incomingColour(0x20, 0x30, 0xF0);

QWidget *solid(QWidget *parent, const QColor &colour) {
    auto *widget = new QWidget(parent);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->setGeometry(parent->rect());
    return widget;
}

// A shell with its background and one screen, shown and drawn.
struct Window {
    QWidget shell;
    QPointer<QWidget> outgoing;

    Window() {
        shell.resize(200, 120);
        QPalette palette = shell.palette();
        palette.setColor(QPalette::Window, shellColour);
        shell.setPalette(palette);
        shell.setAutoFillBackground(true);
        outgoing = solid(&shell, outgoingColour);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        QCoreApplication::processEvents();
    }

    // What the window shows, from its own buffer: a picture taken of the widgets would draw them
    // afresh.
    QColor shown(QPoint at = {100, 60}) const {
        const auto *image = static_cast<const QImage *>(shell.backingStore()->paintDevice());
        return image->pixelColor(at * image->devicePixelRatio());
    }
};

QColor mixed(const QColor &from, const QColor &to, qreal amount) {
    const auto channel = [amount](int a, int b) { return a + (b - a) * amount; };
    return QColor::fromRgbF(channel(from.red(), to.red()) / 255,
                            channel(from.green(), to.green()) / 255,
                            channel(from.blue(), to.blue()) / 255);
}

bool near(const QColor &seen, const QColor &expected) {
    return std::abs(seen.red() - expected.red()) <= 3 &&
           std::abs(seen.green() - expected.green()) <= 3 &&
           std::abs(seen.blue() - expected.blue()) <= 3;
}

} // namespace

class TestCrossFade : public QObject {
    Q_OBJECT
private slots:
    // The window is the outgoing screen and the incoming one mixed as far as the fade has come,
    // in whatever steps the frames come; an incoming screen without a background of its own lies
    // on the shell's.
    void theWindowMixesBothScreensAsFarAsTheFadeHasCome_data() {
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("frame by frame") << true << QList<int>{15, 30, 45, 60, 90, 120, 150, 170};
        QTest::newRow("one late frame") << true << QList<int>{140};
        QTest::newRow("uneven frames") << true << QList<int>{5, 100, 101, 179};
        QTest::newRow("screen without background") << false << QList<int>{30, 90, 150};
    }

    void theWindowMixesBothScreensAsFarAsTheFadeHasCome() {
        QFETCH(bool, opaque);
        QFETCH(QList<int>, steps);
        Window window;
        QWidget *incoming = solid(&window.shell, incomingColour);
        incoming->setAutoFillBackground(opaque);
        const QColor target = opaque ? incomingColour : shellColour;
        QImage picture;
        incoming->show();
        auto *fade = new CrossFade(incoming, picture, fadeMs, &window.shell);
        QCoreApplication::processEvents();
        // Drawn, but not yet pictured: the window still shows the outgoing screen alone.
        QCOMPARE(window.shown(), outgoingColour);

        // Held as soon as it starts, before any of its own frames.
        QVariantAnimation *animation = nullptr;
        while (!(animation = fade->findChild<QVariantAnimation *>()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        animation->pause();
        const QEasingCurve easing(QEasingCurve::OutCubic);
        for (const int ms : steps) {
            animation->setCurrentTime(ms);
            QCoreApplication::processEvents();
            const QColor expected =
                mixed(outgoingColour, target, easing.valueForProgress(qreal(ms) / fadeMs));
            QVERIFY2(near(window.shown(), expected),
                     qPrintable(QStringLiteral("at %1 ms: %2, expected %3")
                                    .arg(ms)
                                    .arg(window.shown().name(), expected.name())));
        }
        QPointer<CrossFade> layer = fade;
        QSignalSpy finished(fade, &CrossFade::finished);
        // As the shell does: the outgoing screen goes with the layer.
        connect(fade, &CrossFade::finished, window.outgoing, &QObject::deleteLater);
        animation->resume();
        QTRY_VERIFY(!layer);
        QCOMPARE(finished.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(window.shown(), target);
    }

    // A window resized mid-fade has no pixels of the old size to blend into: the live screen
    // shows at once.
    void aResizeEndsTheFade() {
        Window window;
        QWidget *incoming = solid(&window.shell, incomingColour);
        QImage picture;
        incoming->show();
        QPointer<CrossFade> fade = new CrossFade(incoming, picture, fadeMs, &window.shell);
        QSignalSpy finished(fade.data(), &CrossFade::finished);
        QTRY_VERIFY(fade->findChild<QVariantAnimation *>());
        window.shell.resize(260, 150);
        fade->setGeometry(window.shell.rect());
        incoming->setGeometry(window.shell.rect());
        QCOMPARE(finished.size(), 1);
        QTRY_VERIFY(!fade);
        QTRY_COMPARE(window.shown({230, 130}), incomingColour);
    }
};

QTEST_MAIN(TestCrossFade)
#include "test_cross_fade.moc"
