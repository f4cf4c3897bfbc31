#include "ui/shell/app_style.h"

#include "ui/shell/theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace sepal {

namespace {
constexpr qreal tooltipRadius = 6;

QPainterPath tooltipShape(const QRect &rect) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), tooltipRadius, tooltipRadius);
    return path;
}
} // namespace

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::install() {
    if (!qobject_cast<AppStyle *>(QApplication::style()))
        QApplication::setStyle(new AppStyle);
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const {
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        return tooltipDelayMs;
    case SH_LineEdit_PasswordCharacter:
        return 0x2022;
    case SH_LineEdit_PasswordMaskDelay:
        return 0;
    case SH_ScrollBar_Transient:
        return 0;
    case SH_ToolTip_Mask:
        // A tooltip is a window of its own: the mask gives it the rounded corners.
        if (auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData); mask && option) {
            mask->region = QRegion(tooltipShape(option->rect).toFillPolygon().toPolygon());
            return 1;
        }
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                          const QWidget *widget) const {
    if (metric == PM_ScrollBarExtent)
        return scrollbarWidth;
    if (metric == PM_ScrollBarSliderMin)
        return 32;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                  QPainter *painter, const QWidget *widget) const {
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A thin rounded thumb on no track.
    const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
    const bool vertical = option->state & State_Horizontal ? false : true;
    const QRectF thumb =
        vertical ? QRectF(slider).adjusted(2, 0, -2, 0) : QRectF(slider).adjusted(0, 2, 0, -2);
    const qreal radius = (vertical ? thumb.width() : thumb.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(withOpacity(AppColors::of(widget).textFaint, 0.5));
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                             QPainter *painter, const QWidget *widget) const {
    if (element == PE_PanelTipLabel) {
        painter->fillRect(option->rect, option->palette.color(QPalette::ToolTipBase));
        return;
    }
    // Focus is shown by the controls themselves.
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace sepal
