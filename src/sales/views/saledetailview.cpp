/*
 * Shows one saved sales invoice, fetched by its id, and offers the actions on it. The constructor
 * builds the header, the action buttons, the info cards, the items table and the money card, gives
 * DetailPage a loader and calls load(). When DetailPage reports a result whose data is an object,
 * display() stores it in m_sale, fills the labels kept in m_fields and the table rows, and turns
 * the action buttons on. The actions read m_sale, and those that need it return early while it is
 * empty. Navigating actions emit navigateRequested with a query string, and deactivation passes
 * through AdminPinDialog before the service request, then leaves for the sales list after a delay.
 */
#include "sales/views/saledetailview.h"

#include "sales/views/counterprint.h"

#include "core/api/apiclient.h"
#include "core/appservices.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/shell/routes.h"
#include "core/views/theme.h"
#include "core/widgets/views/confirmdialogs.h"
#include "core/widgets/views/detailpage.h"
#include "core/widgets/views/emaildialog.h"
#include "core/widgets/views/modalalert.h"
#include "core/widgets/views/pageheader.h"
#include "core/widgets/views/statuschip.h"
#include "sales/salesdocs.h"
#include "sales/salesdocservices.h"
#include "sales/views/adminpindialog.h"
#include "sales/views/salesdocwidgets.h"
#include "sales/wirejson.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace velmo::sales {

using core::t;

namespace {

namespace routes = core::DASHBOARD_ROUTES;
// The share service of WhatsApp; its address is the same for every deployment.
const QString kWhatsAppService = QStringLiteral("https://wa.me/");

// The caption key of a bill state: "partially_returned" reads "Partially returned".
QString statusKey(const QString &status) {
    // An empty state gives "-" before s[0] is touched; indexing an empty QString would be out of
    // range.
    if (status.isEmpty())
        return QStringLiteral("-");
    QString s = status;
    s.replace(u'_', u' ');
    // Only the first character is raised and the rest keep their case, so "CANCELLED" stays
    // "CANCELLED" and "on_hold" becomes "On hold".
    s[0] = s[0].toUpper();
    return s;
}

// The translated form of statusKey(); display() gives the untranslated key to the status chip and
// this text to the Invoice Status row.
QString statusText(const QString &status) {
    return t(statusKey(status));
}

} // namespace

// Builds a reprint request that carries the whole sale object and prints it with the app-wide
// print context, passing an empty completion callback.
void reprintSavedSale(QWidget *parent, const QJsonObject &sale) {
    PosPrintRequest request;
    request.sale = sale;
    request.reprint = true;
    printSavedBill(parent, appPrintContext(), request, {});
}

