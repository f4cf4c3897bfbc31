#pragma once

#include <QWidget>

namespace sepal {

// Makes random passwords and passphrases and copies them through the clipboard guard.
class GeneratorView : public QWidget {
    Q_OBJECT
public:
    explicit GeneratorView(QWidget *parent = nullptr);
};

} // namespace sepal
