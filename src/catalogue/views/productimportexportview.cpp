/*
 * Builds the product import/export page: one card launches the server's product report or saves a
 * template CSV, and the other picks a CSV file to import. A picked file is parsed by CsvService
 * and turned into a ProductImportPlan by ProductService::planImport. showPlan then draws that plan
 * into the preview table, summary and status, and sets whether Import and Clear are enabled.
 * runImport sends the plan in one bulkStore call, and onStored merges the answer back into the
 * plan before redrawing. m_plan is the state every redraw reads, and m_busy makes chooseFile and
 * runImport return early while a read or a store is pending.
 */
#include "catalogue/views/productimportexportview.h"

#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/shell/routes.h"
#include "core/views/theme.h"
#include "core/widgets/csvservice.h"
#include "core/widgets/views/dialogseams.h"
#include "core/widgets/views/pageheader.h"
#include "reporting/views/reportlauncher.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo::catalogue {

using core::t;

namespace {

// Permission checked in the constructor; without it, or a privileged session, the Choose button
// starts disabled.
const QString kManage = QStringLiteral("manage_products");

// Builds the Pack cell, using pack_size only when it is a JSON number: size 10 and type "Strip"
// give "10 x Strip", while a missing or text size gives just the type. QString::number drops
// trailing zeros, so 10.0 shows as "10".
QString packText(const QJsonObject &payload) {
    const QString size = payload.value(QStringLiteral("pack_size")).isDouble()
                             ? QString::number(payload.value(QStringLiteral("pack_size")).toDouble())
                             : QString();
    const QString type = payload.value(QStringLiteral("pack_type")).toString();
    return size.isEmpty() ? type : QString(size + QStringLiteral(" x ") + type);
}

} // namespace