SaleDetailView::SaleDetailView(qint64 id, SalesService *sales, AdminPinService *pins, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_sales(sales)
    , m_pins(pins)
    , m_alert(new widgets::ModalAlert(this)) {
    setObjectName(QStringLiteral("app-view-sales-history"));
    widgets::DetailPage::Options options;
    options.backName = QStringLiteral("saleBack");
    options.failureTitle = QStringLiteral("Failed to load invoice details");
    options.header.upperEyebrow = false;
    options.header.textSpacing = core::theme::SpaceMd;
    options.header.actionAlignment = Qt::AlignTop;
    options.margin = -1;
    options.spacing = core::theme::SpaceMd;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_page = new widgets::DetailPage(options, this);
    outer->addWidget(m_page);
    QVBoxLayout *layout = m_page->content();
    QWidget *page = m_page->contentWidget();

    // Header: title, the bill's number and state, and the actions.
    widgets::PageHeader *header = m_page->header();
    header->setEyebrow(QStringLiteral("Retail Sales"));
    header->setTitle(QStringLiteral("Sales Invoice Details"));
    auto *numberRow = new QHBoxLayout;
    // Holds the invoice number; it stays empty until display() runs.
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("saleInvoiceNo"));
    m_title->setProperty("role", QStringLiteral("subheading"));
    // The chip takes its set of known states from the invoice statuses; display() calls setStatus
    // with the raw state and its caption key.
    m_status = new widgets::StatusChip(docs::invoiceStatuses(), header);
    m_status->setObjectName(QStringLiteral("saleStatus"));
    numberRow->addWidget(m_title);
    numberRow->addWidget(m_status);
    numberRow->addStretch();
    header->texts()->addLayout(numberRow);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(core::theme::SpaceSm);
    // Each button starts disabled and is collected in m_actions; display() later enables them by
    // object name, so the names given here must match the ones display() tests ("saleReturn",
    // "saleDeactivate"). The lambda captures locals by reference and is only usable inside the
    // constructor.
    auto addAction = [&](const char *caption, const char *name, const char *role, auto slot) {
        auto *button = new QPushButton(t(caption), page);
        button->setObjectName(QString::fromLatin1(name));
        if (role)
            button->setProperty("role", QString::fromLatin1(role));
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, slot);
        actions->addWidget(button);
        m_actions << button;
        return button;
    };
    // Print and Download PDF both end in reprint(); Download PDF only puts a confirmation in front
    // of it.
    addAction("Print", "salePrint", "primary", &SaleDetailView::reprint);
    addAction("Download PDF", "saleDownloadPdf", nullptr, &SaleDetailView::downloadPdf);
    // Opens the stock adjustment form with the invoice number as reference_no, percent-encoded so
    // that, for example, "INV/1 2" travels as "INV%2F1%202". m_sale is read at click time, so the
    // number is that of the bill shown at that moment.
    auto *adjust = addAction("Adjust Stock", "saleAdjustStock", nullptr, [this] {
        Q_EMIT navigateRequested(core::routePath(routes::INVENTORY::ADD_ADJUSTMENT) +
                                 QStringLiteral("?reference_no=") +
                                 QString::fromLatin1(QUrl::toPercentEncoding(
                                     m_sale.value(QStringLiteral("invoice_no")).toString())));
    });
    // The pointer is not used further; Q_UNUSED keeps the compiler from warning about it.
    Q_UNUSED(adjust)
    addAction("Return Sale", "saleReturn", "warning", &SaleDetailView::returnSale);
    addAction("Send WhatsApp", "saleWhatsApp", "success", &SaleDetailView::sendWhatsApp);
    addAction("Send Email", "saleEmail", nullptr, &SaleDetailView::sendEmail);
    // The stretch sets Deactivate Invoice apart at the far end of the row from the other actions.
    actions->addStretch();
    addAction("Deactivate Invoice", "saleDeactivate", "danger", &SaleDetailView::deactivate);
    layout->addLayout(actions);

    auto *cards = new QHBoxLayout;
    auto *customer = new docs::InfoCard(QStringLiteral("Customer Information"), page);
    // m_fields maps a sale key to its value label. display() reaches these through operator[],
    // which would insert a null pointer for a key not added here, so every key used in display()
    // must be registered in this constructor.
    m_fields.insert(QStringLiteral("customer_name"),
                    customer->addRow(QStringLiteral("Customer Name"), QStringLiteral("saleCustomerName")));
    m_fields.insert(QStringLiteral("customer_id"), customer->addRow(QStringLiteral("Customer ID")));
    m_fields.insert(QStringLiteral("age_group"), customer->addRow(QStringLiteral("Age Group")));
    m_fields.insert(QStringLiteral("condition"), customer->addRow(QStringLiteral("Condition")));
    auto *invoice = new docs::InfoCard(QStringLiteral("Invoice Information"), page);
    m_fields.insert(QStringLiteral("invoice_no"), invoice->addRow(QStringLiteral("Invoice No.")));
    m_fields.insert(QStringLiteral("invoice_date"), invoice->addRow(QStringLiteral("Invoice Date")));
    m_fields.insert(QStringLiteral("created_at"), invoice->addRow(QStringLiteral("Created Date")));
    m_fields.insert(QStringLiteral("payment_mode"), invoice->addRow(QStringLiteral("Payment Method")));
    m_fields.insert(QStringLiteral("invoice_status"), invoice->addRow(QStringLiteral("Invoice Status")));
    m_fields.insert(QStringLiteral("staff"),
                    invoice->addRow(QStringLiteral("Sold By"), QStringLiteral("saleSoldBy")));
    customer->keepRowsAtTop();
    invoice->keepRowsAtTop();
    cards->addWidget(customer, 1);
    cards->addWidget(invoice, 1);
    layout->addLayout(cards);

    auto *itemsCard = new docs::InfoCard(QStringLiteral("Sold Items"), page);
    // Six columns; column 5 holds a per-row return button set as a cell widget, not a table item.
    m_items = new QTableWidget(0, 6, itemsCard);
    m_items->setObjectName(QStringLiteral("saleItems"));
    m_items->setHorizontalHeaderLabels(
        {QStringLiteral("#"), t("Product"), t("Quantity"), t("Unit Price"), t("Net Amount"), t("Action")});
    m_items->verticalHeader()->hide();
    // The table is read-only; rows are selected whole.
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_items->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_items->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_items->setMinimumHeight(150);
    itemsCard->body()->addWidget(m_items);
    layout->addWidget(itemsCard, 1);

    auto *money = new docs::InfoCard(QStringLiteral("Financial Reconciliation"), page);
    m_fields.insert(QStringLiteral("subtotal"), money->addRow(QStringLiteral("Subtotal")));
    m_fields.insert(QStringLiteral("discount"), money->addRow(QStringLiteral("Discount")));
    m_fields.insert(QStringLiteral("net_amount"),
                    money->addRow(QStringLiteral("Net Payable Amount"), QStringLiteral("saleNetAmount")));
    m_fields.insert(QStringLiteral("paid_amount"), money->addRow(QStringLiteral("Amount Paid")));
    m_fields.insert(QStringLiteral("due"),
                    money->addRow(QStringLiteral("Remaining Due"), QStringLiteral("saleRemainingDue")));
    layout->addWidget(money);

    connect(m_page, &widgets::DetailPage::backRequested, this, &SaleDetailView::backRequested);
    // DetailPage calls this on every reload, passing the object that owns the request; the lambda
    // reads m_id each time.
    m_page->setLoader([this](QObject *owner) { return m_sales->getById(m_id, owner); });
    // A result whose data is not a JSON object is shown as a failure; only an object reaches
    // display() and the loaded signal.
    connect(m_page, &widgets::DetailPage::loaded, this, [this](const core::ApiResult &result) {
        if (!result.data.isObject()) {
            m_page->showFailure(docs::failureText(result));
            return;
        }
        display(result.data.toObject());
        Q_EMIT loaded();
    });
    // The first fetch starts from the constructor; load() can be called again to fetch the bill
    // afresh.
    load();
}

