#pragma once

class QWidget;

namespace sepal {

// The application's entry: owns the vault controller and the user interface inside the host's
// window. Lives as long as the window.
class App {
public:
    explicit App(QWidget *window);
    ~App();
    App(const App &) = delete;
    App &operator=(const App &) = delete;
};

} // namespace sepal
