// The entry list's model: what a search keeps after the vault changed, whether the search came
// before the change, during it or after it. The tile: the "2FA" mark of an entry with a
// two-factor secret, beside the star and clear of the title.
#include "ui/screens/entry_list.h"
#include "ui/shell/theme.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace sepal;

namespace {

// "id:title:username" each; the list as the vault keeps it, sorted by title, followed by
// `fillers` entries that no search of these tests finds.
QList<Entry> entriesOf(const QStringList &specs, int fillers = 0) {
    QList<Entry> entries;
    for (const QString &spec : specs) {
        const QStringList parts = spec.split(u':');
        Entry entry;
        entry.id = parts.at(0);
        entry.title = parts.at(1);
        entry.username = parts.value(2);
        entries.append(entry);
    }
    for (int i = 0; i < fillers; ++i) {
        Entry entry;
        entry.id = QStringLiteral("f%1").arg(i);
        entry.title = QStringLiteral("Zz %1").arg(i, 5, 10, QChar(u'0'));
        entries.append(entry);
    }
    return entries;
}

QStringList shownTitles(const EntryListModel &model) {
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles.append(model.entryAt(row).title);
    return titles;
}

constexpr int tileWidth = 320;

// One tile as the list paints it, on the list's background.
QImage tileOf(const QString &title, bool favorite, bool twoFactor) {
    Entry entry;
    entry.id = QStringLiteral("a");
    entry.title = title;
    entry.username = QStringLiteral("ana");
    entry.favorite = favorite;
    if (twoFactor)
        entry.totp = QStringLiteral("otpauth://totp/Example?secret=JBSWY3DPEHPK3PXP");
    EntryListModel model;
    model.setEntries({entry});
    QImage image(tileWidth, EntryTileDelegate::tileHeight, QImage::Format_ARGB32);
    image.fill(AppColors::light().background);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    EntryTileDelegate().paint(&painter, option, model.index(0));
    return image;
}

// The columns in which two tiles differ, in order.
QList<int> differingColumns(const QImage &a, const QImage &b) {
    QList<int> columns;
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                columns.append(x);
                break;
            }
    return columns;
}

bool columnsBlank(const QImage &image, int from, int to) {
    const QRgb background = AppColors::light().background.rgb();
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background)
                return false;
    return true;
}

const QStringList before = {QStringLiteral("a:Alpha:ana"), QStringLiteral("b:Beta:bea"),
                            QStringLiteral("c:Gamma:gia")};

} // namespace

class TestEntryList : public QObject {
    Q_OBJECT
private slots:
    void aSearchFollowsTheChangedVault_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("fillers");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("expected");
        struct Change {
            const char *name;
            QStringList after;
            QStringList expected;
        };
        // The query is "ma": only Gamma holds it before the change.
        const Change changes[] = {
            {"renamed into the search",
             {"a:Alpha:ana", "b:Bema:bea", "c:Gamma:gia"},
             {"Bema", "Gamma"}},
            {"renamed out of the search", {"a:Alpha:ana", "b:Beta:bea", "c:Delta:gia"}, {}},
            {"username changed into the search",
             {"a:Alpha:ana", "b:Beta:mara", "c:Gamma:gia"},
             {"Beta", "Gamma"}},
            {"added", {"a:Alpha:ana", "b:Beta:bea", "c:Gamma:gia", "d:Magma"}, {"Gamma", "Magma"}},
            {"removed", {"a:Alpha:ana", "b:Beta:bea"}, {}},
            {"moved to the end by a rename",
             {"b:Beta:bea", "c:Gamma:gia", "a:Zuma:ana"},
             {"Gamma", "Zuma"}},
            {"replaced by another entry of the same place",
             {"a:Alpha:ana", "x:Beta:bea", "c:Gamma:gia"},
             {"Gamma"}},
        };
        // A large vault's search texts are made on a worker.
        const std::pair<const char *, int> sizes[] = {
            {"small", 0}, {"large", int(EntryListModel::indexOnWorkerFrom)}};
        for (const auto &[size, fillers] : sizes)
            for (const char *when : {"first search after the change", "searching during the change",
                                     "searched and cleared before the change"})
                for (const Change &change : changes)
                    QTest::addRow("%s, %s, %s vault", change.name, when, size)
                        << QString::fromLatin1(when) << fillers << change.after << change.expected;
    }

    void aSearchFollowsTheChangedVault() {
        QFETCH(QString, when);
        QFETCH(int, fillers);
        QFETCH(QStringList, after);
        QFETCH(QStringList, expected);
        EntryListModel model;
        model.setEntries(entriesOf(before, fillers));
        if (when.startsWith(QStringLiteral("searching"))) {
            model.setFilter(false, QStringLiteral("MA"));
            QCOMPARE(shownTitles(model), QStringList{QStringLiteral("Gamma")});
        } else if (when.startsWith(QStringLiteral("searched"))) {
            model.setFilter(false, QStringLiteral("ma"));
            model.setFilter(false, QString());
        }
        model.setEntries(entriesOf(after, fillers));
        model.setFilter(false, QStringLiteral(" Ma "));
        QTRY_COMPARE(shownTitles(model), expected);
        // Without the search the whole vault shows again.
        model.setFilter(false, QString());
        QCOMPARE(model.rowCount(), after.size() + fillers);
    }

    void aTwoFactorSecretMarksTheTile_data() {
        QTest::addColumn<bool>("favorite");
        QTest::newRow("plain") << false;
        QTest::newRow("favourite") << true;
    }

    void aTwoFactorSecretMarksTheTile() {
        QFETCH(bool, favorite);
        const QString shortTitle = QStringLiteral("Bank");
        // The mark: what a secret adds to a tile whose short title stays as it was.
        const QList<int> mark = differingColumns(tileOf(shortTitle, favorite, false),
                                                 tileOf(shortTitle, favorite, true));
        QVERIFY(!mark.isEmpty());
        QVERIFY(mark.first() > tileWidth / 2);
        if (favorite) {
            const QList<int> star =
                differingColumns(tileOf(shortTitle, false, false), tileOf(shortTitle, true, false));
            QVERIFY(!star.isEmpty());
            QVERIFY(mark.last() < star.first());
        }
        // A title long enough to reach the mark's place is cut short before it.
        const QString longTitle(60, u'W');
        const int gapFrom = mark.first() - 6;
        QVERIFY(!columnsBlank(tileOf(longTitle, favorite, false), gapFrom, mark.first() - 2));
        QVERIFY(columnsBlank(tileOf(longTitle, favorite, true), gapFrom, mark.first() - 2));
    }
};

QTEST_MAIN(TestEntryList)
#include "test_entry_list.moc"
