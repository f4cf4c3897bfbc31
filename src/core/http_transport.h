#pragma once

// The boundary between the program and its network module (src/net), which is loaded on first
// use: Qt Network and what it pulls in (Kerberos, libproxy) would cost every start. Only values
// cross it, and no exception does.

#include "http_get.h"

namespace sepal {

struct HttpOutcome {
    HttpAnswer answer;
    // Why there is no answer; empty when there is one.
    QString failure;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual QCoro::Task<HttpOutcome> get(HttpRequest request, HttpLimits limits) = 0;
};

// The module's one entry point, a function returning a new HttpTransport that the caller owns.
// The number in its name changes with the boundary, so a module of another build is not taken.
using CreateHttpTransport = HttpTransport *(*)();
inline constexpr char createHttpTransportName[] = "sepalCreateHttpTransport1";

// The network module, loaded once per process from the program's own place: beside the
// executable on Windows, through its run path elsewhere. NetworkError when it cannot be loaded.
std::unique_ptr<HttpTransport> newHttpTransport();

} // namespace sepal
