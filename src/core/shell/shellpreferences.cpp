/*
 * Keeps the interface font size in LocalStorageService, lists the interface languages and formats
 * the shift's opening time for the header; only the language list is held in static state.
 */
#include "core/shell/shellpreferences.h"

#include "core/session/localstorageservice.h"

#include <QDateTime>

namespace velmo::core {

namespace {
const QString kFontSize = QStringLiteral("app_font_size");
}

QList<int> fontSizeOptions() {
    return {100, 115, 130, 150};
}

// A null storage, non-numeric text or a number outside fontSizeOptions() all give 100: a stored "
// 115 " gives 115, while "120" gives 100.
int storedFontSize(const LocalStorageService *storage) {
    if (!storage)
        return 100;
    bool ok = false;
    const int value = storage->getText(kFontSize).trimmed().toInt(&ok);
    return ok && fontSizeOptions().contains(value) ? value : 100;
}

// A null storage or an unlisted size writes nothing; an accepted size is stored as decimal text
// and followed by sync().
void storeFontSize(LocalStorageService *storage, int percent) {
    if (!storage || !fontSizeOptions().contains(percent))
        return;
    storage->setText(kFontSize, QString::number(percent));
    storage->sync();
}

const QVector<LanguageChoice> &languageChoices() {
    static const QVector<LanguageChoice> choices{
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English (English)")},
        {QStringLiteral("ta"), QStringLiteral("தமிழ்"), QStringLiteral("தமிழ் (Tamil)")},
    };
    return choices;
}

QString languageDisplayName(const QString &code) {
    for (const LanguageChoice &choice : languageChoices()) {
        if (choice.code == code)
            return choice.displayName;
    }
    // An unknown code falls back to the first choice, English.
    return languageChoices().constFirst().displayName;
}

QString formatShiftOpenedAt(const QString &value) {
    if (value.isEmpty())
        return value;
    // A bare time of day; a date written with a blank before the time is read as a date-time
    // below rather than cut into "2025-01-".
    if (value.contains(QLatin1Char(':')) && !value.contains(QLatin1Char('T')) &&
        !value.contains(QLatin1Char('-')))
        return value.left(8);
    QDateTime time = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(value, Qt::ISODate);
    // The last try reads just the first 19 characters, so a blank-separated date-time with
    // trailing fractions still parses; values carrying an offset are shifted to the local clock
    // before formatting.
    if (!time.isValid())
        time = QDateTime::fromString(value.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        return value;
    return time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

} // namespace velmo::core