ProductImportExportView::ProductImportExportView(ProductService *service, core::AuthService *auth,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_auth(auth) {
    setObjectName(QStringLiteral("app-product-import-export"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(core::theme::SpaceXl, core::theme::SpaceLg, core::theme::SpaceXl,
                               core::theme::SpaceLg);
    layout->setSpacing(core::theme::SpaceLg);

    auto *head = new widgets::PageHeader({.wrapSubtitle = true}, this);
    head->setEyebrow(QStringLiteral("Stock Hub"));
    head->setTitle(QStringLiteral("Product Import / Export"));
    head->setSubtitle(
        QStringLiteral("Bring products in from a spreadsheet, or take the catalogue out as a file"));
    // Back leaves the page for the all-products route.
    QPushButton *back = head->addAction({QStringLiteral("← Back"), QStringLiteral("importBack")});
    connect(back, &QPushButton::clicked, this,
            [this] { Q_EMIT navigateRequested(core::DASHBOARD_ROUTES::PRODUCTS::ALL); });
    layout->addWidget(head);

    // Export: the server's product report, and the template a new file starts from.
    auto *exportButtons = new QWidget(this);
    auto *exportRow = new QHBoxLayout(exportButtons);
    exportRow->setContentsMargins(0, 0, 0, 0);
    auto *report = new QPushButton(t("Generate Product Report"), exportButtons);
    report->setObjectName(QStringLiteral("exportReport"));
    report->setProperty("role", QStringLiteral("primary"));
    report->setToolTip(t("Generate Product Report") + QStringLiteral(" (Alt+X)"));
    auto *templ = new QPushButton(t("Download Import Template"), exportButtons);
    templ->setObjectName(QStringLiteral("exportTemplate"));
    // With autoDefault off, neither button becomes the default button that Enter presses.
    for (QPushButton *button : {report, templ}) {
        button->setAutoDefault(false);
        exportRow->addWidget(button);
    }
    exportRow->addStretch();
    connect(report, &QPushButton::clicked, this, &ProductImportExportView::openReport);
    connect(templ, &QPushButton::clicked, this, &ProductImportExportView::saveTemplate);

    // Import: choose, check, store.
    auto *importBox = new QWidget(this);
    auto *importLayout = new QVBoxLayout(importBox);
    importLayout->setContentsMargins(0, 0, 0, 0);
    auto *importRow = new QHBoxLayout;
    // Whether m_choose is enabled also serves as the import permission: chooseFile, showPlan and
    // runImport's state all follow it.
    m_choose = new QPushButton(t("Choose CSV File"), importBox);
    m_choose->setObjectName(QStringLiteral("importChoose"));
    m_choose->setToolTip(t("Choose CSV File") + QStringLiteral(" (Alt+O)"));
    m_file = new QLabel(t("No file chosen"), importBox);
    m_file->setObjectName(QStringLiteral("importFile"));
    m_file->setProperty("role", QStringLiteral("muted"));
    importRow->addWidget(m_choose);
    importRow->addWidget(m_file, 1);
    importLayout->addLayout(importRow);
    connect(m_choose, &QPushButton::clicked, this, &ProductImportExportView::chooseFile);

    // card() moves exportButtons and importBox into their card frames, so both end up owned by the
    // cards.
    auto *cards = new QHBoxLayout;
    cards->setSpacing(core::theme::SpaceLg);
    cards->addWidget(
        card(t("Export Catalogue"),
             t("Download the product catalogue as a PDF, Excel or CSV file, with the columns you choose."),
             exportButtons),
        1);
    cards->addWidget(
        card(t("Import Products"),
             t("A CSV file with one product per line. Required columns: Product Name, Manufacturer, "
               "Pack Type, Pack Size, Base Unit, GST %."),
             importBox),
        1);
    layout->addLayout(cards);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("importSummary"));
    m_summary->setProperty("role", QStringLiteral("subheading"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("importStatus"));
    m_status->setWordWrap(true);
    m_status->hide();
    layout->addWidget(m_status);

    // The seven columns match the seven cells showPlan builds per row; the last one is the status
    // column, the only one that is coloured.
    m_preview = new QTableWidget(0, 7, this);
    m_preview->setObjectName(QStringLiteral("importPreview"));
    m_preview->setHorizontalHeaderLabels({t("Line"), t("Product Name"), t("Manufacturer"), t("Pack"),
                                          t("Base Unit"), t("GST %"), t("Status")});
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_preview->verticalHeader()->hide();
    m_preview->horizontalHeader()->setStretchLastSection(true);
    m_preview->setWordWrap(false);
    layout->addWidget(m_preview, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch();
    m_clear = new QPushButton(t("Clear"), this);
    m_clear->setObjectName(QStringLiteral("importClear"));
    m_import = new QPushButton(t("Import Products"), this);
    m_import->setObjectName(QStringLiteral("importRun"));
    m_import->setProperty("role", QStringLiteral("primary"));
    m_import->setToolTip(t("Import Products") + QStringLiteral(" (Ctrl+S)"));
    for (QPushButton *button : {m_clear, m_import}) {
        button->setAutoDefault(false);
        actions->addWidget(button);
    }
    layout->addLayout(actions);
    connect(m_clear, &QPushButton::clicked, this, &ProductImportExportView::clear);
    connect(m_import, &QPushButton::clicked, this, &ProductImportExportView::runImport);

    // WidgetWithChildrenShortcut makes the keys fire only while focus is inside this page. The
    // slots check the button state themselves, so Ctrl+S cannot start an import the disabled
    // button would refuse.
    auto shortcut = [this](QKeySequence keys, void (ProductImportExportView::*slot)()) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::ALT | Qt::Key_O), &ProductImportExportView::chooseFile);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_X), &ProductImportExportView::openReport);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &ProductImportExportView::runImport);

    // Without an AuthService everything is allowed. Only Choose is disabled here; Import stays off
    // as a result, because showPlan enables it only while Choose is enabled.
    const bool mayImport = !m_auth || m_auth->isPrivileged() || m_auth->hasPermission(kManage);
    m_choose->setEnabled(mayImport);
    if (!mayImport)
        m_file->setText(t("You do not have permission to add products."));
    // Draws the default plan: no rows, the "Choose a CSV file" summary, and Import and Clear set
    // from that empty plan.
    showPlan();
}

// Wraps content in a card frame under a heading and note. The stretch before the content pushes
// the controls to the card's bottom edge, so the two side-by-side cards line up their buttons even
// when the notes differ in length.
QWidget *ProductImportExportView::card(const QString &title, const QString &text, QWidget *content) {
    auto *frame = new QFrame(this);
    frame->setProperty("role", QStringLiteral("card"));
    auto *box = new QVBoxLayout(frame);
    box->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceMd, core::theme::SpaceLg,
                            core::theme::SpaceMd);
    box->setSpacing(core::theme::SpaceSm);
    auto *heading = new QLabel(title, frame);
    heading->setProperty("role", QStringLiteral("statLabel"));
    auto *note = new QLabel(text, frame);
    note->setProperty("role", QStringLiteral("muted"));
    note->setWordWrap(true);
    box->addWidget(heading);
    box->addWidget(note);
    box->addStretch();
    content->setParent(frame);
    box->addWidget(content);
    return frame;
}

void ProductImportExportView::openReport() {
    reporting::launchReport(this, QStringLiteral("products"));
}

