// What the save path tells on the setup screen: a backup without its vault was kept aside.
#include "shooter.h"

#include <QFile>

using namespace sepal;
using namespace sepal::test;

namespace {

void setupAfterLoneBackup(Shooter &shooter) {
    Shooter::Scene scene(shooter.brightness());
    QFile backup(scene.vault.dir.file(QStringLiteral("vault.tesk.bak")));
    if (!backup.open(QIODevice::WriteOnly) || backup.write("{}") != 2)
        qFatal("cannot place the lone backup");
    backup.close();
    scene.vault.init();
    shooter.save(&scene.shell, QStringLiteral("setup-lone-backup"));
}

} // namespace

SEPAL_SCENE(setupAfterLoneBackup);
