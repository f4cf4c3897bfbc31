/*
 * Drives the entry detail pane with simulated clicks and keys, and checks the labels, rows,
 * dialogs and toasts that result. Every test builds its own Pane, which creates a vault, a fake
 * system host and a window, then usually stores an entry in the controller and hands it to the
 * pane. Parts are found by object name, so those names are a contract between the pane and these
 * tests. Effects are read back from the widgets, from the controller by entry id, from the fake
 * host's clipboard, and from the recorded URLs and delete count. Saves and copies finish
 * asynchronously, so their results are awaited with awaitTask or the QTRY macros rather than read
 * at once.
 */
#include "await_task.h"
#include "fake_system_host.h"
#include "ui/ui_vault.h"

#include "core/clipboard_guard.h"
#include "core/health.h"
#include "ui/controls/app_button.h"
#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/entry_avatar.h"
#include "ui/controls/overlay.h"
#include "ui/controls/strength_meter.h"
#include "ui/controls/themed_label.h"
#include "ui/controls/toast.h"
#include "ui/screens/entry_detail.h"
#include "ui/screens/entry_detail_parts.h"
#include "ui/screens/entry_detail_totp.h"
#include "ui/shell/platform.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>

using namespace sepal;
using namespace sepal::entry_detail_parts;
using sepal::test::awaitTask;
using sepal::test::FakeSystemHost;
using sepal::test::goodPassword;
using sepal::test::TestVault;

namespace {

// Serves wherever a test needs a password that raises neither the weak pill nor the weak hint.
const QString strongPassword = QStringLiteral("Tq7#vLp9!xRw2@Kd4$mZ");
// Follows the label of the copied field in the toast, so "Username" gives "Username disalin ·
// ...". The 2FA code has a shorter toast of its own and does not use it.
const QString copiedSuffix = QStringLiteral(" disalin · dihapus dari clipboard dalam 30 detik");
// The constructor taking a count and a character: hiddenBullets copies of U+2022. The count comes
// from the pane's own constant, so the two cannot drift apart.
const QString bullets = QString(EntryDetail::hiddenBullets, QChar(0x2022));

// An unlocked vault, a host that serves the clipboard, and the pane on a screen of its own.
struct Pane {
    // Members are destroyed in reverse order, so the window and the widgets below it go before the
    // host and the vault. Keep vault and host above window: the pane holds a reference to the
    // controller.
    TestVault vault;
    FakeSystemHost host;
    QWidget window;
    QWidget *screen;
    EntryDetail *detail;
    // Counts the calls of the pane's delete callback, so a test can tell one call from two.
    int deleted = 0;
    QList<QUrl> opened;

