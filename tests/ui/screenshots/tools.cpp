// The generator and health views, each in the right-hand part of the home screen.
#include "loopback_http_server.h"
#include "shooter.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_switch.h"
#include "ui/screens/generator_view.h"
#include "ui/screens/health_view.h"
#include "ui/shell/app_style.h"

#include "core/password_tools.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QListView>
#include <QVBoxLayout>

using namespace std::chrono_literals;
using namespace sepal;
using namespace sepal::test;

namespace {

// The space right of the sidebar, in the theme of the shot.
struct Frame {
    QWidget window;

    // Takes over `view`: as a child of the window it is deleted with the frame, so callers pass a
    // plain `new` and never delete it.
    Frame(Brightness brightness, QWidget *view) {
        AppStyle::install();
        applyColors(&window, AppColors::forBrightness(brightness));
        window.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view->setParent(&window);
        layout->addWidget(view);
        // As high as the shell of the other scenes and 210 pixels narrower than its 1120, which
        // leaves out the sidebar.
        window.resize(910, 720);
        window.show();
        Shooter::settle();
    }
};

// An unlocked vault whose breach lookups go to a loopback server that answers slowly.
struct ToolsVault {
    // Members are destroyed in reverse order, so the controller goes first, while the server, the
    // folder and the clock value it uses still exist.
    LoopbackHttpServer server;
    TempVaultDir dir;
    // Read once, so the controller's clock stands still for the whole scene and entry ages are
    // exact.
    DateTime now = DateTime::fromQDateTime(QDateTime::currentDateTime());
    std::unique_ptr<VaultController> controller;

    ToolsVault() {
        VaultControllerOptions options;
        options.store = VaultStore([path = dir.path()] { return path; });
        // Captures `this`, so the object has to stay at its address as long as the controller
        // lives.
        options.clock = [this] { return now; };
        options.kdfFactory = TestVault::quickKdf;
        options.breachLookup = BreachLookup(server.baseUrl());
        controller = std::make_unique<VaultController>(std::move(options));
        QCoro::waitFor(controller->init());
        QCoro::waitFor(controller->create(goodPassword));
        LoopbackHttpServer::Response slow{200, "0018A45C4D1DEF81644B54AB7F969B88D65:3\r\n"};
        // Keeps the breach check running long enough for healthFlagged to take two pictures in the
        // middle of it.
        slow.delay = 400ms;
        server.respondWith(slow);
    }

    // Back-dates the password by `ageDays` from the fixed clock. The product needs 64 bits: 420
    // days are 36,288,000,000,000 microseconds.
    Entry make(const QString &title, const QString &username, const QString &password,
               int ageDays = 0, std::optional<int> breaches = std::nullopt) const {
        Entry entry =
            Entry::create({.title = title, .username = username, .password = password}, now);
        entry.passwordChangedAt = now.addUsecs(-qint64(ageDays) * usecsPerDay);
        entry.breachCount = breaches;
        return entry;
    }

    void add(const QList<Entry> &entries) { QCoro::waitFor(controller->addAll(entries)); }

    // Freshly generated secrets, so no two entries share one, and none is back-dated or carries a
    // breach count.
    void addHealthy() {
        add({make(QStringLiteral("GitHub"), QStringLiteral("rina.dev"), generatePassword()),
             make(QStringLiteral("Gmail"), QStringLiteral("rina.putri@gmail.com"),
                  generatePassphrase(5)),
             make(QStringLiteral("Netflix"), QStringLiteral("rina.putri@gmail.com"),
                  generatePassword())});
    }

