/*
 * Builds three sales screens: a server-paged list of sales returns, a read-only detail page for
 * one return, and a server-paged list of sold items. Both list views fill a BaseTableConfig and
 * hand it to BaseTable. Its source callback passes each ListQuery to the service, and its row
 * signals become navigateRequested paths; the views only emit these paths and never move between
 * pages themselves. A failed list load shows a timed alert on the table. The detail view builds
 * its cards and items table in the constructor; load then fetches the return by id, display fills
 * the labels and a totals row, and download and email act on the stored id and record.
 */
#include "sales/views/salesreturnlistview.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/shell/routes.h"
#include "core/views/theme.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/dialogseams.h"
#include "core/widgets/views/emaildialog.h"
#include "core/widgets/views/modalalert.h"
#include "core/widgets/views/pageheader.h"
#include "core/widgets/views/scrollpage.h"
#include "reporting/views/reportlauncher.h"
#include "sales/salesdocs.h"
#include "sales/salesdocservices.h"
#include "sales/views/salesdocwidgets.h"
#include "sales/wirejson.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo::sales {

using core::t;
using namespace velmo::widgets;

namespace {

namespace routes = core::DASHBOARD_ROUTES;

// Turns Latin-1 literals into a ColumnDef. The type defaults to "text", so only link, date,
// currency, number and chip columns pass a third argument.
ColumnDef column(const char *key, const char *header, const char *type = "text") {
    ColumnDef c;
    c.key = QString::fromLatin1(key);
    c.header = QString::fromLatin1(header);
    c.type = QString::fromLatin1(type);
    return c;
}

// Builds a FilterDef the same way. The type defaults to "input"; only the date-range filters pass
// "date".
FilterDef filter(const char *key, const char *label, const char *type = "input") {
    FilterDef f;
    f.key = QString::fromLatin1(key);
    f.label = QString::fromLatin1(label);
    f.type = QString::fromLatin1(type);
    return f;
}

// Runs for every loaded signal and returns at once on success, so only failures raise an alert.
// The title goes through t for translation, the description comes from docs::failureText, and the
// alert closes itself after 5 seconds.
void showLoadFailure(BaseTable *table, const char *title, const core::ApiResult &result) {
    if (result.success())
        return;
    AlertRecord alert;
    alert.status = QStringLiteral("error");
    alert.title = t(title);
    alert.description = docs::failureText(result);
    alert.autoDismissSeconds = 5;
    table->alert()->showAlert(alert);
}

} // namespace

