/*
 * Keeps the ordered list of images a photo picker shows. Stored addresses from setStored come
 * first, followed by files that add takes after checking type, size and the count limit. setAccept
 * turns the accept text into lowered types for accepts to match against. describe builds a
 * PickedFile from a path, ready for add to check.
 */
#include "catalogue/photouploadmodel.h"

#include "core/i18n/languageservice.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace velmo::catalogue {

using core::t;

void PhotoUploadModel::setAccept(const QString &accept) {
    m_accept = accept.isEmpty() ? DefaultAccept : accept;
    m_acceptTypes.clear();
    for (const QString &type : m_accept.split(QLatin1Char(','), Qt::SkipEmptyParts))
        m_acceptTypes << type.trimmed().toLower();
}

void PhotoUploadModel::setStored(const QStringList &urls) {
    // Replaces only the stored items; picked files stay, in their order, after the new stored
    // ones.
    m_items.removeIf([](const Item &item) { return item.isStored(); });
    QVector<Item> stored;
    for (const QString &url : urls)
        stored.append(Item{url, {}});
    m_items = stored + m_items;
}

bool PhotoUploadModel::accepts(const PickedFile &file) const {
    const QString type = file.mimeType.toLower();
    for (const QString &accepted : m_acceptTypes) {
        if (accepted == type)
            return true;
        // "image/*" style entries accept the whole family.
        if (accepted.endsWith(QLatin1String("/*")) && type.startsWith(accepted.chopped(1)))
            return true;
    }
    return false;
}

QString PhotoUploadModel::add(const QVector<PickedFile> &files) {
    // A full model checks nothing and returns only this message.
    if (isFull())
        return t("Upload limit reached. Maximum {{limit}} images allowed.",
                 {{QStringLiteral("limit"), m_limit}});
    QStringList messages;
    QVector<PickedFile> valid;
    for (const PickedFile &file : files) {
        if (!accepts(file)) {
            messages << t("Invalid file type: {{name}}. Only {{accept}} are allowed.",
                          {{QStringLiteral("name"), file.name}, {QStringLiteral("accept"), m_accept}});
            continue;
        }
        if (file.size > m_maxFileSize) {
            messages << t("File too large: {{name}}. Max size is {{size}}MB.",
                          {{QStringLiteral("name"), file.name},
                           {QStringLiteral("size"),
                            QString::number(double(m_maxFileSize) / (1024.0 * 1024.0), 'g', 3)}});
            continue;
        }
        valid.append(file);
    }
    // room is at least 1 here because a full model returned above; surplus files are cut from the
    // end, e.g. limit 5, 3 items and 4 valid files keeps the first 2.
    if (m_limit > 0) {
        const int room = m_limit - count();
        if (valid.size() > room) {
            valid.resize(room);
            messages << t("Only {{n}} more image(s) can be added. Limit reached.",
                          {{QStringLiteral("n"), room}});
        }
    }
    for (const PickedFile &file : std::as_const(valid))
        m_items.append(Item{QString(), file});
    // Empty text means every file was taken.
    return messages.join(QLatin1Char('\n'));
}

void PhotoUploadModel::remove(int index) {
    // Indexes outside the list are ignored.
    if (index >= 0 && index < m_items.size())
        m_items.removeAt(index);
}

QString PhotoUploadModel::counterText() const {
    if (m_limit <= 0)
        return {};
    return t("{{current}} / {{limit}} uploaded",
             {{QStringLiteral("current"), count()}, {QStringLiteral("limit"), m_limit}});
}

PhotoUploadModel::PickedFile PhotoUploadModel::describe(const QString &path) {
    // Static so the MIME database is created once; the type is matched from the file's name and
    // content.
    static const QMimeDatabase database;
    const QFileInfo info(path);
    return PickedFile{path, info.fileName(), info.size(), database.mimeTypeForFile(info).name()};
}

} // namespace velmo::catalogue
