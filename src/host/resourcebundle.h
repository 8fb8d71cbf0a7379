#pragma once

#include <QByteArray>
#include <QString>

namespace velmo::host {

// The read-only bundle of everything the interface needs (translation tables, keyboard reference
// documents, images, fonts), compiled into the executable.
struct Resource {
    QByteArray bytes;
    QString contentType;
    QString path; // the entry that answered
};

class ResourceBundle {
public:
    // A path with no entry is answered with the entry document, so a deep link never fails.
    static Resource lookup(const QString &path);
    static QString contentTypeFor(const QString &path);
    static bool contains(const QString &path);
};

} // namespace velmo::host
