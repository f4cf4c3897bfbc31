#pragma once

#include "ui/controls/app_text_field.h"

#include <initializer_list>
#include <utility>

class QVBoxLayout;

namespace sepal {

class AppButton;
class ThemedLabel;

// The rows of the form dialogs (the entry, the PIN, the master password, the confirmations),
// added to a card's column in reading order, so that they share their parts and gaps.
namespace form_rows {

// The dialog's title line.
void addTitle(QVBoxLayout *column, QWidget *card, const QString &title);

// A field under its label, `spaceAbove` below the row before.
AppTextField *addField(QVBoxLayout *column, QWidget *card, const QString &label,
                       const QString &name, const TextFieldOptions &options, int spaceAbove);

// The same for a secret.
AppTextField *addSecretField(QVBoxLayout *column, QWidget *card, const QString &label,
                             const QString &name, TextFieldOptions options, int spaceAbove);

// A line for what is wrong, one line high even when empty so the buttons below do not jump.
ThemedLabel *addProblemLine(QVBoxLayout *column, QWidget *card, const QString &name);

// The buttons at the row's right end in this order, `spaceAbove` below the row before.
void addButtonRow(QVBoxLayout *column, std::initializer_list<AppButton *> buttons, int spaceAbove);

// "Batal" and the dialog's action at the row's right end: the cancel and the action button.
std::pair<AppButton *, AppButton *> addButtons(QVBoxLayout *column, QWidget *card,
                                               const QString &action, const QString &actionName);

} // namespace form_rows

} // namespace sepal
