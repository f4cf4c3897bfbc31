/*
 * Stands up a full application window for a test and offers short ways to drive and read it. The
 * constructor serves the clipboard from the fake host, hands the shell its home options, shows it,
 * and only then initialises the vault and, unless told otherwise, creates it. Helpers that change
 * entries wait for the controller's task, so a test can read the screen straight afterwards. Those
 * that read the list or the detail go through home() and need the home screen to be the current
 * one.
 */
#pragma once

// A shown shell on an open vault, with the clipboard on a fake host and the update feed stood in
// for, as the home screen's tests drive it.
#include "await_task.h"
#include "fake_system_host.h"
#include "ui/ui_vault.h"

#include "core/clipboard_guard.h"
#include "ui/controls/app_mark.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/overlay.h"
#include "ui/controls/toast.h"
#include "ui/screens/entry_list.h"
#include "ui/screens/home_detail_pane.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/home_sidebar.h"
#include "ui/shell/app_shell.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace sepal::test {

struct HomeHarness {
    // Members are destroyed in reverse order: the shell goes first, then the vault whose
    // controller it refers to, then the host.
    FakeSystemHost host;
    TestVault vault;
    AppShell shell{*vault.controller};
    int updateChecks = 0;
    std::optional<AppUpdate> update;

    // With `create` false the vault is initialised but not created, for tests that start before
    // there is one.
    explicit HomeHarness(std::chrono::milliseconds idle = std::chrono::seconds(300),
                         bool create = true) {
        host.serveClipboard();
        HomeOptions options;
        options.idleTimeout = idle;
        options.checkUpdate = [this] { return fakeFeed(this); };
        shell.setHomeOptions(options);
        shell.resize(1120, 720);
        shell.show();
        shell.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shell));
        vault.init();
        if (create)
            awaitTask(vault.controller->create(goodPassword));
    }

    // Runs before any member is destroyed, so the host is still there while the clipboard is
    // cleared.
    ~HomeHarness() { awaitTask(ClipboardGuard::clearNow()); }

    VaultController &controller() { return *vault.controller; }
    HomeScreen *home() const { return qobject_cast<HomeScreen *>(shell.currentScreen()); }
    EntryListPane *list() const { return home()->listPane(); }
    AppTextField *search() const { return list()->searchField(); }

    // Returns the entry as it was saved, so its id can be used to find it again.
    Entry add(const QString &title, const QString &username = {}, const QString &password = {},
              const QString &url = {}, bool favorite = false) {
        Entry entry = Entry::create(
            {.title = title, .username = username, .password = password, .url = url}, vault.now);
        entry.favorite = favorite;
        awaitTask(vault.controller->upsert(entry));
        return entry;
    }

    // A key as the user types it wherever the keyboard focus is.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &shell, Qt::Key(key), modifiers);
    }

    // The message of the toast on view, empty when none.
    QString toast() const {
        if (!shell.currentScreen())
            return {};
        // A toast on its way out is still a child of the screen, so closing ones are passed over.
        for (const Toast *toast : shell.currentScreen()->findChildren<Toast *>())
            if (!toast->isClosing())
                return toast->message();
        return {};
    }

    // The titles of the tiles, top to bottom.
    QStringList tiles() const {
        QStringList titles;
        const EntryListModel *model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            titles.append(model->entryAt(row).title);
        return titles;
    }

    std::optional<QString> displayedTitle() const {
        const std::optional<Entry> shown = home()->displayedEntry();
        return shown ? std::optional(shown->title) : std::nullopt;
    }

    QStringList copies() const {
        QStringList texts;
        for (const QVariant &argument : host.argumentsOf(QStringLiteral("copySecret")))
            texts.append(argument.toString());
        return texts;
    }

private:
    // A static coroutine taking the harness as a parameter: the parameter is copied into the
    // coroutine's frame, whereas a coroutine lambda would lose its captures along with the lambda.
    static QCoro::Task<std::optional<AppUpdate>> fakeFeed(HomeHarness *harness) {
        ++harness->updateChecks;
        co_return harness->update;
    }
};

} // namespace sepal::test
