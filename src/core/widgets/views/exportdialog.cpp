/*
 * Lets the user choose which columns of the given rows to export, and whether to download them as
 * PDF or CSV or to print them. An ExportSelection holds the checked state of each column. Each
 * column box writes its own state into it, the master box writes all of them, and syncMaster
 * mirrors the result back onto the master box and clears the warning once a column is chosen. run
 * requires at least one column and one row. It then either prints the report content after a delay
 * or asks for a save path and writes the file, emitting printed or exported and accepting on
 * success.
 */
#include "core/widgets/views/exportdialog.h"

#include "core/appservices.h"
#include "core/clock.h"
#include "core/i18n/languageservice.h"
#include "core/notificationcenter.h"
#include "core/views/theme.h"
#include "core/widgets/csvservice.h"
#include "core/widgets/views/dialogseams.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo::widgets {

ExportDialog::ExportDialog(const QString &title, const QVector<ColumnDef> &columns,
                           const QVector<QJsonObject> &rows, QWidget *parent)
    : QDialog(parent)
    , m_title(title)
    , m_rows(rows)
    , m_selection(columns) {
    setObjectName(QStringLiteral("exportDialog"));
    setModal(true);
    setFixedWidth(1000);
    setWindowTitle(core::t("Export {{title}}", {{QStringLiteral("title"), title}}));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 22);
    layout->setSpacing(core::theme::SpaceLg);

    auto *heading = new QLabel(core::t("Export {{title}}", {{QStringLiteral("title"), title}}), this);
    heading->setProperty("role", QStringLiteral("subheading"));
    layout->addWidget(heading);
    auto *count =
        new QLabel(core::t("Rows to include: {{count}}", {{QStringLiteral("count"), rows.size()}}), this);
    count->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(count);

    auto *columnsBox = new QGroupBox(core::t("Columns"), this);
    auto *columnsLayout = new QVBoxLayout(columnsBox);
    m_master = new QCheckBox(core::t("Select all columns"), columnsBox);
    m_master->setObjectName(QStringLiteral("exportMaster"));
    // This box has only two states: a partial selection shows as unchecked, so clicking it then
    // selects all columns.
    m_master->setTristate(false);
    m_master->setStyleSheet(QStringLiteral("font-weight: 600;"));
    columnsLayout->addWidget(m_master);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(core::theme::SpaceXl);
    const auto &cols = m_selection.columns();
    for (int i = 0; i < cols.size(); ++i) {
        auto *box = new QCheckBox(core::t(cols.at(i).header), columnsBox);
        box->setObjectName(QStringLiteral("exportColumn_") + cols.at(i).key);
        box->setChecked(true);
        // Each box captures its index, so m_boxes and the selection's columns must keep the same
        // order.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            m_selection.setChecked(i, on);
            syncMaster();
        });
        // Four boxes per grid row: the sixth column (i = 5) goes to row 1, column 1.
        grid->addWidget(box, i / 4, i % 4);
        m_boxes.append(box);
    }
    columnsLayout->addLayout(grid);
    layout->addWidget(columnsBox);
    // This handles clicked rather than toggled, so setCheckState in syncMaster does not trigger
    // it. The column boxes are set under signal blockers, so their own handlers do not update the
    // selection one by one.
    connect(m_master, &QCheckBox::clicked, this, [this](bool on) {
        m_selection.setAllChecked(on);
        for (QCheckBox *box : std::as_const(m_boxes)) {
            const QSignalBlocker blocker(box);
            box->setChecked(on);
        }
        syncMaster();
    });

    auto *options = new QHBoxLayout;
    auto *actionBox = new QGroupBox(core::t("Action"), this);
    auto *actionLayout = new QHBoxLayout(actionBox);
    m_download = new QRadioButton(core::t("Download"), actionBox);
    m_download->setObjectName(QStringLiteral("exportDownload"));
    m_print = new QRadioButton(core::t("Print"), actionBox);
    m_print->setObjectName(QStringLiteral("exportPrint"));
    m_download->setChecked(true);
    actionLayout->addWidget(m_download);
    actionLayout->addWidget(m_print);
    actionLayout->addStretch();
    auto *formatBox = new QGroupBox(core::t("Format"), this);
    auto *formatLayout = new QHBoxLayout(formatBox);
    m_pdf = new QRadioButton(QStringLiteral("PDF"), formatBox);
    m_pdf->setObjectName(QStringLiteral("exportPdf"));
    m_csv = new QRadioButton(QStringLiteral("CSV"), formatBox);
    m_csv->setObjectName(QStringLiteral("exportCsv"));
    m_pdf->setChecked(true);
    formatLayout->addWidget(m_pdf);
    formatLayout->addWidget(m_csv);
    formatLayout->addStretch();
    options->addWidget(actionBox, 1);
    options->addWidget(formatBox, 1);
    layout->addLayout(options);
    // Printing ignores the format, so the Format group is disabled while Print is chosen.
    connect(m_print, &QRadioButton::toggled, formatBox, &QWidget::setDisabled);

    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("exportWarning"));
    m_warning->setProperty("role", QStringLiteral("warning"));
    m_warning->setWordWrap(true);
    m_warning->hide();
    layout->addWidget(m_warning);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(core::t("Cancel"), this);
    cancel->setObjectName(QStringLiteral("exportCancel"));
    cancel->setAutoDefault(false);
    m_go = new QPushButton(core::t("Export"), this);
    m_go->setObjectName(QStringLiteral("exportRun"));
    m_go->setProperty("role", QStringLiteral("primary"));
    m_go->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_go);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_go, &QPushButton::clicked, this, &ExportDialog::run);
    syncMaster();
}

