// copySecret and clearSecret on the system clipboard (Wine's under Xvfb), seen from outside as
// another program sees it. Clipboard texts are compared with CHECK, never printed.

#include "check.h"
#include "clipboard_probe.h"
#include "windows/win32/host_channel.h"

#include <cstdint>
#include <string>
#include <vector>

using sepal::win32::ChannelReply;
using sepal::win32::ChannelText;
using sepal::win32::ChannelValue;
using sepal::win32::HostChannel;
using sepal::win32::OtherValue;
using sepal::win32::secretMarkerFormats;
using sepal::win32::SystemClipboard;

namespace {

// Differs from every secret copied below, so a comparison shows whose text the clipboard holds.
const std::wstring usersText = L"teks milik pengguna";

// The system clipboard with one of its calls made to fail.
class FaultyClipboard : public SystemClipboard {
public:
    int failAllocation = 0; // the n-th allocation fails; 0: none
    int failRegistration = 0;
    int failSetData = 0;

    HGLOBAL allocate(std::size_t bytes) override {
        // The count rises before the comparison, so the first call is number 1 and a setting of 0
        // never matches. Only the chosen call fails; those before and after it reach the real
        // clipboard.
        return ++_allocations == failAllocation ? nullptr : SystemClipboard::allocate(bytes);
    }
    UINT registerFormat(const wchar_t *name) override {
        return ++_registrations == failRegistration ? 0 : SystemClipboard::registerFormat(name);
    }
    bool setData(UINT format, HGLOBAL block) override {
        // The chosen call returns false without passing the block on, so the system has not taken
        // ownership of it, as after a real refusal.
        return ++_setData != failSetData && SystemClipboard::setData(format, block);
    }

private:
    int _allocations = 0;
    int _registrations = 0;
    int _setData = 0;
};

ChannelReply copy(HostChannel &channel, const std::string &utf8) {
    return channel.handle("copySecret", ChannelText(utf8));
}

ChannelReply clear(HostChannel &channel, ChannelValue argument) {
    return channel.handle("clearSecret", argument);
}

std::int64_t copied(HostChannel &channel, const std::string &utf8) {
    const ChannelReply reply = copy(channel, utf8);
    CHECK(reply.kind == ChannelReply::Kind::success && reply.value.has_value());
    // The -1 lets the test go on after a failed copy and cannot equal a DWORD sequence number
    // widened to 64 bits.
    return reply.value.value_or(-1);
}

bool isClipboardError(const ChannelReply &reply) {
    return reply.kind == ChannelReply::Kind::error && reply.code == "clipboard" &&
           reply.message == "Could not open the clipboard" && !reply.value;
}

// clearSecret gives this same reply whether it emptied the clipboard or left it alone, so tests
// must also look at the clipboard itself.
bool isEmptySuccess(const ChannelReply &reply) {
    return reply.kind == ChannelReply::Kind::success && !reply.value;
}

bool holdsMarkers() {
    for (const wchar_t *format : secretMarkerFormats) {
        // An empty optional differs from every value, so a missing marker fails here just as one
        // with a value other than 0 does.
        if (probe::namedValue(format) != DWORD{0}) {
            return false;
        }
    }
    return true;
}

} // namespace

CHECK_CASE(copy_places_the_text_with_three_markers_of_value_0) {
    struct Row {
        const char *name;
        std::string utf8;
        std::wstring expected;
    };
    const std::vector<Row> rows = {
        {"ascii", "Rahasia-123!", L"Rahasia-123!"},
        {"accents", "kata sandi \xC3\xBC\xC3\xA9", L"kata sandi \u00FC\u00E9"},
        {"outside the BMP", "kunci \xF0\x9F\x94\x91", L"kunci \xD83D\xDD11"},
        {"empty", "", L""},
    };
    probe::OwnerWindow owner;
    SystemClipboard clipboard;
    HostChannel channel(clipboard, owner.handle());
    for (const Row &row : rows) {
        check::Row scope(row.name);
        const std::int64_t sequenceNumber = copied(channel, row.utf8);
        CHECK(probe::text() == row.expected);
        CHECK(holdsMarkers());
        // The text and its three markers make four. The count may be higher because Windows
        // derives other text formats from CF_UNICODETEXT.
        CHECK_EQUAL(probe::formatCount() >= 4, true);
        // The reply must carry the number as it stands after the copy's last change. One read
        // earlier would be out of date, and a later clearSecret would not recognise its own copy.
        CHECK_EQUAL(sequenceNumber, static_cast<std::int64_t>(GetClipboardSequenceNumber()));
        CHECK(sequenceNumber > 0);
    }
}

