/*
 * Reads minisign public-key and signature files, each handed over as Base64 of the whole file
 * text, into fixed-size byte arrays, and checks data against them with libsodium's Ed25519
 * verification. Each parser returns a Parsed holding either the fields or a message for the user.
 * Verification compares key ids, then the file signature, then the global signature over the file
 * signature plus the trusted comment; libsodium is initialised on the first verification.
 */
#include "host/update/minisign.h"

#include <QList>

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace velmo::host {

namespace {

// The untrusted comment line is only checked for this prefix; the rest of its text is never read.
constexpr QByteArrayView kUntrustedPrefix("untrusted comment:");
constexpr QByteArrayView kTrustedPrefix("trusted comment: ");

bool ensureSodium() {
    // sodium_init() is thread-safe and idempotent: 0 first time, 1 afterwards, -1 on failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<QByteArray> strictBase64(QByteArrayView text) {
    // AbortOnBase64DecodingErrors makes any character outside the Base64 alphabet fail the whole
    // decode instead of being skipped; empty input still decodes to an empty array.
    auto decoded =
        QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Splits the file text into lines, accepting "\n" and "\r\n", ignoring one final newline.
QList<QByteArray> fileLines(const QByteArray &text) {
    QList<QByteArray> lines = text.split('\n');
    // Only one trailing newline is dropped: "a\r\nb\r\n" ends as "a" and "b", while "a\nb\n\n"
    // keeps an empty third line that then fails the line-count checks.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

template <std::size_t N>
void copyInto(std::array<unsigned char, N> &out, QByteArrayView bytes) {
    // Copies exactly N bytes; every caller passes a slice or a length-checked array of exactly N
    // bytes.
    std::memcpy(out.data(), bytes.data(), N);
}

} // namespace

Parsed<MinisignPublicKey> parseMinisignPublicKey(const QString &base64OfKeyFile) {
    Parsed<MinisignPublicKey> result;
    // Two Base64 layers: the setting decodes to the key file text, whose second line decodes to
    // the raw key; an empty decode counts as invalid.
    const std::optional<QByteArray> text = strictBase64(base64OfKeyFile.trimmed().toLatin1());
    if (!text || text->isEmpty()) {
        result.error = QStringLiteral("the update public key is not valid Base64");
        return result;
    }
    const QList<QByteArray> lines = fileLines(*text);
    if (lines.size() != 2 || !lines.at(0).startsWith(kUntrustedPrefix)) {
        result.error = QStringLiteral("the update public key is not a minisign public key");
        return result;
    }
    const std::optional<QByteArray> raw = strictBase64(lines.at(1).trimmed());
    // Raw layout is 2 bytes of algorithm ("Ed"), 8 bytes of key id and 32 bytes of Ed25519 key, 42
    // bytes in all.
    if (!raw || raw->size() != 2 + 8 + 32 || !raw->startsWith("Ed")) {
        result.error = QStringLiteral("the update public key is not a minisign Ed25519 key");
        return result;
    }
    MinisignPublicKey key;
    copyInto(key.keyId, QByteArrayView(*raw).sliced(2, 8));
    copyInto(key.key, QByteArrayView(*raw).sliced(10, 32));
    result.value = key;
    return result;
}

Parsed<MinisignSignature> parseMinisignSignature(const QString &base64OfSignatureFile) {
    Parsed<MinisignSignature> result;
    const std::optional<QByteArray> text = strictBase64(base64OfSignatureFile.trimmed().toLatin1());
    if (!text || text->isEmpty()) {
        result.error = QStringLiteral("the release signature is not valid Base64");
        return result;
    }
    const QList<QByteArray> lines = fileLines(*text);
    if (lines.size() != 4 || !lines.at(0).startsWith(kUntrustedPrefix) ||
        !lines.at(2).startsWith(kTrustedPrefix)) {
        result.error = QStringLiteral("the release signature is not a minisign signature");
        return result;
    }
    const std::optional<QByteArray> raw = strictBase64(lines.at(1).trimmed());
    // 74 bytes: 2 of algorithm, 8 of key id and 64 of Ed25519 signature.
    if (!raw || raw->size() != 2 + 8 + 64) {
        result.error = QStringLiteral("the release signature is not a minisign signature");
        return result;
    }
    MinisignSignature sig;
    // "ED" marks the prehashed form and "Ed" the direct one; any other tag is rejected.
    if (raw->startsWith("ED")) {
        sig.prehashed = true;
    } else if (!raw->startsWith("Ed")) {
        result.error = QStringLiteral("the release signature uses an unsupported algorithm");
        return result;
    }
    copyInto(sig.keyId, QByteArrayView(*raw).sliced(2, 8));
    copyInto(sig.signature, QByteArrayView(*raw).sliced(10, 64));
    // Only the prefix is removed; the rest is kept byte for byte because the global signature
    // covers exactly these bytes.
    sig.trustedComment = lines.at(2).mid(kTrustedPrefix.size());
    const std::optional<QByteArray> global = strictBase64(lines.at(3).trimmed());
    if (!global || global->size() != 64) {
        result.error = QStringLiteral("the release signature has no valid trusted-comment signature");
        return result;
    }
    copyInto(sig.globalSignature, *global);
    result.value = sig;
    return result;
}

QString verifyMinisign(QByteArrayView data, const MinisignSignature &signature,
                       const MinisignPublicKey &key) {
    if (!ensureSodium())
        return QStringLiteral("the signature library could not be initialised");
    // Key ids are compared before any cryptography, so a signature made with another key gets its
    // own message.
    if (signature.keyId != key.keyId)
        return QStringLiteral("the release was signed with a different key than the configured one");

    bool valid = false;
    if (signature.prehashed) {
        // crypto_generichash with no key and a 64-byte output is unkeyed BLAKE2b-512; the Ed25519
        // check then runs over this digest instead of the data.
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char *>(data.data()),
                           static_cast<unsigned long long>(data.size()), nullptr, 0);
        valid = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(),
                                            key.key.data()) == 0;
    } else {
        valid = crypto_sign_verify_detached(
                    signature.signature.data(), reinterpret_cast<const unsigned char *>(data.data()),
                    static_cast<unsigned long long>(data.size()), key.key.data()) == 0;
    }
    if (!valid)
        return QStringLiteral("the release signature does not match the downloaded file");

    // The trusted comment is signed together with the file signature, so neither can be
    // swapped for another release's.
    QByteArray global(reinterpret_cast<const char *>(signature.signature.data()),
                      static_cast<qsizetype>(signature.signature.size()));
    // The message for the global signature is the 64 signature bytes followed by the trusted
    // comment; a 20-byte comment gives an 84-byte message.
    global += signature.trustedComment;
    if (crypto_sign_verify_detached(signature.globalSignature.data(),
                                    reinterpret_cast<const unsigned char *>(global.constData()),
                                    static_cast<unsigned long long>(global.size()), key.key.data()) != 0)
        return QStringLiteral(
            "the trusted comment of the release signature is not signed by the configured key");
    return {};
}

QString verifyMinisign(QByteArrayView data, const QString &signatureBase64, const QString &publicKeyBase64) {
    // The key is parsed first, so when both inputs are bad the key's error is the one returned.
    const Parsed<MinisignPublicKey> key = parseMinisignPublicKey(publicKeyBase64);
    if (!key.value)
        return key.error;
    const Parsed<MinisignSignature> signature = parseMinisignSignature(signatureBase64);
    if (!signature.value)
        return signature.error;
    return verifyMinisign(data, *signature.value, *key.value);
}

} // namespace velmo::host