// The table is configured once here and loaded at the end. View, edit and link clicks are turned
// into route strings and emitted, not followed.
SalesReturnListView::SalesReturnListView(SalesReturnService *service, QWidget *parent)
    : QWidget(parent)
    , m_service(service) {
    setObjectName(QStringLiteral("app-all-sales-returns"));
    BaseTableConfig config;
    config.title = QStringLiteral("Sales Returns");
    config.subtitle = QStringLiteral("Manage your sales returns");
    config.eyebrow = QStringLiteral("Retail Sales");
    config.resourceName = QStringLiteral("Sales Return");
    config.resourcePlural = QStringLiteral("sales returns");
    // A status-chip column maps each status value to a colour role, so a "draft" return shows as a
    // warning chip. Values outside the three listed have no entry in the map.
    ColumnDef status = column("status", "Status", "status-chip");
    status.colours = {{QStringLiteral("approved"), QStringLiteral("success")},
                      {QStringLiteral("draft"), QStringLiteral("warning")},
                      {QStringLiteral("cancelled"), QStringLiteral("danger")}};
    config.tableColumns = {
        column("return_number", "Return Number", "link"), column("customer_name", "Customer Name"),
        column("return_date", "Return Date", "date"),     column("reason", "Reason"),
        column("total", "Total Amount", "currency"),      status};
    // The two date filters use separate keys, return_date_from and return_date_to, so the server
    // gets both ends of the range.
    config.filterColumns = {
        filter("return_number", "Return Number"), filter("customer_name", "Customer Name"),
        filter("return_date_from", "From Date", "date"), filter("return_date_to", "To Date", "date")};
    config.pageSize = 10;
    // Inline view, inline edit and the delete action are off, so view and edit reach the separate
    // routes through the signals connected below.
    config.inLineView = false;
    config.inLineEdit = false;
    config.showDeleteAction = false;
    // Editing and creating both check manage_sales_returns; only viewing has its own permission.
    config.viewPermission = QStringLiteral("view_sales_returns");
    config.editPermission = QStringLiteral("manage_sales_returns");
    config.createPermission = QStringLiteral("manage_sales_returns");
    // The add button goes to the create route with ?action=create, which the return form reads as
    // create mode.
    config.addNavigateTo = routes::SALES::CREATE_RETURN + QStringLiteral("?action=create");
    config.reportAction = [this] { reporting::launchReport(this, QStringLiteral("sales_returns")); };
    // Each query calls m_service, so the service must stay valid for as long as the table can
    // reload.
    config.source = [this](const core::ListQuery &query, QObject *owner) {
        return m_service->list(query, owner);
    };
    // Only the return number and customer name are passed to salesListQueryOptions as text
    // columns.
    config.queryOptions =
        salesListQueryOptions({QStringLiteral("return_number"), QStringLiteral("customer_name")});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new BaseTable(config, this);
    layout->addWidget(m_table);
    // Navigation requested by the table itself is passed on unchanged.
    connect(m_table, &BaseTable::navigateRequested, this, &SalesReturnListView::navigateRequested);
    connect(m_table, &BaseTable::loaded, this, [this](const core::ApiResult &result) {
        showLoadFailure(m_table, "Failed to load sales returns", result);
    });
    // Builds the view path from the row's id. If the row has no numeric id, toInteger gives 0, and
    // the detail view then sends the user back to the list.
    auto open = [this](const QJsonObject &row) {
        Q_EMIT navigateRequested(
            core::routePath(routes::SALES::VIEW_RETURN, row.value(QStringLiteral("id")).toInteger()));
    };
    connect(m_table, &BaseTable::viewRequested, this, open);
    // A click on the return-number link opens the same view as the view action; the clicked column
    // key is ignored.
    connect(m_table, &BaseTable::cellLinkClicked, this,
            [open](const QJsonObject &row, const QString &) { open(row); });
    // Edit goes to the edit route with ?action=edit appended, so the form opens in edit mode for
    // that id.
    connect(m_table, &BaseTable::editRequested, this, [this](const QJsonObject &row) {
        Q_EMIT navigateRequested(
            core::routePath(routes::SALES::EDIT_RETURN, row.value(QStringLiteral("id")).toInteger()) +
            QStringLiteral("?action=edit"));
    });
    // Loads the first page straight away, so the list fills without user action.
    m_table->reload();
}

// Gives callers the table's query controller, so they can read or drive the search and paging
// state.
widgets::ListQueryController *SalesReturnListView::query() const {
    return m_table->query();
}

