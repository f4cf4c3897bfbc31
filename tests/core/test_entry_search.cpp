// The search texts kept with the list: what a query finds in the whole list and among the entries
// that a shorter query kept, agreeing with the search over each entry's own texts.
#include "core/entry_search.h"

#include <QTest>

#include <numeric>

using namespace sepal;

namespace {

// Sets only the title, username and website and leaves the id as Entry makes it, so the change
// rows further down give their entries ids of their own.
Entry entry(const QString &title, const QString &username = {}, const QString &url = {}) {
    Entry made;
    made.title = title;
    made.username = username;
    made.url = url;
    return made;
}

// The rows below name entries by their place here, from 0 for "Bank" to 9 for "😀 Arisan", so an
// entry put in or moved shifts the expected numbers. The order of "ab", "cd" and "ef" matters too:
// joined without a break, they would hold "bc" and "de", which must not be found.
const QList<Entry> vault{
    entry(QStringLiteral("Bank"), QStringLiteral("Ana"), QStringLiteral("https://bank.example")),
    entry(QStringLiteral("ÉCOLE"), QStringLiteral("guru")),
    entry(QStringLiteral("Mail"), {}, QStringLiteral("https://MAIL.example")),
    entry(QStringLiteral("ab"), QStringLiteral("cd")),
    entry(QStringLiteral("ef")),
    entry({}),
    // Lowered beyond Latin-1, next to Latin-1 ones: the index keeps them apart.
    entry(QStringLiteral("İstanbul"), QStringLiteral("Ölçü")),
    entry(QStringLiteral("Ölçü Market"), {}, QStringLiteral("https://olcu.example")),
    // The Kelvin sign and Ÿ lower into Latin-1.
    entry(QStringLiteral("\u212Aota"), QStringLiteral("ŸVES")),
    entry(QStringLiteral("😀 Arisan"), QStringLiteral("東京")),
};

// Counts up from 0: three entries give 0, 1, 2, and an empty list gives an empty one.
QList<qsizetype> allOf(const QList<Entry> &entries) {
    QList<qsizetype> all(entries.size());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

} // namespace

class TestEntrySearch : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this first, then runs the test of the same name without _data once for each
    // row.
    void aQueryFindsWhatEachEntrySearchFinds_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qsizetype>>("found");
        // An empty query keeps the whole list, even entry 5, which has no text at all.
        QTest::newRow("nothing typed") << QString() << allOf(vault);
        // This matches only if searchQuery strips the blanks and lowers the letters. Title and
        // website both hold the word, yet the entry is listed once.
        QTest::newRow("upper case typed") << QStringLiteral(" BANK ") << QList<qsizetype>{0};
        QTest::newRow("in a user name") << QStringLiteral("guru") << QList<qsizetype>{1};
        QTest::newRow("lowered non-ASCII") << QStringLiteral("éc") << QList<qsizetype>{1};
        QTest::newRow("in a website") << QStringLiteral("mail.ex") << QList<qsizetype>{2};
        QTest::newRow("in many entries")
            << QStringLiteral("a") << QList<qsizetype>{0, 2, 3, 6, 7, 8, 9};
        QTest::newRow("not across two fields") << QStringLiteral("bc") << QList<qsizetype>{};
        QTest::newRow("not across two entries") << QStringLiteral("de") << QList<qsizetype>{};
        QTest::newRow("the last entry") << QStringLiteral("ef") << QList<qsizetype>{4};
        // İ lowers to an i followed by a combining dot, which Latin-1 cannot hold. The plain
        // letters after it must still be found.
        QTest::newRow("ASCII in a text lowered beyond Latin-1")
            << QStringLiteral("stanbul") << QList<qsizetype>{6};
        QTest::newRow("dotted capital I typed")
            << QStringLiteral("İSTANBUL") << QList<qsizetype>{6};
        // Accents are not folded: "olçu" is neither the "ölçü" of entries 6 and 7 nor the "olcu"
        // in the website of entry 7.
        QTest::newRow("dotless i is not i") << QStringLiteral("olçu") << QList<qsizetype>{};
        // Entry 6 has the word in its username beside a title that goes beyond Latin-1, while
        // entry 7 fits Latin-1 as a whole. One query has to reach both.
        QTest::newRow("Latin-1 in both kinds of entry")
            << QStringLiteral("ÖLÇÜ") << QList<qsizetype>{6, 7};
        QTest::newRow("Kelvin sign lowered") << QStringLiteral("KOTA") << QList<qsizetype>{8};
        // The typed sign lowers to a plain k, so it also finds "bank" and "market", not just the
        // title written with the sign.
        QTest::newRow("Kelvin sign typed") << QStringLiteral("\u212A") << QList<qsizetype>{0, 7, 8};
        QTest::newRow("Ÿ lowered") << QStringLiteral("ÿv") << QList<qsizetype>{8};
        QTest::newRow("beyond Latin-1") << QStringLiteral("東京") << QList<qsizetype>{9};
        QTest::newRow("surrogate pair") << QStringLiteral("😀 a") << QList<qsizetype>{9};
    }

    // Checks one expected list against the index over all entries, against each entry's own
    // EntrySearchText, and against the index limited to given places.
    void aQueryFindsWhatEachEntrySearchFinds() {
        QFETCH(QString, typed);
        QFETCH(QList<qsizetype>, found);
        const QString query = searchQuery(typed);
        const EntrySearchIndex index(vault);
        QCOMPARE(index.size(), vault.size());
        QCOMPARE(index.matching(query), found);
        QList<qsizetype> each;
        for (qsizetype i = 0; i < vault.size(); ++i)
            if (EntrySearchText::of(vault[i]).matches(query))
                each.append(i);
        QCOMPARE(each, found);
        // Among what a shorter query kept: only those are looked at.
        QCOMPARE(index.matching(query, allOf(vault)), found);
        // The places are in rising order and leave out some entries that match. For "a", the whole
        // list gives 0, 2, 3, 6, 7, 8, 9, so only 6, 7 and 9 may come back from here.
        const QList<qsizetype> some{1, 4, 6, 7, 9};
        QList<qsizetype> foundAmongSome;
        for (const qsizetype i : found)
            if (some.contains(i))
                foundAmongSome.append(i);
        QCOMPARE(index.matching(query, some), foundAmongSome);
    }

    // An index made from the one before a change finds what one made afresh finds.
    void anIndexFollowsEachChange_data() {
        QTest::addColumn<QList<Entry>>("before");
        QTest::addColumn<QList<Entry>>("after");
        // Each entry gets its place as a distinct id, which it keeps in the lists derived from
        // this one. That tells an entry that was edited or moved from one that is new.
        QList<Entry> base = vault;
        for (qsizetype i = 0; i < base.size(); ++i)
            base[i].id = QString::number(i);
        // Works on a copy and keeps the id, so the result is the same entry with other texts. All
        // three fields are overwritten, so a row has to repeat the ones that stay the same.
        const auto edited = [&base](qsizetype at, const QString &title, const QString &username,
                                    const QString &url) {
            QList<Entry> list = base;
            list[at].title = title;
            list[at].username = username;
            list[at].url = url;
            return list;
        };
        QList<Entry> removed = base;
        removed.removeAt(2);
        QList<Entry> added = base;
        added.insert(1, entry(QStringLiteral("Baru"), QStringLiteral("mail")));
        added[1].id = QStringLiteral("new");
        QList<Entry> moved = base.mid(1);
        moved.append(base.first());
        // Place and title stay the same while the id and the username change, so neither place nor
        // title is enough to take this for the old entry.
        QList<Entry> replaced = base;
        replaced[1] = entry(QStringLiteral("ÉCOLE"), QStringLiteral("kepala"));
        replaced[1].id = QStringLiteral("other");
        // The ids m0 to m39 cannot clash with the ids 0 to 9 of the base list.
        QList<Entry> many;
        for (int i = 0; i < 40; ++i) {
            many.append(entry(QStringLiteral("Isi %1").arg(i)));
            many.last().id = QStringLiteral("m%1").arg(i);
        }
        QTest::newRow("title edited") << base
                                      << edited(0, QStringLiteral("Bengkel"), QStringLiteral("Ana"),
                                                QStringLiteral("https://bank.example"));
        QTest::newRow("username edited")
            << base << edited(1, QStringLiteral("ÉCOLE"), QStringLiteral("Kepala"), {});
        QTest::newRow("website edited")
            << base
            << edited(2, QStringLiteral("Mail"), {}, QStringLiteral("https://surat.example"));
        // Entry 7 fitted Latin-1 before and no longer does, and the next row takes entry 6 the
        // other way, so an edit can move an entry between the two kinds.
        QTest::newRow("edited beyond Latin-1") << base
                                               << edited(7, QStringLiteral("İzmir Market"), {},
                                                         QStringLiteral("https://olcu.example"));
        QTest::newRow("edited into Latin-1")
            << base << edited(6, QStringLiteral("Istanbul"), QStringLiteral("Ölçü"), {});
        QTest::newRow("removed") << base << removed;
        QTest::newRow("added") << base << added;
        QTest::newRow("moved to the end") << base << moved;
        QTest::newRow("moved to the start") << moved << base;
        QTest::newRow("another entry in the same place") << base << replaced;
        // Only m0 stays of the forty, so 39 entries in a row are gone before the first one of the
        // base list.
        QTest::newRow("more removed than the index looks ahead")
            << many + base << QList{many.first()} + base;
        QTest::newRow("all removed") << base << QList<Entry>{};
        QTest::newRow("all new") << QList<Entry>{} << base;
    }

    void anIndexFollowsEachChange() {
        QFETCH(QList<Entry>, before);
        QFETCH(QList<Entry>, after);
        const EntrySearchIndex previous(before);
        // The second argument has to be the list that the previous index was made from, as the
        // changes are told by comparing it with the new list.
        const EntrySearchIndex followed(after, before, previous);
        const EntrySearchIndex fresh(after);
        QCOMPARE(followed.size(), after.size());
        QList<qsizetype> some = allOf(after);
        // Drops places 1, 4, 7 and so on, and keeps the rest in rising order.
        some.removeIf([](qsizetype i) { return i % 3 == 1; });
        // Holds words from before and after the edits, such as "mail" and "surat", so both a text
        // that should be gone and one that is not yet there would show as a difference.
        for (const char *typed :
             {"",      "a",       "bank",     "ana",   "éc",     "kepala", "mail",
              "surat", "baru",    "bengkel",  "isi 3", "cd",     "ef",     "ölçü",
              "i̇zmir", "stanbul", "istanbul", "kota",  "market", "😀"}) {
            const QString query = searchQuery(QString::fromUtf8(typed));
            QCOMPARE(followed.matching(query), fresh.matching(query));
            QCOMPARE(followed.matching(query, some), fresh.matching(query, some));
        }
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestEntrySearch)
#include "test_entry_search.moc"
