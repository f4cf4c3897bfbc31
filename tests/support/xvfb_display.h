#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <sys/types.h>

namespace sepal::test {

// An X server (Xvfb) of this process's own. Its display number is drawn at random far above the
// low numbers that desktops, people and tools such as xvfb-run take, and Xvfb's lock keeps two
// servers off one number. A server that does not come up or does not answer (the number was
// taken meanwhile, or it died at start) is replaced by one on another number. Xvfb tells through
// -displayfd when it listens, so nothing waits longer than the start itself.
class XvfbDisplay {
public:
    // Above :0 to :9, xvfb-run's :99 and the numbers that Xvfb picks for itself from :0 upwards.
    static constexpr int lowestNumber = 1000;
    static constexpr int highestNumber = 30000;

    explicit XvfbDisplay(QSize screen = QSize(640, 480));
    // Tries these display numbers in turn.
    XvfbDisplay(QSize screen, const QList<int> &numbers);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // ":N" once the server answers; empty when Xvfb is missing or never came up.
    QString name() const { return _name; }
    // Numbers drawn at random from the range kept for these servers.
    static QList<int> randomNumbers();

private:
    enum class Start { up, again, missing };
    Start start(int number, QSize screen);
    void stop();

    pid_t _pid = -1;
    QString _name;
};

} // namespace sepal::test