    // Mixes the reasons for a flag: Shopee and Traveloka share a password, Shopee and Bukalapak
    // carry breach counts of 2 and 14, and Tokopedia and the Wi-Fi are 420 and 700 days old.
    // GitHub and Gmail are made as in addHealthy.
    void addFlagged() {
        const QString shared = QStringLiteral("Mawar-Senja-2019");
        add({make(QStringLiteral("Tokopedia"), QStringLiteral("rina.putri@gmail.com"),
                  QStringLiteral("sayang123"), 420),
             make(QStringLiteral("Shopee"), QStringLiteral("rina.putri"), shared, 30, 2),
             make(QStringLiteral("Traveloka"), QStringLiteral("rina.putri@gmail.com"), shared),
             make(QStringLiteral("BCA mobile"), QStringLiteral("rinaputri88"),
                  QStringLiteral("kucing88"), 0),
             make(QStringLiteral("Wi-Fi rumah"), QString(), generatePassword(), 700),
             make(QStringLiteral("Bukalapak"), QStringLiteral("rina.putri@gmail.com"),
                  generatePassword(), 0, 14),
             make(QStringLiteral("GitHub"), QStringLiteral("rina.dev"), generatePassword()),
             make(QStringLiteral("Gmail"), QStringLiteral("rina.putri@gmail.com"),
                  generatePassphrase(5))});
    }
};

void generatorModes(Shooter &shooter) {
    auto *view = new GeneratorView;
    Frame frame(shooter.brightness(), view);
    shooter.save(&frame.window, QStringLiteral("generator-password"));
    QWidget *segments = view->modeControl();
    // Three quarters across lands in the right half, at x = 300 for a control 400 pixels wide, and
    // so switches the mode.
    QTest::mouseClick(segments, Qt::LeftButton, {},
                      QPoint(segments->width() * 3 / 4, segments->height() / 2));
    shooter.save(&frame.window, QStringLiteral("generator-passphrase"));
    // End takes a slider to its maximum.
    QTest::keyClick(view->slider(), Qt::Key_End);
    shooter.save(&frame.window, QStringLiteral("generator-passphrase-long"));
}

void generatorNarrowOptions(Shooter &shooter) {
    auto *view = new GeneratorView;
    Frame frame(shooter.brightness(), view);
    QTest::keyClick(view->slider(), Qt::Key_End);
    QTest::mouseClick(view->symbolsSwitch(), Qt::LeftButton);
    // Focus goes back to the slider after the click on the switch, with the reason a Tab key would
    // give.
    view->slider()->setFocus(Qt::TabFocusReason);
    shooter.save(&frame.window, QStringLiteral("generator-long-no-symbols"));
}

void healthEmpty(Shooter &shooter) {
    ToolsVault vault;
    // The frame is declared after the vault, so the view is gone before the controller it refers
    // to.
    Frame frame(shooter.brightness(), new HealthView(*vault.controller, {}));
    shooter.save(&frame.window, QStringLiteral("health-empty"));
}

void healthHealthy(Shooter &shooter) {
    ToolsVault vault;
    // Filled before the view is built, so its first layout already has the entries.
    vault.addHealthy();
    Frame frame(shooter.brightness(), new HealthView(*vault.controller, {}));
    shooter.save(&frame.window, QStringLiteral("health-healthy"));
}

void healthFlagged(Shooter &shooter) {
    ToolsVault vault;
    vault.addFlagged();
    auto *view = new HealthView(*vault.controller, {});
    Frame frame(shooter.brightness(), view);
    shooter.save(&frame.window, QStringLiteral("health-flagged"));

    QListView *list = view->flaggedList();
    // Row 1 is the second one, so the list needs at least two flagged entries.
    const QPoint onRow = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseMove(list->viewport(), onRow);
    // Sent straight to the viewport, with an old position one pixel away, so the hover does not
    // depend on the platform turning the mouse move into one.
    QHoverEvent hover(QEvent::HoverMove, onRow, list->viewport()->mapToGlobal(onRow),
                      onRow - QPoint(1, 1));
    QApplication::sendEvent(list->viewport(), &hover);
    shooter.save(&frame.window, QStringLiteral("health-flagged-hover"));

    QTest::mouseClick(view->breachButton(), Qt::LeftButton, {}, QPoint(6, 6));
    // save() would wait for the transition time plus 100 ms first, and the starting state could be
    // over by then.
    shooter.saveNow(&frame.window, QStringLiteral("health-checking-start"));
    // Polled every 10 ms for exactly three requests; a count that has already passed three would
    // run into the ten-second limit.
    waitUntil([&] { return vault.server.requests().size() == 3; });
    shooter.saveNow(&frame.window, QStringLiteral("health-checking"));
    // No progress left means the check has ended.
    waitUntil([&] { return !view->progress(); });
    shooter.saveNow(&frame.window, QStringLiteral("health-checked"));
}

} // namespace

SEPAL_SCENE(generatorModes);
SEPAL_SCENE(generatorNarrowOptions);
SEPAL_SCENE(healthEmpty);
SEPAL_SCENE(healthHealthy);
SEPAL_SCENE(healthFlagged);