void ExportDialog::syncMaster() {
    const QSignalBlocker blocker(m_master);
    // Only a full selection checks the master; a partial or empty one shows it unchecked.
    m_master->setCheckState(m_selection.masterState() == Qt::Checked ? Qt::Checked : Qt::Unchecked);
    if (m_selection.hasChoice())
        m_warning->hide();
}

void ExportDialog::showWarning(const QString &text) {
    m_warning->setText(text);
    m_warning->show();
}

QString ExportDialog::warningText() const {
    return m_warning->isVisibleTo(this) ? m_warning->text() : QString();
}

ReportContent ExportDialog::content() const {
    const QVector<ColumnDef> chosen = m_selection.chosen();
    // A clock set in the app services takes the place of the system clock for the timestamp.
    const core::Clock *clock =
        core::services().clock ? core::services().clock : core::SystemClock::instance();
    ReportContent content;
    content.title = m_title + QLatin1Char(' ') + core::t("Report");
    content.generatedOn =
        core::t("Generated on: ") + QLocale().toString(clock->now().toLocalTime(), QLocale::ShortFormat);
    content.headers = ExportSelection::headerTexts(chosen);
    content.rows = ExportSelection::cellTexts(chosen, m_rows);
    return content;
}

void ExportDialog::run() {
    if (!m_selection.hasChoice()) {
        showWarning(ExportSelection::noColumnText());
        return;
    }
    if (m_rows.isEmpty()) {
        showWarning(CsvService::noDataText());
        return;
    }
    const QString base = ExportSelection::baseFileName(m_title);
    // The guarded pointer lets the delayed and asynchronous callbacks below detect that the dialog
    // was destroyed in the meantime.
    QPointer<ExportDialog> self(this);
    if (m_print->isChecked()) {
        // The content is built now and copied into the timer lambda, so the printout reflects the
        // selection at the moment Export was pressed.
        const ReportContent page = content();
        QTimer::singleShot(m_printDelayMs, this, [self, page] {
            if (!self)
                return;
            DialogSeams::print(
                self, [page](QPrinter *printer) { report::paint(printer, page); },
                [self](bool done) {
                    // When done is false, the dialog stays open and printed is not emitted.
                    if (self && done) {
                        Q_EMIT self->printed();
                        self->accept();
                    }
                });
        });
        return;
    }
    const bool csv = m_csv->isChecked();
    // Example: if baseFileName gives "invoices" and CSV is chosen, the suggestion is
    // "invoices.csv" with the filter "CSV files (*.csv)".
    const QString suggested = base + (csv ? QStringLiteral(".csv") : QStringLiteral(".pdf"));
    const QString filter = csv ? core::t("CSV files") + QStringLiteral(" (*.csv)")
                               : core::t("PDF files") + QStringLiteral(" (*.pdf)");
    DialogSeams::chooseSaveFile(
        this, core::t("Save Report"), suggested, filter, [self, csv](const QString &path) {
            // An empty path leaves the dialog open without any warning.
            if (!self || path.isEmpty())
                return;
            QString problem;
            bool ok = false;
            if (csv) {
                // exportToCsv fills problem itself, but writePdf only returns a flag, so its
                // message is built here.
                ok = CsvService::exportToCsv(path, self->m_selection.chosen(), self->m_rows, &problem);
            } else {
                ok = report::writePdf(path, self->content());
                if (!ok)
                    problem = core::t("Could not write the file {{file}}.", {{QStringLiteral("file"), path}});
            }
            if (!ok) {
                self->showWarning(problem);
                return;
            }
            // Without a notification center the notice is skipped, but the signal and closing
            // still happen.
            if (auto *notices = core::NotificationCenter::instance())
                notices->success(core::t("Report saved."));
            Q_EMIT self->exported(path);
            self->accept();
        });
}

} // namespace velmo::widgets
