#pragma once

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QPalette>

#include <array>

class QWidget;

namespace sepal {

enum class Brightness { light, dark };

// The thirteen colour roles every screen and control draws with. Both themes carry a full set,
// so a lookup never comes back empty.
struct AppColors {
    QColor background;
    QColor sidebar;
    QColor surface;
    QColor hover;
    QColor border;
    QColor text;
    QColor textMuted;
    QColor textFaint;
    QColor accent;
    QColor onAccent;
    QColor success;
    QColor warning;
    QColor danger;

    static const AppColors &light();
    static const AppColors &dark();
    static const AppColors &forBrightness(Brightness brightness);

    // The colours of the theme in force where the widget sits; the light set outside any themed
    // root.
    static AppColors of(const QWidget *widget);

    // Channel-by-channel blend used while the theme follows a change of the system setting.
    static AppColors blend(const AppColors &from, const AppColors &to, qreal t);

    bool operator==(const AppColors &) const = default;
};

// Every role as a member pointer, in the record's order, for code that treats them alike.
inline constexpr std::array<QColor AppColors::*, 13> appColorRoles{
    &AppColors::background, &AppColors::sidebar,  &AppColors::surface,   &AppColors::hover,
    &AppColors::border,     &AppColors::text,     &AppColors::textMuted, &AppColors::textFaint,
    &AppColors::accent,     &AppColors::onAccent, &AppColors::success,   &AppColors::warning,
    &AppColors::danger};

// The complete look for one brightness: the colour set and the widget palette made from it.
struct Theme {
    Brightness brightness;
    AppColors colors;
    QPalette palette;
};

Theme buildTheme(Brightness brightness);
QPalette paletteFor(const AppColors &colors);

// Marks `root` as the place whose descendants read `colors`, and restyles what is below it.
void applyColors(QWidget *root, const AppColors &colors);

// Colour with its alpha scaled by `opacity` (0..1).
QColor withOpacity(const QColor &color, qreal opacity);

// Faces asked for by name first, with fallbacks for systems that lack them.
QFont monospaceFont(int pixelSize);
QFont makerFont(int pixelSize);
QFont uiFont(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace sepal

Q_DECLARE_METATYPE(sepal::AppColors)
