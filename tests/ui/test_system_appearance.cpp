// The light or dark setting that the host's DesktopLook reports outranks the palette; when the
// system stops stating one, the palette decides again.
#include "ui/shell/desktop_look.h"
#include "ui/shell/system_appearance.h"

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

using namespace sepal;

namespace {

// The setting is read afresh on each call, so a test first assigns it and then emits changed
// itself; assigning alone notifies nobody.
class FakeLook final : public DesktopLook {
public:
    std::optional<Brightness> setting;
    std::optional<Brightness> brightness() override { return setting; }
};

// Window and text get opposite colours, so the palette is clearly light or dark: dark gives a
// black window with white text.
QPalette paletteOf(Brightness brightness) {
    QPalette palette;
    const bool dark = brightness == Brightness::dark;
    palette.setColor(QPalette::Window, dark ? Qt::black : Qt::white);
    palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    return palette;
}

} // namespace

// Lets the optional travel through QVariant as a test data column. The macro has to stand at
// global scope, hence the full name.
Q_DECLARE_METATYPE(std::optional<sepal::Brightness>)

class TestSystemAppearance : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test and each data row. The look and the palette are global to the process,
    // and the look installed by a test is a local that has already been destroyed by now.
    void cleanup() {
        setDesktopLook(nullptr);
        QApplication::setPalette(paletteOf(Brightness::light));
    }

    void systemSettingOutranksPalette_data() {
        QTest::addColumn<std::optional<Brightness>>("setting");
        QTest::addColumn<Brightness>("palette");
        QTest::addColumn<Brightness>("shown");
        // In the first two rows the palette contradicts the setting, so they pass only if the
        // setting wins. The third leaves the setting empty and expects the palette's dark.
        QTest::newRow("system dark")
            << std::optional(Brightness::dark) << Brightness::light << Brightness::dark;
        QTest::newRow("system light")
            << std::optional(Brightness::light) << Brightness::dark << Brightness::light;
        QTest::newRow("no setting")
            << std::optional<Brightness>() << Brightness::dark << Brightness::dark;
    }

    void systemSettingOutranksPalette() {
        QFETCH(std::optional<Brightness>, setting);
        QFETCH(Brightness, palette);
        QFETCH(Brightness, shown);
        QApplication::setPalette(paletteOf(palette));
        FakeLook look;
        look.setting = setting;
        // Installed before the appearance is built, so its very first answer already takes the
        // setting into account.
        setDesktopLook(&look);
        SystemAppearance appearance;
        QCOMPARE(appearance.brightness(), shown);
    }

    void followsTheSystemThenThePalette() {
        QApplication::setPalette(paletteOf(Brightness::light));
        FakeLook look;
        look.setting = Brightness::light;
        setDesktopLook(&look);
        SystemAppearance appearance;
        QSignalSpy changes(&appearance, &SystemAppearance::brightnessChanged);

        look.setting = Brightness::dark;
        emit look.changed();
        QCOMPARE(appearance.brightness(), Brightness::dark);
        // While the system decides, the palette does not.
        QApplication::setPalette(paletteOf(Brightness::light));
        QCOMPARE(appearance.brightness(), Brightness::dark);

        // The palette is still light at this point, so dropping the dark setting must turn the
        // result to light.
        look.setting.reset();
        emit look.changed();
        QCOMPARE(appearance.brightness(), Brightness::light);
        QApplication::setPalette(paletteOf(Brightness::dark));
        QCOMPARE(appearance.brightness(), Brightness::dark);
        // One change each for the setting turning dark, the fall back to the light palette, and
        // the palette turning dark. The palette set while the system decided adds none.
        QCOMPARE(changes.count(), 3);
    }

    void withoutALookThePaletteDecides() {
        QApplication::setPalette(paletteOf(Brightness::dark));
        SystemAppearance appearance;
        QCOMPARE(appearance.brightness(), Brightness::dark);
    }
};

QTEST_MAIN(TestSystemAppearance)
#include "test_system_appearance.moc"
