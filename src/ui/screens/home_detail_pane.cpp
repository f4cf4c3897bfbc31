/*
 * Shows one of two pages in a stack: the full detail of an entry, or a page for when there is
 * none. `showEntry` makes the choice and fills the page before it brings it to the front. The
 * detail is built ahead in the constructor, thrown away once an entry it showed is gone, and built
 * again by `addDetail` when next needed. `_detail` can therefore be null, or exist without being
 * displayed, and callers ask `detail()` to learn which.
 */
#include "ui/screens/home_detail_pane.h"

#include "ui/controls/app_button.h"
#include "ui/controls/box_painter.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/icons.h"
#include "ui/controls/themed_label.h"
#include "ui/screens/entry_detail.h"

#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace sepal {

namespace {

// A rounded tile with the key icon, over the invitation's heading.
class KeyBadge : public QWidget {
public:
    explicit KeyBadge(QWidget *parent) : QWidget(parent) { setFixedSize(52, 52); }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        paintBox(painter, rect(), {.fill = colors.surface, .border = colors.border});
        // A 24 icon in a tile of 52 leaves 28, so an offset of 14 centres it. The device pixel
        // ratio keeps the pixmap sharp on dense screens.
        painter.drawPixmap(QPointF(14, 14), iconPixmap(QStringLiteral("key"), colors.textMuted, 24,
                                                       devicePixelRatioF()));
    }
};

// What the detail pane shows without an entry.
class EmptyDetail : public QWidget {
public:
    // Takes the pane itself, not just a `QWidget`, because its buttons emit the pane's signals.
    EmptyDetail(HomeDetailPane *pane) : QWidget(pane) {
        setObjectName(QStringLiteral("emptyDetail"));
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(tokens::space32, tokens::space32, tokens::space32,
                                  tokens::space32);
        outer->addStretch(1);

        // The invitation and the "Pilih entri" text stand between the same two stretches. A hidden
        // widget takes no room in a layout, so the one that is shown is centred vertically.
        _invitation = new QWidget(this);
        _invitation->setFixedWidth(380);
        auto *column = new QVBoxLayout(_invitation);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new KeyBadge(_invitation), 0, Qt::AlignHCenter);
        column->addSpacing(tokens::space18);
        auto *heading =
            new ThemedLabel(QStringLiteral("Simpan password pertamamu"), &AppColors::text,
                            tokens::textHeading, _invitation, QFont::DemiBold);
        heading->setAlignment(Qt::AlignHCenter);
        column->addWidget(heading);
        column->addSpacing(tokens::space8);
        auto *text = new ThemedLabel(
            QStringLiteral("Mulai dari akun terpenting: email utama, bank, dan akun kerja. Atau "
                           "pindahkan semuanya dari Chrome."),
            &AppColors::textMuted, tokens::textBody, _invitation);
        text->setAlignment(Qt::AlignHCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(tokens::space24);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(tokens::space8);
        auto *add = new AppButton(QStringLiteral("Tambah entri"), ButtonKind::primary, _invitation);
        add->setIcon(QStringLiteral("plus"));
        // The button is also the context object, so the connection ends with it. The pane is its
        // ancestor and is still there whenever a click arrives.
        QObject::connect(add, &QAbstractButton::clicked, add,
                         [pane] { emit pane->addRequested(); });
        auto *import =
            new AppButton(QStringLiteral("Impor dari Chrome"), ButtonKind::secondary, _invitation);
        import->setIcon(QStringLiteral("download"));
        QObject::connect(import, &QAbstractButton::clicked, import,
                         [pane] { emit pane->importRequested(); });
        buttons->addStretch(1);
        buttons->addWidget(add);
        buttons->addWidget(import);
        buttons->addStretch(1);
        column->addLayout(buttons);
        outer->addWidget(_invitation, 0, Qt::AlignHCenter);

        _choose = new ThemedLabel(QStringLiteral("Pilih entri"), &AppColors::textMuted,
                                  tokens::textBody, this);
        _choose->setAlignment(Qt::AlignCenter);
        outer->addWidget(_choose);
        outer->addStretch(1);
    }

    void setVaultEmpty(bool empty) {
        _invitation->setVisible(empty);
        _choose->setVisible(!empty);
    }

private:
    QWidget *_invitation;
    ThemedLabel *_choose;
}; // namespace

} // namespace

HomeDetailPane::HomeDetailPane(VaultController &controller, std::function<void()> onDeleted,
                               QWidget *parent)
    : QWidget(parent), _controller(controller), _onDeleted(std::move(onDeleted)),
      _stack(new QStackedLayout(this)), _empty(new EmptyDetail(this)) {
    // The first widget added to a `QStackedLayout` becomes the current one, so the pane starts on
    // the empty page; the detail added next does not change that.
    _stack->addWidget(_empty);
    // Built with the pane, so that showing the first entry does not wait for it.
    addDetail();
}

// Each new detail needs its own connection, since the old one goes with the old detail.
// `_onDeleted` is passed without a move because later details need it too.
void HomeDetailPane::addDetail() {
    _detail = new EntryDetail(_controller, _onDeleted, this);
    connect(_detail, &EntryDetail::editAccepted, this, &HomeDetailPane::editAccepted);
    _stack->addWidget(_detail);
}

EntryDetail *HomeDetailPane::detail() const {
    // A detail that was built ahead but is not in front counts as none.
    return _detail && _stack->currentWidget() == _detail ? _detail.data() : nullptr;
}

void HomeDetailPane::showEntry(const std::optional<Entry> &entry, bool vaultIsEmpty) {
    if (!entry) {
        // The cast holds because the constructor puts an `EmptyDetail` in `_empty` and nothing
        // replaces it.
        static_cast<EmptyDetail *>(_empty)->setVaultEmpty(vaultIsEmpty);
        _stack->setCurrentWidget(_empty);
        // A fresh detail for the next entry; later, since its own wait may be what led here.
        if (_detail && _detail->entry()) {
            // A detail that never held an entry skips this and is kept for the next one. A used
            // one stays in the stack until the event loop deletes it, so it is hidden now.
            _detail->hide();
            _detail->deleteLater();
            // The guarded pointer would clear itself only on the actual deletion. Until then
            // another `showEntry` would fill a detail that is about to vanish.
            _detail = nullptr;
        }
        return;
    }
    if (!_detail)
        addDetail();
    // Filled before it comes to the front, so the previous entry does not show through.
    _detail->setEntry(*entry);
    _stack->setCurrentWidget(_detail);
}

void HomeDetailPane::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), AppColors::of(this).background);
}

} // namespace sepal
