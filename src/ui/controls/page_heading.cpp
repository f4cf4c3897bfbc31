/*
 * Adds two labels to the caller's column: a semi-bold title, then a muted lead that wraps, so a
 * long sentence grows downwards instead of widening the page.
 */
#include "ui/controls/page_heading.h"

#include "ui/controls/design_tokens.h"
#include "ui/controls/themed_label.h"

#include <QVBoxLayout>

namespace sepal {

void addPageHeading(QVBoxLayout *column, QWidget *parent, const QString &title, const QString &lead,
                    int gap) {
    column->addWidget(
        new ThemedLabel(title, &AppColors::text, tokens::textHeading, parent, QFont::DemiBold));
    column->addSpacing(gap);
    auto *about = new ThemedLabel(lead, &AppColors::textMuted, tokens::textBody, parent);
    about->setWordWrap(true);
    column->addWidget(about);
}

} // namespace sepal
