#pragma once

#include <QStringList>
#include <QVector>

namespace velmo::catalogue {

// The image list behind PhotoUpload: stored addresses first, then newly picked files, within a
// count limit (0 = none), a size limit and a list of accepted types.
class PhotoUploadModel {
public:
    static constexpr qint64 DefaultMaxFileSize = 5 * 1024 * 1024;
    static inline const QString DefaultAccept = QStringLiteral("image/png, image/jpeg, image/webp");

    struct PickedFile {
        QString path;
        QString name;
        qint64 size = 0;
        QString mimeType;
    };
    struct Item {
        QString storedUrl; // an image already on the server
        PickedFile file;   // a new file
        bool isStored() const { return !storedUrl.isEmpty(); }
    };

    void setLimit(int limit) { m_limit = qMax(0, limit); }
    int limit() const { return m_limit; }
    void setAccept(const QString &accept);
    QString accept() const { return m_accept; }
    void setMaxFileSize(qint64 bytes) { m_maxFileSize = bytes; }
    void setStored(const QStringList &urls);

    // Takes the files that fit, in order; the returned text (if any) says what was refused.
    QString add(const QVector<PickedFile> &files);
    void remove(int index);
    const QVector<Item> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    bool isFull() const { return m_limit > 0 && count() >= m_limit; }
    // "<current> / <limit> uploaded" when limited.
    QString counterText() const;

    static PickedFile describe(const QString &path);

private:
    bool accepts(const PickedFile &file) const;

    QVector<Item> m_items;
    int m_limit = 0;
    QString m_accept = DefaultAccept;
    QStringList m_acceptTypes = {QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                 QStringLiteral("image/webp")};
    qint64 m_maxFileSize = DefaultMaxFileSize;
};

} // namespace velmo::catalogue
