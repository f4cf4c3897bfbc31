#pragma once

#include <QString>

#include <exception>
#include <system_error>

namespace sepal {

// What the user reads about a failed file or vault operation: one Indonesian sentence that says
// what happened and what to do. Never holds a secret.
QString userMessage(const std::exception &error);

// Why an open vault may only be read, in one sentence: "Vault hanya bisa dibaca: " and the reason
// the vault lock could not be taken. Every refused change says the same.
QString readOnlyMessage(const std::error_code &reason);

// The technical reason behind it (file name and the system's words), for a details line or the
// log; in English, as the system gives it.
QString technicalDetail(const std::exception &error);

} // namespace sepal
