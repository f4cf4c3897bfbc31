#pragma once

#include "core/password_tools.h"
#include "ui/shell/theme.h"

#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <optional>

namespace sepal {

// The colour of a strength grade: danger up to weak, warning for fair, success above.
QColor strengthColor(const QWidget *context, Strength strength);

// Five bars and the grade's label for a password; empty text shows empty bars and no label.
class StrengthMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int bars = 5;
    static constexpr int transitionMs = 200;

    explicit StrengthMeter(QWidget *parent = nullptr);

    void setPassword(const QString &password);

    // The grade shown, none for the empty text.
    std::optional<Strength> grade() const { return _grade; }
    QString label() const;
    QColor labelColor() const;
    // A bar's colour once the current transition has ended.
    QColor targetBarColor(int index) const;
    QColor barColor(int index) const;
    // The label box: as wide as the widest grade label in the font in use.
    int labelWidth() const { return _labelWidth; }

    QSize sizeHint() const override { return {240, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void measureLabels();

    std::optional<Strength> _grade;
    std::array<QColor, bars> _from;
    qreal _progress = 1;
    int _labelWidth = 0;
    QVariantAnimation _transition;
};

} // namespace sepal
