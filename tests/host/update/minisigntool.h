#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Drives the real `minisign` program to make key pairs and signatures at test time, and edits
// signature files the ways an attacker or a broken server would.
class MinisignTool {
public:
    MinisignTool();

    bool isAvailable() const { return !m_program.isEmpty() && m_dir.isValid(); }
    QString lastError() const { return m_error; }

    // Creates an unencrypted key pair called `name`; false (see lastError) on failure.
    bool generateKey(const QString &name);
    // The public-key file text, and the Base64 of it as the settings hold it.
    QByteArray publicKeyFile(const QString &name) const;
    QString publicKeyBase64(const QString &name) const;
    // The signature file text for `data` signed by `name`; legacy = minisign -l ("Ed").
    QByteArray sign(const QString &name, const QByteArray &data, bool legacy = false);

    static QString base64(const QByteArray &fileText) { return QString::fromLatin1(fileText.toBase64()); }
    // The 8 key-id bytes of a public-key file.
    static QByteArray keyIdOfPublicKey(const QByteArray &publicKeyFile);
    static QByteArray withKeyId(const QByteArray &signatureFile, const QByteArray &keyId);
    static QByteArray withTrustedComment(const QByteArray &signatureFile, const QByteArray &comment);

private:
    QString m_program;
    QTemporaryDir m_dir;
    QString m_error;
    int m_counter = 0;
};