// Returns a null pointer for a name that was never registered.
QLabel *SaleDetailView::field(const QString &name) const {
    return m_fields.value(name);
}

// Without an explicit `seconds`, the header's default of 5 applies.
void SaleDetailView::showAlert(const QString &status, const QString &title, const QString &description,
                               int seconds) {
    widgets::AlertRecord alert;
    alert.status = status;
    alert.title = title;
    alert.description = description;
    alert.autoDismissSeconds = seconds;
    m_alert->showAlert(alert);
}

void SaleDetailView::load() {
    m_page->reload();
}

// m_sale is replaced first, so the action slots always work on the bill currently shown.
void SaleDetailView::display(const QJsonObject &sale) {
    m_sale = sale;
    const QString invoiceNo = wire::text(sale, QLatin1String("invoice_no"));
    m_title->setText(invoiceNo);
    const QString status = wire::text(sale, QLatin1String("invoice_status"));
    // The chip receives the raw state together with its caption key from statusKey().
    m_status->setStatus(status, statusKey(status));
    const QString customer = saleCustomerName(sale);
    // A sale with no customer name is shown as a walk-in customer.
    m_fields[QStringLiteral("customer_name")]->setText(customer.isEmpty() ? t("Walk-in Customer") : customer);
    // An id of zero or below means no linked customer and shows "-".
    const qint64 customerId = wire::integer(sale, QLatin1String("customer_id"));
    m_fields[QStringLiteral("customer_id")]->setText(customerId > 0 ? QString::number(customerId)
                                                                    : QStringLiteral("-"));
    const QJsonObject person = sale.value(QStringLiteral("customer")).toObject();
    // The test uses the trimmed text but returns it untrimmed, so "  " becomes "-" while " A "
    // stays as it is.
    auto orDash = [](const QString &s) { return s.trimmed().isEmpty() ? QStringLiteral("-") : s; };
    // Age group and condition come from the sale itself; the nested customer object's value is
    // passed as the fallback.
    m_fields[QStringLiteral("age_group")]->setText(
        orDash(wire::text(sale, QLatin1String("age_group"), wire::text(person, QLatin1String("age_group")))));
    m_fields[QStringLiteral("condition")]->setText(
        orDash(wire::text(sale, QLatin1String("condition"), wire::text(person, QLatin1String("condition")))));
    m_fields[QStringLiteral("invoice_no")]->setText(orDash(invoiceNo));
    m_fields[QStringLiteral("invoice_date")]->setText(orDash(saleDate(sale)));
    m_fields[QStringLiteral("created_at")]->setText(orDash(wire::text(sale, QLatin1String("created_at"))));
    // The payment mode is shown upper-cased, so "cash" reads "CASH".
    m_fields[QStringLiteral("payment_mode")]->setText(
        orDash(wire::text(sale, QLatin1String("payment_mode")).toUpper()));
    m_fields[QStringLiteral("invoice_status")]->setText(statusText(status));
    m_fields[QStringLiteral("staff")]->setText(orDash(saleStaffName(sale)));

    const QJsonArray items = sale.value(QStringLiteral("items")).toArray();
    // The row count follows the item count on every display; setItem and setCellWidget then
    // replace whatever a previous display left in each cell, and Qt deletes a replaced cell
    // widget.
    m_items->setRowCount(int(items.size()));
    // Whether the bill allows returns is decided once for the whole sale; each item's button
    // additionally needs some quantity left.
    const bool returnable = canReturnSale(sale);
    for (int row = 0; row < items.size(); ++row) {
        const QJsonObject item = items.at(row).toObject();
        QString name = saleItemName(item);
        if (name.isEmpty())
            name = t("Unknown Item");
        const QString unit = wire::text(item, QLatin1String("sold_unit"));
        auto cell = [&](int column, const QString &text,
                        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
            auto *entry = new QTableWidgetItem(text);
            entry->setTextAlignment(align);
            m_items->setItem(row, column, entry);
        };
        cell(0, QString::number(row + 1));
        cell(1, name);
        // The quantity is followed by the sold unit only when there is one, separated by a space:
        // "2 strip", or just "2".
        cell(2,
             docs::quantityText(wire::number(item, QLatin1String("quantity"))) +
                 (unit.isEmpty() ? QString() : u' ' + unit),
             Qt::AlignRight | Qt::AlignVCenter);
        cell(3, docs::rupees(saleItemUnitPrice(item)), Qt::AlignRight | Qt::AlignVCenter);
        cell(4, docs::rupees(saleItemAmount(item)), Qt::AlignRight | Qt::AlignVCenter);
        auto *button = new QPushButton(t("Return this item"), m_items);
        button->setProperty("role", QStringLiteral("link"));
        button->setObjectName(QStringLiteral("returnItem%1").arg(row));
        // The quantity still returnable: 5 sold and 2 returned leaves 3, so the button is on; 5
        // sold and 5 returned leaves 0, so it stays off.
        const double left = wire::number(item, QLatin1String("quantity")) -
                            wire::number(item, QLatin1String("returned_quantity"));
        button->setEnabled(returnable && left > 0);
        const qint64 itemId = wire::integer(item, QLatin1String("id"));
        // The item id is captured by value, so each button opens the return of its own line.
        connect(button, &QPushButton::clicked, this, [this, itemId] { returnItem(itemId); });
        m_items->setCellWidget(row, 5, button);
    }
    m_items->resizeColumnsToContents();
    m_items->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Cell buttons do not count when columns size to their contents.
    int actionWidth = m_items->horizontalHeader()->sectionSize(5);
    for (int row = 0; row < m_items->rowCount(); ++row) {
        if (QWidget *button = m_items->cellWidget(row, 5))
            actionWidth = std::max(actionWidth, button->sizeHint().width() + core::theme::SpaceLg);
    }
    m_items->setColumnWidth(5, actionWidth);

    const double net = wire::number(sale, QLatin1String("net_amount"));
    m_fields[QStringLiteral("subtotal")]->setText(
        docs::rupees(wire::number(sale, QLatin1String("subtotal"))));
    m_fields[QStringLiteral("discount")]->setText(
        docs::rupees(wire::number(sale, QLatin1String("discount"))));
    m_fields[QStringLiteral("net_amount")]->setText(docs::rupees(net));
    m_fields[QStringLiteral("paid_amount")]->setText(docs::rupees(salePaidAmount(sale)));
    m_fields[QStringLiteral("due")]->setText(docs::rupees(saleRemainingDue(sale)));

    // The comparison ignores case, so "Cancelled" and "CANCELLED" both disable deactivation.
    const bool cancelled = status.compare(QLatin1String("cancelled"), Qt::CaseInsensitive) == 0;
    // Return follows canReturnSale(), Deactivate is off for a cancelled bill, and every other
    // action is turned on once a sale is shown.
    for (QPushButton *button : std::as_const(m_actions)) {
        const QString name = button->objectName();
        if (name == QLatin1String("saleReturn"))
            button->setEnabled(returnable);
        else if (name == QLatin1String("saleDeactivate"))
            button->setEnabled(!cancelled);
        else
            button->setEnabled(true);
    }
}