// The QPointer lets the callback notice that the view has gone before it writes. An empty path
// means the dialog was cancelled. QSaveFile replaces the target only on commit, so a failed or
// short write leaves any existing file as it was.
void ProductImportExportView::saveTemplate() {
    QPointer<ProductImportExportView> self(this);
    widgets::DialogSeams::chooseSaveFile(
        this, t("Download Import Template"), QStringLiteral("product_import_template.csv"),
        t("CSV files") + QStringLiteral(" (*.csv)"), [self](const QString &path) {
            if (!self || path.isEmpty())
                return;
            QSaveFile file(path);
            const QByteArray bytes = productImportTemplate();
            // A short write counts as a failure: write() must return exactly bytes.size() before
            // commit is tried.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
                self->showStatus(
                    t("The template could not be saved to {{path}}.", {{QStringLiteral("path"), path}}),
                    "error");
                return;
            }
            self->showStatus(t("Template saved to {{path}}.", {{QStringLiteral("path"), path}}), "success");
        });
}

// Does nothing without permission, or while a read or store is pending.
void ProductImportExportView::chooseFile() {
    if (!m_choose->isEnabled() || m_busy)
        return;
    QPointer<ProductImportExportView> self(this);
    widgets::DialogSeams::chooseOpenFile(
        this, t("Choose CSV File"), t("CSV files") + QStringLiteral(" (*.csv)"), [self](const QString &path) {
            if (self && !path.isEmpty())
                self->loadFile(path);
        });
}

// Only the extension is checked: "stock.CSV" is accepted, while "stock.txt" is refused with an
// error and the current plan is left as it was. While the file is parsed, m_busy is set and Import
// is disabled. The parsed result then replaces m_plan wholesale, so any Saved marks from an
// earlier store are gone.
void ProductImportExportView::loadFile(const QString &path) {
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        showStatus(t("Please select a valid CSV file."), "error");
        return;
    }
    m_fileName = QFileInfo(path).fileName();
    m_file->setText(m_fileName);
    m_status->hide();
    m_summary->setText(t("Reading {{file}}...", {{QStringLiteral("file"), m_fileName}}));
    m_busy = true;
    m_import->setEnabled(false);
    widgets::CsvService::parseCsvFile(path, this, [this](const widgets::CsvParseResult &csv) {
        m_busy = false;
        m_plan = m_service->planImport(csv);
        showPlan();
        // Emitted after showPlan, so listeners see the preview already filled.
        Q_EMIT planReady();
    });
}

// Rebuilds every row of the table from m_plan on each call; setItem replaces the items from the
// last draw.
void ProductImportExportView::showPlan() {
    m_preview->setRowCount(int(m_plan.rows.size()));
    for (int r = 0; r < m_plan.rows.size(); ++r) {
        const ProductImportRow &row = m_plan.rows.at(r);
        const QJsonObject &p = row.payload;
        const QString gst = p.value(QStringLiteral("gst_percent")).isDouble()
                                ? QString::number(p.value(QStringLiteral("gst_percent")).toDouble())
                                : QString();
        // The status cell takes the first case that applies: local problems joined by spaces, then
        // the server's refusal, then "Saved" for a stored row, otherwise "Ready".
        const QStringList cells = {QString::number(row.line),
                                   p.value(QStringLiteral("product_name")).toString(),
                                   p.value(QStringLiteral("manufacturer")).toString(),
                                   packText(p),
                                   p.value(QStringLiteral("base_unit")).toString(),
                                   gst,
                                   !row.ready()                   ? row.problems.join(QLatin1Char(' '))
                                   : !row.serverProblem.isEmpty() ? row.serverProblem
                                   : row.stored                   ? t("Saved")
                                                                  : t("Ready")};
        // Local and server problems both turn the status red; stored and ready rows are green.
        const bool bad = !row.ready() || !row.serverProblem.isEmpty();
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            if (c == cells.size() - 1)
                item->setForeground(bad ? core::theme::Danger : core::theme::Success);
            m_preview->setItem(r, c, item);
        }
    }
    m_preview->resizeColumnsToContents();
    // Columns are sized to their text first, then the status column takes the remaining width.
    m_preview->horizontalHeader()->setSectionResizeMode(m_preview->columnCount() - 1, QHeaderView::Stretch);

    // Only one message is shown, in this order: a file problem, then missing columns, then the
    // empty-plan hint, then counts. For example, 10 rows with 7 ready read "10 lines read: 7
    // ready, 3 with problems."
    if (!m_plan.fileProblem.isEmpty()) {
        // The summary is blanked so that no count from an earlier file stays beside the error.
        m_summary->setText(QString());
        showStatus(m_plan.fileProblem, "error");
    } else if (!m_plan.missingColumns.isEmpty()) {
        m_summary->setText(QString());
        showStatus(t("The file lacks required columns: {{columns}}.",
                     {{QStringLiteral("columns"), m_plan.missingColumns.join(QStringLiteral(", "))}}),
                   "error");
    } else if (m_plan.rows.isEmpty()) {
        m_summary->setText(t("Choose a CSV file to see its products here before importing."));
    } else {
        m_summary->setText(t("{{total}} lines read: {{ready}} ready, {{problems}} with problems.",
                             {{QStringLiteral("total"), m_plan.rows.size()},
                              {QStringLiteral("ready"), m_plan.readyCount()},
                              {QStringLiteral("problems"), m_plan.rows.size() - m_plan.readyCount()}}));
        if (!m_plan.ignoredHeaders.isEmpty())
            showStatus(t("These columns are not product fields and are left out: {{columns}}.",
                         {{QStringLiteral("columns"), m_plan.ignoredHeaders.join(QStringLiteral(", "))}}),
                       "info");
    }
    // Import needs permission, a plan that can be imported, and no pending work; runImport
    // disables Choose, which keeps Import off during a store. The label counts ready rows, for
    // example "Import 7 Products".
    const bool mayImport = m_choose->isEnabled() && m_plan.canImport() && !m_busy;
    m_import->setEnabled(mayImport);
    m_import->setText(mayImport
                          ? t("Import {{count}} Products", {{QStringLiteral("count"), m_plan.readyCount()}})
                          : t("Import Products"));
    // Clear has something to undo whenever there are rows or a file-level error.
    m_clear->setEnabled(!m_plan.rows.isEmpty() || !m_plan.fileProblem.isEmpty());
}

