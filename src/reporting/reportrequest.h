#pragma once

#include "reporting/reportdefinition.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace velmo::core {
struct ApiResult;
}

namespace velmo::reporting {

// The period and output chosen in the report dialog.
struct ReportFilters {
    QString period = QStringLiteral("daily"); // daily, weekly, monthly, yearly, custom
    QString format = QStringLiteral("pdf");   // pdf, excel, csv, table
    QDate from;                               // custom period only
    QDate to;
};

// How the report dialog closed: `success` is false when it was cancelled.
struct ReportDialogResult {
    bool success = false;
    ReportFilters filters;
    QVector<ReportField> selectedFields;
};

QStringList reportPeriods();
QStringList reportFormats();

// The body of POST /reports/{module}: module, period, format, from and to (when set, as ISO dates)
// and the chosen fields in the order they were offered.
QJsonObject reportRequestBody(const QString &module, const ReportDialogResult &result);

// The file extension of a format: xlsx for excel, csv for csv, pdf otherwise.
QString reportExtension(const QString &format);
// "<module>-report-<UTC time, ISO 8601 with every ':' and '.' as '-'>.<extension>".
QString reportFileName(const QString &module, const QString &format, const QDateTime &now);

// The server's answer to a report request, read as a file. A 2xx answer that is a JSON envelope
// with success false is a refusal, not a file; an empty body is no file either.
struct ReportAnswer {
    bool ok = false;
    QByteArray bytes;
    QString error; // the text to show when not ok
};
ReportAnswer readReportAnswer(const core::ApiResult &result);

} // namespace velmo::reporting