// The header and cards are built first and load() runs last, so display always finds every label
// and the items table already in place.
SalesReturnDetailView::SalesReturnDetailView(qint64 id, SalesReturnService *service, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_service(service)
    , m_alert(new ModalAlert(this)) {
    setObjectName(QStringLiteral("app-view-sales-return"));
    widgets::ScrollPage *scroll = widgets::ScrollPage::fill(this, {-1, core::theme::SpaceMd});
    QVBoxLayout *layout = scroll->body();
    QWidget *page = scroll->page();

    auto *header = new widgets::PageHeader(
        {.upperEyebrow = false, .textSpacing = core::theme::SpaceMd, .actionAlignment = Qt::AlignTop}, page);
    header->setEyebrow(QStringLiteral("Retail Sales"));
    header->setTitle(QStringLiteral("Sales Return Details"));
    // Turns Latin-1 captions into a header action. A null role becomes an empty string, so only
    // the Edit button gets the "primary" role.
    auto addButton = [&](const char *caption, const char *name, const char *role) {
        return header->addAction({QString::fromLatin1(caption), QString::fromLatin1(name),
                                  role ? QString::fromLatin1(role) : QString()});
    };
    auto *edit = addButton("Edit Return", "returnEdit", "primary");
    auto *pdf = addButton("Download PDF", "returnDownloadPdf", nullptr);
    auto *mail = addButton("Email Return", "returnEmailDetail", nullptr);
    auto *create = addButton("Create New Return", "returnCreateNew", nullptr);
    auto *back = addButton("Back", "returnBack", nullptr);
    layout->addWidget(header);

    auto *cards = new QHBoxLayout;
    auto *info = new docs::InfoCard(QStringLiteral("Return Information"), page);
    // m_fields is keyed by the same wire field names that display reads. Display fills the status
    // row on its own, with a capital first letter.
    for (const auto &[key, label] :
         std::initializer_list<std::pair<const char *, const char *>>{{"return_number", "Return Number"},
                                                                      {"return_date", "Return Date"},
                                                                      {"status", "Status"},
                                                                      {"customer_name", "Customer"},
                                                                      {"phone", "Phone"},
                                                                      {"address", "Address"},
                                                                      {"reason", "Reason for Return"}})
        m_fields.insert(QString::fromLatin1(key), info->addRow(QString::fromLatin1(label)));
    auto *money = new docs::InfoCard(QStringLiteral("Financial Summary"), page);
    // The amounts are keyed the same way, and display formats all six through docs::rupees.
    for (const auto &[key, label] :
         std::initializer_list<std::pair<const char *, const char *>>{{"taxable_amount", "Taxable Amount"},
                                                                      {"igst_amount", "IGST"},
                                                                      {"cgst_amount", "CGST"},
                                                                      {"sgst_amount", "SGST"},
                                                                      {"total", "Total Amount"},
                                                                      {"net_amount", "Net Amount"}})
        m_fields.insert(QString::fromLatin1(key), money->addRow(QString::fromLatin1(label)));
    info->keepRowsAtTop();
    money->keepRowsAtTop();
    // Stretch factors 3 and 2 give the information card about three fifths of the width.
    cards->addWidget(info, 3);
    cards->addWidget(money, 2);
    layout->addLayout(cards);

    auto *itemsCard = new docs::InfoCard(QStringLiteral("Returned Items"), page);
    // Ten columns, in the same order as the header captions below and the cell indexes in display.
    m_items = new QTableWidget(0, 10, itemsCard);
    m_items->setObjectName(QStringLiteral("returnedItems"));
    QStringList headers;
    for (const char *caption : {"Product", "Batch No", "Expiry", "HSN Code", "Unit", "Quantity",
                                "Total Units", "Price", "GST %", "Amount"})
        headers << t(caption);
    m_items->setHorizontalHeaderLabels(headers);
    m_items->verticalHeader()->hide();
    // Read-only: cells cannot be edited in place.
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_items->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column sizes to its contents except column 0 (Product), which takes the spare width.
    m_items->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_items->setMinimumHeight(200);
    itemsCard->body()->addWidget(m_items);
    layout->addWidget(itemsCard, 1);

    connect(edit, &QPushButton::clicked, this, [this] {
        Q_EMIT navigateRequested(core::routePath(routes::SALES::EDIT_RETURN, m_id) +
                                 QStringLiteral("?action=edit"));
    });
    connect(pdf, &QPushButton::clicked, this, &SalesReturnDetailView::download);
    connect(mail, &QPushButton::clicked, this, &SalesReturnDetailView::email);
    connect(create, &QPushButton::clicked, this, [this] {
        Q_EMIT navigateRequested(routes::SALES::CREATE_RETURN + QStringLiteral("?action=create"));
    });
    connect(back, &QPushButton::clicked, this,
            [this] { Q_EMIT navigateRequested(routes::SALES::ALL_RETURNS); });
    // Runs in the constructor, before the caller can connect navigateRequested. That is why load
    // delays every navigation it emits.
    load();
}

// Wraps the page's ModalAlert. Callers that leave out seconds get the header default of 5.
void SalesReturnDetailView::showAlert(const QString &status, const QString &title, const QString &text,
                                      int seconds) {
    AlertRecord alert;
    alert.status = status;
    alert.title = title;
    alert.description = text;
    alert.autoDismissSeconds = seconds;
    m_alert->showAlert(alert);
}

void SalesReturnDetailView::load() {
    // An id of zero or less cannot be fetched. The route back to the list goes out on a zero-delay
    // timer, so a connection made right after construction still receives it.
    if (m_id <= 0) {
        QTimer::singleShot(0, this, [this] { Q_EMIT navigateRequested(routes::SALES::ALL_RETURNS); });
        return;
    }
    // The request is freed with deleteLater inside its own finished handler.
    core::ApiRequest *request = m_service->getById(m_id, this);
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        request->deleteLater();
        // A failed call or a reply that is not a JSON object counts as failure. The alert shows
        // for 2 seconds, and BackAfterFailureMs (2000 ms) later the page routes back to the list.
        if (!result.success() || !result.data.isObject()) {
            showAlert(QStringLiteral("error"), t("Failed to load return data"), docs::failureText(result), 2);
            QTimer::singleShot(BackAfterFailureMs, this,
                               [this] { Q_EMIT navigateRequested(routes::SALES::ALL_RETURNS); });
            return;
        }
        // loaded is emitted only after every label and row has been filled.
        display(result.data.toObject());
        Q_EMIT loaded();
    });
}