void SaleDetailView::reprint() {
    if (m_sale.isEmpty())
        return;
    // The top-level window becomes the parent of the print flow.
    reprintSavedSale(window(), m_sale);
}

void SaleDetailView::downloadPdf() {
    if (m_sale.isEmpty())
        return;
    // The PDF comes from the print dialog that reprint() opens; this dialog only tells the user to
    // pick "Save as PDF" there. It deletes itself on close, and only a yes answer goes on to
    // print.
    auto *confirm = new widgets::StandardConfirmDialog(
        t("Save as PDF"), t("Please select \"Save as PDF\" in the print dialog that opens."), this, t("OK"),
        t("Cancel"));
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirm, &widgets::StandardConfirmDialog::answered, this, [this](bool yes) {
        if (yes)
            reprint();
    });
    confirm->open();
}

void SaleDetailView::returnSale() {
    // Uses the route id m_id, not the invoice number: with id 5 the address ends in
    // "?action=create&invoice_id=5", which the return screen reads back through its query
    // parameters.
    Q_EMIT navigateRequested(routes::SALES::CREATE_RETURN + QStringLiteral("?action=create&invoice_id=") +
                             QString::number(m_id));
}

// As returnSale(), with the line's id added as item_id so the return form starts on that line.
void SaleDetailView::returnItem(qint64 itemId) {
    Q_EMIT navigateRequested(routes::SALES::CREATE_RETURN + QStringLiteral("?action=create&invoice_id=") +
                             QString::number(m_id) + QStringLiteral("&item_id=") + QString::number(itemId));
}

