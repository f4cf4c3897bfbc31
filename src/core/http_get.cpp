/*
 * Forwards each GET to a transport created on first use and turns a failure text in its outcome
 * into a NetworkError.
 */
#include "http_get.h"

#include "http_transport.h"

namespace sepal {

// Defaulted here because unique_ptr needs the complete HttpTransport to delete it, and the header
// only declares that type.
HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient &&) noexcept = default;
HttpClient &HttpClient::operator=(HttpClient &&) noexcept = default;

QCoro::Task<HttpAnswer> HttpClient::get(HttpRequest request, HttpLimits limits) {
    if (!_transport) {
        _transport = newHttpTransport();
    }
    HttpOutcome outcome = co_await _transport->get(std::move(request), limits);
    if (!outcome.failure.isEmpty()) {
        throw NetworkError(outcome.failure.toStdString());
    }
    co_return std::move(outcome.answer);
}

} // namespace sepal
