#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmo::widgets {

// A multipart/form-data body built in memory: text parts and file parts in the order added.
class MultipartBody {
public:
    MultipartBody();
    // For tests that compare bodies byte for byte.
    explicit MultipartBody(const QByteArray &boundary);

    void addField(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &fileName, const QByteArray &content,
                 const QByteArray &contentType = "application/octet-stream");
    // Reads the file; false when it cannot be read.
    bool addFileFromPath(const QString &name, const QString &filePath);

    QByteArray contentType() const;
    QByteArray body() const;
    QByteArray boundary() const { return m_boundary; }
    bool isEmpty() const { return m_parts.isEmpty(); }

    // The value of a text part (first with that name), for checks and tests.
    QString field(const QString &name) const;
    // Names of the parts in order.
    QStringList names() const;

private:
    struct Part {
        QString name;
        QString fileName; // empty for a text part
        QByteArray contentType;
        QByteArray content;
    };
    QByteArray m_boundary;
    QList<Part> m_parts;
};

QByteArray mimeTypeForFile(const QString &fileName);

} // namespace velmo::widgets
