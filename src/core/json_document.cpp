#include "json_document.h"

#include "crypto.h"

#include <QStringDecoder>

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sepal {

namespace {

// Each block starts with its size, so that Free, which is told none, knows what to zero.
constexpr std::size_t headerBytes = alignof(std::max_align_t);

bool isStrictUtf8(const QByteArray &bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return true;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    // decode() is lazy: only the conversion to QString runs the decoder.
    QString text = decoder.decode(bytes);
    if (!text.isEmpty())
        sodium_memzero(text.data(), std::size_t(text.size()) * sizeof(QChar));
    return !decoder.hasError();
}

template <typename Document>
void parseObject(Document &document, const QByteArray &bytes, const std::string &what) {
    if (!isStrictUtf8(bytes))
        throw FormatError(what + " is not valid UTF-8");
    // RapidJSON reads a NUL byte as the end of the input and would ignore what follows it; JSON
    // allows none anywhere, nor a byte-order mark. The encoding is checked above, so the parser
    // need not check it again.
    if (bytes.contains('\0') || bytes.startsWith("\xEF\xBB\xBF") ||
        document
            .template Parse<rapidjson::kParseIterativeFlag>(bytes.constData(),
                                                            std::size_t(bytes.size()))
            .HasParseError())
        throw FormatError(what + " is not valid JSON");
    if (!document.IsObject())
        throw FormatError(what + " is not a JSON object");
}

// Zeroes the text of every string in the tree, without recursion: the tree may be deep.
void wipeStrings(rapidjson::Value &root) {
    std::vector<rapidjson::Value *> pending{&root};
    while (!pending.empty()) {
        rapidjson::Value *value = pending.back();
        pending.pop_back();
        if (value->IsString()) {
            sodium_memzero(const_cast<char *>(value->GetString()), value->GetStringLength());
        } else if (value->IsArray()) {
            for (auto &item : value->GetArray())
                pending.push_back(&item);
        } else if (value->IsObject()) {
            for (auto &member : value->GetObject()) {
                pending.push_back(&member.name);
                pending.push_back(&member.value);
            }
        }
    }
}

} // namespace

void *WipingAllocator::Malloc(size_t size) {
    if (size == 0)
        return nullptr;
    auto *block = static_cast<unsigned char *>(std::malloc(headerBytes + size));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    return block + headerBytes;
}

void *WipingAllocator::Realloc(void *original, size_t originalSize, size_t newSize) {
    if (!original)
        return Malloc(newSize);
    void *grown = Malloc(newSize);
    if (grown || newSize == 0) {
        if (grown)
            std::memcpy(grown, original, std::min(originalSize, newSize));
        Free(original);
    }
    return grown;
}

void WipingAllocator::Free(void *block) {
    if (!block)
        return;
    auto *start = static_cast<unsigned char *>(block) - headerBytes;
    std::size_t size = 0;
    std::memcpy(&size, start, sizeof size);
    sodium_memzero(start, headerBytes + size);
    std::free(start);
}

rapidjson::Document parseJsonObject(const QByteArray &bytes, const std::string &what) {
    rapidjson::Document document;
    parseObject(document, bytes, what);
    return document;
}

SecretJsonObject::SecretJsonObject(const QByteArray &bytes, const std::string &what) {
    try {
        parseObject(_document, bytes, what);
    } catch (...) {
        wipeStrings(_document);
        throw;
    }
}

SecretJsonObject::~SecretJsonObject() {
    wipeStrings(_document);
}

} // namespace sepal
