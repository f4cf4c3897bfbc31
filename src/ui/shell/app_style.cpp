#include "ui/shell/app_style.h"

#include "ui/controls/design_tokens.h"
#include "ui/shell/desktop_look.h"
#include "ui/shell/theme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace sepal {

namespace {
constexpr qreal tooltipRadius = tokens::controlRadius;

QPainterPath tooltipShape(const QRect &rect) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), tooltipRadius, tooltipRadius);
    return path;
}

// The host knows: an X11 display without a compositing manager shows transparent pixels black.
bool translucentWindowsWork() {
    DesktopLook *look = desktopLook();
    return !look || look->translucentWindows();
}

bool isTooltip(const QWidget *widget) {
    return widget && widget->inherits("QTipLabel");
}

// A window of its own (context menu, file dialog) that belongs to a part of the interface.
bool isOwnedWindow(const QWidget *widget) {
    return widget->isWindow() && widget->parentWidget() && !isTooltip(widget);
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
    case SH_ScrollBar_Transient:
        return 0;
    case SH_ToolTip_Mask:
        // The rounded corners come from a translucent window, drawn anti-aliased; where windows
        // cannot be translucent, a mask cuts them.
        if (auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData);
            mask && option && !(widget && widget->testAttribute(Qt::WA_TranslucentBackground))) {
            mask->region = QRegion(tooltipShape(option->rect).toFillPolygon().toPolygon());
            return 1;
        }
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void AppStyle::polish(QWidget *widget) {
    QProxyStyle::polish(widget);
    if (isTooltip(widget)) {
        widget->setAttribute(Qt::WA_TranslucentBackground, translucentWindowsWork());
        widget->setContentsMargins(tooltipPadding.left() - 1, tooltipPadding.top() - 1,
                                   tooltipPadding.right() - 1, tooltipPadding.bottom() - 1);
    } else if (isOwnedWindow(widget)) {
        // Pop-ups and dialogs take the palette of the part they belong to, and follow its
        // changes, instead of the toolkit's default light one.
        widget->setAttribute(Qt::WA_WindowPropagation);
        widget->setPalette(QPalette());
        // A menu would also take the font of its field, monospace for a password.
        if (qobject_cast<QMenu *>(widget))
            widget->setFont(uiFont(tokens::textBody));
    }
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                          const QWidget *widget) const {
    if (metric == PM_ScrollBarExtent)
        return scrollbarWidth;
    if (metric == PM_ScrollBarSliderMin)
        return 32;
    if (metric == PM_ToolTipLabelFrameWidth)
        return 0;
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
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(option->palette.color(QPalette::ToolTipBase));
        painter->drawRoundedRect(QRectF(option->rect), tooltipRadius, tooltipRadius);
        painter->restore();
        return;
    }
    // Focus is shown by the controls themselves.
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace sepal
