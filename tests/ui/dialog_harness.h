#pragma once

#include "await_task.h"
#include "ui/ui_vault.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/error_text.h"
#include "ui/controls/overlay.h"
#include "ui/controls/toast.h"
#include "ui/screens/home_screen.h"
#include "ui/shell/app_shell.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThreadPool>

namespace sepal::test {

// An open vault in a shown shell on its home screen, where dialogs and toasts cover that screen
// and go away with it when the vault locks.
struct OpenVault {
    TestVault vault;
    AppShell shell{*vault.controller};

    explicit OpenVault(std::function<KdfParams()> kdf = TestVault::quickKdf)
        : vault(std::move(kdf)) {
        vault.init();
        QCoro::waitFor(vault.controller->create(goodPassword));
        shell.resize(1120, 720);
        shell.show();
        shell.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shell));
    }

    // A save still running when a test ends finishes before its controller goes.
    ~OpenVault() {
        for (int round = 0; round < 5; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    VaultController &controller() { return *vault.controller; }

    HomeScreen *home() const { return qobject_cast<HomeScreen *>(shell.currentScreen()); }

    // The open dialog of that name, or null.
    DialogOverlay *dialog(const QString &name) const {
        for (DialogOverlay *overlay : shell.findChildren<DialogOverlay *>(name))
            if (!overlay->isClosing())
                return overlay;
        return nullptr;
    }

    // The message of the toast shown now, empty when none.
    QString toast() const {
        for (Toast *shown : shell.findChildren<Toast *>())
            if (!shown->isClosing())
                return shown->message();
        return {};
    }

    // Makes every later save fail as a full disk or a folder that cannot be written would, also
    // for root: the temporary file's name is taken by a folder that is not empty.
    void breakSaves() {
        const QString blocker = vault.dir.file(QStringLiteral("vault.tesk.tmp"));
        QVERIFY(QDir().mkpath(blocker + QStringLiteral("/inside")));
    }
    // What the screens say about such a failed save.
    QString saveFailure() {
        try {
            awaitTask(vault.controller->setCheckUpdates(vault.controller->settings().checkUpdates));
        } catch (const std::exception &error) {
            return userMessage(error);
        }
        return QStringLiteral("<the save did not fail>");
    }
    void repairSaves() {
        QVERIFY(QDir(vault.dir.file(QStringLiteral("vault.tesk.tmp"))).removeRecursively());
    }
};

template <typename T> T *child(const QWidget *root, const QString &name) {
    T *found = root->findChild<T *>(name);
    if (!found)
        qWarning("no child named %s", qPrintable(name));
    return found;
}

inline void type(AppTextField *field, const QString &text) {
    QTest::keyClicks(field->editor(), text);
}

// A click as a user would give it: on a control that is shown and laid out.
inline void press(QWidget *widget) {
    QVERIFY(widget);
    QTRY_VERIFY(widget->isVisible() && widget->width() > 3 && widget->height() > 3);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(3, 3));
}

inline QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace sepal::test