CHECK_CASE(copy_stops_at_an_embedded_zero_character) {
    probe::OwnerWindow owner;
    SystemClipboard clipboard;
    HostChannel channel(clipboard, owner.handle());
    // The length of 7 carries the zero and "def" into the argument. A reader of CF_UNICODETEXT
    // stops at the first zero, hence "abc".
    copied(channel, std::string("abc\0def", 7));
    CHECK(probe::text() == L"abc");
    CHECK(holdsMarkers());
}

CHECK_CASE(clear_with_the_old_number_leaves_another_programs_text) {
    probe::OwnerWindow owner;
    SystemClipboard clipboard;
    HostChannel channel(clipboard, owner.handle());
    const std::int64_t sequenceNumber = copied(channel, "rahasia");
    // This write raises the system's counter, so the number from the copy no longer matches and
    // the clear must leave the new text in place.
    CHECK(probe::writeFromAnotherProgram(usersText));
    CHECK(isEmptySuccess(clear(channel, sequenceNumber)));
    CHECK(probe::text() == usersText);
}

CHECK_CASE(clear_with_the_new_number_empties_the_clipboard) {
    probe::OwnerWindow owner;
    SystemClipboard clipboard;
    HostChannel channel(clipboard, owner.handle());
    struct Row {
        const char *name;
        ChannelValue (*argument)(std::int64_t sequenceNumber);
    };
    // Only the low 32 bits take part in the match. In the last row a number of 5 is sent as
    // 4294967301, whose low half is still 5, so it clears too.
    const std::vector<Row> rows = {
        {"64-bit", [](std::int64_t n) { return ChannelValue(n); }},
        {"32-bit", [](std::int64_t n) { return ChannelValue(static_cast<std::int32_t>(n)); }},
        {"high bits beyond 32", [](std::int64_t n) { return ChannelValue(n + (1LL << 32)); }},
    };
    for (const Row &row : rows) {
        check::Row scope(row.name);
        // Each row needs its own copy, because the row before emptied the clipboard and moved the
        // counter on.
        const std::int64_t sequenceNumber = copied(channel, "rahasia");
        CHECK(isEmptySuccess(clear(channel, row.argument(sequenceNumber))));
        CHECK_EQUAL(probe::formatCount(), 0);
        CHECK(!probe::text());
    }
}

CHECK_CASE(a_second_copy_before_the_first_is_cleared) {
    probe::OwnerWindow owner;
    SystemClipboard clipboard;
    HostChannel channel(clipboard, owner.handle());
    const std::int64_t first = copied(channel, "pertama");
    const std::int64_t second = copied(channel, "kedua");
    CHECK(second != first);
    // The second copy made this number stale, so the newer secret and its markers have to survive
    // until their own number is sent.
    clear(channel, first);
    CHECK(probe::text() == L"kedua");
    CHECK(holdsMarkers());
    clear(channel, second);
    CHECK_EQUAL(probe::formatCount(), 0);
}

CHECK_CASE(clear_with_a_wrong_argument_changes_nothing) {
    probe::OwnerWindow owner;
    SystemClipboard clipboard;
    HostChannel channel(clipboard, owner.handle());
    struct Row {
        const char *name;
        ChannelValue (*argument)(std::int64_t sequenceNumber);
    };
    // A negative number is refused even when its low half matches: 5 - 2^32 is -4294967291, which
    // cut to 32 bits would be 5 again. The sign therefore has to be looked at before narrowing.
    // Text is not parsed as a number either.
    const std::vector<Row> rows = {
        {"negative", [](std::int64_t) { return ChannelValue(std::int64_t{-1}); }},
        {"negative 32-bit", [](std::int64_t) { return ChannelValue(std::int32_t{-1}); }},
        {"negative with the number's low bits",
         [](std::int64_t n) { return ChannelValue(n - (1LL << 32)); }},
        {"the number as text",
         [](std::int64_t n) { return ChannelValue(ChannelText(std::to_string(n))); }},
        {"missing", [](std::int64_t) { return ChannelValue(); }},
        {"boolean", [](std::int64_t) { return ChannelValue(true); }},
        {"another kind", [](std::int64_t) { return ChannelValue(OtherValue{}); }},
    };
    for (const Row &row : rows) {
        check::Row scope(row.name);
        const std::int64_t sequenceNumber = copied(channel, "rahasia");
        CHECK(isEmptySuccess(clear(channel, row.argument(sequenceNumber))));
        CHECK(probe::text() == L"rahasia");
        // The text alone would not show a clipboard that was emptied and filled again with the
        // same secret; the unchanged number does.
        CHECK_EQUAL(static_cast<std::int64_t>(GetClipboardSequenceNumber()), sequenceNumber);
    }
}

