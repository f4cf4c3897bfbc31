/*
 * Puts one leftover file into a test vault's folder, starts the shell on it and checks that the
 * setup screen says where the file went. A second test starts without such a file and expects no
 * sentence at all. Both wait for the "setup" key before they read the label, so the text is looked
 * up on the finished screen.
 */
#include "ui/ui_vault.h"

#include "ui/controls/themed_label.h"
#include "ui/shell/app_shell.h"

#include <QFile>
#include <QTest>

using namespace sepal;
using sepal::test::TestVault;

namespace {

// The setup screen's sentence about a kept file, without the breaks that let its path wrap.
std::optional<QString> asideSentence(const AppShell &shell) {
    // A missing label gives nullopt rather than empty text, which lets a test tell "nothing said"
    // from "an empty sentence".
    const auto *label = shell.findChild<ThemedLabel *>(QStringLiteral("setAsideFile"));
    if (!label)
        return std::nullopt;
    // These zero-width spaces can't be seen, but they would break a comparison with the plain
    // path.
    return label->text().remove(QChar(0x200B));
}

} // namespace

class TestLoneBackup : public QObject {
    Q_OBJECT
private slots:
    void setupTellsWhereTheEarlierFileWent_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("backup") << QStringLiteral("vault.tesk.bak")
                                << QStringLiteral(
                                       "Cadangan vault sebelumnya ditemukan dan disimpan di ");
        QTest::newRow("temporary file")
            << QStringLiteral("vault.tesk.tmp")
            << QStringLiteral("Simpanan vault yang belum selesai ditemukan dan disimpan di ");
    }

    void setupTellsWhereTheEarlierFileWent() {
        QFETCH(QString, name);
        QFETCH(QString, prefix);
        TestVault vault;
        // The file is written and closed before init() runs, so it is complete on disk at
        // start-up.
        QFile lone(vault.dir.file(name));
        QVERIFY(lone.open(QIODevice::WriteOnly));
        QCOMPARE(lone.write("{}"), 2);
        lone.close();

        AppShell shell(*vault.controller);
        vault.init();
        QTRY_COMPARE(shell.currentKey(), QStringLiteral("setup"));
        QCOMPARE(vault.controller->setAsideFiles().size(), 1);
        const QString aside = vault.controller->setAsideFiles().first();
        QVERIFY(QFile::exists(aside));
        // The expected text uses the path the controller reports, so the test doesn't fix the name
        // given to the kept file.
        QCOMPARE(asideSentence(shell), prefix + aside + u'.');
    }

    void setupWithoutABackupSaysNothingOfIt() {
        TestVault vault;
        AppShell shell(*vault.controller);
        vault.init();
        QTRY_COMPARE(shell.currentKey(), QStringLiteral("setup"));
        QCOMPARE(asideSentence(shell), std::nullopt);
    }
};

QTEST_MAIN(TestLoneBackup)
#include "test_lone_backup.moc"
