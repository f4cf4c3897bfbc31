/*
 * Builds a modal card with a heading, a message and two buttons, then suspends until the dialog
 * reports. A button passes its answer to finish, which closes the dialog and wakes the coroutine;
 * a dismissal wakes it without a value.
 */
#include "ui/controls/confirm_dialog.h"

#include "ui/controls/app_button.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/form_rows.h"
#include "ui/controls/overlay.h"
#include "ui/controls/themed_label.h"

#include <QPointer>
#include <QVBoxLayout>

namespace sepal {

namespace {
constexpr int width = 400;
} // namespace

QCoro::Task<bool> confirm(QWidget *context, QString message, QString title) {
    auto *dialog = new DialogOverlay(context, width);
    dialog->setObjectName(QStringLiteral("confirm"));
    QWidget *card = dialog->card();
    auto *heading =
        new ThemedLabel(title, &AppColors::text, tokens::textSection, card, QFont::DemiBold);
    heading->setWordWrap(true);
    auto *body = new ThemedLabel(message, &AppColors::textMuted, tokens::textBody, card);
    body->setWordWrap(true);
    auto *cancel = new AppButton(QStringLiteral("Batal"), ButtonKind::ghost, card);
    auto *remove = new AppButton(QStringLiteral("Hapus"), ButtonKind::danger, card);
    // The overlay deletes itself once closed, so the handlers hold a pointer that turns null
    // rather than one that dangles.
    QPointer<DialogOverlay> guard = dialog;
    QObject::connect(cancel, &QAbstractButton::clicked, cancel, [guard] {
        if (guard)
            guard->finish(false);
    });
    QObject::connect(remove, &QAbstractButton::clicked, remove, [guard] {
        if (guard)
            guard->finish(true);
    });
    dialog->content()->addWidget(heading);
    dialog->content()->addSpacing(tokens::space8);
    dialog->content()->addWidget(body);
    form_rows::addButtonRow(dialog->content(), {cancel, remove}, tokens::space24);

    const std::optional<QVariant> result = co_await DialogOverlay::exec(dialog);
    // An empty result, left by a dismissal or by a dialog destroyed before it reported, counts as
    // false, so only the remove button yields true.
    co_return result && result->toBool();
}

} // namespace sepal
