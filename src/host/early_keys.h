#pragma once

#include <QObject>

#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

namespace sepal {

class StartupMilestones;

// Keys typed into the window before its first screen is there to take them (while the loading
// page shows) are held, and handed to that screen's focused control once it is shown: a password
// typed as soon as the window appears is not lost.
class EarlyKeys : public QObject {
public:
    static constexpr std::size_t maxHeld = 256;

    EarlyKeys(QWidget &window, StartupMilestones &milestones);
    ~EarlyKeys() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Hands the held keys to the window's focused control, or drops them when none has the
    // focus, and holds no more.
    void release();

    QWidget &_window;
    std::vector<std::unique_ptr<QKeyEvent>> _held;
    bool _holding = true;
};

} // namespace sepal
