/*
 * Runs the minisign executable found on PATH inside a private temporary directory to make key
 * pairs and sign payloads, and returns the resulting file text. The static helpers then rewrite
 * that text. generateKey must have succeeded for a name before sign or publicKeyFile can use it.
 * Each failed run stores its standard error for lastError.
 */
#include "minisigntool.h"

#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>

namespace {

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

MinisignTool::MinisignTool()
    : m_program(QStandardPaths::findExecutable(QStringLiteral("minisign"))) {}

bool MinisignTool::generateKey(const QString &name) {
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    // -W makes a key without a password, so signing later needs no input. The relative file names
    // land in the temporary directory because it is the working directory.
    process.start(m_program, {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), name + ".pub",
                              QStringLiteral("-s"), name + ".key"});
    // Test code: waiting for a helper program is fine here, never in the product.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

QByteArray MinisignTool::publicKeyFile(const QString &name) const {
    return readFile(m_dir.filePath(name + ".pub"));
}

QString MinisignTool::publicKeyBase64(const QString &name) const {
    return base64(publicKeyFile(name));
}

QByteArray MinisignTool::sign(const QString &name, const QByteArray &data, bool legacy) {
    // The counter gives every payload its own file, so signing again never overwrites an earlier
    // payload or its signature.
    const QString file = m_dir.filePath(QStringLiteral("payload-%1.bin").arg(++m_counter));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
        return {};
    out.close();
    // Every path here is absolute inside the temporary directory, so no working directory is
    // needed for signing.
    QStringList arguments{
        QStringLiteral("-S"), QStringLiteral("-s"), m_dir.filePath(name + ".key"), QStringLiteral("-m"), file,
        QStringLiteral("-x"), file + ".minisig"};
    if (legacy)
        arguments << QStringLiteral("-l");
    QProcess process;
    process.start(m_program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return readFile(file + ".minisig");
}

QByteArray MinisignTool::keyIdOfPublicKey(const QByteArray &publicKeyFile) {
    // The second line of a minisign key or signature file holds the Base64 data. After its two
    // algorithm bytes come the eight key-id bytes.
    const QByteArray raw = QByteArray::fromBase64(publicKeyFile.split('\n').value(1));
    return raw.mid(2, 8);
}

QByteArray MinisignTool::withKeyId(const QByteArray &signatureFile, const QByteArray &keyId) {
    QList<QByteArray> lines = signatureFile.split('\n');
    QByteArray raw = QByteArray::fromBase64(lines.value(1));
    raw.replace(2, 8, keyId);
    lines[1] = raw.toBase64();
    return lines.join('\n');
}

QByteArray MinisignTool::withTrustedComment(const QByteArray &signatureFile, const QByteArray &comment) {
    QList<QByteArray> lines = signatureFile.split('\n');
    // The third line is the trusted comment, which the global signature covers, so a changed
    // comment no longer matches that signature.
    lines[2] = "trusted comment: " + comment;
    return lines.join('\n');
}
