#pragma once

#include <QByteArray>
#include <QString>

namespace velmo::demo::crypto {

// libsodium must be initialised once per process before any of these; safe to call repeatedly.
bool init();

// Argon2id through crypto_pwhash_str with the INTERACTIVE limits; the result embeds its salt and limits.
QString hashPassword(const QString &password);
bool verifyPassword(const QString &hash, const QString &password);

// 32 random bytes as 64 hexadecimal characters: a bearer token or a password-reset token.
QString newToken();
// The stored form of a token: BLAKE2b (crypto_generichash) as hex. Tokens are long random values, so a
// fast hash is enough; only passwords need the slow one.
QString tokenHash(const QString &token);
// A uniformly random six-digit passcode, leading zeros kept.
QString sixDigitCode();
// Constant-time comparison of two hashes of equal length.
bool equalHashes(const QString &a, const QString &b);

} // namespace velmo::demo::crypto
