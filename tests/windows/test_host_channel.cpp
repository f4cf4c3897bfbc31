// The channel's replies on a clipboard that plays the system's part, for what the system's own
// clipboard cannot be made to do (a counter beyond 31 bits, a counter of 0).

#include "check.h"
#include "windows/win32/host_channel.h"

#include <cstdint>
#include <string>
#include <vector>

using sepal::win32::ChannelReply;
using sepal::win32::ChannelText;
using sepal::win32::ChannelValue;
using sepal::win32::ClipboardApi;
using sepal::win32::HostChannel;

namespace {

// A clipboard in memory: its counter rises with every change; blocks are real global memory.
class FakeClipboard : public ClipboardApi {
public:
    DWORD counter = 1;
    bool holdsSecret = false;
    // Counts attempts to open, so a test can show that a call never reached the clipboard.
    int opens = 0;

    bool open(HWND) override {
        ++opens;
        return true;
    }
    bool empty() override {
        holdsSecret = false;
        // The only place where the counter moves; setData leaves it alone. A copy that empties
        // once therefore ends at the starting value plus one.
        ++counter;
        return true;
    }
    void close() override {}
    DWORD sequenceNumber() override { return counter; }
    // The same number serves for every name, since setData only tells CF_UNICODETEXT from the
    // rest. It must not be 0, which means a failed registration.
    UINT registerFormat(const wchar_t *) override { return 0xC000; }
    HGLOBAL allocate(std::size_t bytes) override { return GlobalAlloc(GMEM_MOVEABLE, bytes); }
    bool setData(UINT format, HGLOBAL block) override {
        holdsSecret = holdsSecret || format == CF_UNICODETEXT;
        // A successful SetClipboardData takes ownership of the block, so the fake has to free it
        // or each copy would leak its memory.
        GlobalFree(block);
        return true;
    }
};

HWND noWindow = nullptr;

} // namespace

CHECK_CASE(methods_other_than_the_two_are_not_implemented) {
    // Names must match exactly: a change of case, a trailing space and a missing last letter are
    // all refused. The length of 11 keeps the zero character after the ten letters of copySecret,
    // which a comparison of C strings would overlook.
    const std::vector<std::string> methods = {
        "touchWrap",  "touchUnwrap", "biometryStatus", "lock",
        "",           "copysecret",  "clearSecret ",   std::string("copySecret\0", 11),
        "clearSecre",
    };
    FakeClipboard clipboard;
    HostChannel channel(clipboard, noWindow);
    for (const std::string &method : methods) {
        check::Row scope(method);
        // The argument is valid for copySecret, so only the name can cause the refusal.
        const ChannelReply reply = channel.handle(method, ChannelText("rahasia"));
        CHECK(reply.kind == ChannelReply::Kind::notImplemented);
        CHECK_EQUAL(clipboard.opens, 0);
    }
}

CHECK_CASE(the_sequence_number_is_sent_zero_extended_and_compared_on_32_bits) {
    FakeClipboard clipboard;
    HostChannel channel(clipboard, noWindow);
    clipboard.counter = 0xFFFFFFEF; // the copy's emptying raises it once
    const ChannelReply reply = channel.handle("copySecret", ChannelText("rahasia"));
    CHECK(reply.kind == ChannelReply::Kind::success);
    // 0xFFFFFFEF plus one is 0xFFFFFFF0, sent as 4294967280. Its top bit is set, so widening it as
    // a signed number would give -16 instead.
    CHECK_EQUAL(reply.value.value_or(-1), std::int64_t{0xFFFFFFF0});

    struct Row {
        const char *name;
        ChannelValue argument;
        bool clears;
    };
    // 0x1FFFFFFF0 and -16 both have the low half 0xFFFFFFF0, yet only the first clears, because
    // negative arguments are refused before the comparison.
    const std::vector<Row> rows = {
        {"the 64-bit number", ChannelValue(std::int64_t{0xFFFFFFF0}), true},
        {"with a bit above the 32", ChannelValue(std::int64_t{0x1FFFFFFF0}), true},
        {"the same bits as a negative 32-bit number", ChannelValue(std::int32_t{-16}), false},
        {"the same bits as a negative 64-bit number", ChannelValue(std::int64_t{-16}), false},
        {"another number", ChannelValue(std::int64_t{0xFFFFFFF1}), false},
    };
    for (const Row &row : rows) {
        check::Row scope(row.name);
        // Set again for each row, since a row that clears raises the counter and drops the secret.
        clipboard.counter = 0xFFFFFFF0;
        clipboard.holdsSecret = true;
        const ChannelReply cleared = channel.handle("clearSecret", row.argument);
        CHECK(cleared.kind == ChannelReply::Kind::success && !cleared.value);
        CHECK_EQUAL(!clipboard.holdsSecret, row.clears);
    }
}

CHECK_CASE(a_sequence_number_of_0_is_a_failed_copy) {
    // The system gives 0 when it has no access to the window station's clipboard.
    class CounterlessClipboard : public FakeClipboard {
        // Every other call still succeeds, so the number 0 is the only reason for the error.
        DWORD sequenceNumber() override { return 0; }
    } clipboard;
    HostChannel channel(clipboard, noWindow);
    const ChannelReply reply = channel.handle("copySecret", ChannelText("rahasia"));
    CHECK(reply.kind == ChannelReply::Kind::error);
    CHECK_EQUAL(reply.code, std::string("clipboard"));
    CHECK_EQUAL(reply.message, std::string("Could not open the clipboard"));
}
