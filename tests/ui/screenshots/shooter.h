#pragma once

// What every screenshot scene is made with: `make screenshots` renders each registered scene in
// light and dark to PNG files.
#include "ui/ui_vault.h"

#include "ui/shell/app_shell.h"
#include "ui/shell/theme_controller.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTest>

#include <functional>

namespace sepal::test {

// Spins the event loop until `done` holds, for at most ten seconds.
inline void waitUntil(const std::function<bool()> &done) {
    QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(10);
}

class Shooter {
public:
    Shooter(QString directory, Brightness brightness)
        : _directory(std::move(directory)), _brightness(brightness) {}

    Brightness brightness() const { return _brightness; }

    // A shown shell in this brightness on a fresh vault.
    struct Scene {
        TestVault vault;
        AppShell shell{*vault.controller};
        explicit Scene(Brightness brightness, std::function<KdfParams()> kdf = TestVault::quickKdf)
            : vault(std::move(kdf)) {
            shell.theme().setBrightness(brightness);
            shell.resize(1120, 720);
            shell.show();
            shell.activateWindow();
            settle();
        }
    };

    // Lets animations end, then writes `<name>-<light|dark>.png`.
    void save(QWidget *widget, const QString &name) {
        settle();
        saveNow(widget, name);
    }

    // Writes the picture as it is this instant (a busy state that would end while settling).
    void saveNow(QWidget *widget, const QString &name) {
        const QString theme =
            _brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QString path =
            QDir(_directory).filePath(name + QStringLiteral("-") + theme + QStringLiteral(".png"));
        widget->grab().save(path);
        qInfo("%s", qPrintable(path));
    }

    static void settle() { QTest::qWait(ThemeController::transitionMs + 100); }

private:
    QString _directory;
    Brightness _brightness;
};

using SceneFunction = void (*)(Shooter &);

// Scenes register themselves at start-up, each file of this folder for its screens.
std::vector<std::pair<const char *, SceneFunction>> &scenes();

struct SceneRegistrar {
    SceneRegistrar(const char *name, SceneFunction scene) { scenes().emplace_back(name, scene); }
};

} // namespace sepal::test

#define SEPAL_SCENE(function)                                                                      \
    static const sepal::test::SceneRegistrar function##Registrar(#function, function)
