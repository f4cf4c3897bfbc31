/*
 * Builds the rows of a form card by appending to its column, so the order of the calls is the
 * order on screen. The widgets made here are children of the card, which owns them, while the
 * column only places them. Gaps are explicit spacers and come out exact when the column's own
 * spacing is 0, as DialogOverlay sets it.
 */
#include "ui/controls/form_rows.h"

#include "ui/controls/app_button.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sepal::form_rows {

void addTitle(QVBoxLayout *column, QWidget *card, const QString &title) {
    column->addWidget(
        new ThemedLabel(title, &AppColors::text, tokens::textSection, card, QFont::DemiBold));
}

AppTextField *addField(QVBoxLayout *column, QWidget *card, const QString &label,
                       const QString &name, const TextFieldOptions &options, int spaceAbove) {
    // Zero or less adds no spacer item at all.
    if (spaceAbove > 0)
        column->addSpacing(spaceAbove);
    auto *named = new FieldLabel(label, card);
    column->addWidget(named);
    column->addSpacing(tokens::space6);
    auto *field = new AppTextField(options, card);
    field->setObjectName(name);
    field->setLabel(named);
    column->addWidget(field);
    return field;
}

AppTextField *addSecretField(QVBoxLayout *column, QWidget *card, const QString &label,
                             const QString &name, TextFieldOptions options, int spaceAbove) {
    // The options came by value, so the caller's own copy keeps its setting.
    options.obscure = true;
    return addField(column, card, label, name, options, spaceAbove);
}

ThemedLabel *addProblemLine(QVBoxLayout *column, QWidget *card, const QString &name) {
    auto *problem = new ThemedLabel(QString(), &AppColors::danger, tokens::textSmall, card);
    problem->setObjectName(name);
    problem->setWordWrap(true);
    problem->setMinimumHeight(problem->fontMetrics().height());
    column->addSpacing(tokens::space10);
    column->addWidget(problem);
    return problem;
}

void addButtonRow(QVBoxLayout *column, std::initializer_list<AppButton *> buttons, int spaceAbove) {
    auto *row = new QHBoxLayout;
    row->setSpacing(tokens::space8);
    row->addStretch();
    for (AppButton *button : buttons)
        row->addWidget(button);
    column->addSpacing(spaceAbove);
    // The row has no parent until this call hands it to the column, which then owns it.
    column->addLayout(row);
}

std::pair<AppButton *, AppButton *> addButtons(QVBoxLayout *column, QWidget *card,
                                               const QString &action, const QString &actionName) {
    // Made before the action button because a dialog's card moves Tab through its children in
    // creation order, and an opening dialog without a field focuses its first button.
    auto *cancel = new AppButton(QStringLiteral("Batal"), ButtonKind::ghost, card);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *primary = new AppButton(action, ButtonKind::primary, card);
    primary->setObjectName(actionName);
    addButtonRow(column, {cancel, primary}, tokens::space14);
    return {cancel, primary};
}

} // namespace sepal::form_rows
