/*
 * Keeps one process-wide set of named status tables behind a mutex. add() merges normalised status
 * keys into a table, and tone() looks a status up, falling back to that table's "_default" entry
 * and then to "secondary".
 */
#include "core/widgets/statustones.h"

#include <QHash>
#include <QMutex>

namespace velmo::widgets::statustones {

namespace {

struct Registry {
    QMutex lock;
    QHash<QString, QHash<QString, QString>> tables;
};

// Built on first use: modules register from their own static set-up, in any order.
Registry &registry() {
    static Registry r;
    return r;
}

} // namespace

void add(const QString &table, const Tones &tones) {
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    QHash<QString, QString> &known = r.tables[table];
    // Keys are trimmed and lower-cased here and in tone(), so " Paid" and "paid" share one entry.
    for (const auto &[status, tone] : tones)
        known.insert(status.trimmed().toLower(), tone);
}

QString tone(const QString &table, const QString &status) {
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    // value() gives an empty table for an unknown name, so the lookup then falls through to
    // "secondary".
    const QHash<QString, QString> known = r.tables.value(table);
    const QString key = status.trimmed().toLower();
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    return known.value(QStringLiteral("_default"), QStringLiteral("secondary"));
}

} // namespace velmo::widgets::statustones