    // The vault is created, and so unlocked, before the pane is built on its controller. The
    // window is then shown and activated, since the Escape test relies on a focus widget.
    Pane() {
        vault.init();
        awaitTask(vault.controller->create(goodPassword));
        host.serveClipboard();
        // Records URLs in place of opening a browser. The opener is set globally and captures
        // this, so the destructor has to take it back.
        setUrlOpener([this](const QUrl &url) { opened.append(url); });
        window.resize(720, 720);
        screen = new QWidget(&window);
        // Dialogs and toasts are looked for below this widget, not below the pane; see toast() and
        // dialog().
        markOverlayHost(screen);
        auto *fill = new QVBoxLayout(&window);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(screen);
        auto *inner = new QVBoxLayout(screen);
        inner->setContentsMargins(0, 0, 0, 0);
        detail = new EntryDetail(
            *vault.controller, [this] { ++deleted; }, screen);
        inner->addWidget(detail);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // Runs while all members are still alive: the opener that points here is removed first, then
    // pending saves and the clipboard are settled while the vault and the host can still answer.
    ~Pane() {
        setUrlOpener({});
        // Saves run one after another: once this one is written, none is left to outlive the
        // controller.
        if (vault.controller->status() == VaultStatus::unlocked)
            awaitTask(vault.controller->setCheckUpdates(vault.controller->settings().checkUpdates));
        // The guard is reached through static calls and so is not tied to one Pane. Clearing it
        // here keeps a copy made in one test from reaching into the next.
        awaitTask(ClipboardGuard::clearNow());
    }

    // Dates the entry by the vault's clock, not the system's, so texts such as "baru saja" are
    // predictable. Nothing is stored yet; show() or an upsert does that.
    Entry make(const QString &title, const QString &username = {}, const QString &password = {},
               const QString &url = {}, const QString &notes = {}) const {
        return Entry::create({.title = title,
                              .username = username,
                              .password = password,
                              .url = url,
                              .notes = notes},
                             vault.now);
    }

    // Stores the entry and shows it, as the home screen does.
    Entry show(const Entry &entry) {
        // Stored before it is shown, so that buttons which work on the vault, such as favourite
        // and delete, find the entry there.
        awaitTask(vault.controller->upsert(entry));
        detail->setEntry(entry);
        // Lets pending layout and show events run, so that sizes and positions can be checked
        // straight after.
        QApplication::processEvents();
        return entry;
    }

    // Searches the whole tree below the pane and gives null when no child has both the name and
    // the type. After the pane is deleted it must not be called.
    template <typename T> T *part(const QString &name) const {
        return detail->findChild<T *>(name);
    }
    // Measured relative to the pane: a part inside a hidden section counts as hidden even if it
    // was not hidden itself. A part that does not exist counts as hidden too.
    bool visible(const QString &name) const {
        auto *widget = part<QWidget>(name);
        return widget && widget->isVisibleTo(detail);
    }
    // Only for icon buttons that are really on screen, so a history button can be tapped only once
    // the history is expanded. The click lands near the top left corner, not in the centre.
    void tap(const QString &name) {
        auto *button = part<AppIconButton>(name);
        QVERIFY2(button && button->isVisible(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    }
    // Gives an empty string both when there is no toast and when the toast is already closing. It
    // looks below the screen, so it still works after the pane is gone.
    QString toast() const {
        auto *shown = screen->findChild<Toast *>();
        return shown && !shown->isClosing() ? shown->message() : QString();
    }
    DialogOverlay *dialog() const { return screen->findChild<DialogOverlay *>(); }
};

// Takes the entry by value, so the caller's copy stays as it was. All earlier passwords get the
// same time, which is enough where only their number or text matters.
Entry withHistory(Entry entry, const QStringList &earlier, const DateTime &at) {
    for (const QString &password : earlier)
        entry.history.append({password, at});
    return entry;
}

// Skips hidden buttons with the same label and gives null when none matches. Labels are compared
// exactly.
AppButton *buttonLabelled(QWidget *root, const QString &label) {
    for (auto *button : root->findChildren<AppButton *>())
        if (button->label() == label && button->isVisible())
            return button;
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data: these fill the table for
// the slot of the same name, which then runs once per row and reads its columns with QFETCH.
class TestEntryDetail : public QObject {
    Q_OBJECT
private slots:
    void anEntryWithOnlyATitle() {
        Pane p;
        p.show(p.make(QStringLiteral("Catatan kosong")));
        QCOMPARE(p.part<ElidedLabel>(QStringLiteral("title"))->text(),
                 QStringLiteral("Catatan kosong"));
        QCOMPARE(p.detail->findChild<EntryAvatar *>()->letter(), QStringLiteral("C"));
        QVERIFY(!p.visible(QStringLiteral("domain")));
        for (const QString &row : {QStringLiteral("usernameRow"), QStringLiteral("passwordRow"),
                                   QStringLiteral("websiteRow")})
            QVERIFY2(!p.visible(row), qPrintable(row));
        QVERIFY(!p.visible(QStringLiteral("notesSection")));
        QVERIFY(!p.visible(QStringLiteral("historySection")));
        QVERIFY(!p.visible(QStringLiteral("weakHint")));
        QVERIFY(!p.visible(QStringLiteral("issuesSection")));
        QVERIFY(p.visible(QStringLiteral("footer")));
        // Creation and last password change both carry vault.now, hence "baru saja" twice, even
        // though the entry has no password.
        QCOMPARE(p.part<ThemedLabel>(QStringLiteral("footer"))->text(),
                 QStringLiteral("Password diubah baru saja · dibuat baru saja"));
    }

    void headerShowsTheDomain() {
        Pane p;
        p.show(p.make(QStringLiteral("GitHub"), QStringLiteral("octo"), strongPassword,
                      QStringLiteral("  https://www.github.com/login ")));
        QVERIFY(p.visible(QStringLiteral("domain")));
        QCOMPARE(p.part<ElidedLabel>(QStringLiteral("domain"))->text(),
                 QStringLiteral("github.com"));
        // The website row shows the text as stored.
        QCOMPARE(p.part<ElidedLabel>(QStringLiteral("website"))->text(),
                 QStringLiteral("  https://www.github.com/login "));
    }

    void aLongTitleIsCutAndReadableInItsToolTip() {
        Pane p;
        // Eleven characters twelve times, less the last blank: 131 characters, too wide for a 720
        // pixel window.
        const QString title = QStringLiteral("Wifi rumah ").repeated(12).trimmed();
        p.show(p.make(title));
        auto *label = p.part<ElidedLabel>(QStringLiteral("title"));
        QCOMPARE(label->text(), title);
        // text() still returns the whole title, so the cut is proved by width: the label is
        // narrower than the title would be in its font.
        QVERIFY(label->width() < label->fontMetrics().horizontalAdvance(title));
        QCOMPARE(label->toolTip(), title);
        // The tool tip is there only while the title is cut; a short title has to empty it, or the
        // old title would remain. The entry is not stored, as only the label matters here.
        p.detail->setEntry(p.make(QStringLiteral("Wifi")));
        QCOMPARE(label->toolTip(), QString());
    }

    void aLongDomainLeavesTheActionsInThePane_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow window") << 480;
        QTest::newRow("below the wide layout") << 760;
    }

    void aLongDomainLeavesTheActionsInThePane() {
        QFETCH(int, width);
        Pane p;
        // Resized before the entry is shown, so the layout pass in show() already works with the
        // tested width.
        p.window.resize(width, 720);
        // Sixteen times "login." and a 22 character ending make a 118 character domain, which
        // would push the buttons out if its label asked for its full width.
        const QString domain =
            QStringLiteral("login.").repeated(16) + QStringLiteral("perusahaan-besar.co.id");
        p.show(p.make(QStringLiteral("Kantor"), QStringLiteral("budi"), strongPassword,
                      QStringLiteral("https://") + domain + QStringLiteral("/masuk")));
        auto *label = p.part<ElidedLabel>(QStringLiteral("domain"));
        QVERIFY(label);
        QCOMPARE(label->text(), domain);
        QCOMPARE(label->toolTip(), domain);
        for (const QString &name :
             {QStringLiteral("favorite"), QStringLiteral("edit"), QStringLiteral("delete"),
              QStringLiteral("copyUsername"), QStringLiteral("copyPassword")}) {
            auto *button = p.part<QWidget>(name);
            QVERIFY2(button && button->isVisible(), qPrintable(name));
            // Maps the button's rectangle into the pane's coordinates; contains() then demands
            // that the whole button lies inside, not just a part of it.
            const QRect inPane(button->mapTo(p.detail, QPoint()), button->size());
            QVERIFY2(p.detail->rect().contains(inPane), qPrintable(name));
        }
    }

    void dividersStandOnlyBetweenRows_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("url");
        // Per row (username, password, website): 0 hidden, 1 shown, 2 shown with a line above.
        QTest::addColumn<QList<int>>("rows");
        const QString u = QStringLiteral("budi");
        const QString w = QStringLiteral("bca.co.id");
        QTest::newRow("website only") << QString() << QString() << w << QList<int>{0, 0, 1};
        QTest::newRow("website without username")
            << QString() << strongPassword << w << QList<int>{0, 1, 2};
        // The hidden password row between them does not count: the website still gets its line
        // because a shown row stands somewhere above it.
        QTest::newRow("username and website") << u << QString() << w << QList<int>{1, 0, 2};
        QTest::newRow("all three") << u << strongPassword << w << QList<int>{1, 2, 2};
        QTest::newRow("password only")
            << QString() << strongPassword << QString() << QList<int>{0, 1, 0};
    }

    void dividersStandOnlyBetweenRows() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, url);
        QFETCH(QList<int>, rows);
        Pane p;
        p.show(p.make(QStringLiteral("BCA"), username, password, url));
        const QStringList names{QStringLiteral("usernameRow"), QStringLiteral("passwordRow"),
                                QStringLiteral("websiteRow")};
        for (int i = 0; i < names.size(); ++i) {
            auto *row = p.part<FieldRow>(names[i]);
            QCOMPARE(row->isVisibleTo(p.detail), rows[i] > 0);
            // The table says nothing about the divider of a hidden row, so it is checked only for
            // shown ones.
            if (rows[i] > 0)
                QCOMPARE(row->hasDivider(), rows[i] == 2);
        }
    }

