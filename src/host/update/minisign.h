#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>

namespace velmo::host {

// Release signatures are minisign signatures (Ed25519). The public key comes from the
// settings as Base64 of the two-line minisign public-key file; a signature comes from the
// release description as Base64 of the four-line signature file.
struct MinisignPublicKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> key{};
};

struct MinisignSignature {
    // "Ed": the signature covers the bytes themselves (legacy);
    // "ED": it covers their BLAKE2b-512 hash (prehashed, minisign's default).
    bool prehashed = false;
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 64> signature{};
    QByteArray trustedComment; // the text after "trusted comment: "
    std::array<unsigned char, 64> globalSignature{};
};

template <typename T>
struct Parsed {
    std::optional<T> value;
    QString error; // set when value is empty
};

Parsed<MinisignPublicKey> parseMinisignPublicKey(const QString &base64OfKeyFile);
Parsed<MinisignSignature> parseMinisignSignature(const QString &base64OfSignatureFile);

// Empty when `data` carries a valid signature by `key` (signature and trusted comment
// both verified); otherwise the reason it is rejected.
QString verifyMinisign(QByteArrayView data, const MinisignSignature &signature, const MinisignPublicKey &key);

// Convenience: decode both and verify. Empty on success, else the reason.
QString verifyMinisign(QByteArrayView data, const QString &signatureBase64, const QString &publicKeyBase64);

} // namespace velmo::host
