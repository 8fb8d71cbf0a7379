/*
 * Runs one report from list to result. launchReport looks up the list's definition and creates a
 * ReportService, parented to a new ReportLauncher, which in turn is parented to the list. The
 * launcher opens a ReportDialog, and its closedWith either ends the run (Cancel) or starts
 * generate(). generate() shows a busy state and sends the request, then onAnswer routes the reply:
 * "table" opens an on-screen table dialog, and any other format goes through a save-file chooser
 * into a QSaveFile. The ending paths call finish(), which emits done and schedules the launcher's
 * own deletion, and m_busyToken is what lets endBusy run twice without harm.
 */
#include "reporting/views/reportlauncher.h"

#include "core/api/apiclient.h"
#include "core/appservices.h"
#include "core/clock.h"
#include "core/i18n/languageservice.h"
#include "core/notificationcenter.h"
#include "core/widgets/views/dialogseams.h"
#include "core/widgets/views/loadingspinner.h"
#include "core/widgets/withloadingandalert.h"
#include "reporting/reportservice.h"
#include "reporting/views/reportdialog.h"

#include <QDialog>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo::reporting {

using core::t;

namespace {

void notifyError(const QString &text) {
    // With no notification center the text is simply not shown here; fail() still emits failed
    // with it.
    if (core::NotificationCenter *center = core::NotificationCenter::instance())
        center->error(text, t("Report Error"));
}

// "net_amount" -> "Net Amount".
QString columnCaption(const QString &key) {
    // SkipEmptyParts means word[0] is never read on an empty word: "_net__amount" splits into
    // "net" and "amount", giving "Net Amount".
    QStringList words = key.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString &word : words)
        word[0] = word.at(0).toUpper();
    return words.join(QLatin1Char(' '));
}

QString cellText(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    // Up to 15 significant digits in 'g' form, so 3.0 shows as "3", 12.5 as "12.5" and 1e20 as
    // "1e+20".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? t("Yes") : t("No");
    if (value.isNull() || value.isUndefined())
        return QString();
    // Only arrays and objects reach this point; they are shown as compact JSON text in one cell.
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

// The on-screen answer: the rows under their column names, in a window of its own so the list
// stays usable beside it.
QDialog *tableDialog(const QString &title, const QJsonArray &rows, const QVector<ReportField> &chosen,
                     QWidget *parent) {
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("reportTableDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->resize(900, 520);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    heading->setProperty("role", QStringLiteral("subheading"));
    layout->addWidget(heading);
    // The chosen columns first, in the order offered and under their own captions (a JSON object
    // forgets its order); then anything else the server added.
    QStringList keys;
    QStringList captions;
    // Keys are gathered over all rows, because one row may carry a key another lacks.
    QSet<QString> present;
    for (const QJsonValue &row : rows) {
        const QJsonObject record = row.toObject();
        for (auto it = record.begin(); it != record.end(); ++it)
            present.insert(it.key());
    }
    // Example: chosen [net_amount, date], rows with date, qty and net_amount give the columns
    // net_amount and date under their translated labels, then qty captioned "Qty".
    for (const ReportField &field : chosen) {
        if (present.contains(field.key) && !keys.contains(field.key)) {
            keys << field.key;
            captions << t(field.label);
        }
    }
    // Extra keys are sorted so their column order does not depend on set iteration order.
    QStringList others(present.begin(), present.end());
    others.sort();
    for (const QString &key : std::as_const(others)) {
        if (!keys.contains(key)) {
            keys << key;
            captions << columnCaption(key);
        }
    }
    if (rows.isEmpty()) {
        auto *empty = new QLabel(t("No records found for this period."), dialog);
        empty->setObjectName(QStringLiteral("reportTableEmpty"));
        empty->setProperty("role", QStringLiteral("muted"));
        layout->addWidget(empty, 1, Qt::AlignCenter);
    } else {
        auto *table = new QTableWidget(int(rows.size()), int(keys.size()), dialog);
        table->setObjectName(QStringLiteral("reportTable"));
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setHorizontalHeaderLabels(captions);
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonObject row = rows.at(r).toObject();
            for (int c = 0; c < keys.size(); ++c) {
                // A key missing from this row reads as undefined, which cellText turns into an
                // empty cell.
                auto *item = new QTableWidgetItem(cellText(row.value(keys.at(c))));
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                table->setItem(r, c, item);
            }
        }
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        table->resizeColumnsToContents();
        layout->addWidget(table, 1);
    }
    auto *close = new QPushButton(t("Close"), dialog);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    return dialog;
}

} // namespace

void launchReport(QWidget *parent, const QString &module) {
    const std::optional<ReportEntry> entry = definitionFor(module);
    if (!entry) {
        notifyError(t("No report is available for this list."));
        return;
    }
    if (!core::services().api) {
        notifyError(t("Failed to generate report."));
        return;
    }
    // The service is reparented to the launcher so it is deleted with it; the launcher is a child
    // of the list, so closing the list deletes both.
    auto *service = new ReportService(core::services().api);
    auto *launcher = new ReportLauncher(service, parent);
    service->setParent(launcher);
    launcher->openAndGenerateReport(entry->module, entry->definition);
}

ReportLauncher::ReportLauncher(ReportService *service, QWidget *host)
    : QObject(host)
    , m_service(service)
    , m_host(host) {
    setObjectName(QStringLiteral("reportLauncher"));
}

