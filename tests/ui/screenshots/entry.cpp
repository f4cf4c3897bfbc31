// The entry detail pane, the entry editor and the delete confirmation.
#include "shooter.h"

#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/overlay.h"
#include "ui/screens/entry_detail.h"
#include "ui/screens/entry_detail_parts.h"
#include "ui/screens/entry_editor.h"
#include "ui/shell/app_style.h"

#include <QApplication>
#include <QVBoxLayout>

using namespace sepal;
using namespace sepal::test;

namespace {

// The detail pane as wide as the home screen leaves it, on an unlocked vault.
struct DetailScene {
    TestVault vault;
    QWidget window;
    ThemeController theme;
    QWidget *screen;
    EntryDetail *detail;

    explicit DetailScene(Brightness brightness) : theme(&window, brightness) {
        AppStyle::install();
        vault.init();
        QCoro::waitFor(vault.controller->create(goodPassword));
        window.setAutoFillBackground(true);
        window.resize(640, 720);
        screen = new QWidget(&window);
        markOverlayHost(screen);
        auto *fill = new QVBoxLayout(&window);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(screen);
        auto *inner = new QVBoxLayout(screen);
        inner->setContentsMargins(0, 0, 0, 0);
        detail = new EntryDetail(
            *vault.controller, [] {}, screen);
        inner->addWidget(detail);
        window.show();
        window.activateWindow();
    }

    Entry show(const Entry &entry) {
        QCoro::waitFor(vault.controller->upsert(entry));
        detail->setEntry(entry);
        return entry;
    }

    DateTime ago(qint64 usecs) const { return vault.now.addUsecs(-usecs); }

    void tap(const QString &name) {
        QTest::mouseClick(detail->findChild<AppIconButton *>(name), Qt::LeftButton, {}, {4, 4});
    }
};

Entry github(const DetailScene &scene) {
    Entry entry = Entry::create(
        QStringLiteral("GitHub"), QStringLiteral("budi.santoso@gmail.com"),
        QStringLiteral("Tq7#vLp9!xRw2@Kd4$mZ"), QStringLiteral("https://github.com/login"),
        QStringLiteral("Kode pemulihan 2FA disimpan di brankas kantor.\nAkun organisasi: "
                       "lumewright-labs"),
        scene.ago(420 * usecsPerDay));
    entry.passwordChangedAt = scene.ago(12 * usecsPerDay);
    entry.updatedAt = entry.passwordChangedAt;
    entry.favorite = true;
    entry.breachCount = 0;
    entry.history = {{QStringLiteral("gitHub-lama-2024!"), scene.ago(95 * usecsPerDay)},
                     {QStringLiteral("octocat-rahasia-88"), scene.ago(240 * usecsPerDay)},
                     {QStringLiteral("budi1990"), scene.ago(420 * usecsPerDay)}};
    return entry;
}

Entry oldForum(const DetailScene &scene) {
    Entry entry = Entry::create(QStringLiteral("Kaskus Forum"), QStringLiteral("budi_s"),
                                QStringLiteral("sayang123"), QStringLiteral("www.kaskus.co.id"),
                                QString(), scene.ago(800 * usecsPerDay));
    entry.breachCount = 4;
    return entry;
}

void entryDetail(Shooter &shooter) {
    DetailScene scene(shooter.brightness());
    scene.show(github(scene));
    shooter.save(&scene.window, QStringLiteral("entry-detail"));
    scene.tap(QStringLiteral("reveal"));
    QTest::mouseClick(scene.detail->findChild<entry_detail_parts::HistoryToggle *>(),
                      Qt::LeftButton);
    shooter.save(&scene.window, QStringLiteral("entry-detail-revealed"));
}

void entryDetailIssues(Shooter &shooter) {
    DetailScene scene(shooter.brightness());
    const Entry forum = oldForum(scene);
    QCoro::waitFor(scene.vault.controller->upsert(
        Entry::create(QStringLiteral("Tokopedia"), QStringLiteral("budi_s"), forum.password,
                      QString(), QString(), scene.vault.now)));
    scene.show(forum);
    shooter.save(&scene.window, QStringLiteral("entry-detail-issues"));
}

void entryDetailTitleOnly(Shooter &shooter) {
    DetailScene scene(shooter.brightness());
    scene.show(Entry::create(QStringLiteral("Catatan wifi rumah dengan nama yang sangat panjang "
                                            "sekali sampai terpotong"),
                             QString(), QString(), QString(), QString(), scene.vault.now));
    shooter.save(&scene.window, QStringLiteral("entry-detail-title-only"));
}

void entryEditor(Shooter &shooter) {
    DetailScene scene(shooter.brightness());
    const Entry entry = scene.show(github(scene));

    auto created = showEntryEditor(scene.screen);
    shooter.save(&scene.window, QStringLiteral("entry-editor-new"));
    auto *dialog = scene.screen->findChild<DialogOverlay *>();
    QTest::keyClicks(dialog->findChild<AppTextField *>(QStringLiteral("title"))->editor(),
                     QStringLiteral("Bank BCA"));
    QTest::keyClicks(dialog->findChild<AppTextField *>(QStringLiteral("username"))->editor(),
                     QStringLiteral("budi.santoso"));
    QTest::mouseClick(dialog->findChild<AppIconButton *>(QStringLiteral("generate")),
                      Qt::LeftButton, {}, {4, 4});
    QTest::mouseClick(dialog->findChild<AppIconButton *>(QStringLiteral("favorite")),
                      Qt::LeftButton, {}, {4, 4});
    shooter.save(&scene.window, QStringLiteral("entry-editor-new-filled"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoro::waitFor(std::move(created));

    auto edited = showEntryEditor(scene.screen, entry);
    shooter.save(&scene.window, QStringLiteral("entry-editor-edit"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoro::waitFor(std::move(edited));

    scene.tap(QStringLiteral("delete"));
    shooter.save(&scene.window, QStringLiteral("entry-delete"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Shooter::settle();
}

} // namespace

SEPAL_SCENE(entryDetail);
SEPAL_SCENE(entryDetailIssues);
SEPAL_SCENE(entryDetailTitleOnly);
SEPAL_SCENE(entryEditor);
