/*
 * Converts the JSON values of list rows and form fields for display and comparison: it finds a
 * value by a dotted key path, renders any value as readable text, reads wire dates and tells
 * whether two values are the same choice or a value is blank. The functions are independent of one
 * another except that sameChoice compares through plainText.
 */
#include "core/widgets/jsonvalues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace velmo::widgets {

QJsonValue valueAt(const QJsonObject &row, const QString &path) {
    // A key stored flat with dots in its name is tried first, so it wins over walking the path.
    const auto found = row.constFind(path);
    if (found != row.constEnd())
        return *found;
    if (!path.contains(QLatin1Char('.')))
        return QJsonValue(QJsonValue::Undefined);
    QJsonValue current = row;
    // Each piece steps one object deeper: with {"company":{"name":"X"}}, "company.name" gives "X",
    // while "company.name.first" gives undefined because "X" is not an object.
    for (QStringView piece : QStringView(path).split(QLatin1Char('.'))) {
        if (!current.isObject())
            return QJsonValue(QJsonValue::Undefined);
        current = current.toObject().value(piece);
    }
    return current;
}

QString plainText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // A whole number below 1e15 prints as an integer, so 3.0 gives "3"; 2.5 or 1e15 and larger
        // take the shortest 'g' form.
        if (d == double(qint64(d)) && qAbs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

QDate wireDate(const QJsonValue &value) {
    const QString text = value.toString().trimmed();
    // The first ten characters are read as YYYY-MM-DD, which also takes the date part of an ISO
    // date-time.
    if (text.size() >= 10) {
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (date.isValid())
            return date;
    }
    // Seven characters are taken as year and month, and "-01" makes them the first day of that
    // month.
    if (text.size() == 7)
        return QDate::fromString(text + QStringLiteral("-01"), Qt::ISODate);
    return {};
}

bool sameChoice(const QJsonValue &a, const QJsonValue &b) {
    if (a == b)
        return true;
    // Null and undefined match only by exact equality, because plainText would turn both into ""
    // and make them equal to an empty string.
    if (a.isNull() || a.isUndefined() || b.isNull() || b.isUndefined())
        return false;
    return plainText(a) == plainText(b);
}

bool isBlankValue(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined())
        return true;
    if (value.isString())
        return value.toString().trimmed().isEmpty();
    if (value.isArray())
        return value.toArray().isEmpty();
    // Numbers, booleans and objects, even 0, false or {}, count as filled.
    return false;
}

} // namespace velmo::widgets
