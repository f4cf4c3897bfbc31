#include "utf8.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace sepal::utf8 {

namespace {

constexpr std::uint64_t highBits = 0x8080808080808080u;

// Skips ASCII many bytes at a time; stops at or before the first byte with its high bit set.
const unsigned char *skipAscii(const unsigned char *p, const unsigned char *end) {
#ifdef __SSE2__
    while (end - p >= 64) {
        const auto *block = reinterpret_cast<const __m128i *>(p);
        const __m128i any =
            _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                         _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
        if (_mm_movemask_epi8(any) != 0)
            break;
        p += 64;
    }
#endif
    while (end - p >= 16) {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        std::memcpy(&first, p, 8);
        std::memcpy(&second, p + 8, 8);
        if ((first | second) & highBits)
            break;
        p += 16;
    }
    return p;
}

// The length of the character that starts with `lead` and the allowed range of its second byte
// (the well-formed sequences of Unicode's table 3-7); length 0 for a byte that starts none.
struct Lead {
    int length;
    unsigned char low;
    unsigned char high;
};

Lead leadOf(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2, 0x80, 0xBF};
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF}; // shorter forms are overlong
    if (lead == 0xED)
        return {3, 0x80, 0x9F}; // U+D800..U+DFFF are surrogates
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3, 0x80, 0xBF};
    if (lead == 0xF0)
        return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4, 0x80, 0xBF};
    if (lead == 0xF4)
        return {4, 0x80, 0x8F}; // beyond is over U+10FFFF
    return {0, 0, 0};
}

} // namespace

bool isValid(const char *text, std::size_t size) {
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const auto *end = p + size;
    while (p != end) {
        p = skipAscii(p, end);
        if (p == end)
            break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const Lead lead = leadOf(*p);
        if (lead.length == 0 || end - p < lead.length)
            return false;
        if (p[1] < lead.low || p[1] > lead.high)
            return false;
        for (int i = 2; i < lead.length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += lead.length;
    }
    return true;
}

} // namespace sepal::utf8
