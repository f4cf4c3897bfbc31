#include "main.h"
#include "ui/toolkit_clipboard.h"

#include <QPalette>
#include <QWidget>

namespace sepal {

App::App(QWidget *window) {
    ClipboardGuard::setPlainClipboard(std::make_shared<ToolkitClipboard>());
    // Until the shell exists the window shows an empty page on the theme background.
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

App::~App() = default;

} // namespace sepal