void SalesReturnDetailView::display(const QJsonObject &record) {
    // The record is kept for email(), which does nothing while it is empty.
    m_record = record;
    // Text fields left empty in the record show "-" instead of a blank label.
    for (const char *key : {"return_number", "return_date", "customer_name", "phone", "address", "reason"}) {
        const QString text = wire::text(record, QLatin1String(key));
        m_fields[QString::fromLatin1(key)]->setText(text.isEmpty() ? QStringLiteral("-") : text);
    }
    // Only the first letter is raised before translating, so "approved" becomes "Approved" and
    // uses the same caption key as the status combo box on the return form.
    QString status = wire::text(record, QLatin1String("status"));
    if (!status.isEmpty())
        status[0] = status[0].toUpper();
    m_fields[QStringLiteral("status")]->setText(status.isEmpty() ? QStringLiteral("-") : t(status));
    for (const char *key :
         {"taxable_amount", "igst_amount", "cgst_amount", "sgst_amount", "total", "net_amount"})
        m_fields[QString::fromLatin1(key)]->setText(docs::rupees(wire::number(record, QLatin1String(key))));

    const QJsonArray items = record.value(QStringLiteral("items")).toArray();
    // One extra row holds the totals. With 3 items, rows 0–2 are items and row 3 holds the totals;
    // with no items, only the totals row appears, with zero sums.
    m_items->setRowCount(int(items.size()) + 1);
    // The totals are summed here from each line's quantity, total_units and amount, not taken from
    // the record's own amount fields.
    double quantity = 0, units = 0, amount = 0;
    for (int row = 0; row < items.size(); ++row) {
        const QJsonObject item = items.at(row).toObject();
        // Numbers are right-aligned and text left-aligned. Each call creates a new item, which
        // replaces whatever was in that cell before.
        auto cell = [&](int column, const QString &text, bool right = false) {
            auto *entry = new QTableWidgetItem(text);
            entry->setTextAlignment(right ? Qt::AlignRight | Qt::AlignVCenter
                                          : Qt::AlignLeft | Qt::AlignVCenter);
            m_items->setItem(row, column, entry);
        };
        cell(0, saleItemName(item));
        cell(1, wire::text(item, QLatin1String("batch_no")));
        cell(2, wire::text(item, QLatin1String("expiry_date")));
        cell(3, wire::text(item, QLatin1String("hsn_code")));
        cell(4, wire::text(item, QLatin1String("unit")));
        cell(5, docs::quantityText(wire::number(item, QLatin1String("quantity"))), true);
        cell(6, docs::quantityText(wire::number(item, QLatin1String("total_units"))), true);
        cell(7, docs::rupees(wire::number(item, QLatin1String("price"))), true);
        // The GST rate goes through the same quantity formatting, with a percent sign added.
        cell(8, docs::quantityText(wire::number(item, QLatin1String("gst_percent"))) + u'%', true);
        cell(9, docs::rupees(wire::number(item, QLatin1String("amount"))), true);
        quantity += wire::number(item, QLatin1String("quantity"));
        units += wire::number(item, QLatin1String("total_units"));
        amount += wire::number(item, QLatin1String("amount"));
    }
    // Index of the extra row that was added past the last item.
    const int last = int(items.size());
    // Totals are bold. Column 0 is left-aligned and the rest right-aligned, to line up with the
    // item cells above.
    auto total = [&](int column, const QString &text) {
        auto *entry = new QTableWidgetItem(text);
        QFont bold = entry->font();
        bold.setBold(true);
        entry->setFont(bold);
        entry->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                            : Qt::AlignRight | Qt::AlignVCenter);
        m_items->setItem(last, column, entry);
    };
    // Only Product, Quantity, Total Units and Amount get totals; the other cells of the row stay
    // empty.
    total(0, t("Totals:"));
    total(5, docs::quantityText(quantity));
    total(6, docs::quantityText(units));
    total(9, docs::rupees(amount));
}

