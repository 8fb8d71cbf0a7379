/*
 * Wraps libsodium for four jobs: slow Argon2id password hashes, random tokens and passcodes, fast
 * token digests, and constant-time comparison of hashes. Every function here relies on init having
 * succeeded first, which open in the backend checks.
 */
#include "crypto.h"

#include <sodium.h>

namespace velmo::demo::crypto {

bool init() {
    return sodium_init() >= 0;
}

QString hashPassword(const QString &password) {
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString(); // out of memory; callers treat an empty hash as a failure
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password) {
    const QByteArray stored = hash.toLatin1();
    // The stored string must fit in crypto_pwhash_STRBYTES with its terminating NUL, so an empty
    // or overlong hash is refused before libsodium reads it.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

QString newToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    const QString token =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
    // The raw bytes are wiped once the hex copy exists, so the stack buffer does not keep the
    // token.
    sodium_memzero(bytes, sizeof bytes);
    return token;
}

QString tokenHash(const QString &token) {
    const QByteArray input = token.toUtf8();
    unsigned char digest[crypto_generichash_BYTES];
    // No key and key length 0 make this an unkeyed digest; crypto_generichash_BYTES is 32, so the
    // result is 64 hex characters.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(input.constData()),
                       static_cast<unsigned long long>(input.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
}

QString sixDigitCode() {
    // randombytes_uniform gives 0 to 999999 without modulo bias, and the field pads to six digits,
    // so 4217 becomes "004217".
    return QStringLiteral("%1").arg(randombytes_uniform(1000000), 6, 10, QLatin1Char('0'));
}

bool equalHashes(const QString &a, const QString &b) {
    const QByteArray x = a.toLatin1();
    const QByteArray y = b.toLatin1();
    // sodium_memcmp compares a fixed length, so different lengths are refused first. Two empty
    // strings never count as equal.
    if (x.size() != y.size() || x.isEmpty())
        return false;
    return sodium_memcmp(x.constData(), y.constData(), static_cast<size_t>(x.size())) == 0;
}

} // namespace velmo::demo::crypto
