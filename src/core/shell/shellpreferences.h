#pragma once

#include <QList>
#include <QString>
#include <QVector>

namespace velmo::core {

class LocalStorageService;

// Root font size of the whole interface, in per cent, kept under "app_font_size".
QList<int> fontSizeOptions();
// The stored size, or 100 when none (or an unknown value) is stored.
int storedFontSize(const LocalStorageService *storage);
void storeFontSize(LocalStorageService *storage, int percent);

struct LanguageChoice {
    QString code;        // "en"
    QString displayName; // "English", "தமிழ்"
    QString optionText;  // "English (English)", "தமிழ் (Tamil)"
};
const QVector<LanguageChoice> &languageChoices();
QString languageDisplayName(const QString &code);

// The shift's opening time as the header shows it: empty stays empty; "09:30:00.000" (a time
// without a date) is cut to its first 8 characters; a date-time (ISO, or with a blank before the
// time) is shown as a 24-hour local time; anything unreadable as it stands.
QString formatShiftOpenedAt(const QString &value);

} // namespace velmo::core