CHECK_CASE(copy_of_a_value_that_is_not_text_leaves_the_clipboard_alone) {
    probe::OwnerWindow owner;
    SystemClipboard clipboard;
    HostChannel channel(clipboard, owner.handle());
    const std::vector<std::pair<const char *, ChannelValue>> rows = {
        {"missing", ChannelValue()},
        {"32-bit", ChannelValue(std::int32_t{7})},
        {"64-bit", ChannelValue(std::int64_t{7})},
        {"boolean", ChannelValue(false)},
        {"another kind", ChannelValue(OtherValue{})},
    };
    CHECK(probe::writeFromAnotherProgram(usersText));
    // Taken after the other program's write, so any later difference comes from the channel. A
    // refused argument must not even empty the clipboard.
    const DWORD before = GetClipboardSequenceNumber();
    for (const auto &[name, argument] : rows) {
        check::Row scope(name);
        const ChannelReply reply = channel.handle("copySecret", argument);
        CHECK(reply.kind == ChannelReply::Kind::error);
        CHECK_EQUAL(reply.code, std::string("bad_args"));
        CHECK_EQUAL(reply.message, std::string("Expected a string"));
        CHECK_EQUAL(GetClipboardSequenceNumber(), before);
    }
    CHECK(probe::text() == usersText);
}

CHECK_CASE(copy_that_cannot_place_the_text_replies_the_clipboard_error) {
    struct Row {
        const char *name;
        void (*fault)(FaultyClipboard &);
        bool clipboardUntouched;
    };
    // The fault numbers count calls within one copy, where the text comes first and the markers
    // follow. Allocation 1 is the text and allocation 4 the third marker; setData 1 is the text
    // and setData 2 the first marker. The text's memory is obtained before the clipboard is
    // emptied, so only that row leaves the user's text.
    const std::vector<Row> rows = {
        {"no memory for the text", [](FaultyClipboard &c) { c.failAllocation = 1; }, true},
        {"text refused", [](FaultyClipboard &c) { c.failSetData = 1; }, false},
        {"second marker not registered", [](FaultyClipboard &c) { c.failRegistration = 2; }, false},
        {"no memory for the third marker", [](FaultyClipboard &c) { c.failAllocation = 4; }, false},
        {"first marker refused", [](FaultyClipboard &c) { c.failSetData = 2; }, false},
    };
    probe::OwnerWindow owner;
    for (const Row &row : rows) {
        check::Row scope(row.name);
        CHECK(probe::writeFromAnotherProgram(usersText));
        // Made anew for each row so that its call counts start at 0 and the fault hits the
        // intended call.
        FaultyClipboard clipboard;
        row.fault(clipboard);
        HostChannel channel(clipboard, owner.handle());
        CHECK(isClipboardError(copy(channel, "rahasia")));
        if (row.clipboardUntouched) {
            CHECK(probe::text() == usersText);
        } else {
            // Emptied rather than left holding a secret that history or the cloud would keep.
            CHECK_EQUAL(probe::formatCount(), 0);
        }
    }
}

CHECK_CASE(while_another_program_holds_the_clipboard_nothing_changes) {
    probe::OwnerWindow owner;
    SystemClipboard clipboard;
    HostChannel channel(clipboard, owner.handle());
    CHECK(probe::writeFromAnotherProgram(usersText));
    const DWORD before = GetClipboardSequenceNumber();
    {
        // The inner scope matters: the destructor waits for the helper to exit, so the clipboard
        // can be opened again for the checks below.
        const probe::ClipboardHeldByAnotherProgram held;
        CHECK(held.holding());
        CHECK(isClipboardError(copy(channel, "rahasia")));
        // The current number is sent, so it would match; only the failure to open keeps the user's
        // text. Unlike copySecret, clearSecret still replies success then.
        CHECK(isEmptySuccess(clear(channel, std::int64_t{before})));
    }
    CHECK(probe::text() == usersText);
    CHECK_EQUAL(GetClipboardSequenceNumber(), before);
}

CHECK_CASE(copy_of_text_that_is_not_utf8_replies_the_clipboard_error) {
    probe::OwnerWindow owner;
    SystemClipboard clipboard;
    HostChannel channel(clipboard, owner.handle());
    CHECK(probe::writeFromAnotherProgram(usersText));
    // C3 announces a two-byte sequence, but 28 is no continuation byte. The surviving text shows
    // that the conversion is done before the clipboard is emptied.
    CHECK(isClipboardError(copy(channel, "\xC3\x28")));
    CHECK(probe::text() == usersText);
}
