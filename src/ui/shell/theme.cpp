/*
 * Holds the two fixed colour sets and turns a set into what Qt widgets understand. applyColors()
 * leaves the set as a property on a root widget, next to a matching palette, and AppColors::of()
 * finds it again by walking up from a descendant. blend() makes the sets in between, which can be
 * applied the same way.
 */
#include "ui/shell/theme.h"

#include <QApplication>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace sepal {

namespace {

constexpr char colorsProperty[] = "sepalAppColors";

// The value reads 0xAARRGGBB, so 0xFFDC2626 is opaque with red 220, green 38 and blue 38. fromRgba
// keeps the alpha, which the plain QRgb constructor ignores.
QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}

// The values fill AppColors by position, from background to danger. Two swapped entries would
// still compile, so a new role needs its place here, in makeDark() and in appColorRoles.
AppColors makeLight() {
    return {argb(0xFFFFFFFF), argb(0xFFF7F7F8), argb(0xFFF4F4F5), argb(0xFFEDEDEF),
            argb(0xFFE6E6E9), argb(0xFF18181B), argb(0xFF6B6B74), argb(0xFFA1A1AA),
            argb(0xFF18181B), argb(0xFFFFFFFF), argb(0xFF16A34A), argb(0xFFD97706),
            argb(0xFFDC2626)};
}

AppColors makeDark() {
    return {argb(0xFF111113), argb(0xFF161618), argb(0xFF1C1C1F), argb(0xFF242428),
            argb(0xFF2A2A2E), argb(0xFFF4F4F5), argb(0xFFA1A1AA), argb(0xFF63636B),
            argb(0xFFF4F4F5), argb(0xFF111113), argb(0xFF4ADE80), argb(0xFFFBBF24),
            argb(0xFFF87171)};
}

// Needs t within 0..1, as channels are not clamped. From 255 to 17 at t = 0.5 a channel becomes
// 255 - 119 = 136.
QColor mix(const QColor &a, const QColor &b, qreal t) {
    const auto channel = [t](int x, int y) { return qRound(x + (y - x) * t); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()), channel(a.alpha(), b.alpha()));
}

} // namespace

const AppColors &AppColors::light() {
    static const AppColors colors = makeLight();
    return colors;
}

const AppColors &AppColors::dark() {
    static const AppColors colors = makeDark();
    return colors;
}

const AppColors &AppColors::forBrightness(Brightness brightness) {
    return brightness == Brightness::dark ? dark() : light();
}

// The widget itself is looked at first, then its parents, so the nearest marked one wins. A null
// widget gets the light set.
AppColors AppColors::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(colorsProperty);
        if (value.isValid())
            return value.value<AppColors>();
    }
    return light();
}

AppColors AppColors::blend(const AppColors &from, const AppColors &to, qreal t) {
    AppColors result;
    for (auto role : appColorRoles)
        result.*role = mix(from.*role, to.*role, t);
    return result;
}

// Scales the alpha already there: opacity 0.3 on a half-transparent colour gives 0.15.
QColor withOpacity(const QColor &color, qreal opacity) {
    QColor result = color;
    result.setAlphaF(color.alphaF() * opacity);
    return result;
}

QPalette paletteFor(const AppColors &c) {
    QPalette palette;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, c.background);
        palette.setColor(group, QPalette::WindowText, c.text);
        palette.setColor(group, QPalette::Base, c.surface);
        palette.setColor(group, QPalette::AlternateBase, c.sidebar);
        palette.setColor(group, QPalette::Text, c.text);
        palette.setColor(group, QPalette::PlaceholderText, c.textFaint);
        palette.setColor(group, QPalette::Button, c.background);
        palette.setColor(group, QPalette::ButtonText, c.text);
        palette.setColor(group, QPalette::BrightText, c.onAccent);
        palette.setColor(group, QPalette::Highlight, withOpacity(c.textMuted, 0.3));
        palette.setColor(group, QPalette::HighlightedText, c.text);
        // Tooltips use text and background the other way round, so they stand out from the window.
        palette.setColor(group, QPalette::ToolTipBase, c.text);
        palette.setColor(group, QPalette::ToolTipText, c.background);
        palette.setColor(group, QPalette::Light, c.hover);
        palette.setColor(group, QPalette::Midlight, c.hover);
        palette.setColor(group, QPalette::Mid, c.border);
        palette.setColor(group, QPalette::Dark, c.border);
        palette.setColor(group, QPalette::Shadow, c.border);
        palette.setColor(group, QPalette::Link, c.text);
        palette.setColor(group, QPalette::LinkVisited, c.text);
    }
    // Must follow the loop, which gives the disabled group the normal text colour as well.
    palette.setColor(QPalette::Disabled, QPalette::Text, c.textFaint);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, c.textFaint);
    return palette;
}

Theme buildTheme(Brightness brightness) {
    const AppColors &colors = AppColors::forBrightness(brightness);
    return {brightness, colors, paletteFor(colors)};
}

void applyColors(QWidget *root, const AppColors &colors) {
    // The property goes first because setPalette() sends change events at once, and a handler that
    // calls AppColors::of() must already find the new set.
    root->setProperty(colorsProperty, QVariant::fromValue(colors));
    const QPalette palette = paletteFor(colors);
    root->setPalette(palette);
    // Tooltips do not take the root's palette; this one holds for the whole application.
    QToolTip::setPalette(palette);
    root->update();
}

QFont monospaceFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
                      QStringLiteral("Noto Sans Mono"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("Menlo"), QStringLiteral("Courier New")});
    // The hint guides Qt's choice when none of the named families is installed.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

QFont makerFont(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Didot"), QStringLiteral("Bodoni MT"),
                      QStringLiteral("Georgia"), QStringLiteral("Times New Roman"),
                      QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    return font;
}

// Starts from the application's font, so family and style follow it and only size and weight are
// set here.
QFont uiFont(int pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace sepal
