#include "ui/ui_vault.h"

#include "ui/controls/themed_label.h"
#include "ui/shell/app_shell.h"

#include <QFile>
#include <QTest>

using namespace sepal;
using sepal::test::TestVault;

namespace {

const QString foundPrefix = QStringLiteral("Cadangan vault sebelumnya ditemukan dan disimpan di ");

// The setup screen's sentence about a kept backup, without the breaks that let its path wrap.
std::optional<QString> backupSentence(const AppShell &shell) {
    const auto *label = shell.findChild<ThemedLabel *>(QStringLiteral("setAsideBackup"));
    if (!label)
        return std::nullopt;
    return label->text().remove(QChar(0x200B));
}

} // namespace

class TestLoneBackup : public QObject {
    Q_OBJECT
private slots:
    void setupTellsWhereTheEarlierBackupWent() {
        TestVault vault;
        QFile backup(vault.dir.file(QStringLiteral("vault.tesk.bak")));
        QVERIFY(backup.open(QIODevice::WriteOnly));
        QCOMPARE(backup.write("{}"), 2);
        backup.close();

        AppShell shell(*vault.controller);
        vault.init();
        QTRY_COMPARE(shell.currentKey(), QStringLiteral("setup"));
        const QString aside = vault.controller->setAsideBackup().value_or(QString());
        QVERIFY(QFile::exists(aside));
        QCOMPARE(backupSentence(shell), foundPrefix + aside + '.');
    }

    void setupWithoutABackupSaysNothingOfIt() {
        TestVault vault;
        AppShell shell(*vault.controller);
        vault.init();
        QTRY_COMPARE(shell.currentKey(), QStringLiteral("setup"));
        QCOMPARE(backupSentence(shell), std::nullopt);
    }
};

QTEST_MAIN(TestLoneBackup)
#include "test_lone_backup.moc"
