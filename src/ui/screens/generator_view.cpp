#include "ui/screens/generator_view.h"

namespace sepal {

GeneratorView::GeneratorView(QWidget *parent) : QWidget(parent) {}

} // namespace sepal
