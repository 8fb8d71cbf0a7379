/*
 * Builds a multipart/form-data request body in memory: parts are kept in the order added and
 * body() writes each as a boundary line, a Content-Disposition header, a blank line and the
 * content, then the closing boundary. contentType() names the same boundary, so the header and the
 * body must come from the same object. Names and file names pass through headerSafe, which
 * percent-escapes quotes, CR and LF.
 */
#include "core/widgets/multipartbody.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QStringList>

namespace velmo::widgets {

namespace {
// Quotes in a header parameter would end it early; a CR or LF would start a new header.
QByteArray headerSafe(const QString &text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return bytes;
}
} // namespace

MultipartBody::MultipartBody()
    : m_boundary("----velmo" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)) {}

MultipartBody::MultipartBody(const QByteArray &boundary)
    : m_boundary(boundary) {}

void MultipartBody::addField(const QString &name, const QString &value) {
    m_parts.append({name, QString(), QByteArray(), value.toUtf8()});
}

void MultipartBody::addFile(const QString &name, const QString &fileName, const QByteArray &content,
                            const QByteArray &contentType) {
    // An empty file name becomes "file", because body() and field() treat a part with no file name
    // as a text part.
    m_parts.append({name, fileName.isEmpty() ? QStringLiteral("file") : fileName, contentType, content});
}

bool MultipartBody::addFileFromPath(const QString &name, const QString &filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The whole file is read into memory; its type comes from the file name's extension only.
    addFile(name, QFileInfo(filePath).fileName(), file.readAll(), mimeTypeForFile(filePath));
    return true;
}

QByteArray MultipartBody::contentType() const {
    return "multipart/form-data; boundary=" + m_boundary;
}

QByteArray MultipartBody::body() const {
    QByteArray out;
    for (const Part &part : m_parts) {
        out += "--" + m_boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + headerSafe(part.name) + '"';
        // Only file parts get a filename parameter and a Content-Type line.
        if (!part.fileName.isEmpty()) {
            out += "; filename=\"" + headerSafe(part.fileName) + "\"\r\n";
            out += "Content-Type: " + part.contentType + "\r\n";
        } else {
            out += "\r\n";
        }
        // The blank line ends the part's headers; the CRLF after the content comes before the next
        // boundary line.
        out += "\r\n" + part.content + "\r\n";
    }
    // The closing boundary ends with "--"; a body with no parts is only this line.
    out += "--" + m_boundary + "--\r\n";
    return out;
}

QString MultipartBody::field(const QString &name) const {
    for (const Part &part : m_parts) {
        // File parts with the same name are skipped.
        if (part.name == name && part.fileName.isEmpty())
            return QString::fromUtf8(part.content);
    }
    return {};
}

QStringList MultipartBody::names() const {
    QStringList out;
    for (const Part &part : m_parts)
        out << part.name;
    return out;
}

QByteArray mimeTypeForFile(const QString &fileName) {
    // The database is created once and reused; matching by extension means the file need not
    // exist.
    static const QMimeDatabase database;
    return database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name().toLatin1();
}

} // namespace velmo::widgets