    void aHiddenPasswordIsTwelveBullets_data() {
        QTest::addColumn<QString>("password");
        // One password longer and one shorter than the row of bullets: the hidden text must not
        // tell the length.
        QTest::newRow("40 characters") << QStringLiteral("aB3$").repeated(10);
        QTest::newRow("3 characters") << QStringLiteral("x9!");
    }

    void aHiddenPasswordIsTwelveBullets() {
        QFETCH(QString, password);
        Pane p;
        p.show(p.make(QStringLiteral("Bank"), QString(), password));
        auto *shown = p.part<SelectableText>(QStringLiteral("password"));
        QCOMPARE(shown->text(), bullets);
        QCOMPARE(p.part<AppIconButton>(QStringLiteral("reveal"))->toolTip(),
                 QStringLiteral("Tampilkan"));
        p.tap(QStringLiteral("reveal"));
        // QVERIFY on a comparison prints only the expression when it fails, while QCOMPARE would
        // write the password into the test log.
        QVERIFY(shown->text() == password);
        // value(0) gives an empty string when the font has no family list, so the check fails
        // instead of reading out of range.
        QCOMPARE(shown->font().families().value(0), QStringLiteral("Consolas"));
        QCOMPARE(p.part<AppIconButton>(QStringLiteral("reveal"))->icon(),
                 QStringLiteral("eye-off"));
        QCOMPARE(p.part<AppIconButton>(QStringLiteral("reveal"))->toolTip(),
                 QStringLiteral("Sembunyikan"));
        auto *meter = p.detail->findChild<StrengthMeter *>();
        QCOMPARE(meter->width(), 260);
        QVERIFY(meter->grade() == estimateStrength(password));
        p.tap(QStringLiteral("reveal"));
        QCOMPARE(shown->text(), bullets);
    }

