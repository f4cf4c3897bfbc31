// The entry list's model: what a search keeps after the vault changed, whether the search came
// before the change, during it or after it. The tile: the "2FA" mark of an entry with a
// two-factor secret, beside the star and clear of the title.
#include "ui/screens/entry_list.h"
#include "ui/shell/theme.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace sepal;
using namespace Qt::StringLiterals;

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
        entry.id = u"f%1"_s.arg(i);
        entry.title = u"Zz %1"_s.arg(i, 5, 10, QChar(u'0'));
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
    entry.id = u"a"_s;
    entry.title = title;
    entry.username = u"ana"_s;
    entry.favorite = favorite;
    if (twoFactor)
        entry.totp = u"otpauth://totp/Example?secret=JBSWY3DPEHPK3PXP"_s;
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

const QStringList before = {u"a:Alpha:ana"_s, u"b:Beta:bea"_s, u"c:Gamma:gia"_s};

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
             {u"a:Alpha:ana"_s, u"b:Bema:bea"_s, u"c:Gamma:gia"_s},
             {u"Bema"_s, u"Gamma"_s}},
            {"renamed out of the search",
             {u"a:Alpha:ana"_s, u"b:Beta:bea"_s, u"c:Delta:gia"_s},
             {}},
            {"username changed into the search",
             {u"a:Alpha:ana"_s, u"b:Beta:mara"_s, u"c:Gamma:gia"_s},
             {u"Beta"_s, u"Gamma"_s}},
            {"added",
             {u"a:Alpha:ana"_s, u"b:Beta:bea"_s, u"c:Gamma:gia"_s, u"d:Magma"_s},
             {u"Gamma"_s, u"Magma"_s}},
            {"removed", {u"a:Alpha:ana"_s, u"b:Beta:bea"_s}, {}},
            {"moved to the end by a rename",
             {u"b:Beta:bea"_s, u"c:Gamma:gia"_s, u"a:Zuma:ana"_s},
             {u"Gamma"_s, u"Zuma"_s}},
            {"replaced by another entry of the same place",
             {u"a:Alpha:ana"_s, u"x:Beta:bea"_s, u"c:Gamma:gia"_s},
             {u"Gamma"_s}},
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
        if (when.startsWith(u"searching"_s)) {
            model.setFilter(false, u"MA"_s);
            QCOMPARE(shownTitles(model), QStringList{u"Gamma"_s});
        } else if (when.startsWith(u"searched"_s)) {
            model.setFilter(false, u"ma"_s);
            model.setFilter(false, QString());
        }
        model.setEntries(entriesOf(after, fillers));
        model.setFilter(false, u" Ma "_s);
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
        const QString shortTitle = u"Bank"_s;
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
