#include "ui/controls/overlay.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/box_painter.h"
#include "ui/shell/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>

namespace sepal {

namespace {

constexpr char hostProperty[] = "sepalOverlayHost";
constexpr qreal cardRadius = tokens::boxRadius;
constexpr int shadowSteps = 8;
constexpr qreal shadowStep = 1.5;
constexpr int shadowDrop = 6;

// Where the card's shadow is painted around the card at `card`.
QRect shadowBounds(const QRect &card) {
    const int spread = qCeil(shadowSteps * shadowStep) + 1;
    return card.translated(0, shadowDrop).adjusted(-spread, -spread, spread, spread);
}

// The card swallows clicks, so that only a click on the barrier dismisses the dialog; Tab stays
// inside it.
class DialogCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void paintEvent(QPaintEvent *) override {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        paintBox(painter, rect(), {.fill = colors.background, .border = colors.border});
    }
    bool focusNextPrevChild(bool next) override {
        QList<QWidget *> focusable;
        for (QWidget *w : findChildren<QWidget *>())
            if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                focusable.append(w);
        if (focusable.isEmpty())
            return true;
        // Children come in creation order, which is the reading order of the dialogs.
        const qsizetype at = focusable.indexOf(QApplication::focusWidget());
        const qsizetype count = focusable.size();
        const qsizetype target = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
        focusable[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
};

} // namespace

// Lives in the awaiting coroutine's frame, so a dialog that is torn down early can still report.
class DialogOutcome : public QObject {
    Q_OBJECT
public:
    std::optional<QVariant> value;
signals:
    void done();
};

QWidget *overlayHost(QWidget *context) {
    for (QWidget *w = context; w; w = w->parentWidget())
        if (w->property(hostProperty).toBool())
            return w;
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): callers always pass a live widget
    return context->window();
}

void markOverlayHost(QWidget *screen) {
    screen->setProperty(hostProperty, true);
}

bool hasOpenDialog(const QWidget *host) {
    const auto dialogs = host->findChildren<DialogOverlay *>(Qt::FindDirectChildrenOnly);
    return std::any_of(dialogs.cbegin(), dialogs.cend(),
                       [](const DialogOverlay *dialog) { return !dialog->isClosing(); });
}

void dismissDialogs(QWidget *host) {
    for (DialogOverlay *dialog : host->findChildren<DialogOverlay *>(Qt::FindDirectChildrenOnly)) {
        dialog->hide();
        dialog->dismiss();
    }
}

DialogOverlay::DialogOverlay(QWidget *context, int cardWidth)
    : QWidget(overlayHost(context)), _card(new DialogCard(this)), _content(new QVBoxLayout(_card)),
      _fade(new QVariantAnimation(this)) {
    // A click on a label, a gap or the barrier leaves the keyboard where it was; the overlay
    // holds the focus itself only when its card has nothing that takes it.
    setFocusPolicy(Qt::NoFocus);
    _previousFocus = QApplication::focusWidget();
    _card->setFixedWidth(cardWidth);
    _content->setContentsMargins(padding, padding, padding, padding);
    _content->setSpacing(0);
    _card->installEventFilter(this);

    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    _fade->setDuration(fadeMs);
    _fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (auto *fading = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect()))
            fading->setOpacity(value.toReal());
    });
    connect(_fade, &QVariantAnimation::finished, this, [this] {
        if (_closing)
            deleteLater();
        else
            setGraphicsEffect(nullptr);
    });
    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
}

DialogOverlay::~DialogOverlay() {
    if (_outcome && !_closing)
        emit _outcome->done();
}

QCoro::Task<std::optional<QVariant>> DialogOverlay::exec(DialogOverlay *dialog) {
    DialogOutcome outcome;
    dialog->_outcome = &outcome;
    dialog->open();
    co_await qCoro(&outcome, &DialogOutcome::done);
    co_return outcome.value;
}

void DialogOverlay::open() {
    // A dialog to assistive technology, named by its heading: the first text of its card.
    for (const QLabel *label : _card->findChildren<QLabel *>())
        if (!label->text().isEmpty()) {
            setAccessibleText(this, QAccessible::Dialog, label->text());
            break;
        }
    raise();
    show();
    placeCard();
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);
    _fade->start();
    // A field that took the focus as it was shown keeps it; else the first field, else the first
    // button (the safe one comes first in every dialog), else the dialog itself for Escape.
    const QWidget *now = QApplication::focusWidget();
    if (now && _card->isAncestorOf(now))
        return;
    QWidget *first = nullptr;
    QWidget *firstButton = nullptr;
    for (QWidget *w : _card->findChildren<QWidget *>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(_card))
            continue;
        if (!qobject_cast<QAbstractButton *>(w)) {
            first = w;
            break;
        }
        if (!firstButton)
            firstButton = w;
    }
    if (!first)
        first = firstButton;
    if (first)
        first->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

void DialogOverlay::finish(const QVariant &result) {
    report(result);
}

void DialogOverlay::dismiss() {
    report(std::nullopt);
}

void DialogOverlay::report(std::optional<QVariant> result) {
    if (_closing)
        return;
    _closing = true;
    if (_previousFocus)
        _previousFocus->setFocus(Qt::PopupFocusReason);
    if (isVisible()) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (!graphicsEffect())
            setGraphicsEffect(new QGraphicsOpacityEffect(this));
        auto *effect = static_cast<QGraphicsOpacityEffect *>(graphicsEffect());
        _fade->stop();
        _fade->setStartValue(effect->opacity());
        _fade->setEndValue(0.0);
        _fade->start();
    } else {
        deleteLater();
    }
    if (_outcome) {
        _outcome->value = std::move(result);
        emit _outcome->done();
    }
}

bool DialogOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (watched == _card && event->type() == QEvent::LayoutRequest)
        placeCard();
    return QWidget::eventFilter(watched, event);
}

void DialogOverlay::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Tab never leaves a modal dialog for the screen beneath it; the card cycles its own controls.
bool DialogOverlay::focusNextPrevChild(bool) {
    return true;
}

void DialogOverlay::mousePressEvent(QMouseEvent *event) {
    event->accept();
    dismiss();
}

void DialogOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
    // A soft shadow under the card: the one shadow of the design.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card = QRectF(_card->geometry()).translated(0, shadowDrop);
    for (int i = 1; i <= shadowSteps; ++i) {
        const qreal spread = i * shadowStep;
        painter.setBrush(QColor(0, 0, 0, 7));
        painter.drawRoundedRect(card.adjusted(-spread, -spread, spread, spread),
                                cardRadius + spread, cardRadius + spread);
    }
}

void DialogOverlay::resizeEvent(QResizeEvent *) {
    placeCard();
}

void DialogOverlay::placeCard() {
    const int width = _card->width();
    const int height = _content->hasHeightForWidth() ? _content->totalHeightForWidth(width)
                                                     : _content->totalSizeHint().height();
    QRect geometry(0, 0, width, height);
    geometry.moveCenter(rect().center());
    geometry.moveTop(qMax(tokens::space16, geometry.top()));
    if (geometry == _card->geometry())
        return;
    // The toolkit repaints where the card was and is, but the shadow reaches beyond both.
    update(shadowBounds(_card->geometry()) | shadowBounds(geometry));
    _card->setGeometry(geometry);
}

} // namespace sepal

#include "overlay.moc"
