#pragma once

#include "reporting/reportdefinition.h"
#include "reporting/reportrequest.h"

#include <QJsonArray>
#include <QObject>
#include <QPointer>

class QWidget;

namespace velmo::reporting {

class ReportDialog;
class ReportService;

// Opens the report dialog of a list (looked up by its key in the definitions: "products",
// "sales_invoices", "stock-list", "sales_items", ...), sends the request when the user confirms and
// saves the returned file where the user chooses. Nothing waits: the dialog is opened with open()
// and the call is asynchronous. Failures are shown as a notice in plain words.
void launchReport(QWidget *parent, const QString &module);

// One report from dialog to saved file. It lives as a child of the list that asked and deletes
// itself when done; closing the list aborts the call.
class ReportLauncher : public QObject {
    Q_OBJECT
public:
    ReportLauncher(ReportService *service, QWidget *host);
    ~ReportLauncher() override;

    // Opens the dialog for `module` with `definition`; returns the open dialog.
    ReportDialog *openAndGenerateReport(const QString &module, const ReportDefinition &definition);
    // Runs the request for a dialog result (also what the dialog's confirmation does).
    void generate(const ReportDialogResult &result);

    QString module() const { return m_module; }
    bool isBusy() const { return m_busyToken != 0; }
    // The busy text: "Generating <module> report, please wait...".
    QString busyText() const;

Q_SIGNALS:
    void saved(const QString &path);
    void failed(const QString &text);
    void tableShown(const QJsonArray &rows);
    // The dialog was cancelled, or the request ended (saved, failed or not saved).
    void done();

private:
    void onAnswer(const ReportDialogResult &choice, const ReportAnswer &answer);
    void save(const QString &format, const QByteArray &bytes);
    void showTable(const ReportAnswer &answer, const QVector<ReportField> &chosen);
    void fail(const QString &text);
    void finish();
    void endBusy();

    ReportService *m_service;
    QPointer<QWidget> m_host;
    QString m_module;
    QString m_title;
    int m_busyToken = 0;
};

} // namespace velmo::reporting
