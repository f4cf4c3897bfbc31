// The security view with its dialogs, and the import dialog in each stage.
#include "shooter.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/overlay.h"
#include "ui/screens/change_master_dialog.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/import_dialog.h"
#include "ui/screens/pin_dialog.h"
#include "ui/screens/security_view.h"
#include "ui/shell/platform.h"

#include <QFile>
#include <QTemporaryDir>

using namespace sepal;
using namespace sepal::test;

namespace {

// An open vault on the home screen, its security section chosen.
struct SecurityScene : Shooter::Scene {
    SecurityView *view = nullptr;

    // The order matters: the base shows the shell, the vault is created, and the pause lets the
    // screen change finish. `home` is dereferenced right after the cast, so the home screen must
    // be current by then.
    explicit SecurityScene(Brightness brightness,
                           std::function<KdfParams()> kdf = TestVault::quickKdf)
        : Shooter::Scene(brightness, std::move(kdf)) {
        vault.init();
        QCoro::waitFor(vault.controller->create(goodPassword));
        Shooter::settle();
        auto *home = qobject_cast<HomeScreen *>(shell.currentScreen());
        home->select(Section::security);
        view = qobject_cast<SecurityView *>(home->toolView());
    }

    // Searches by object name on every call, so it also reaches widgets of a dialog stage built
    // later. It gives null while no such widget exists, which importDialog uses as its waiting
    // condition.
    template <typename T> T *find(const QString &name) { return shell.findChild<T *>(name); }
    void type(const QString &field, const QString &text) {
        QTest::keyClicks(find<AppTextField>(field)->editor(), text);
    }
    // Clicks 3 pixels inside the top left corner, not at the centre as QTest does by default. The
    // button must exist already.
    void press(const QString &button) {
        QTest::mouseClick(find<AppButton>(button), Qt::LeftButton, {}, QPoint(3, 3));
    }
};

void security(Shooter &shooter) {
    SecurityScene scene(shooter.brightness());
    shooter.save(&scene.shell, QStringLiteral("security-no-pin"));
    // Waits until the PIN is stored; the second picture shows the same view object, not a rebuilt
    // scene.
    QCoro::waitFor(scene.vault.controller->setPin(QStringLiteral("258036")));
    shooter.save(&scene.shell, QStringLiteral("security-pin"));
}

void pinDialog(Shooter &shooter) {
    SecurityScene scene(shooter.brightness());
    auto shown = showPinDialog(scene.view, *scene.vault.controller);
    scene.type(QStringLiteral("newPin"), QStringLiteral("258036"));
    // Differs from the first PIN in the last digit only, 7 against 6, to bring up the mismatch.
    scene.type(QStringLiteral("repeatPin"), QStringLiteral("258037"));
    shooter.save(&scene.shell, QStringLiteral("pin-dialog-mismatch"));
    // Both fields are emptied first, so the old repeat cannot disagree with the new PIN in the
    // next picture.
    scene.find<AppTextField>(QStringLiteral("newPin"))->clear();
    scene.find<AppTextField>(QStringLiteral("repeatPin"))->clear();
    scene.type(QStringLiteral("newPin"), QStringLiteral("111111"));
    shooter.save(&scene.shell, QStringLiteral("pin-dialog-problem"));
}

void changeMasterDialog(Shooter &shooter) {
    SecurityScene scene(shooter.brightness());
    auto shown = showChangeMasterDialog(scene.view, *scene.vault.controller);
    scene.type(QStringLiteral("currentPassword"), QStringLiteral("bukan-master-ini"));
    scene.type(QStringLiteral("newPassword"), QStringLiteral("Sawah-Hijau-Senja-83-Angin"));
    // Equal to the new password, so a mismatch between these two cannot be what the picture
    // reports.
    scene.type(QStringLiteral("repeatPassword"), QStringLiteral("Sawah-Hijau-Senja-83-Angin"));
    scene.press(QStringLiteral("submit"));
    // The error comes after asynchronous work, so the picture waits for the button to stop
    // loading. waitUntil gives up silently after ten seconds and the picture is then taken anyway.
    waitUntil([&] { return !scene.find<AppButton>(QStringLiteral("submit"))->isLoading(); });
    shooter.save(&scene.shell, QStringLiteral("change-master-error"));
}

void importDialog(Shooter &shooter) {
    SecurityScene scene(shooter.brightness());
    // The same title, username, password and address as the GitHub row of the CSV below, so the
    // import meets an entry the vault already holds.
    QCoro::waitFor(
        scene.vault.controller->addAll({Entry::create({.title = QStringLiteral("GitHub"),
                                                       .username = QStringLiteral("rani"),
                                                       .password = QStringLiteral("Gh-Pass-1"),
                                                       .url = QStringLiteral("https://github.com")},
                                                      scene.vault.now)}));
    // Removes the CSV files with itself, so it has to live until the last import step.
    QTemporaryDir files;
    // Returns the full path; the local QFile closes on return, so the bytes are on disk before the
    // dialog reads them.
    const auto write = [&files](const QString &name, const QByteArray &bytes) {
        QFile file(files.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return file.fileName();
    };
    // Its header, `judul,isi`, shares no column name with the password export below; this file is
    // for the error picture.
    const QString notCsv = write(QStringLiteral("catatan.csv"), "judul,isi\nbelanja,telur\n");
    // Nine rows: GitHub repeats the stored entry, Shopee has an empty password, and the other
    // seven are complete and new. The underscore is there because `export` is a C++ keyword.
    const QString export_ =
        write(QStringLiteral("Chrome Passwords.csv"),
              "name,url,username,password\n"
              "GitHub,https://github.com,rani,Gh-Pass-1\n"
              "Tokopedia,https://www.tokopedia.com,rani.putri@gmail.com,Tk-9x!aa\n"
              "Gmail,https://accounts.google.com,rani.putri@gmail.com,Gm-Pass-4\n"
              "BCA KlikBCA,https://ibank.klikbca.com,RANIPUTRI,Bca-77-qq\n"
              "Netflix,https://www.netflix.com,rani.putri@gmail.com,Nf-Pass-5\n"
              "Shopee,https://shopee.co.id,raniputri,\n"
              "Kantor VPN,https://vpn.kantor.example,rani.p,Vpn-Pass-6\n"
              "Figma,https://www.figma.com,rani@studio.example,Fg-Pass-7\n"
              "Notion,https://www.notion.so,rani@studio.example,Nt-Pass-8\n");
    QList<QString> picks{notCsv, export_};
    // Stands in for the file dialog: the first pick yields the unsuitable file, the second the
    // export, and a further one an empty path. It holds `picks` by reference.
    setFilePicker([&picks](QWidget *, QString) -> QCoro::Task<QString> {
        co_return picks.isEmpty() ? QString() : picks.takeFirst();
    });

    auto shown = showImportDialog(scene.view, *scene.vault.controller);
    shooter.save(&scene.shell, QStringLiteral("import-intro"));
    const auto pickButton = [&] { return scene.find<AppButton>(QStringLiteral("pick")); };
    scene.press(QStringLiteral("pick"));
    waitUntil([&] { return !pickButton()->isLoading(); });
    shooter.save(&scene.shell, QStringLiteral("import-intro-error"));
    scene.press(QStringLiteral("pick"));
    // The `import` button appears only with the preview stage, so its existence marks the end of
    // reading the file.
    waitUntil([&] { return scene.find<AppButton>(QStringLiteral("import")) != nullptr; });
    shooter.save(&scene.shell, QStringLiteral("import-preview"));
    scene.press(QStringLiteral("import"));
    waitUntil([&] { return scene.find<AppButton>(QStringLiteral("finish")) != nullptr; });
    shooter.save(&scene.shell, QStringLiteral("import-done"));
    scene.press(QStringLiteral("deleteCsv"));
    // The button is hidden rather than deleted here: the condition dereferences it on each poll.
    waitUntil([&] { return !scene.find<AppButton>(QStringLiteral("deleteCsv"))->isVisible(); });
    shooter.save(&scene.shell, QStringLiteral("import-done-deleted"));
    // The picker outlives this function and refers to the local `picks`, so it must be taken out
    // before returning; later scenes run in the same process.
    setFilePicker(nullptr);
}

} // namespace

// Registrars within one file run from top to bottom, so the scenes are drawn in this order.
SEPAL_SCENE(security);
SEPAL_SCENE(pinDialog);
SEPAL_SCENE(changeMasterDialog);
SEPAL_SCENE(importDialog);
