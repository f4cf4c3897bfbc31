#pragma once

#include "ui/controls/design_tokens.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class QVariantAnimation;

namespace sepal {

// The widget that in-window overlays (dialogs, toasts) cover: the screen that holds `context`,
// so they go away with it, or the window when no screen is marked.
QWidget *overlayHost(QWidget *context);

// Marks `screen` as a host of overlays.
void markOverlayHost(QWidget *screen);

class DialogOutcome;

// Whether a dialog that has not begun to close is open over `host`.
bool hasOpenDialog(const QWidget *host);

// Closes every dialog over `host` at once, without its fade: each awaiting coroutine resumes with
// no result. The shell calls it when it leaves a screen, so nothing of the vault stays on view
// above the unlock screen.
void dismissDialogs(QWidget *host);

// A modal dialog drawn inside the window: a barrier that dims the screen, and a centred card.
// Escape or a click on the barrier closes it with no result.
class DialogOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = tokens::space24;
    static constexpr int fadeMs = 150;

    DialogOverlay(QWidget *context, int cardWidth);
    ~DialogOverlay() override;

    QWidget *card() const { return _card; }
    QVBoxLayout *content() const { return _content; }

    // Closes with `result`; the awaiting coroutine resumes at once.
    void finish(const QVariant &result);
    // Closes with no result.
    void dismiss();

    bool isClosing() const { return _closing; }

    // Shows the dialog and waits until it closes: its result, or none when it was dismissed or
    // went away with its screen.
    static QCoro::Task<std::optional<QVariant>> exec(DialogOverlay *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void open();
    void report(std::optional<QVariant> result);
    void placeCard();

    QWidget *_card;
    QVBoxLayout *_content;
    QPointer<DialogOutcome> _outcome;
    QPointer<QWidget> _previousFocus;
    QVariantAnimation *_fade;
    bool _closing = false;
};

} // namespace sepal
