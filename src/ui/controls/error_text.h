#pragma once

#include <QString>

#include <exception>

namespace sepal {

// What the user reads about a failed file or vault operation: one Indonesian sentence that says
// what happened and what to do. Never holds a secret.
QString userMessage(const std::exception &error);

// The technical reason behind it (file name and the system's words), for a details line or the
// log; in English, as the system gives it.
QString technicalDetail(const std::exception &error);

} // namespace sepal
