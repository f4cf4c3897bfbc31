/*
 * Builds a KDBX 4 database in memory and writes it to disk in one go. writeKdbx4 draws fresh
 * random seeds, puts them into the outer header with the KDF settings, and derives from password
 * and seeds an AES key and a base for the HMAC keys. The XML goes behind an inner header through
 * gzip, then AES, then hmacBlocks, an order that a reader undoes from the outside in. The small
 * helpers fix the byte layout, little-endian with lengths ahead of data.
 */
#include "kdbx_file.h"

#include <QFile>
#include <QtEndian>

#include <argon2.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <memory>

namespace sepal::bench {

namespace {

// UUIDs and field numbers of the published KDBX 4 format.
const QByteArray aes256Cipher = QByteArray::fromHex("31c1f2e6bf714350be5805216afc5aff");
const QByteArray argon2idKdf = QByteArray::fromHex("9e298b1956db4773b23dfc3ec6f0a1e6");
constexpr quint32 chaCha20InnerStream = 3;
constexpr int blockSize = 1 << 20;

// The argument's type sets the width written, hence the casts at the calls: quint32(1) gives 01 00
// 00 00, while a 64-bit size passed as it is would take eight bytes and shift all that follows.
template <typename Integer> QByteArray littleEndian(Integer value) {
    QByteArray bytes(sizeof(Integer), Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray random(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), size);
    return bytes;
}

QByteArray sha256(const QByteArray &data) {
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256(reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()),
           reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}

QByteArray sha512(const QByteArray &data) {
    QByteArray digest(SHA512_DIGEST_LENGTH, Qt::Uninitialized);
    SHA512(reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()),
           reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data) {
    QByteArray mac(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.constData(), key.size(),
         reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()),
         reinterpret_cast<unsigned char *>(mac.data()), &size);
    return mac;
}

// The key of one block's HMAC; the header's block number is all ones.
QByteArray blockKey(quint64 block, const QByteArray &hmacBase) {
    return sha512(littleEndian(block) + hmacBase);
}

// A header field: its number, a 32-bit length, the data.
QByteArray field(quint8 number, const QByteArray &data) {
    return QByteArray(1, char(number)) + littleEndian(quint32(data.size())) + data;
}

// An entry of a KDBX variant dictionary: type, key length, key, value length, value.
QByteArray variant(quint8 type, const QByteArray &key, const QByteArray &value) {
    return QByteArray(1, char(type)) + littleEndian(quint32(key.size())) + key +
           littleEndian(quint32(value.size())) + value;
}

// Each type code must agree with the width of its value: P and V are 32-bit, M and I 64-bit. M is
// in bytes, unlike the KiB that Argon2 itself takes. The closing zero byte stands where the next
// entry's type would, and ends the dictionary.
QByteArray kdfParameters(const KdbxArgon2id &kdf, const QByteArray &salt) {
    constexpr quint8 uint32Type = 0x04, uint64Type = 0x05, bytesType = 0x42;
    return littleEndian(quint16(0x0100)) + variant(bytesType, "$UUID", argon2idKdf) +
           variant(bytesType, "S", salt) + variant(uint32Type, "P", littleEndian(kdf.parallelism)) +
           variant(uint64Type, "M", littleEndian(kdf.memoryBytes)) +
           variant(uint64Type, "I", littleEndian(kdf.iterations)) +
           variant(uint32Type, "V", littleEndian(quint32(ARGON2_VERSION_13))) + QByteArray(1, '\0');
}

bool aes256Cbc(const QByteArray &key, const QByteArray &iv, const QByteArray &plain,
               QByteArray &cipher) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // CBC padding adds 1 to 16 bytes, so 32 bytes of plain text become 48; the excess is cut once
    // the real length is known.
    cipher.resize(plain.size() + 16);
    int written = 0;
    int last = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(plain.constData());
    auto *out = reinterpret_cast<unsigned char *>(cipher.data());
    const bool done =
        context &&
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(iv.constData())) == 1 &&
        EVP_EncryptUpdate(context.get(), out, &written, in, int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), out + written, &last) == 1;
    cipher.resize(written + last);
    return done;
}

