/*
 * Checks the password health screen on top of a working VaultController whose breach lookups are
 * answered by a server inside the test. A test fills a HealthVault with entries of chosen
 * password, age and breach count, opens the view in a Shown and compares score, cards, list and
 * button. For a breach check it sets the server's handler before it clicks the button; the answers
 * end up in the controller's entries, and the view shows them from there. The controller runs the
 * check, so it goes on when a view is deleted and a later view can pick it up. The vault is
 * declared before the Shown that refers to its controller and so outlives it.
 */
#include "loopback_http_server.h"
#include "ui/ui_vault.h"

#include "ui/controls/app_button.h"
#include "ui/controls/themed_label.h"
#include "ui/controls/toast.h"
#include "ui/screens/health_flagged_list.h"
#include "ui/screens/health_view.h"
#include "ui/shell/app_style.h"

#include "core/health.h"
#include "core/password_tools.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;
using namespace sepal;
using namespace sepal::test;
using sepal::health_view_detail::entryIdRole;
using sepal::health_view_detail::issueLabelsRole;
using sepal::health_view_detail::usernameRole;
using Server = LoopbackHttpServer;

namespace {

// The same text is expected for both failing statuses, 503 and 429.
const QString failedToast = QStringLiteral("Gagal terhubung. Periksa koneksi internet.");
// Expected colours come from the light palette, so the comparisons hold as long as the view is
// drawn with that one.
const AppColors &colors = AppColors::light();

// Upper case matters: the prefix of a request is compared with these 40 digits byte by byte.
QByteArray sha1Hex(const QString &text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
}

// A padded range service that knows how often some passwords were breached, answering each
// request after `delay`.
Server::Handler rangeService(QMap<QString, int> breached, std::chrono::milliseconds delay) {
    // Both values are captured by copy because the server calls the handler long after this
    // function has returned.
    return [breached, delay](const Server::Request &request) {
        // Turns /range/ABCDE into ABCDE. The target must be at least as long as /range/, since
        // sliced() does not allow a position past the end.
        const QByteArray prefix = request.target.sliced(QByteArray("/range/").size());
        // Present in each answer, so a password without breaches still gets a body with a line in
        // it, just none that carries its own suffix.
        QByteArray body = "0018A45C4D1DEF81644B54AB7F969B88D65:3\r\n";
        for (auto it = breached.cbegin(); it != breached.cend(); ++it) {
            // A request names the first five digits of a hash, and the answer lists the remaining
            // 35 with a count. The full hash is built here to find which chosen passwords fall
            // under the prefix; the client has to pick out its own suffix.
            const QByteArray hash = sha1Hex(it.key());
            if (hash.startsWith(prefix))
                body += hash.sliced(5) + ':' + QByteArray::number(it.value()) + "\r\n";
        }
        Server::Response response{200, body};
        // Stretches a check so that a test can look at it, or delete the view, while it is still
        // running.
        response.delay = delay;
        return response;
    };
}

// An unlocked vault whose breach lookups go to a loopback server.
struct HealthVault {
    // The order of the members matters. The server and the folder exist before the controller is
    // given their address and path, and as members are destroyed in reverse, the controller goes
    // before both.
    Server server;
    TempVaultDir dir;
    // Taken once and handed out by the clock, so ages are counted from one fixed moment however
    // long a test runs.
    DateTime now = DateTime::fromQDateTime(QDateTime::currentDateTime());
    std::unique_ptr<VaultController> controller;

    HealthVault() {
        VaultControllerOptions options;
        options.store = VaultStore([path = dir.path()] { return path; });
        // The clock reads the member through this, so a HealthVault has to stay where it was
        // built.
        options.clock = [this] { return now; };
        options.kdfFactory = TestVault::quickKdf;
        options.breachLookup = BreachLookup(server.baseUrl(), 5s);
        controller = std::make_unique<VaultController>(std::move(options));
        // Both steps are awaited in this order, so the constructor returns with a vault that add()
        // can write to.
        QCoro::waitFor(controller->init());
        QCoro::waitFor(controller->create(goodPassword));
    }

