// The entry detail pane, the entry editor and the delete confirmation, on the home screen.
#include "shooter.h"

#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/overlay.h"
#include "ui/screens/entry_detail.h"
#include "ui/screens/entry_detail_parts.h"
#include "ui/screens/entry_editor.h"
#include "ui/screens/home_detail_pane.h"
#include "ui/screens/home_screen.h"

#include <QApplication>

using namespace sepal;
using namespace sepal::test;

namespace {

// A feed with nothing to offer, which keeps an update banner out of these pictures and the network
// out of the run.
QCoro::Task<std::optional<AppUpdate>> noUpdate() {
    co_return std::nullopt;
}

// An open vault of a few logins in a shown shell, one of them displayed.
struct EntryScene : Shooter::Scene {
    // The base has already shown the shell on a vault not yet initialised. The options are set
    // before create(), as that is what brings up the home screen that uses them.
    explicit EntryScene(Brightness brightness) : Scene(brightness) {
        HomeOptions options;
        options.checkUpdate = noUpdate;
        shell.setHomeOptions(options);
        vault.init();
        QCoro::waitFor(vault.controller->create(goodPassword));
    }

    // Null while another screen is current. detail() and open() use the result unchecked, so they
    // need the vault to be open.
    HomeScreen *home() const { return qobject_cast<HomeScreen *>(shell.currentScreen()); }
    EntryDetail *detail() const { return home()->detailPane()->detail(); }
    // Ages count back from the vault's clock, not the system's: ago(2 * usecsPerHour) is two hours
    // before vault.now.
    DateTime ago(qint64 usecs) const { return vault.now.addUsecs(-usecs); }

