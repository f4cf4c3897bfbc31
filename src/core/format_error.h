#pragma once

#include <stdexcept>

namespace sepal {

// A file or payload that is not what it must be. The message is shown to the user as is.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace sepal
