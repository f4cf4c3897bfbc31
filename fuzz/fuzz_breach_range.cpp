// libFuzzer target for the breach service's range answer: the line reader, and that a matching
// line in front of any answer decides the count.
#include "core/breach.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray suffix = "0018A45C4D1DEF81644B54AB7F969B88D65";
    try {
        if (sepal::countInRange(body, suffix) < 0)
            std::abort();
    } catch (const sepal::NetworkError &) {
    }
    if (sepal::countInRange(suffix + ":42\r\n" + body, suffix) != 42)
        std::abort();
    return 0;
}