    void add(const QList<Entry> &entries) { QCoro::waitFor(vault.controller->addAll(entries)); }
    // Finds the entry by its id, so it must be one that was passed to add(), not a second one
    // built with the same texts.
    void open(const Entry &entry) {
        home()->openEntry(entry.id);
        Shooter::settle();
    }
    // Looks for the button by object name inside the detail pane only, so an entry has to be open
    // first.
    void tap(const QString &name) {
        QTest::mouseClick(detail()->findChild<AppIconButton *>(name), Qt::LeftButton, {}, {4, 4});
    }
};

// A well-kept login: a favourite, created 420 days ago, with no breaches and a password changed 12
// days ago.
Entry github(const EntryScene &scene) {
    Entry entry = Entry::create(
        {.title = QStringLiteral("GitHub"),
         .username = QStringLiteral("budi.santoso@gmail.com"),
         .password = QStringLiteral("Tq7#vLp9!xRw2@Kd4$mZ"),
         .url = QStringLiteral("https://github.com/login"),
         .notes = QStringLiteral("Kode pemulihan 2FA disimpan di brankas kantor.\nAkun organisasi: "
                                 "lumewright-labs")},
        scene.ago(420 * usecsPerDay));
    // create() takes a single time for the entry, so the later password change is written in
    // afterwards, with the last update set to match it.
    entry.passwordChangedAt = scene.ago(12 * usecsPerDay);
    entry.updatedAt = entry.passwordChangedAt;
    entry.favorite = true;
    entry.breachCount = 0;
    // Newest first: given up 95, 240 and 420 days ago, the oldest at the same age as the entry
    // itself.
    entry.history = {{QStringLiteral("gitHub-lama-2024!"), scene.ago(95 * usecsPerDay)},
                     {QStringLiteral("octocat-rahasia-88"), scene.ago(240 * usecsPerDay)},
                     {QStringLiteral("budi1990"), scene.ago(420 * usecsPerDay)}};
    return entry;
}

// A login with several troubles at once: a password seen in 4 breaches, 800 days old, and the same
// as the one Tokopedia has in others().
Entry forum(const EntryScene &scene) {
    Entry entry = Entry::create({.title = QStringLiteral("Kaskus Forum"),
                                 .username = QStringLiteral("budi_s"),
                                 .password = QStringLiteral("sayang123"),
                                 .url = QStringLiteral("www.kaskus.co.id")},
                                scene.ago(800 * usecsPerDay));
    entry.breachCount = 4;
    return entry;
}

// Logins around the shown one, so the list beside it looks lived in.
QList<Entry> others(const EntryScene &scene) {
    // The last one has nothing but a long title, and entryDetailTitleOnly() opens it by its
    // position; keep it last when adding more.
    return {Entry::create({.title = QStringLiteral("BCA KlikBCA"),
                           .username = QStringLiteral("budisantoso88"),
                           .password = QStringLiteral("Kebun-Teh-Pagi-27"),
                           .url = QStringLiteral("klikbca.com")},
                          scene.ago(60 * usecsPerDay)),
            Entry::create({.title = QStringLiteral("Tokopedia"),
                           .username = QStringLiteral("budi_s"),
                           .password = QStringLiteral("sayang123"),
                           .url = QStringLiteral("tokopedia.com")},
                          scene.ago(20 * usecsPerDay)),
            Entry::create({.title = QStringLiteral("Wifi rumah lantai dua dekat tangga belakang")},
                          scene.ago(2 * usecsPerHour))};
}

// Two pictures of one entry, first as it opens and then with the password revealed and the history
// unfolded.
void entryDetail(Shooter &shooter) {
    EntryScene scene(shooter.brightness());
    const Entry shown = github(scene);
    scene.add(others(scene) << shown << forum(scene));
    scene.open(shown);
    shooter.save(&scene.shell, QStringLiteral("entry-detail"));
    scene.tap(QStringLiteral("reveal"));
    QTest::mouseClick(scene.detail()->findChild<entry_detail_parts::HistoryToggle *>(),
                      Qt::LeftButton);
    shooter.save(&scene.shell, QStringLiteral("entry-detail-revealed"));
}

// The forum login is shown this time. The others must be in the vault too, since the reuse of its
// password only exists next to Tokopedia.
void entryDetailIssues(Shooter &shooter) {
    EntryScene scene(shooter.brightness());
    const Entry shown = forum(scene);
    scene.add(others(scene) << github(scene) << shown);
    scene.open(shown);
    shooter.save(&scene.shell, QStringLiteral("entry-detail-issues"));
}

void entryDetailTitleOnly(Shooter &shooter) {
    EntryScene scene(shooter.brightness());
    // Kept in a variable so that the entry opened below is the very one that was added; a second
    // call to others() would build new entries.
    const QList<Entry> entries = others(scene);
    scene.add(entries);
    scene.open(entries.last());
    shooter.save(&scene.shell, QStringLiteral("entry-detail-title-only"));
}

// Three dialogs over one open entry: a new entry, empty and then filled in, the edit of the shown
// one, and the delete confirmation. Escape closes each before the next opens, so nothing typed or
// asked here is carried out.
void entryEditor(Shooter &shooter) {
    EntryScene scene(shooter.brightness());
    const Entry shown = github(scene);
    scene.add(others(scene) << shown);
    scene.open(shown);

    // The editor's task is pending until the dialog closes, so it is held here and awaited after
    // the Escape.
    auto created = showEntryEditor(scene.home());
    shooter.save(&scene.shell, QStringLiteral("entry-editor-new"));
    // Takes the first overlay found under the home screen, which is the editor as long as no other
    // dialog is open.
    auto *dialog = scene.home()->findChild<DialogOverlay *>();
    QTest::keyClicks(dialog->findChild<AppTextField *>(QStringLiteral("title"))->editor(),
                     QStringLiteral("Bank Mandiri"));
    QTest::keyClicks(dialog->findChild<AppTextField *>(QStringLiteral("username"))->editor(),
                     QStringLiteral("budi.santoso"));
    QTest::mouseClick(dialog->findChild<AppIconButton *>(QStringLiteral("generate")),
                      Qt::LeftButton, {}, {4, 4});
    QTest::mouseClick(dialog->findChild<AppIconButton *>(QStringLiteral("favorite")),
                      Qt::LeftButton, {}, {4, 4});
    shooter.save(&scene.shell, QStringLiteral("entry-editor-new-filled"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoro::waitFor(std::move(created));
    // Gives the closed dialog time to leave the screen before the button behind it is clicked.
    Shooter::settle();

    // Opened through the detail's own button, so there is no task to await here; settling after
    // the Escape takes its place.
    scene.tap(QStringLiteral("edit"));
    shooter.save(&scene.shell, QStringLiteral("entry-editor-edit"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Shooter::settle();

    scene.tap(QStringLiteral("delete"));
    shooter.save(&scene.shell, QStringLiteral("entry-delete"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Shooter::settle();
}

// An entry with a two-factor secret: its code in the detail, and the secret revealed in the
// editor together with a value that does not read.
void entryTotp(Shooter &shooter) {
    EntryScene scene(shooter.brightness());
    Entry shown = github(scene);
    // Set before the entry is added, as the vault keeps what it is given then. The value is a
    // whole otpauth address, not a bare secret.
    shown.totp = QStringLiteral("otpauth://totp/GitHub:budi.santoso?secret=JBFHX9CSUMMI2IFV");
    scene.add(others(scene) << shown << forum(scene));
    scene.open(shown);
    shooter.save(&scene.shell, QStringLiteral("entry-detail-totp"));

    scene.tap(QStringLiteral("edit"));
    auto *dialog = scene.home()->findChild<DialogOverlay *>();
    QTest::mouseClick(dialog->findChild<AppIconButton *>(QStringLiteral("revealTotp")),
                      Qt::LeftButton, {}, {4, 4});
    shooter.save(&scene.shell, QStringLiteral("entry-editor-totp"));
    auto *field = dialog->findChild<AppTextField *>(QStringLiteral("totp"));
    // Emptied first, or the keys would be added to the valid value. The digit 1 in the text typed
    // next is not in the Base32 alphabet that such secrets are written in.
    field->setText(QString());
    QTest::keyClicks(field->editor(), QStringLiteral("kode-salah-1"));
    shooter.save(&scene.shell, QStringLiteral("entry-editor-totp-invalid"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Shooter::settle();
}

} // namespace

// The scene functions are local to this file and nothing in it calls them, so a new one needs a
// line here to be reached.
SEPAL_SCENE(entryTotp);
SEPAL_SCENE(entryDetail);
SEPAL_SCENE(entryDetailIssues);
SEPAL_SCENE(entryDetailTitleOnly);
SEPAL_SCENE(entryEditor);
