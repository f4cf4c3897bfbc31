#pragma once

class QString;
class QVBoxLayout;
class QWidget;

namespace sepal {

// A tool screen's heading and, `gap` under it, the sentence that says what the screen is for.
void addPageHeading(QVBoxLayout *column, QWidget *parent, const QString &title, const QString &lead,
                    int gap);

} // namespace sepal