void SalesReturnDetailView::download() {
    core::ApiRequest *request = m_service->downloadInvoice(m_id, this);
    // The id is copied so the reply handler can name the file without reading the member later.
    const qint64 id = m_id;
    core::onFinished(request, this, [this, request, id](const core::ApiResult &result) {
        request->deleteLater();
        // An empty byte array covers both a failed call and an empty document, and both give the
        // same alert.
        const QByteArray bytes = downloadedDocument(result);
        if (bytes.isEmpty()) {
            showAlert(QStringLiteral("error"), t("Failed to download invoice"), docs::failureText(result));
            return;
        }
        // The save-file chooser calls back later, and the page may be gone by then. The QPointer
        // lets the callback check that before using it.
        QPointer<SalesReturnDetailView> self(this);
        DialogSeams::chooseSaveFile(
            this, t("Download PDF"), QStringLiteral("sales_return_%1.pdf").arg(id),
            QStringLiteral("PDF (*.pdf)"), [self, bytes](const QString &path) {
                // An empty path means no file was chosen, so nothing is written.
                if (!self || path.isEmpty())
                    return;
                QFile file(path);
                // A failed open, or a write shorter than the data, raises an alert with the file's
                // error text. The file is closed when QFile goes out of scope.
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    self->showAlert(QStringLiteral("error"), t("Failed to download invoice"),
                                    file.errorString());
            });
    });
}

void SalesReturnDetailView::email() {
    // Without a loaded record there is no return number to build the subject from, so the button
    // does nothing.
    if (m_record.isEmpty())
        return;
    const QString number = wire::text(m_record, QLatin1String("return_number"));
    EmailDialog::Prefill prefill;
    // Both strings use the return number: for number 12 they are "Sales Return - 12" and
    // "Sales_Return_12.pdf".
    prefill.subject = QStringLiteral("Sales Return - ") + number;
    prefill.attachmentName = QStringLiteral("Sales_Return_") + number + QStringLiteral(".pdf");
    auto *dialog = new EmailDialog(prefill, this);
    // The dialog frees itself when closed, so nothing here keeps a pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // prefill is captured by value, and its attachment name is added to whatever the dialog
    // composed before the message is sent.
    connect(dialog, &EmailDialog::composed, this, [this, prefill](const QJsonObject &mail) {
        QJsonObject message = mail;
        message.insert(QStringLiteral("attachment_name"), prefill.attachmentName);
        core::ApiRequest *request = m_service->emailSalesReturn(m_id, message, this);
        core::onFinished(request, this, [this, request](const core::ApiResult &result) {
            request->deleteLater();
            // Success shows for 3 seconds. A failure with an empty message shows a fixed text;
            // otherwise docs::failureText is used, for the default 5 seconds.
            if (result.success())
                showAlert(QStringLiteral("success"), t("Success"), t("Email sent successfully"), 3);
            else
                showAlert(QStringLiteral("error"), t("Error"),
                          result.message.isEmpty() ? t("Failed to send email") : docs::failureText(result));
        });
    });
    // Sending happens only in the composed handler above; nothing after this line waits on the
    // dialog.
    dialog->open();
}

// Read-only listing: row actions and the add button are off, so only the report, search and paging
// are available.
SalesItemsView::SalesItemsView(SalesItemService *service, QWidget *parent)
    : QWidget(parent)
    , m_service(service) {
    setObjectName(QStringLiteral("app-sales-items"));
    BaseTableConfig config;
    config.title = QStringLiteral("Sold Items");
    config.subtitle = QStringLiteral("Every item sold, bill by bill");
    config.eyebrow = QStringLiteral("Retail Sales");
    config.resourceName = QStringLiteral("Sold Item");
    config.resourcePlural = QStringLiteral("sold items");
    config.tableColumns = {
        column("product_name", "Product Name"),         column("batch_no", "Batch No"),
        column("expiry_date", "Expiry Date"),           column("gst_rate", "GST Rate", "number"),
        column("subtotal", "Subtotal", "currency"),     column("quantity", "Quantity", "number"),
        column("unit_price", "Unit Price", "currency"), column("discount_amount", "Discount", "currency")};
    // The only filter is by product name, which is also the only search key passed to
    // salesListQueryOptions.
    config.filterColumns = {filter("product_name", "Product Name")};
    config.pageSize = 10;
    config.showActions = false;
    config.showAddButton = false;
    config.reportAction = [this] { reporting::launchReport(this, QStringLiteral("sales_items")); };
    config.source = [this](const core::ListQuery &query, QObject *owner) {
        return m_service->list(query, owner);
    };
    config.queryOptions = salesListQueryOptions({QStringLiteral("product_name")});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new BaseTable(config, this);
    layout->addWidget(m_table);
    // Load failures use the same timed table alert as the returns list.
    connect(m_table, &BaseTable::loaded, this, [this](const core::ApiResult &result) {
        showLoadFailure(m_table, "Failed to load sold items", result);
    });
    m_table->reload();
}

} // namespace velmo::sales
