#pragma once

#include <QTemporaryDir>

namespace sepal::test {

// A private data directory for one test, removed with it.
class TempVaultDir {
public:
    TempVaultDir() { _dir.setAutoRemove(true); }
    QString path() const { return _dir.path(); }
    QString file(const QString &name) const { return _dir.filePath(name); }

private:
    QTemporaryDir _dir;
};

} // namespace sepal::test