    void anotherEntryHidesAndCollapsesTheSameEntryKeeps() {
        Pane p;
        const Entry first = p.show(withHistory(
            p.make(QStringLiteral("Gmail"), QStringLiteral("budi@gmail.com"), strongPassword),
            {QStringLiteral("lama-1"), QStringLiteral("lama-2")}, p.vault.now));
        const Entry second = withHistory(
            p.make(QStringLiteral("Tokopedia"), QString(), QStringLiteral("Zx8!kq2#Lm5$")),
            {QStringLiteral("dulu")}, p.vault.now);
        // Stored but not shown yet; the pane switches to it further down.
        awaitTask(p.vault.controller->upsert(second));

        p.tap(QStringLiteral("reveal"));
        QTest::mouseClick(p.part<HistoryToggle>(QStringLiteral("historyToggle")), Qt::LeftButton);
        QVERIFY(p.detail->isPasswordShown());
        QVERIFY(p.detail->isHistoryExpanded());
        QCOMPARE(p.part<HistoryToggle>(QStringLiteral("historyToggle"))->text(),
                 QStringLiteral("Riwayat password (2)"));
        QCOMPARE(p.detail->findChildren<FieldRow *>(QStringLiteral("historyRow")).size(), 2);

        // An edit of the shown entry (same id) keeps both.
        const Entry edited =
            first.edit({.favorite = true, .title = QStringLiteral("Gmail Kerja")}, p.vault.now);
        // Handed over with setEntry alone. The pane tells an edit from a switch by the id, so a
        // new title and favourite flag must not hide the password or fold the history.
        p.detail->setEntry(edited);
        QVERIFY(p.detail->isPasswordShown());
        QVERIFY(p.detail->isHistoryExpanded());
        QVERIFY(p.part<SelectableText>(QStringLiteral("password"))->text() == strongPassword);

        // Another entry starts hidden and collapsed.
        p.detail->setEntry(second);
        QVERIFY(!p.detail->isPasswordShown());
        QVERIFY(!p.detail->isHistoryExpanded());
        QCOMPARE(p.part<SelectableText>(QStringLiteral("password"))->text(), bullets);
        QVERIFY(!p.visible(QStringLiteral("history")));
        QCOMPARE(p.part<HistoryToggle>(QStringLiteral("historyToggle"))->text(),
                 QStringLiteral("Riwayat password (1)"));

        // Coming back to the first one does not bring the flags back.
        p.detail->setEntry(edited);
        QVERIFY(!p.detail->isPasswordShown());
        QVERIFY(!p.detail->isHistoryExpanded());
    }