// The role property feeds the stylesheet, and Qt does not re-evaluate property selectors by
// itself, so unpolish and polish re-apply the colours for the new role.
void ProductImportExportView::showStatus(const QString &text, const char *role) {
    m_status->setText(text);
    m_status->setProperty("role", QString::fromLatin1(role));
    m_status->style()->unpolish(m_status);
    m_status->style()->polish(m_status);
    m_status->show();
}

// The guard matters for the Ctrl+S shortcut, which reaches this slot even when the button is
// disabled.
void ProductImportExportView::runImport() {
    if (!m_import->isEnabled() || m_busy)
        return;
    m_busy = true;
    m_import->setEnabled(false);
    // Choose is disabled so that a new file cannot replace m_plan while its rows are still being
    // stored.
    m_choose->setEnabled(false);
    m_summary->setText(
        t("Importing {{count}} products...", {{QStringLiteral("count"), m_plan.readyCount()}}));
    // The body is built from the plan's rows by productBulkStoreBody, and the request is deleted
    // in its own finish callback.
    core::ApiRequest *request = m_service->bulkStore(productBulkStoreBody(m_plan), this);
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        request->deleteLater();
        onStored(result);
    });
}

// Choose comes back on either way. On a failure the plan is untouched, so showPlan re-enables
// Import and the same rows can be sent again.
void ProductImportExportView::onStored(const core::ApiResult &result) {
    m_busy = false;
    m_choose->setEnabled(true);
    if (!result.success()) {
        showPlan();
        showStatus(result.failureText(t("The products could not be imported.")), "error");
        return;
    }
    // Sent is counted before the answer is merged into the plan. For example, 7 sent and 5 created
    // gives the warning "Imported 5 of 7 products...".
    const int sent = m_plan.readyCount();
    const int created = applyBulkStoreAnswer(m_plan, result);
    showPlan();
    // Lines already stored must not be sent a second time.
    m_import->setEnabled(false);
    m_import->setText(t("Import Products"));
    if (created == sent)
        showStatus(t("Imported {{count}} products.", {{QStringLiteral("count"), created}}), "success");
    else
        showStatus(t("Imported {{count}} of {{total}} products; the lines marked in red were not saved.",
                     {{QStringLiteral("count"), created}, {QStringLiteral("total"), sent}}),
                   "warning");
    // Fires after every successful answer, even when created is 0.
    Q_EMIT imported(created);
}

// Resets to a default plan, so the page looks as it did on opening, apart from the permission
// message on m_file.
void ProductImportExportView::clear() {
    m_plan = ProductImportPlan();
    m_fileName.clear();
    m_file->setText(t("No file chosen"));
    m_status->hide();
    showPlan();
}

} // namespace velmo::catalogue
