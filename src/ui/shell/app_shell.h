#pragma once

#include "core/vault_controller.h"
#include "ui/screens/home_screen.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace sepal {

class SystemAppearance;
class ThemeController;

// The root of the interface: shows the one screen that the controller's status calls for and
// keeps the theme in step with the system's light or dark setting.
class AppShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int crossFadeMs = 180;

    explicit AppShell(VaultController &controller, QWidget *parent = nullptr);

    // "loading", "setup", "locked" or "home".
    QString currentKey() const { return _key; }
    QWidget *currentScreen() const { return _screen; }
    ThemeController &theme() const { return *_theme; }

    static QString keyFor(VaultStatus status);

    // What the next home screens are built with (tests: a short idle time, a stand-in feed).
    void setHomeOptions(HomeOptions options);

signals:
    // A screen and whatever it held of the vault are gone, or a hidden one has been drawn: a
    // good moment for the program to hand freed memory back.
    void memoryFreed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *makeScreen(VaultStatus status);
    void crossFade(QWidget *outgoing, QWidget *incoming);
    void prepareHome();
    void keepFocusInScreen();

    VaultController &_controller;
    SystemAppearance *_appearance;
    ThemeController *_theme;
    QPointer<QWidget> _screen;
    QString _key;
    HomeOptions _homeOptions;
    // The home screen built, empty and hidden, while the vault is locked.
    QPointer<HomeScreen> _preparedHome;
    QTimer _prepareTimer;
    // What the incoming screen of each cross-fade is drawn into: its memory is kept, as taking
    // it fresh costs more than a frame would.
    QImage _fadePicture;
};

} // namespace sepal
