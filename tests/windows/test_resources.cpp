// The program's resources, compiled with windres into this test and read back from its own
// file: icon 101, the manifest and the version information.

#include "check.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

HMODULE self() {
    return GetModuleHandleW(nullptr);
}

std::wstring programPath() {
    wchar_t path[MAX_PATH];
    // The call fills the buffer before the string is built from it, as arguments are evaluated
    // first, and it returns the length without the closing zero.
    return std::wstring(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
}

// A resource's bytes, or none when it is missing.
std::string resource(const wchar_t *type, const wchar_t *name) {
    // FindResourceW takes the name before the type, the reverse of this function's own order.
    HRSRC found = FindResourceW(self(), name, type);
    HGLOBAL loaded = found ? LoadResource(self(), found) : nullptr;
    const void *data = loaded ? LockResource(loaded) : nullptr;
    return data ? std::string(static_cast<const char *>(data), SizeofResource(self(), found))
                : std::string();
}

// One image of an icon group as the group's directory describes it.
#pragma pack(push, 2)
struct GroupEntry {
    // Packed to 2 bytes, an entry takes 14 bytes as in the resource. Default alignment would pad
    // it to 16, and every entry after the first would be read from the wrong place.
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitsPerPixel;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

std::wstring versionText(const std::vector<char> &info, const wchar_t *name) {
    // The path names a single language and code page block, so a string stored only under another
    // one counts as missing.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) {
        return L"(missing)";
    }
    // The value points into info, so it is copied into the returned string and does not depend on
    // the buffer afterwards.
    return static_cast<const wchar_t *>(value);
}

std::string narrow(const std::wstring &text) {
    // Cuts each character to one byte, which is exact for ASCII only. Use it for names and
    // messages, not to decide whether two texts are equal.
    return std::string(text.begin(), text.end());
}

} // namespace

CHECK_CASE(icon_101_holds_seven_sizes_at_32_bits) {
    const std::string group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(101));
    CHECK(group.size() >= 6);
    // CHECK notes a failure and goes on, so this return is what keeps the read of the count within
    // the data.
    if (group.size() < 6) {
        return;
    }
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, sizeof(count));
    CHECK_EQUAL(count, WORD{7});
    // The header takes 6 bytes, with the count at offset 4. Seven entries of 14 bytes make 104 in
    // all.
    CHECK_EQUAL(group.size(), 6 + count * sizeof(GroupEntry));
    const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256};
    for (WORD i = 0; i < count && i < sizes.size(); ++i) {
        GroupEntry entry{};
        std::memcpy(&entry, group.data() + 6 + i * sizeof(GroupEntry), sizeof(entry));
        check::Row scope(std::to_string(sizes[i]) + " px");
        // A byte cannot hold 256, so the directory writes that size as 0.
        CHECK_EQUAL(entry.width == 0 ? 256 : entry.width, sizes[i]);
        CHECK_EQUAL(entry.height == 0 ? 256 : entry.height, sizes[i]);
        CHECK_EQUAL(entry.bitsPerPixel, WORD{32});
        // The directory only states the size and id of an image; this finds the image itself and
        // compares its real length.
        CHECK_EQUAL(resource(RT_ICON, MAKEINTRESOURCEW(entry.id)).size(),
                    static_cast<std::size_t>(entry.bytes));
    }
}

CHECK_CASE(icon_101_loads_at_each_size) {
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        check::Row scope(std::to_string(size) + " px");
        const auto icon = static_cast<HICON>(
            LoadImageW(self(), MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        CHECK(icon != nullptr);
        ICONINFO info{};
        if (!icon || !GetIconInfo(icon, &info)) {
            continue;
        }
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof(colour), &colour);
        CHECK_EQUAL(colour.bmWidth, size);
        CHECK_EQUAL(colour.bmHeight, size);
        CHECK_EQUAL(colour.bmBitsPixel, WORD{32});
        // GetIconInfo creates both bitmaps for the caller, so they are deleted here besides the
        // icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

CHECK_CASE(the_manifest_runs_as_invoker_per_monitor_v2_on_windows_10) {
    const std::string manifest = resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    // The parts are searched for byte by byte, so other quotes or spacing in the manifest fail the
    // check even if the meaning is the same.
    for (const char *part :
         {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2</dpiAwareness>",
          ">true/pm</dpiAware>", "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"}) {
        check::Row scope(part);
        CHECK(manifest.find(part) != std::string::npos);
    }
}

CHECK_CASE(the_version_information) {
    const std::wstring path = programPath();
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    CHECK(size > 0);
    std::vector<char> info(size);
    CHECK(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    // fixed points into info and is not freed; it is valid only as long as that buffer is.
    CHECK(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    if (fixed) {
        CHECK_EQUAL(fixed->dwFileVersionMS, DWORD{SEPAL_VERSION_HIGH});
        CHECK_EQUAL(fixed->dwFileVersionLS, DWORD{SEPAL_VERSION_LOW});
        CHECK_EQUAL(fixed->dwProductVersionMS, DWORD{SEPAL_VERSION_HIGH});
        CHECK_EQUAL(fixed->dwProductVersionLS, DWORD{SEPAL_VERSION_LOW});
    }
    struct Row {
        const wchar_t *name;
        std::wstring text;
    };
    // The L"" before SEPAL_VERSION_TEXT makes the joined literal wide, because adjacent literals
    // share the prefix.
    const std::vector<Row> rows = {
        {L"FileVersion", L"" SEPAL_VERSION_TEXT},
        {L"ProductVersion", L"" SEPAL_VERSION_TEXT},
        {L"ProductName", L"sepal"},
        {L"InternalName", L"sepal"},
        {L"OriginalFilename", L"sepal.exe"},
        {L"FileDescription", L"sepal Password Manager"},
        {L"CompanyName", L"Lumewright"},
        {L"LegalCopyright", L"Copyright \u00A9 2026 Lumewright"},
    };
    for (const Row &row : rows) {
        check::Row scope(narrow(row.name));
        // The wide comparison is the exact one. The narrowed one after it prints both texts on a
        // failure, but could miss a difference in the bits that narrow drops.
        CHECK(versionText(info, row.name) == row.text);
        CHECK_EQUAL(narrow(versionText(info, row.name)), narrow(row.text));
    }
}
