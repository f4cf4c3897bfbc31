#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QHBoxLayout;

namespace sepal {

struct TextFieldOptions {
    QString hint;
    bool obscure = false;
    bool autofocus = false;
    bool monospace = false;
    // More than one lets the field grow up to that many lines; an obscured field is always one.
    int maxLines = 1;
    QString prefixIcon;
    // Input restriction: only the digits 0-9, at most this many (0: no restriction).
    int digitsOnlyMaxLength = 0;
    // A field created obscured holds a secret: even revealed, its text never reaches the
    // toolkit's clipboard or the X11 selection. Copy and cut hand the selection here instead;
    // without it both are disabled, as in a toolkit password field.
    std::function<void(const QString &selected)> secretCopy;
};

// The text input of every screen: filled with `surface`, a thin outline only while it has the
// focus. One line reports Enter through `submitted`; more lines take Enter as a new line.
class AppTextField : public QWidget {
    Q_OBJECT
public:
    static constexpr int lineHeight = 32;

    explicit AppTextField(const TextFieldOptions &options, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void clear() { setText({}); }
    void setObscured(bool obscure);
    bool isObscured() const { return _options.obscure; }
    // A control drawn at the right end inside the field (an icon button, a spinner); the field
    // takes ownership. Null removes it.
    void setSuffix(QWidget *suffix);
    QWidget *suffix() const { return _suffix; }

    // Names the field by `label` for assistive technology, the hint then describes it; without
    // a label the hint is its name.
    void setLabel(QLabel *label);

    // The widget that holds the text and the focus.
    QWidget *editor() const;
    QLineEdit *lineEdit() const { return _line; }
    void focusEditor();
    bool hasEditorFocus() const;

signals:
    void textEdited(const QString &text);
    void submitted(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitLines();
    void applyTextColors();
    void keepSecretOutOfClipboards();
    bool canCopySecret(bool cut) const;
    void copySecretSelection(bool cut);
    bool handleSecretEvent(QEvent *event);

    TextFieldOptions _options;
    QHBoxLayout *_row;
    QLineEdit *_line = nullptr;
    QPlainTextEdit *_multi = nullptr;
    QWidget *_suffix = nullptr;
    bool _shownOnce = false;
    bool _secret = false;
};

} // namespace sepal
