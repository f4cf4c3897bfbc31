#pragma once

#include "ui/controls/design_tokens.h"

#include <QMargins>
#include <QProxyStyle>

namespace sepal {

// The toolkit-wide details of the theme that no palette carries: tooltip delay and shape, the
// obscuring character, thin scrollbars, and pop-up windows in the theme of their part.
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int tooltipDelayMs = 500;
    static constexpr int scrollbarWidth = 8;
    // Inside a tooltip's rounded box, around its text.
    static constexpr QMargins tooltipPadding{tokens::space8, tokens::space4, tokens::space8,
                                             tokens::space4};

    AppStyle();

    // Makes the application use this style, once.
    static void install();

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
};

} // namespace sepal
