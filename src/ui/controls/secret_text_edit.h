#pragma once

#include <QTextEdit>

#include <functional>

namespace sepal {

// Read-only text that can be selected, and whose selection may be a secret: then it never
// reaches the toolkit's clipboard or the X11 selection, neither as plain nor as rich text, and
// copying it (Ctrl+C or the context menu) hands the plain selection to the clipboard guard
// through `onCopy`.
class SecretTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit SecretTextEdit(QWidget *parent = nullptr);

    void setSecretCopy(std::function<void(const QString &)> onCopy) { _onCopy = std::move(onCopy); }

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copySelection();

    std::function<void(const QString &)> _onCopy;
};

} // namespace sepal
