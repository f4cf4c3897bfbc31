#pragma once

// The pieces the entry detail pane is built from.
#include "ui/controls/design_tokens.h"
#include "ui/controls/secret_text_edit.h"
#include "ui/shell/theme.h"

#include <QTextEdit>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace sepal {
class ThemedLabel;
} // namespace sepal

namespace sepal::entry_detail_parts {

// One line of text in a colour role, cut with an ellipsis when it does not fit.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(QColor AppColors::*role, const QFont &font, QWidget *parent);

    void setText(const QString &text);
    QString text() const { return _text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshToolTip();

    QString _text;
    QColor AppColors::*_role;
};

// Read-only text that wraps anywhere and can be selected; a secret's copy goes through the
// clipboard guard.
class SelectableText : public SecretTextEdit {
    Q_OBJECT
public:
    SelectableText(const QFont &font, QWidget *parent);

    void setText(const QString &text);
    QString text() const { return toPlainText(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();
};

// Capsules placed left to right, wrapping onto further lines.
class PillFlow : public QWidget {
    Q_OBJECT
public:
    static constexpr int gap = tokens::space6;

    explicit PillFlow(QWidget *parent);

    // Replaces the pills with these labels, each in its colour role.
    void setPills(const QList<std::pair<QString, QColor AppColors::*>> &pills);
    QStringList labels() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int arrange(int width, bool place) const;
};

// The bordered box that holds field rows.
class FieldBox : public QWidget {
    Q_OBJECT
public:
    explicit FieldBox(QWidget *parent);
    QVBoxLayout *rows() const { return _rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *_rows;
};

// A row of a field box: a label over a value, actions at the right end, and a thin line above it
// when another row stands above.
class FieldRow : public QWidget {
    Q_OBJECT
public:
    FieldRow(const QString &label, QWidget *parent);

    QVBoxLayout *value() const { return _value; }
    void addAction(QWidget *action);
    void setDivider(bool divider);
    bool hasDivider() const { return _divider; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *_value;
    QHBoxLayout *_actions;
    bool _divider = false;
};

// A short warning on a soft tint of `danger`, with an icon.
class WarningNote : public QWidget {
    Q_OBJECT
public:
    WarningNote(const QString &text, QWidget *parent);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemedLabel *_label;
};

// The clickable "Riwayat password (n)" line with its chevron.
class HistoryToggle : public QWidget {
    Q_OBJECT
public:
    explicit HistoryToggle(QWidget *parent);

    void setState(int count, bool expanded);
    QString text() const;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int _count = 0;
    bool _expanded = false;
    bool _hovered = false;
};

} // namespace sepal::entry_detail_parts