    // An age of 0 means changed just now, while 400 days is past the one-year limit. No breach
    // count means never checked, which is different from 0, checked and not found.
    Entry make(const QString &title, const QString &password, int ageDays = 0,
               std::optional<int> breaches = std::nullopt) const {
        Entry entry = Entry::create({.title = title,
                                     .username = title.toLower() + QStringLiteral("@mail.example"),
                                     .password = password},
                                    now);
        // Widened before multiplying: 400 days are about 34,560,000,000,000 microseconds, far more
        // than an int holds.
        entry.passwordChangedAt = now.addUsecs(-qint64(ageDays) * usecsPerDay);
        entry.breachCount = breaches;
        return entry;
    }

    void add(const QList<Entry> &entries) { QCoro::waitFor(controller->addAll(entries)); }

    // Gives nothing both for an unchecked entry and for an unknown title, so a test that expects
    // nothing must spell the title right. With equal titles the first entry counts.
    std::optional<int> breachCountOf(const QString &title) const {
        for (const Entry &entry : controller->entries())
            if (entry.title == title)
                return entry.breachCount;
        return std::nullopt;
    }
};

// The view as the home screen shows it, recording the entries it asks to open.
struct Shown {
    QWidget window;
    // Owned by the window. The QPointer turns null when the view is deleted, which lets a test
    // delete it and then ask whether it is gone.
    QPointer<HealthView> view;
    QStringList opened;

    explicit Shown(VaultController &controller) {
        // The callback writes to this object, so a Shown must not move; the test that needs to end
        // one early keeps it on the heap.
        view = new HealthView(
            controller, [this](const QString &id) { opened.append(id); }, &window);
        window.resize(910, 900);
        view->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    AppButton *button() const { return view->breachButton(); }

    QStringList toasts() const {
        QStringList shown;
        for (Toast *toast : window.findChildren<Toast *>())
            if (!toast->isClosing())
                shown.append(toast->message());
        return shown;
    }

    // Reads the list's model rather than the painted rows, so rows scrolled out of sight are
    // included. Data a row does not have becomes an empty string, and positions still match the
    // rows.
    QStringList column(int role) const {
        QStringList values;
        const QAbstractItemModel *model = view->flaggedList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            values.append(model->index(row, 0).data(role).toString());
        return values;
    }

    QList<QStringList> pills() const {
        QList<QStringList> rows;
        const QAbstractItemModel *model = view->flaggedList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows.append(model->index(row, 0).data(issueLabelsRole).toStringList());
        return rows;
    }

    // A point near the corner stays on the button while its label, and perhaps its width, changes.
    // The click is sent to an inactive button as well, which the test of the empty vault makes use
    // of.
    void clickButton() { QTest::mouseClick(button(), Qt::LeftButton, {}, QPoint(6, 6)); }
};

// Every distinct label the breach button shows, polled at each turn of the event loop.
struct LabelRecorder {
    QTimer poll;
    QStringList labels;

    // The button must outlive the recorder, since the timer keeps reading it. Declaring the
    // recorder after the Shown takes care of that.
    explicit LabelRecorder(AppButton *button) {
        // An interval of 0 fires whenever the event loop has handled its pending events, so
        // short-lived labels are seen too.
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [this, button] {
            const QString label =
                button->label() + (button->isLoading() ? QStringLiteral(" [busy]") : QString());
            // Compared with the last label alone: repeats in a row are dropped, but a label that
            // comes back later is recorded again, as the resting label is at the end of a check.
            if (labels.isEmpty() || labels.last() != label)
                labels.append(label);
        });
        poll.start();
    }
};

// What a screen reader reads of the painted score.
QString spokenScore(const HealthView *view) {
    // The score is painted, so no label can be asked for it. This goes through the accessible
    // interfaces of the view's children and returns the first static text whose name starts with
    // Skor, or an empty string if there is none.
    for (QWidget *widget : view->findChildren<QWidget *>()) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
        if (node && node->role() == QAccessible::StaticText &&
            node->text(QAccessible::Name).startsWith(QStringLiteral("Skor")))
            return node->text(QAccessible::Name);
    }
    return {};
}

} // namespace