    void historyRowsShowEarlierPasswordsInFull() {
        Pane p;
        // Counts back from the vault's clock, the one the entries made by make() are dated by too.
        const auto daysAgo = [&p](int days) { return p.vault.now.addUsecs(-days * usecsPerDay); };
        // Each edit moves the replaced password into the history with the time of that edit:
        // "pertama" ends 40 days ago and "kedua" 5 days ago. The current password is not part of
        // the history.
        const Entry entry =
            Entry::create({.title = QStringLiteral("Gmail"), .password = QStringLiteral("pertama")},
                          daysAgo(100))
                .edit({.password = QStringLiteral("kedua")}, daysAgo(40))
                .edit({.password = strongPassword}, daysAgo(5));
        p.show(entry);
        QVERIFY(!p.visible(QStringLiteral("history")));
        QTest::mouseClick(p.part<HistoryToggle>(QStringLiteral("historyToggle")), Qt::LeftButton);
        QVERIFY(p.visible(QStringLiteral("history")));
        // The result follows the order of the child widgets, so the indexes below also check that
        // the latest replaced password comes first.
        const auto rows = p.detail->findChildren<FieldRow *>(QStringLiteral("historyRow"));
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0]->findChild<SelectableText *>()->text() == QStringLiteral("kedua"));
        QVERIFY(rows[1]->findChild<SelectableText *>()->text() == QStringLiteral("pertama"));
        // Each was in use until the next one replaced it.
        QCOMPARE(rows[0]->findChild<ThemedLabel *>(QStringLiteral("historyUntil"))->text(),
                 QStringLiteral("dipakai sampai 5 hari lalu"));
        // Forty days are told in whole months, so they read as one month.
        QCOMPARE(rows[1]->findChild<ThemedLabel *>(QStringLiteral("historyUntil"))->text(),
                 QStringLiteral("dipakai sampai 1 bulan lalu"));
        QVERIFY(!rows[0]->hasDivider());
        QVERIFY(rows[1]->hasDivider());
        QTest::mouseClick(p.part<HistoryToggle>(QStringLiteral("historyToggle")), Qt::LeftButton);
        QVERIFY(!p.visible(QStringLiteral("history")));
    }

    // An address without a scheme gets https, and one with http or https and a host is opened as
    // it is. Anything else opens nothing, and a plain http address is not turned into https.
    void openInTheBrowser_data() {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("opened"); // empty: nothing is opened
        QTest::newRow("bare host")
            << QStringLiteral("bca.co.id") << QStringLiteral("https://bca.co.id");
        QTest::newRow("host and path")
            << QStringLiteral("github.com/login") << QStringLiteral("https://github.com/login");
        QTest::newRow("https as stored") << QStringLiteral("https://mail.google.com/")
                                         << QStringLiteral("https://mail.google.com/");
        QTest::newRow("http as stored") << QStringLiteral("http://192.168.1.1:8080/admin")
                                        << QStringLiteral("http://192.168.1.1:8080/admin");
        // QUrl writes scheme and host in lower case, so this equals the expected URL although the
        // text differs.
        QTest::newRow("upper-case scheme")
            << QStringLiteral("HTTPS://Example.com") << QStringLiteral("https://example.com");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("custom scheme") << QStringLiteral("steam://run/440") << QString();
        QTest::newRow("ftp") << QStringLiteral("ftp://files.example.com") << QString();
        QTest::newRow("unparsable") << QStringLiteral("https://exa mple.com") << QString();
        QTest::newRow("no host") << QStringLiteral("https://") << QString();
        // The tap insists on a visible button, so this row also shows that a website of blanks
        // keeps its row, unlike notes made of white space.
        QTest::newRow("blanks") << QStringLiteral("   ") << QString();
    }

    void openInTheBrowser() {
        QFETCH(QString, website);
        QFETCH(QString, opened);
        Pane p;
        p.show(p.make(QStringLiteral("Situs"), QString(), QString(), website));
        QCOMPARE(p.part<AppIconButton>(QStringLiteral("open"))->toolTip(),
                 QStringLiteral("Buka di browser"));
        p.tap(QStringLiteral("open"));
        if (opened.isEmpty()) {
            // Comparing with an empty list, rather than checking isEmpty(), prints the opened URL
            // if there is one.
            QCOMPARE(p.opened, QList<QUrl>());
        } else {
            QCOMPARE(p.opened.size(), 1);
            QCOMPARE(p.opened[0], QUrl(opened));
        }
    }

    void footerTellsOfTheBreachLookup_data() {
        QTest::addColumn<int>("breachCount"); // -1: never looked up
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QStringList>("pills");
        // The times follow from the test below: changed two hours and created five days before the
        // vault's clock.
        const QString base = QStringLiteral("Password diubah 2 jam lalu · dibuat 5 hari lalu");
        // Zero is a result and differs from no lookup at all: only zero adds the sentence to the
        // footer. A positive count leaves the footer alone and shows the "Bocor" pill instead.
        QTest::newRow("found in none")
            << 0 << base + QStringLiteral(" · tidak ditemukan di data bocor") << QStringList();
        QTest::newRow("never looked up") << -1 << base << QStringList();
        QTest::newRow("found 3 times") << 3 << base << QStringList{QStringLiteral("Bocor")};
    }

    void footerTellsOfTheBreachLookup() {
        QFETCH(int, breachCount);
        QFETCH(QString, footer);
        QFETCH(QStringList, pills);
        Pane p;
        // Strong, used by no other entry and changed recently, so a breach is the one issue that
        // can produce a pill here.
        Entry entry = p.make(QStringLiteral("Shopee"), QString(), strongPassword);
        entry.createdAt = p.vault.now.addUsecs(-5 * usecsPerDay);
        entry.passwordChangedAt = p.vault.now.addUsecs(-2 * usecsPerHour);
        if (breachCount >= 0)
            entry.breachCount = breachCount;
        p.show(entry);
        QCOMPARE(p.part<ThemedLabel>(QStringLiteral("footer"))->text(), footer);
        QCOMPARE(p.part<PillFlow>(QStringLiteral("issues"))->labels(), pills);
        QCOMPARE(p.visible(QStringLiteral("issuesSection")), !pills.isEmpty());
    }

    void issuePillsInReportOrderAndColour() {
        Pane p;
        // Built to raise all four issues at once: "abc" is weak, the second entry uses it too, 400
        // days is more than a year, and the breach count is above zero.
        Entry flagged = p.make(QStringLiteral("Lama"), QString(), QStringLiteral("abc"));
        flagged.passwordChangedAt = p.vault.now.addUsecs(-400 * usecsPerDay);
        flagged.breachCount = 12;
        // Stored before the flagged entry is shown, so the vault already holds the twin when the
        // pane looks for reuse.
        awaitTask(p.vault.controller->upsert(
            p.make(QStringLiteral("Kembar"), QString(), QStringLiteral("abc"))));
        p.show(flagged);
        auto *flow = p.part<PillFlow>(QStringLiteral("issues"));
        QCOMPARE(flow->labels(),
                 (QStringList{QStringLiteral("Lemah"), QStringLiteral("Dipakai ulang"),
                              QStringLiteral("Lebih dari 1 tahun"), QStringLiteral("Bocor")}));
        const AppColors colors = AppColors::of(p.detail);
        const auto pills = flow->findChildren<Pill *>();
        QCOMPARE(pills.size(), 4);
        // Age is the only one of the four that is a mere warning; the other three are drawn in the
        // danger colour.
        for (const Pill *pill : pills)
            QCOMPARE(pill->color(), pill->label() == QStringLiteral("Lebih dari 1 tahun")
                                        ? colors.warning
                                        : colors.danger);
        QVERIFY(p.visible(QStringLiteral("weakHint")));

        // Where they do not fit in one line they wrap onto further lines.
        const int oneLine = flow->heightForWidth(1000);
        QCOMPARE(oneLine, pills.first()->sizeHint().height());
        // At 120 pixels the four pills need at least three lines. The gaps between lines add to
        // the height, hence "at least" and not an exact multiple.
        QVERIFY(flow->heightForWidth(120) >= 3 * oneLine);
    }

    void notesShownOnlyWhenNotBlank_data() {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("white space only") << QStringLiteral("  \n\t \n") << false;
        // White space decides only whether the section is shown; the text itself appears
        // untrimmed, with its blanks and line break.
        QTest::newRow("text with white space")
            << QStringLiteral("  PIN kartu di laci\nlantai 2 ") << true;
    }

    void notesShownOnlyWhenNotBlank() {
        QFETCH(QString, notes);
        QFETCH(bool, shown);
        Pane p;
        p.show(p.make(QStringLiteral("Kantor"), QString(), QString(), QString(), notes));
        QCOMPARE(p.visible(QStringLiteral("notesSection")), shown);
        if (shown)
            QCOMPARE(p.part<SelectableText>(QStringLiteral("notes"))->text(), notes);
    }

    // One password for each of four grades: the hint belongs to the two lower ones and is gone
    // from "strong" upwards.
    void weakPasswordHint_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("hint");
        QTest::newRow("very weak") << QStringLiteral("sayang123") << true;
        QTest::newRow("weak") << QStringLiteral("kucingku") << true;
        QTest::newRow("strong") << QStringLiteral("Kucing-Oren7") << false;
        QTest::newRow("very strong") << strongPassword << false;
    }

    void weakPasswordHint() {
        QFETCH(QString, password);
        QFETCH(bool, hint);
        Pane p;
        p.show(p.make(QStringLiteral("Forum"), QString(), password));
        QCOMPARE(p.visible(QStringLiteral("weakHint")), hint);
        if (hint)
            QCOMPARE(
                p.part<QWidget>(QStringLiteral("weakHint"))->findChild<WarningNote *>()->text(),
                QStringLiteral("Password ini mudah ditebak. Buka Edit, lalu klik ikon kilau "
                               "untuk membuat password acak yang kuat."));
    }

    void copiesGoThroughTheGuardWithAToast_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("username") << QStringLiteral("copyUsername")
                                  << QStringLiteral("budi@gmail.com") << QStringLiteral("Username");
        QTest::newRow("password") << QStringLiteral("copyPassword") << strongPassword
                                  << QStringLiteral("Password");
        // The test gives the entry a single earlier password, so the name "copyHistory" finds
        // exactly one button.
        QTest::newRow("earlier password")
            << QStringLiteral("copyHistory") << QStringLiteral("lama-sekali")
            << QStringLiteral("Password lama");
    }

    void copiesGoThroughTheGuardWithAToast() {
        QFETCH(QString, button);
        QFETCH(QString, value);
        QFETCH(QString, label);
        Pane p;
        // A marker that must survive the copy: if the pane wrote to Qt's clipboard itself, the
        // last check would find the secret here.
        QGuiApplication::clipboard()->setText(QStringLiteral("unchanged"));
        p.show(withHistory(
            p.make(QStringLiteral("Gmail"), QStringLiteral("budi@gmail.com"), strongPassword),
            {QStringLiteral("lama-sekali")}, p.vault.now));
        // Needed for the "earlier password" row, whose button is visible only in the expanded
        // history; it does no harm to the others.
        QTest::mouseClick(p.part<HistoryToggle>(QStringLiteral("historyToggle")), Qt::LeftButton);
        p.tap(button);
        QTRY_COMPARE(p.toast(), label + copiedSuffix);
        QVERIFY(p.host.clipboardText() == value);
        // One tap must reach the host once, not twice.
        QCOMPARE(p.host.argumentsOf(QStringLiteral("copySecret")).size(), 1);
        // Only through the host, never the toolkit's clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("unchanged"));
    }

    void aFailedCopyShowsNoToast() {
        Pane p;
        // Set before the tap, so that the copy request is answered with an error.
        p.host.answer(QStringLiteral("copySecret"),
                      MethodReply::error(QStringLiteral("clipboard"),
                                         QStringLiteral("Could not open the clipboard")));
        p.show(p.make(QStringLiteral("Gmail"), QStringLiteral("budi"), strongPassword));
        p.tap(QStringLiteral("copyPassword"));
        QTRY_COMPARE(p.host.argumentsOf(QStringLiteral("copySecret")).size(), 1);
        // A toast that must not appear cannot be waited for. The request is first seen at the
        // host, then 50 ms give a wrong toast time to show up.
        QTest::qWait(50);
        QCOMPARE(p.toast(), QString());
    }

    void aPaneGoneBeforeTheCopyEndsShowsNoToast() {
        Pane p;
        p.show(p.make(QStringLiteral("Gmail"), QStringLiteral("budi"), strongPassword));
        // Held before the tap, so the copy is certain to be still under way when the pane is
        // deleted.
        p.host.holdReplies();
        p.tap(QStringLiteral("copyUsername"));
        QTRY_COMPARE(p.host.argumentsOf(QStringLiteral("copySecret")).size(), 1);
        // Deleting a child takes it out of its parent, so the window will not delete it again.
        // From here on p.detail dangles, and only helpers that search the screen may be used.
        delete p.detail;
        p.host.release();
        QTest::qWait(50);
        QCOMPARE(p.toast(), QString());
    }

    void aSelectedPasswordIsCopiedThroughTheGuard() {
        Pane p;
        QGuiApplication::clipboard()->setText(QStringLiteral("unchanged"));
        p.show(p.make(QStringLiteral("Gmail"), QString(), strongPassword));
        p.tap(QStringLiteral("reveal"));
        // Copying with the keyboard takes another way than the copy button, but must end in the
        // same guard, with the same toast.
        auto *text = p.part<SelectableText>(QStringLiteral("password"));
        text->setFocus();
        text->selectAll();
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(p.toast(), QStringLiteral("Password") + copiedSuffix);
        QVERIFY(p.host.clipboardText() == strongPassword);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("unchanged"));
        // Where the platform has a selection clipboard, as X11 does, merely selecting text usually
        // fills it; the password must not get there either.
        if (QGuiApplication::clipboard()->supportsSelection())
            QVERIFY(QGuiApplication::clipboard()->text(QClipboard::Selection) != strongPassword);
    }

    void favouriteToggles() {
        Pane p;
        const Entry entry = p.show(p.make(QStringLiteral("GitHub"), QStringLiteral("octo")));
        auto *star = p.part<AppIconButton>(QStringLiteral("favorite"));
        QCOMPARE(star->toolTip(), QStringLiteral("Jadikan favorit"));
        QCOMPARE(star->icon(), QStringLiteral("star"));
        p.tap(QStringLiteral("favorite"));
        // The flag is read from the vault, as the toggle has to be stored and not only drawn. The
        // star is checked right after without another setEntry, so the pane must follow the change
        // by itself.
        QTRY_VERIFY(p.vault.controller->byId(entry.id)->favorite);
        QCOMPARE(star->toolTip(), QStringLiteral("Hapus dari favorit"));
        QCOMPARE(star->icon(), QStringLiteral("star-filled"));
        QCOMPARE(star->iconColor(), AppColors::of(p.detail).warning);
        p.tap(QStringLiteral("favorite"));
        QTRY_VERIFY(!p.vault.controller->byId(entry.id)->favorite);
        QCOMPARE(star->toolTip(), QStringLiteral("Jadikan favorit"));
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Batal") << QStringLiteral("Batal") << false;
        // Not a button label: the test turns this value into a key press.
        QTest::newRow("Escape") << QStringLiteral("escape") << false;
        QTest::newRow("Hapus") << QStringLiteral("Hapus") << true;
    }

    void deleteAsksFirst() {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        Pane p;
        const Entry entry = p.show(p.make(QStringLiteral("GitHub"), QStringLiteral("octo")));
        QCOMPARE(p.part<AppIconButton>(QStringLiteral("delete"))->toolTip(),
                 QStringLiteral("Hapus"));
        p.tap(QStringLiteral("delete"));
        DialogOverlay *dialog = p.dialog();
        QVERIFY(dialog);
        QStringList texts;
        // Gathers every themed label of the dialog in child order, so an additional or missing
        // text fails the comparison as well.
        for (const ThemedLabel *label : dialog->findChildren<ThemedLabel *>())
            texts.append(label->text());
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("Hapus \"GitHub\"?"),
                              QStringLiteral("Entri ini akan dihapus permanen dari vault.")}));
        // The key goes to whatever holds the focus, so this also checks that the open dialog has
        // taken it.
        if (answer == QStringLiteral("escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(buttonLabelled(dialog, answer), Qt::LeftButton);
        QTRY_COMPARE(p.deleted, deleted ? 1 : 0);
        // When nothing should be deleted, the check above passes at once, so the wait gives a late
        // call time to arrive. After "Hapus" it shows that the callback does not run a second
        // time.
        QTest::qWait(20);
        QCOMPARE(p.deleted, deleted ? 1 : 0);
        QCOMPARE(p.vault.controller->byId(entry.id).has_value(), !deleted);
    }

    void editStoresTheEditedEntry() {
        Pane p;
        const Entry entry =
            p.show(p.make(QStringLiteral("GitHub"), QStringLiteral("octo"), strongPassword));
        // Revealed before the edit, for the last check: saving keeps the id, so the password must
        // stay shown.
        p.tap(QStringLiteral("reveal"));
        p.tap(QStringLiteral("edit"));
        DialogOverlay *dialog = p.dialog();
        QVERIFY(dialog);
        // Searched from the dialog, since the pane has a child named "title" too.
        auto *title = dialog->findChild<AppTextField *>(QStringLiteral("title"));
        QCOMPARE(title->text(), QStringLiteral("GitHub"));
        title->clear();
        // Keys go to the inner editor, not to the field around it.
        QTest::keyClicks(title->editor(), QStringLiteral("GitHub Kantor"));
        QTest::mouseClick(buttonLabelled(dialog, QStringLiteral("Simpan")), Qt::LeftButton);
        QTRY_COMPARE(p.vault.controller->byId(entry.id)->title, QStringLiteral("GitHub Kantor"));
        // The test never calls setEntry after saving; the pane has to take over the stored entry
        // itself.
        QTRY_COMPARE(p.part<ElidedLabel>(QStringLiteral("title"))->text(),
                     QStringLiteral("GitHub Kantor"));
        QVERIFY(p.detail->isPasswordShown());
    }

    void editClosedWithoutSavingChangesNothing() {
        Pane p;
        const Entry entry = p.show(p.make(QStringLiteral("GitHub"), QStringLiteral("octo")));
        p.tap(QStringLiteral("edit"));
        DialogOverlay *dialog = p.dialog();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<AppTextField *>(QStringLiteral("title"))->editor(),
                         QStringLiteral(" baru"));
        QTest::mouseClick(buttonLabelled(dialog, QStringLiteral("Batal")), Qt::LeftButton);
        // Waits until the overlay object is gone, so that the comparison comes after the dialog
        // has ended.
        QTRY_VERIFY(!p.dialog());
        // Compares the whole entry, not just the title, with the one that was stored.
        QVERIFY(p.vault.controller->byId(entry.id) == entry);
    }

    // The "Kode 2FA" row stands after "Password", shows the code of the vault's clock in two
    // groups with the seconds left, and moves on at the period's end by itself.
    void theTotpRowFollowsTheClock() {
        Pane p;
        // RFC 6238's SHA-1 seed, one second before the end of a period.
        p.vault.now = DateTime::fromUsecsSinceEpoch(1111111109LL * 1'000'000 + 990'000);
        Entry entry = p.make(QStringLiteral("Bank"), QStringLiteral("ana"), strongPassword,
                             QStringLiteral("bank.example"));
        // Names no algorithm, digits or period, so the usual defaults apply: SHA-1, six digits, 30
        // seconds.
        entry.totp = QStringLiteral("otpauth://totp/Bank?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
        p.show(entry);
        auto *row = p.part<TotpRow>(QStringLiteral("totpRow"));
        QVERIFY(row && row->isVisibleTo(p.detail));
        QVERIFY(row->hasDivider());
        QVERIFY(p.part<FieldRow>(QStringLiteral("websiteRow"))->hasDivider());
        // Only direct children, in the order they were added to the box, so neighbouring indexes
        // mean neighbouring rows.
        const QList<FieldRow *> rows = p.part<FieldBox>(QStringLiteral("fields"))
                                           ->findChildren<FieldRow *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(rows.indexOf(row),
                 rows.indexOf(p.part<FieldRow>(QStringLiteral("passwordRow"))) + 1);
        QCOMPARE(row->codeText(), QStringLiteral("081 804"));
        QCOMPARE(row->countdownText(), QStringLiteral("· 1 dtk"));
        auto *countdown = p.part<ThemedLabel>(QStringLiteral("totpCountdown"));
        // Compares which member of AppColors the label uses, not a colour value, so the check
        // holds in any theme.
        QCOMPARE(countdown->role(), &AppColors::warning);
        QCOMPARE(p.part<ThemedLabel>(QStringLiteral("totpCode"))->font().family(),
                 QStringLiteral("Consolas"));

        // Now in the period that ends at 1111111140, so 29 seconds are left. Only the clock is
        // moved and setEntry is not called: the row has to notice by its own timer, hence the
        // wait.
        p.vault.now = DateTime::fromUsecsSinceEpoch(1111111111LL * 1'000'000);
        QTRY_COMPARE(row->codeText(), QStringLiteral("050 471"));
        QCOMPARE(row->countdownText(), QStringLiteral("· 29 dtk"));
        QCOMPARE(countdown->role(), &AppColors::textMuted);
        // The same object as before: the row updates its texts in place and is not rebuilt.
        QCOMPARE(p.part<TotpRow>(QStringLiteral("totpRow")), row);

        p.tap(QStringLiteral("copyTotp"));
        QTRY_COMPARE(p.toast(), QStringLiteral("Kode 2FA disalin · dihapus dalam 30 detik"));
        // The copied code has no blank between the groups but keeps its leading zero.
        QCOMPARE(p.host.clipboardText(), QStringLiteral("050471"));

        // Same id, now without a secret: the row is only hidden, so the pointer taken earlier is
        // still used for the check.
        entry.totp.clear();
        p.show(entry);
        QVERIFY(!row->isVisibleTo(p.detail));
    }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestEntryDetail)
#include "test_entry_detail.moc"
