#include "ui/shell/app_shell.h"

#include "ui/controls/overlay.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"
#include "ui/shell/app_style.h"
#include "ui/shell/cross_fade.h"
#include "ui/shell/system_appearance.h"
#include "ui/shell/theme_controller.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <memory>

namespace sepal {

namespace {

// The toolkit draws large areas with the help of the shared pool's threads. A thread started
// while a key is being derived waits until the derivation's memory is mapped, for tens of
// milliseconds, and so does the frame that asked for it: all are started while the lock screen
// sits idle, and kept.
void startPoolThreads() {
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    struct Gathering {
        QMutex mutex;
        QWaitCondition allHere;
        int here = 0;
    };
    const int count = pool->maxThreadCount();
    auto gathering = std::make_shared<Gathering>();
    // Each holds its thread until all have one, so that the pool starts as many; briefly, should
    // other work keep some of them.
    const auto gather = [gathering, count] {
        const QDeadlineTimer deadline(50);
        const QMutexLocker locked(&gathering->mutex);
        if (++gathering->here == count)
            gathering->allHere.wakeAll();
        while (gathering->here < count && !deadline.hasExpired())
            gathering->allHere.wait(&gathering->mutex, deadline);
    };
    // Started from a pool thread, which is where the threads are made.
    pool->start([pool, gather, count] {
        for (int i = 1; i < count; ++i)
            pool->start(gather);
        gather();
    });
}

} // namespace

AppShell::AppShell(VaultController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _appearance(new SystemAppearance(this)),
      _theme(new ThemeController(this, _appearance->brightness())) {
    // The toolkit's own texts (context menus, the licence page) in English (United States);
    // the program's texts are Indonesian.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppStyle::install();
    setAutoFillBackground(true);
    connect(_appearance, &SystemAppearance::brightnessChanged, _theme,
            &ThemeController::setBrightness);
    connect(&_controller, &VaultController::changed, this, &AppShell::rebuild);
    // A control that had the focus and went (a dialog's opener that a change replaced, a row
    // rebuilt) leaves none: the screen takes it back, so its shortcuts and typing still act.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now)
            QTimer::singleShot(0, this, &AppShell::keepFocusInScreen);
    });
    // Once the lock screen has settled: the user is typing, and the UI thread is free.
    _prepareTimer.setSingleShot(true);
    _prepareTimer.setInterval(crossFadeMs + 100);
    connect(&_prepareTimer, &QTimer::timeout, this, &AppShell::prepareHome);
    rebuild();
}

void AppShell::setHomeOptions(HomeOptions options) {
    _homeOptions = std::move(options);
    delete _preparedHome.data();
    if (_key == keyFor(VaultStatus::locked))
        _prepareTimer.start();
}

QString AppShell::keyFor(VaultStatus status) {
    switch (status) {
    case VaultStatus::loading:
        return QStringLiteral("loading");
    case VaultStatus::needsSetup:
        return QStringLiteral("setup");
    case VaultStatus::locked:
        return QStringLiteral("locked");
    case VaultStatus::unlocked:
        return QStringLiteral("home");
    }
    return {};
}

void AppShell::rebuild() {
    const QString key = keyFor(_controller.status());
    if (key == _key && _screen) {
        _screen->update();
        return;
    }
    const bool fromLoading = _key == keyFor(VaultStatus::loading);
    _key = key;
    if (key == keyFor(VaultStatus::locked)) {
        _prepareTimer.start();
    } else {
        _prepareTimer.stop();
        if (key != keyFor(VaultStatus::unlocked))
            delete _preparedHome.data();
    }
    QWidget *outgoing = _screen;
    // Dialogs of the screen that goes close now, before the fade: a locked vault shows nothing
    // of itself, and what they would have given back is dropped.
    if (outgoing)
        dismissDialogs(outgoing);
    _screen = makeScreen(_controller.status());
    _screen->setObjectName(key);
    markOverlayHost(_screen);
    _screen->setGeometry(rect());
    _screen->show();
    if (fromLoading) {
        // The loading page is the bare background: fading from it would only hold back the
        // first screen at start-up.
        delete outgoing;
        _screen->raise();
    } else {
        crossFade(outgoing, _screen);
    }
}

QWidget *AppShell::makeScreen(VaultStatus status) {
    switch (status) {
    case VaultStatus::loading:
        break;
    case VaultStatus::needsSetup:
        return new SetupScreen(_controller, this);
    case VaultStatus::locked:
        return new UnlockScreen(_controller, this);
    case VaultStatus::unlocked:
        if (HomeScreen *prepared = _preparedHome) {
            _preparedHome = nullptr;
            prepared->fillBeforeShown();
            return prepared;
        }
        return new HomeScreen(_controller, _homeOptions, this);
    }
    auto *loading = new QWidget(this);
    loading->setAutoFillBackground(true);
    return loading;
}

void AppShell::crossFade(QWidget *outgoing, QWidget *incoming) {
    if (!outgoing) {
        incoming->raise();
        return;
    }
    // The old screen stays beneath, inert, until the new one has faded in over it.
    outgoing->setAttribute(Qt::WA_TransparentForMouseEvents);
    outgoing->clearFocus();
    for (QWidget *child : outgoing->findChildren<QWidget *>())
        child->setFocusPolicy(Qt::NoFocus);
    // The old screen hears no more of the controller: what it rebuilt on its way out (the
    // unlock screen's field of the other mode) would take the focus and die with it, leaving the
    // keyboard dead. The new screen owns the focus.
    disconnect(&_controller, nullptr, outgoing, nullptr);
    for (QObject *child : outgoing->findChildren<QObject *>())
        disconnect(&_controller, nullptr, child, nullptr);
    incoming->raise();
    auto *fade = new CrossFade(incoming, _fadePicture, crossFadeMs, this);
    QPointer<QWidget> old = outgoing;
    QPointer<QWidget> next = incoming;
    connect(qApp, &QApplication::focusChanged, fade, [old, next](QWidget *, QWidget *now) {
        if (old && next && now && old->isAncestorOf(now))
            next->setFocus(Qt::OtherFocusReason);
    });
    connect(fade, &CrossFade::finished, this, [this, old] {
        delete old.data();
        // A home screen that goes held the vault's last texts: freed only now, after the lock's
        // own release.
        emit memoryFreed();
    });
}

// Building the home screen and its first drawing (styles, layouts, fonts, icons) take more than
// a frame: done while the vault is locked, the unlock only fills in the entries.
void AppShell::prepareHome() {
    if (_controller.status() != VaultStatus::locked)
        return;
    startPoolThreads();
    if (_preparedHome)
        return;
    _preparedHome = new HomeScreen(_controller, _homeOptions, this);
    _preparedHome->setGeometry(rect());
    // The drawing in a later turn, so that neither step holds a keystroke for long.
    QTimer::singleShot(0, _preparedHome, [this, home = _preparedHome] {
        if (!home || home->isVisible())
            return;
        home->grab();
        emit memoryFreed();
    });
}

void AppShell::keepFocusInScreen() {
    if (!QApplication::focusWidget() && _screen && _screen->isVisible() && isActiveWindow())
        _screen->setFocus(Qt::OtherFocusReason);
}

void AppShell::resizeEvent(QResizeEvent *) {
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setGeometry(rect());
}

} // namespace sepal