// Gzip, as KeePassXC compresses a new database.
bool gzip(const QByteArray &plain, QByteArray &packed) {
    z_stream stream{};
    // 15 is zlib's largest window; adding 16 asks for a gzip header and trailer in place of zlib's
    // own.
    constexpr int gzipWindow = 15 + 16;
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzipWindow, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // Room for the worst case, so that a single deflate call with Z_FINISH can reach the end of
    // the stream.
    packed.resize(qsizetype(deflateBound(&stream, uLong(plain.size()))));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return done;
}

// The encrypted content as HMAC-checked blocks, closed by an empty one.
QByteArray hmacBlocks(const QByteArray &content, const QByteArray &hmacBase) {
    QByteArray stream;
    quint64 block = 0;
    // The loop has no condition: mid() past the end yields an empty array, and that block is
    // written before the return. Content of 2.5 MiB gives blocks of 1, 1 and 0.5 MiB and the empty
    // block 3; exactly 1 MiB gives block 0 and the empty block 1.
    for (qsizetype at = 0;; at += blockSize, ++block) {
        const QByteArray data = content.mid(at, blockSize);
        const QByteArray size = littleEndian(qint32(data.size()));
        // The MAC covers the block number although the number is not stored, so a block moved
        // elsewhere no longer verifies.
        stream += hmacSha256(blockKey(block, hmacBase), littleEndian(block) + size + data);
        stream += size + data;
        if (data.isEmpty())
            return stream;
    }
}

} // namespace

bool writeKdbx4(const QString &path, const QString &password, const QByteArray &xml,
                const KdbxArgon2id &kdf) {
    const QByteArray masterSeed = random(32);
    const QByteArray salt = random(32);
    const QByteArray iv = random(16);

    QByteArray header = littleEndian(quint32(0x9AA2D903)) + littleEndian(quint32(0xB54BFB67)) +
                        littleEndian(quint32(0x00040000));
    header += field(2, aes256Cipher);
    header += field(3, littleEndian(quint32(1)));
    header += field(4, masterSeed);
    header += field(7, iv);
    header += field(11, kdfParameters(kdf, salt));
    header += field(0, "\r\n\r\n");

    // The composite key of a password alone is the hash of the password's hash.
    const QByteArray composite = sha256(sha256(password.toUtf8()));
    QByteArray transformed(32, Qt::Uninitialized);
    // The header holds bytes but Argon2 takes KiB: the default 67,108,864 bytes become 65,536.
    // These arguments must match kdfParameters, or a reader derives another key from the right
    // password.
    if (argon2id_hash_raw(uint32_t(kdf.iterations), uint32_t(kdf.memoryBytes / 1024),
                          kdf.parallelism, composite.constData(), size_t(composite.size()),
                          salt.constData(), size_t(salt.size()), transformed.data(),
                          size_t(transformed.size())) != ARGON2_OK)
        return false;
    // SHA-256 gives the 32 bytes that AES-256 needs; the 0x01 suffix sets the HMAC base apart from
    // it.
    const QByteArray key = sha256(masterSeed + transformed);
    const QByteArray hmacBase = sha512(masterSeed + transformed + QByteArray(1, '\x01'));

    // Inner header: ChaCha20 for protected values (none are marked), then the end field.
    const QByteArray inner =
        field(1, littleEndian(chaCha20InnerStream)) + field(2, random(64)) + field(0, QByteArray());
    QByteArray packed;
    QByteArray cipher;
    if (!gzip(inner + xml, packed) || !aes256Cbc(key, iv, packed, cipher))
        return false;

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The plain hash shows a damaged header without the password; the HMAC after it verifies only
    // with the right one. Both cover the header exactly as written, end field included.
    const QByteArray bytes = header + sha256(header) +
                             hmacSha256(blockKey(~quint64(0), hmacBase), header) +
                             hmacBlocks(cipher, hmacBase);
    // QFile buffers, so the flush brings a late error, such as a full disk, into the result.
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace sepal::bench
