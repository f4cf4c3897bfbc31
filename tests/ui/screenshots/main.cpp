/*
 * Takes every registered scene through light first and then dark, writing PNG files to the folder
 * named by the first argument, or to `screenshots`.
 */
#include "shooter.h"

#include <QApplication>

namespace sepal::test {

std::vector<std::pair<const char *, SceneFunction>> &scenes() {
    // Built on first call, so registrars in other files can add to it before main runs.
    static std::vector<std::pair<const char *, SceneFunction>> all;
    return all;
}

} // namespace sepal::test

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    const QString directory =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(directory);
    for (sepal::Brightness brightness : {sepal::Brightness::light, sepal::Brightness::dark}) {
        sepal::test::Shooter shooter(directory, brightness);
        for (const auto &[name, scene] : sepal::test::scenes())
            scene(shooter);
    }
    return 0;
}
