#include "crypto.h"

#include "base64.h"
#include "json_document.h"
#include "json_stream.h"
#include "json_writer.h"

#include <exception>
#include <string>
#include <string_view>

namespace sepal {

namespace {

const rapidjson::Value *member(const rapidjson::Value &object, const char *name) {
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

bool isText(const rapidjson::Value *value, std::string_view text) {
    return value && value->IsString() &&
           std::string_view(value->GetString(), value->GetStringLength()) == text;
}

FormatError memberError(const char *name, const char *problem) {
    return FormatError(std::string("Vault file: \"") + name + "\" " + problem);
}

int readInteger(const rapidjson::Value &object, const char *name) {
    const rapidjson::Value *value = member(object, name);
    // 65536.0 is a JSON number but not an integer.
    if (!value || !value->IsNumber() || value->IsDouble())
        throw memberError(name, "must be an integer");
    if (!value->IsInt())
        throw memberError(name, "is out of range");
    return value->GetInt();
}

QByteArray readBase64(const rapidjson::Value &object, const char *name) {
    const rapidjson::Value *value = member(object, name);
    if (!value || !value->IsString())
        throw memberError(name, "must be a string");
    auto decoded = base64::decode(std::string_view(value->GetString(), value->GetStringLength()));
    if (!decoded)
        throw memberError(name, "is not valid Base64");
    return std::move(*decoded);
}

// The cipher text, nearly all of the file, is decoded over the start of the file's bytes, and those
// bytes become the cipher text: no second buffer of its size. The texts of members before it are
// overwritten, those after it are not.
QByteArray readBase64InPlace(const rapidjson::Value &object, const char *name, QByteArray &bytes) {
    const rapidjson::Value *value = member(object, name);
    if (!value || !value->IsString())
        throw memberError(name, "must be a string");
    const auto decoded = base64::decodeInto(
        std::string_view(value->GetString(), value->GetStringLength()), bytes.data());
    if (!decoded)
        throw memberError(name, "is not valid Base64");
    QByteArray cipherText = std::move(bytes);
    cipherText.truncate(qsizetype(*decoded));
    // The Base64 text's last quarter is not needed: the block shrinks where it lies.
    cipherText.squeeze();
    return cipherText;
}

void writeBase64(JsonWriter &writer, const char *name, const QByteArray &bytes) {
    // Base64 needs no escaping, so the large cipher text skips the writer's escape scan.
    const QByteArray text = '"' + base64::encode(bytes) + '"';
    writer.Key(name);
    writer.RawValue(text.constData(), std::size_t(text.size()), rapidjson::kStringType);
}

KdfParams readKdf(const rapidjson::Value &object) {
    if (!object.IsObject())
        throw memberError("kdf", "must be an object");
    if (!isText(member(object, "algorithm"), "argon2id"))
        throw FormatError("Unsupported key derivation algorithm");
    KdfParams params;
    params.memoryKiB = readInteger(object, "memoryKiB");
    params.iterations = readInteger(object, "iterations");
    params.parallelism = readInteger(object, "parallelism");
    params.salt = readBase64(object, "salt");
    return params;
}

void writeKdf(JsonWriter &writer, const KdfParams &kdf) {
    writer.StartObject();
    writer.Key("algorithm");
    writer.String("argon2id");
    writer.Key("memoryKiB");
    writer.Int(kdf.memoryKiB);
    writer.Key("iterations");
    writer.Int(kdf.iterations);
    writer.Key("parallelism");
    writer.Int(kdf.parallelism);
    writeBase64(writer, "salt", kdf.salt);
    writer.EndObject();
}

} // namespace

void VaultEnvelope::writeJson(const std::function<void(QByteArrayView)> &put) const {
    SecretText kdfJson;
    JsonWriter writer(kdfJson);
    writeKdf(writer, kdf);
    put(R"({"format":"tesk-vault","version":1,"kdf":)");
    put(kdfJson.view());
    put(R"(,"nonce":")" + base64::encode(sealed.nonce) + R"(","cipherText":")");

    // The cipher text is nearly all of the file; Base64 needs no escaping.
    constexpr qsizetype chunkBytes = 3 * 64 * 1024;
    QByteArray text(base64::encodedSize(chunkBytes) + 1, Qt::Uninitialized);
    const QByteArrayView cipherText(sealed.cipherText);
    for (qsizetype from = 0; from < cipherText.size(); from += chunkBytes) {
        const char *end = base64::encodeInto(
            cipherText.sliced(from, qMin(chunkBytes, cipherText.size() - from)), text.data());
        put(QByteArrayView(text.constData(), end - text.constData()));
    }
    put(R"(","mac":")" + base64::encode(sealed.mac) + R"("})");
}

QByteArray VaultEnvelope::toJsonBytes() const {
    QByteArray bytes;
    bytes.reserve(base64::encodedSize(sealed.cipherText.size()) + 512);
    writeJson([&bytes](QByteArrayView piece) { bytes.append(piece); });
    return bytes;
}

VaultEnvelope VaultEnvelope::fromJsonBytes(QByteArray bytes) {
    // Read in place: the document's strings lie inside `bytes`.
    const rapidjson::Document document = parseJsonObjectInPlace(bytes, "Vault file");
    // Checked first, so that any other JSON file is named for what it is.
    if (!isText(member(document, "format"), "tesk-vault"))
        throw FormatError("Not a sepal vault");
    const rapidjson::Value *kdf = member(document, "kdf");
    if (!kdf)
        throw memberError("kdf", "must be an object");
    VaultEnvelope envelope;
    envelope.kdf = readKdf(*kdf);
    envelope.sealed.nonce = readBase64(document, "nonce");
    // Read before the cipher text overwrites its text; its fault is told after the cipher text's,
    // in the order of the file.
    std::exception_ptr macError;
    try {
        envelope.sealed.mac = readBase64(document, "mac");
    } catch (const FormatError &) {
        macError = std::current_exception();
    }
    envelope.sealed.cipherText = readBase64InPlace(document, "cipherText", bytes);
    if (macError)
        std::rethrow_exception(macError);
    return envelope;
}

std::optional<KdfParams> VaultEnvelope::kdfFromStart(QByteArray start) {
    try {
        JsonObjectStream stream(start, "Vault file");
        while (const auto name = stream.nextName())
            if (*name == "kdf")
                return readKdf(stream.value());
    } catch (const FormatError &) {
        // Cut off before the parameters end, or no vault file: the whole read tells which.
    }
    return std::nullopt;
}

} // namespace sepal