ReportLauncher::~ReportLauncher() {
    endBusy();
}

QString ReportLauncher::busyText() const {
    return t("Generating {{module}} report, please wait...", {{QStringLiteral("module"), m_module}});
}

ReportDialog *ReportLauncher::openAndGenerateReport(const QString &module,
                                                    const ReportDefinition &definition) {
    m_module = module;
    m_title = t(definition.title.isEmpty() ? QStringLiteral("Generate Report") : definition.title);
    auto *dialog = new ReportDialog(definition, m_host);
    // The dialog deletes itself on close; the launcher keeps no pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Cancel or Escape ends the run with done and no error; a confirmed choice is sent as is.
    connect(dialog, &ReportDialog::closedWith, this, [this](const ReportDialogResult &result) {
        if (!result.success) {
            finish();
            return;
        }
        generate(result);
    });
    dialog->open();
    return dialog;
}

void ReportLauncher::generate(const ReportDialogResult &result) {
    if (!m_service) {
        fail(t("Failed to generate report."));
        return;
    }
    widgets::BusyOptions busy;
    busy.message = busyText();
    // m_host is a QPointer, so the spinner is only set up while the list still exists.
    if (m_host)
        widgets::LoadingSpinner::ensureFor(m_host);
    // A non-zero token is what isBusy() reports and what endBusy() later hides.
    m_busyToken = widgets::BusyState::instance()->show(busy);
    core::ApiRequest *request =
        m_service->generateReport(m_module, reportRequestBody(m_module, result), this);
    connect(request, &core::ApiRequest::finished, this,
            [this, request, result](const core::ApiResult &answer) {
                // The busy state is cleared before the answer is handled, so the save chooser or
                // table is not shown under the spinner.
                request->deleteLater();
                endBusy();
                onAnswer(result, readReportAnswer(answer));
            });
}

void ReportLauncher::onAnswer(const ReportDialogResult &choice, const ReportAnswer &answer) {
    if (!answer.ok) {
        fail(answer.error);
        return;
    }
    // An empty format counts as "pdf".
    const QString format = choice.filters.format.isEmpty() ? QStringLiteral("pdf") : choice.filters.format;
    if (format == QLatin1String("table")) {
        showTable(answer, choice.selectedFields);
        return;
    }
    save(format, answer.bytes);
}

void ReportLauncher::save(const QString &format, const QByteArray &bytes) {
    const core::Clock *clock =
        core::services().clock ? core::services().clock : core::SystemClock::instance();
    const QString name = reportFileName(m_module, format, clock->now());
    const QString extension = reportExtension(format);
    // Example: extension "pdf" gives the filter "PDF (*.pdf)".
    const QString filter = extension.toUpper() + QStringLiteral(" (*.") + extension + QLatin1Char(')');
    // The chooser's callback may run after the launcher is gone; the guard then makes it do
    // nothing.
    QPointer<ReportLauncher> self(this);
    widgets::DialogSeams::chooseSaveFile(
        m_host, t("Save Report"), name, filter, [self, bytes](const QString &path) {
            if (!self)
                return;
            // An empty path means the user cancelled the save, which ends the run without an
            // error.
            if (path.isEmpty()) {
                self->finish();
                return;
            }
            QSaveFile file(path);
            // QSaveFile writes to a temporary file that commit() puts in place, so a short write
            // or failed commit leaves any existing file at that path unchanged.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
                self->fail(t("The report could not be saved to {{path}}.", {{QStringLiteral("path"), path}}));
                return;
            }
            if (core::NotificationCenter *center = core::NotificationCenter::instance())
                center->success(t("Report saved to {{path}}.", {{QStringLiteral("path"), path}}),
                                t("Report Ready"));
            Q_EMIT self->saved(path);
            self->finish();
        });
}

void ReportLauncher::showTable(const ReportAnswer &answer, const QVector<ReportField> &chosen) {
    // A table answer may be a bare array, {"data": [...]} or {"data": {"data": [...]}}; bytes that
    // are not JSON are refused.
    const QJsonDocument document = QJsonDocument::fromJson(answer.bytes);
    QJsonArray rows;
    if (document.isArray()) {
        rows = document.array();
    } else if (document.isObject()) {
        const QJsonValue data = document.object().value(QStringLiteral("data"));
        rows = data.isArray() ? data.toArray() : data.toObject().value(QStringLiteral("data")).toArray();
    } else {
        fail(t("The server sent the report as a file that cannot be shown on screen."));
        return;
    }
    // Without a live host no window opens, but tableShown still carries the rows.
    if (m_host) {
        QDialog *dialog = tableDialog(m_title, rows, chosen, m_host);
        dialog->show();
    }
    Q_EMIT tableShown(rows);
    finish();
}

void ReportLauncher::fail(const QString &text) {
    notifyError(text);
    Q_EMIT failed(text);
    finish();
}

void ReportLauncher::finish() {
    // done is emitted first; deleteLater postpones deletion to the event loop, so the lambda that
    // called finish can still return through this object.
    Q_EMIT done();
    deleteLater();
}

void ReportLauncher::endBusy() {
    // Zero means nothing is shown, so the destructor's call after an earlier endBusy() does
    // nothing.
    if (m_busyToken == 0)
        return;
    widgets::BusyState::instance()->hide(m_busyToken);
    m_busyToken = 0;
}

} // namespace velmo::reporting
