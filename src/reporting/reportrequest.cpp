/*
 * Turns the report dialog's outcome into a request body, names the downloaded file, and reads the
 * server's answer as file bytes or an error text. reportRequestBody fills a missing period or
 * format with daily and pdf. reportFileName builds a UTC-stamped name with reportExtension.
 * readReportAnswer checks the status, then an empty body, then a refusal envelope, in that order,
 * before it accepts the raw bytes.
 */
#include "reporting/reportrequest.h"

#include "core/api/apiresult.h"
#include "core/i18n/languageservice.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmo::reporting {

QStringList reportPeriods() {
    return {QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly"),
            QStringLiteral("yearly"), QStringLiteral("custom")};
}

QStringList reportFormats() {
    return {QStringLiteral("pdf"), QStringLiteral("excel"), QStringLiteral("csv"), QStringLiteral("table")};
}

QJsonObject reportRequestBody(const QString &module, const ReportDialogResult &result) {
    QJsonObject body;
    body.insert(QStringLiteral("module"), module);
    // An empty period or format becomes daily or pdf, so the server always receives both keys.
    body.insert(QStringLiteral("period"),
                result.filters.period.isEmpty() ? QStringLiteral("daily") : result.filters.period);
    body.insert(QStringLiteral("format"),
                result.filters.format.isEmpty() ? QStringLiteral("pdf") : result.filters.format);
    // Dates travel only with a custom period; a stale range from an earlier choice must not narrow
    // a monthly report.
    if (result.filters.period == QLatin1String("custom")) {
        // Each date is sent only when valid; a custom period whose From is null sends only "to".
        if (result.filters.from.isValid())
            body.insert(QStringLiteral("from"), result.filters.from.toString(Qt::ISODate));
        if (result.filters.to.isValid())
            body.insert(QStringLiteral("to"), result.filters.to.toString(Qt::ISODate));
    }
    QJsonArray fields;
    // Unselected fields are skipped even if they reach selectedFields, and each field sent carries
    // selected true, in the order given.
    for (const ReportField &field : result.selectedFields) {
        if (!field.selected)
            continue;
        fields.append(QJsonObject{{QStringLiteral("key"), field.key},
                                  {QStringLiteral("label"), field.label},
                                  {QStringLiteral("selected"), true}});
    }
    body.insert(QStringLiteral("fields"), fields);
    return body;
}

QString reportExtension(const QString &format) {
    if (format == QLatin1String("excel"))
        return QStringLiteral("xlsx");
    if (format == QLatin1String("csv"))
        return QStringLiteral("csv");
    // Any other format, including table or an unknown one, falls back to pdf.
    return QStringLiteral("pdf");
}

QString reportFileName(const QString &module, const QString &format, const QDateTime &now) {
    // The colons and the millisecond dot become dashes, so the time part 10:05:30.123 reads
    // 10-05-30-123 and the trailing Z stays.
    QString stamp = now.toUTC().toString(Qt::ISODateWithMs);
    stamp.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
    return module + QStringLiteral("-report-") + stamp + QLatin1Char('.') + reportExtension(format);
}

ReportAnswer readReportAnswer(const core::ApiResult &result) {
    ReportAnswer answer;
    const QString fallback = core::t("Failed to generate report.");
    // Any status outside 200–299 fails with failureText, given the generic text as its fallback.
    if (result.status < 200 || result.status >= 300) {
        answer.error = result.failureText(fallback);
        return answer;
    }
    if (result.raw.trimmed().isEmpty()) {
        answer.error = core::t("The server sent an empty report.");
        return answer;
    }
    // A file is never a JSON envelope; one that says success false is the server refusing.
    const QJsonDocument document = QJsonDocument::fromJson(result.raw);
    // Only an object whose success is a real boolean false counts as a refusal. An object with no
    // success key, or with success true, is kept as the file's bytes.
    if (document.isObject()) {
        const QJsonObject object = document.object();
        const QJsonValue success = object.value(QStringLiteral("success"));
        if (success.isBool() && !success.toBool()) {
            const QString message = object.value(QStringLiteral("message")).toString();
            // An empty or missing message falls back to the generic failure text.
            answer.error = message.isEmpty() ? fallback : message;
            return answer;
        }
    }
    answer.ok = true;
    answer.bytes = result.raw;
    return answer;
}

} // namespace velmo::reporting