// Each test makes its own vault and server, so entries, handlers and counted requests do not carry
// over from one to the next.
class TestHealthView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppStyle::install(); }

    void aVaultWithoutPasswords_data() {
        QTest::addColumn<int>("emptyEntries");
        QTest::newRow("empty vault") << 0;
        QTest::newRow("only empty passwords") << 2;
    }

    void aVaultWithoutPasswords() {
        QFETCH(int, emptyEntries);
        HealthVault vault;
        QList<Entry> entries;
        // Two equal, empty passwords, 800 days old, would count as weak, reused and old if the
        // report took them in. The zeros expected below show that entries without a password are
        // left out.
        for (int i = 0; i < emptyEntries; ++i)
            entries.append(vault.make(QStringLiteral("Kosong %1").arg(i), QString(), 800));
        vault.add(entries);
        Shown shown(*vault.controller);

        QCOMPARE(shown.view->scoreText(), QStringLiteral("100"));
        QCOMPARE(shown.view->scoreColor(), colors.success);
        for (const Issue issue : {Issue::weak, Issue::reused, Issue::old, Issue::breached}) {
            QCOMPARE(shown.view->statCount(issue)->text(), QStringLiteral("0"));
            QCOMPARE(shown.view->statCount(issue)->color(), colors.textFaint);
        }
        QVERIFY(shown.view->noPasswordsText()->isVisible());
        QCOMPARE(shown.view->noPasswordsText()->text(),
                 QStringLiteral("Belum ada password di vault."));
        QVERIFY(!shown.view->allGoodRow()->isVisible());
        QVERIFY(!shown.view->flaggedList()->isVisible());
        QCOMPARE(shown.button()->label(), QStringLiteral("Cek kebocoran"));
        QVERIFY(!shown.button()->isActive());
        // Clicks the inactive button on purpose: neither a check nor a request may come of it.
        shown.clickButton();
        QVERIFY(!shown.view->progress());
        QVERIFY(vault.server.requests().isEmpty());
    }

    void aHealthyVaultShowsTheCheckRow() {
        HealthVault vault;
        vault.add({vault.make(QStringLiteral("Bank"), generatePassword()),
                   vault.make(QStringLiteral("Mail"), generatePassphrase(5))});
        Shown shown(*vault.controller);
        QCOMPARE(shown.view->scoreText(), QStringLiteral("100"));
        QVERIFY(shown.view->allGoodRow()->isVisible());
        const auto texts = shown.view->allGoodRow()->findChildren<ThemedLabel *>();
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first()->text(), QStringLiteral("Semua password dalam kondisi baik."));
        QCOMPARE(texts.first()->color(), colors.textMuted);
        QVERIFY(!shown.view->noPasswordsText()->isVisible());
        QVERIFY(!shown.view->flaggedHeading()->isVisible());
        QVERIFY(!shown.view->flaggedList()->isVisible());
        QVERIFY(shown.button()->isActive());
    }

    void flaggedLoginsComeWorstFirstWithTheirPills() {
        HealthVault vault;
        const QString strong = generatePassword();
        // Bank and Zeta share abc, so both are weak and reused, and Bank is also 400 days old.
        // Kopi is merely old, Mail has a stored breach count of 3, and Alpha has no issue and must
        // not be listed. That makes 3, 2, 1 and 1 pills, in the order expected below.
        vault.add({vault.make(QStringLiteral("Alpha"), generatePassword()),
                   vault.make(QStringLiteral("Bank"), QStringLiteral("abc"), 400),
                   vault.make(QStringLiteral("Kopi"), generatePassword(), 400),
                   vault.make(QStringLiteral("Mail"), strong, 0, 3),
                   vault.make(QStringLiteral("Zeta"), QStringLiteral("abc"))});
        Shown shown(*vault.controller);

        QCOMPARE(shown.column(Qt::DisplayRole),
                 (QStringList{QStringLiteral("Bank"), QStringLiteral("Zeta"),
                              QStringLiteral("Kopi"), QStringLiteral("Mail")}));
        QCOMPARE(shown.column(usernameRole).first(), QStringLiteral("bank@mail.example"));
        QCOMPARE(shown.pills(),
                 (QList<QStringList>{{QStringLiteral("Lemah"), QStringLiteral("Dipakai ulang"),
                                      QStringLiteral("Lebih dari 1 tahun")},
                                     {QStringLiteral("Lemah"), QStringLiteral("Dipakai ulang")},
                                     {QStringLiteral("Lebih dari 1 tahun")},
                                     {QStringLiteral("Bocor")}}));
        QCOMPARE(shown.view->flaggedHeading()->text(), QStringLiteral("Perlu diperbaiki (4)"));
        QVERIFY(shown.view->flaggedList()->isVisible());
        QVERIFY(!shown.view->allGoodRow()->isVisible());
        QVERIFY(!shown.view->noPasswordsText()->isVisible());

        // A card counts entries, and an entry counts on each card it belongs to: 2 + 2 + 2 + 1 = 7
        // equals the number of pills, while the heading says 4. Age is a warning; the other three
        // are shown as danger.
        const QList<std::tuple<Issue, QString, QColor>> cards{
            {Issue::weak, QStringLiteral("2"), colors.danger},
            {Issue::reused, QStringLiteral("2"), colors.danger},
            {Issue::old, QStringLiteral("2"), colors.warning},
            {Issue::breached, QStringLiteral("1"), colors.danger}};
        for (const auto &[issue, count, color] : cards) {
            QCOMPARE(shown.view->statCount(issue)->text(), count);
            QCOMPARE(shown.view->statCount(issue)->color(), color);
        }
    }

    void aClickOnARowOpensItsEntry() {
        HealthVault vault;
        const Entry weak = vault.make(QStringLiteral("Bank"), QStringLiteral("abc"));
        const Entry old = vault.make(QStringLiteral("Kopi"), generatePassword(), 400);
        vault.add({weak, old});
        Shown shown(*vault.controller);
        QListView *list = shown.view->flaggedList();
        // Fixes which entry is in which row, so that the click on row 1 below is known to mean the
        // old one.
        QCOMPARE(shown.column(entryIdRole), (QStringList{weak.id, old.id}));
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(shown.opened, QStringList{old.id});
        QCOMPARE(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
    }

    void aChangeOfTheVaultIsShownAtOnce() {
        HealthVault vault;
        vault.add({vault.make(QStringLiteral("Bank"), generatePassword())});
        Shown shown(*vault.controller);
        QVERIFY(shown.view->allGoodRow()->isVisible());
        QCOMPARE(spokenScore(shown.view), QStringLiteral("Skor kesehatan 100 dari 100"));
        QCoro::waitFor(vault.controller->upsert(
            vault.make(QStringLiteral("Wifi"), QStringLiteral("12345678"))));
        // Read without waiting, so the view must be up to date by the time upsert has finished.
        QCOMPARE(shown.column(Qt::DisplayRole), QStringList{QStringLiteral("Wifi")});
        // One good and one weak password: 70 fits a loss of 60 points for the weak one, spread
        // over two entries, 100 - 60 / 2.
        QCOMPARE(shown.view->scoreText(), QStringLiteral("70"));
        QCOMPARE(spokenScore(shown.view), QStringLiteral("Skor kesehatan 70 dari 100"));
        QVERIFY(!shown.view->allGoodRow()->isVisible());
    }

    // The rows lie on both sides of each limit: 80 is still success and 50 still a warning. Their
    // scores fit a mean loss with 100 points for a breached and 20 for an old password. For 79,
    // one breached and 16 old among 20 entries lose (100 + 320) / 20 = 21; for 49, ten breached
    // and one old lose (1000 + 20) / 20 = 51.
    void theScoreColourChangesAtEightyAndFifty_data() {
        QTest::addColumn<int>("breached");
        QTest::addColumn<int>("old");
        QTest::addColumn<int>("clean");
        QTest::addColumn<int>("score");
        QTest::addColumn<QColor>("color");
        QTest::newRow("80") << 0 << 1 << 0 << 80 << colors.success;
        QTest::newRow("79") << 1 << 16 << 3 << 79 << colors.warning;
        QTest::newRow("50") << 1 << 0 << 1 << 50 << colors.warning;
        QTest::newRow("49") << 10 << 1 << 9 << 49 << colors.danger;
    }

    void theScoreColourChangesAtEightyAndFifty() {
        QFETCH(int, breached);
        QFETCH(int, old);
        QFETCH(int, clean);
        QFETCH(int, score);
        QFETCH(QColor, color);
        HealthVault vault;
        QList<Entry> entries;
        // Freshly generated passwords keep the entries from being weak or reused as well, which
        // would shift the score.
        for (int i = 0; i < breached; ++i)
            entries.append(vault.make(QStringLiteral("Bocor %1").arg(i), generatePassword(), 0, 7));
        for (int i = 0; i < old; ++i)
            entries.append(vault.make(QStringLiteral("Lama %1").arg(i), generatePassword(), 400));
        for (int i = 0; i < clean; ++i)
            entries.append(vault.make(QStringLiteral("Baik %1").arg(i), generatePassword()));
        vault.add(entries);
        Shown shown(*vault.controller);
        QCOMPARE(shown.view->scoreText(), QString::number(score));
        QCOMPARE(shown.view->scoreColor(), color);
    }

    // Six entries hold five different passwords, because the last two share one. So five requests
    // are sent and the label counts to 5, while the toast, the card and the list speak of two
    // entries.
    void aCheckCountsUpItsProgressAndReportsTheBreaches() {
        HealthVault vault;
        QList<Entry> entries;
        for (int i = 0; i < 4; ++i)
            entries.append(vault.make(QStringLiteral("Akun %1").arg(i), generatePassword()));
        entries.append(vault.make(QStringLiteral("Lama"), QStringLiteral("hunter2-lama")));
        entries.append(vault.make(QStringLiteral("Lama juga"), QStringLiteral("hunter2-lama")));
        vault.add(entries);
        // The 60 ms for each answer keep the steps apart, so that the recorder gets to see each
        // count.
        vault.server.setHandler(rangeService({{QStringLiteral("hunter2-lama"), 12}}, 60ms));
        Shown shown(*vault.controller);
        LabelRecorder recorder(shown.button());
        // The resting label has to be recorded before the click, or the expected list would lack
        // its first item.
        QTRY_VERIFY(!recorder.labels.isEmpty());

        shown.clickButton();
        // Read right after the click, before the event loop runs again: the button turns busy at
        // once and has no count yet.
        QCOMPARE(shown.button()->label(), QStringLiteral("Memeriksa…"));
        QVERIFY(shown.button()->isLoading());
        QTRY_COMPARE_WITH_TIMEOUT(shown.toasts(),
                                  QStringList{QStringLiteral("2 password ditemukan di data bocor")},
                                  10000);
        QTRY_VERIFY(!shown.view->progress());
        // Lets the recorder's timer fire once more, so that the label after the check is in the
        // list.
        QTest::qWait(20);

        QCOMPARE(recorder.labels,
                 (QStringList{
                     QStringLiteral("Cek kebocoran"), QStringLiteral("Memeriksa… [busy]"),
                     QStringLiteral("Memeriksa 1/5 [busy]"), QStringLiteral("Memeriksa 2/5 [busy]"),
                     QStringLiteral("Memeriksa 3/5 [busy]"), QStringLiteral("Memeriksa 4/5 [busy]"),
                     QStringLiteral("Memeriksa 5/5 [busy]"), QStringLiteral("Cek kebocoran")}));
        QCOMPARE(vault.server.requests().size(), 5);
        QCOMPARE(shown.view->statCount(Issue::breached)->text(), QStringLiteral("2"));
        QCOMPARE(shown.column(Qt::DisplayRole).size(), 2);
    }

    // Leaving the section mid-check and coming back shows the running check, and pressing the
    // button again then starts no second one: every password is asked once.
    void aViewShownAgainFollowsTheRunningCheck() {
        HealthVault vault;
        QList<Entry> entries;
        for (int i = 0; i < 4; ++i)
            entries.append(vault.make(QStringLiteral("Akun %1").arg(i), generatePassword()));
        vault.add(entries);
        // With 80 ms for each of four passwords, there is time to close one view and open another
        // before the check ends.
        vault.server.setHandler(rangeService({}, 80ms));
        auto first = std::make_unique<Shown>(*vault.controller);
        first->clickButton();
        // Waits until the count has reached 1, so the first view is closed in the middle of the
        // check and not before it began. Progress is tested first because it is empty when no
        // check runs.
        QTRY_VERIFY(vault.controller->breachCheckProgress() &&
                    vault.controller->breachCheckProgress()->first >= 1);
        first.reset();

        Shown again(*vault.controller);
        QVERIFY(again.button()->isLoading());
        QVERIFY(again.button()->label().startsWith(QStringLiteral("Memeriksa ")));
        again.clickButton();
        // Asked while a check may still be running, this has to join it: the server must have seen
        // four requests afterwards, not eight.
        QCoro::waitFor(vault.controller->checkBreaches());
        QCOMPARE(vault.server.requests().size(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(
            again.toasts(), QStringList{QStringLiteral("Tidak ada password yang bocor")}, 10000);
        QVERIFY(!again.button()->isLoading());
        // Zero, not an empty value: the results were stored although the view that started the
        // check is gone.
        QCOMPARE(vault.breachCountOf(QStringLiteral("Akun 0")), 0);
    }

    void aCheckWithoutBreachesSaysSo() {
        HealthVault vault;
        vault.add({vault.make(QStringLiteral("Bank"), generatePassword())});
        vault.server.setHandler(rangeService({}, 0ms));
        Shown shown(*vault.controller);
        shown.clickButton();
        QTRY_COMPARE(shown.toasts(), QStringList{QStringLiteral("Tidak ada password yang bocor")});
        QCOMPARE(vault.breachCountOf(QStringLiteral("Bank")), 0);
        QTRY_COMPARE(shown.button()->label(), QStringLiteral("Cek kebocoran"));
    }

    void aFailedCheckLeavesTheReportAsItWas_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("service error") << 503;
        QTest::newRow("rate limited") << 429;
    }

    void aFailedCheckLeavesTheReportAsItWas() {
        QFETCH(int, status);
        HealthVault vault;
        vault.add({vault.make(QStringLiteral("Bank"), generatePassword()),
                   vault.make(QStringLiteral("Wifi"), QStringLiteral("abc"))});
        // The first password is answered, the second fails.
        vault.server.setHandler([&vault, status](const Server::Request &) {
            // The request being answered is already in the list, so a size of 1 means the first
            // one. Its line X:1 belongs to no password and reports no breach.
            return Server::Response{vault.server.requests().size() == 1 ? 200 : status, "X:1\r\n"};
        });
        Shown shown(*vault.controller);
        const QString scoreBefore = shown.view->scoreText();
        shown.clickButton();
        QTRY_COMPARE(shown.toasts(), QStringList{failedToast});
        QTRY_COMPARE(shown.button()->label(), QStringLiteral("Cek kebocoran"));
        QVERIFY(!shown.button()->isLoading());
        QCOMPARE(shown.view->scoreText(), scoreBefore);
        QCOMPARE(shown.view->statCount(Issue::breached)->text(), QStringLiteral("0"));
        // The first password did get its answer, yet neither entry may have a count: results are
        // stored when the whole check succeeds or not at all.
        QCOMPARE(vault.breachCountOf(QStringLiteral("Bank")), std::nullopt);
        QCOMPARE(vault.breachCountOf(QStringLiteral("Wifi")), std::nullopt);
    }

    void aCheckThatOutlivesTheViewTouchesNothingOfIt() {
        HealthVault vault;
        vault.add({vault.make(QStringLiteral("Bank"), generatePassword()),
                   vault.make(QStringLiteral("Wifi"), QStringLiteral("abc"))});
        vault.server.setHandler(rangeService({{QStringLiteral("abc"), 4}}, 80ms));
        Shown shown(*vault.controller);
        shown.clickButton();
        // The request has arrived but its answer takes 80 ms, so the view is deleted while the
        // check is under way.
        QTRY_COMPARE(vault.server.requests().size(), 1);
        delete shown.view;
        // The controller still stores the results; nothing of the view is drawn or shown.
        QTRY_COMPARE(vault.breachCountOf(QStringLiteral("Wifi")), 4);
        QTest::qWait(50);
        QVERIFY(shown.toasts().isEmpty());
        // Null because the QPointer noticed the deletion; a plain pointer would still hold the old
        // address.
        QVERIFY(!shown.view);
    }
};

QTEST_MAIN(TestHealthView)
#include "test_health_view.moc"