void SaleDetailView::sendWhatsApp() {
    if (m_sale.isEmpty())
        return;
    // The same walk-in fallback as on screen is used in the message text.
    QString customer = saleCustomerName(m_sale);
    if (customer.isEmpty())
        customer = t("Walk-in Customer");
    const QString text = whatsappInvoiceText(customer, wire::text(m_sale, QLatin1String("invoice_no")),
                                             wire::number(m_sale, QLatin1String("net_amount")));
    // The phone comes from customer_phone, else from the nested customer's phone; it may still be
    // empty and is passed to whatsappShareUrl as it is.
    QString phone = wire::text(m_sale, QLatin1String("customer_phone"));
    if (phone.isEmpty())
        phone = wire::text(m_sale.value(QStringLiteral("customer")).toObject(), QLatin1String("phone"));
    // The share address is opened by the desktop's URL handler.
    QDesktopServices::openUrl(QUrl(whatsappShareUrl(kWhatsAppService, phone, text)));
}

void SaleDetailView::sendEmail() {
    if (m_sale.isEmpty())
        return;
    widgets::EmailDialog::Prefill prefill;
    // The recipient comes from customer_email, else from the nested customer's email.
    prefill.to = wire::text(m_sale, QLatin1String("customer_email"));
    if (prefill.to.isEmpty())
        prefill.to = wire::text(m_sale.value(QStringLiteral("customer")).toObject(), QLatin1String("email"));
    const QString invoiceNo = wire::text(m_sale, QLatin1String("invoice_no"));
    prefill.subject = QStringLiteral("Invoice #") + invoiceNo + QStringLiteral(" from Velmo");
    QString customer = saleCustomerName(m_sale);
    if (customer.isEmpty())
        customer = t("Customer");
    // The body starts with "Dear <name>," and a blank line, then the share text with its first
    // line dropped by section(u'\n', 1).
    prefill.body = QStringLiteral("Dear ") + customer + QStringLiteral(",\n\n") +
                   whatsappInvoiceText(customer, invoiceNo, wire::number(m_sale, QLatin1String("net_amount")))
                       .section(u'\n', 1);
    auto *dialog = new widgets::EmailDialog(prefill, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // There is no server mail for bills: the composed mail opens in the user's own mail program.
    connect(dialog, &widgets::EmailDialog::composed, this, [](const QJsonObject &mail) {
        // The composed mail is turned into a mailto address: the recipient in the path, subject
        // and body as query items, and cc and bcc only when they are non-empty.
        QUrl url(QStringLiteral("mailto:") + mail.value(QStringLiteral("to")).toString());
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("subject"), mail.value(QStringLiteral("subject")).toString());
        query.addQueryItem(QStringLiteral("body"), mail.value(QStringLiteral("body")).toString());
        for (const char *key : {"cc", "bcc"}) {
            const QString value = mail.value(QLatin1String(key)).toString();
            if (!value.isEmpty())
                query.addQueryItem(QString::fromLatin1(key), value);
        }
        url.setQuery(query);
        QDesktopServices::openUrl(url);
    });
    dialog->open();
}

void SaleDetailView::deactivate() {
    if (m_sale.isEmpty())
        return;
    // Deactivation needs administrator PIN verification; only a verified result sends the request,
    // carrying the dialog's proof token.
    auto *dialog = new AdminPinDialog(m_pins, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &AdminPinDialog::verified, this, [this, dialog](bool ok) {
        if (ok)
            removeBill(dialog->proofToken());
    });
    dialog->open();
}

void SaleDetailView::removeBill(const QString &pinToken) {
    // The request is parented to this view and released with deleteLater once it finishes.
    core::ApiRequest *request = m_sales->deactivateSale(m_id, pinToken, this);
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        request->deleteLater();
        if (!result.success()) {
            // With no server message the description repeats the generic failure text; otherwise
            // docs::failureText() builds it from the result.
            showAlert(QStringLiteral("error"), t("Deactivation failed."),
                      result.message.isEmpty() ? t("Deactivation failed.") : docs::failureText(result));
            return;
        }
        // After a success the alert stays for 3 seconds, and after BackAfterDeactivateMs (2500 ms)
        // the view asks to go to the sales list; the timer is bound to this view and does not fire
        // once the view is gone.
        showAlert(QStringLiteral("success"), t("Success"), t("Invoice successfully deactivated."), 3);
        QTimer::singleShot(BackAfterDeactivateMs, this,
                           [this] { Q_EMIT navigateRequested(routes::SALES::ALL); });
    });
}

} // namespace velmo::sales
