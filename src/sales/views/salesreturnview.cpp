/*
 * Creates, edits or shows one sales return against a sales invoice. The mode comes from
 * modeFromAction. The constructor builds the invoice card, return fields, line table and footer,
 * then loads a saved return (which loads its invoice next) or loads an invoice directly. m_form
 * holds the invoice and the return lines. Widget changes go into m_form through setLineSelected
 * and setLineQuantity, and refreshLine and refreshFooter copy m_form back into the widgets, with
 * m_updatingTable stopping those programmatic updates from coming back as edits. save builds a
 * payload from m_form and creates or updates the return. On success it stores m_savedId, which
 * shows download and email, and it opens the list after a delay.
 */
#include "sales/views/salesreturnview.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/shell/routes.h"
#include "core/views/theme.h"
#include "core/widgets/views/dialogseams.h"
#include "core/widgets/views/emaildialog.h"
#include "core/widgets/views/genericselectordialog.h"
#include "core/widgets/views/modalalert.h"
#include "core/widgets/views/pageheader.h"
#include "core/widgets/views/scrollpage.h"
#include "sales/salesdocs.h"
#include "sales/salesdocservices.h"
#include "sales/views/salesdocwidgets.h"
#include "sales/wirejson.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo::sales {

using core::t;

namespace {

// Table column indexes. The order must match the 12 header captions and the column count given to
// m_table, from Select = 0 to Amount = 11.
enum Column {
    Select,
    Product,
    Batch,
    Expiry,
    SoldQty,
    TotalUnits,
    Mrp,
    Disc,
    NetPrice,
    ReturnQty,
    ReturnUnits,
    Amount
};
const QString kReturnsList = core::DASHBOARD_ROUTES::SALES::ALL_RETURNS;

} // namespace

// "view" gives View and "edit" gives Edit. An empty action gives Edit when there is an id and
// Create when there is none. "create", or any other text, gives Create even when an id is present.
SalesReturnView::Mode SalesReturnView::modeFromAction(const QString &action, bool hasId) {
    if (action == QLatin1String("view"))
        return Mode::View;
    if (action == QLatin1String("edit") || (action.isEmpty() && hasId))
        return Mode::Edit;
    return Mode::Create;
}

SalesReturnView::SalesReturnView(const Options &options, SalesService *sales, SalesReturnService *returns,
                                 QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_sales(sales)
    , m_returns(returns)
    , m_alert(new widgets::ModalAlert(this)) {
    setObjectName(QStringLiteral("app-create-sales-return"));
    // A valid options.today fixes the starting return date; otherwise the current date is used.
    // The date editor below starts from this value.
    m_form.returnDate = options.today.isValid() ? options.today : QDate::currentDate();
    // In view mode every input is disabled and Save is hidden. Each mutating slot also checks the
    // mode, so a keyboard path cannot change anything either.
    const bool viewOnly = options.mode == Mode::View;

    widgets::ScrollPage *scroll = widgets::ScrollPage::fill(this, {-1, core::theme::SpaceMd});
    QVBoxLayout *layout = scroll->body();
    QWidget *page = scroll->page();

    auto *header = new widgets::PageHeader(
        {.upperEyebrow = false, .textSpacing = core::theme::SpaceMd, .actionAlignment = Qt::AlignTop}, page);
    header->setEyebrow(QStringLiteral("Retail Sales"));
    header->setTitle(options.mode == Mode::Create ? QStringLiteral("Create Sales Return")
                     : options.mode == Mode::Edit ? QStringLiteral("Edit Sales Return")
                                                  : QStringLiteral("View Sales Return"));
    m_title = header->title();
    // Picking a bill is only possible while creating; edit and view take the invoice from the
    // saved return.
    m_loadInvoice = header->addAction({QStringLiteral("Load Invoice"), QStringLiteral("returnLoadInvoice")});
    m_loadInvoice->setVisible(options.mode == Mode::Create);
    auto *back = header->addAction({QStringLiteral("Back"), QString()});
    layout->addWidget(header);

    // Inline message line. It stays hidden until showMessage is given non-empty text.
    m_message = new QLabel(page);
    m_message->setObjectName(QStringLiteral("returnMessage"));
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);

    auto *cards = new QHBoxLayout;
    auto *invoice = new docs::InfoCard(QStringLiteral("Invoice Details"), page);
    // These keys must match the ones fillInvoice looks up in m_invoiceFields.
    for (const auto &[key, label] :
         std::initializer_list<std::pair<const char *, const char *>>{{"invoice_no", "Invoice Number"},
                                                                      {"customer", "Customer"},
                                                                      {"phone", "Phone"},
                                                                      {"invoice_date", "Invoice Date"},
                                                                      {"gross", "Gross Total"},
                                                                      {"discount", "Total Discount"},
                                                                      {"subtotal", "Subtotal (Net)"},
                                                                      {"net_amount", "Net Amount"}})
        m_invoiceFields.insert(QString::fromLatin1(key), invoice->addRow(QString::fromLatin1(label)));
    invoice->keepRowsAtTop();
    cards->addWidget(invoice, 3);

    auto *info = new docs::InfoCard(QStringLiteral("Return Information"), page);
    m_date = new QDateEdit(m_form.returnDate, info);
    m_date->setObjectName(QStringLiteral("returnDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_status = new QComboBox(info);
    m_status->setObjectName(QStringLiteral("returnStatus"));
    // The item data holds the wire status value. save reads it through currentData, and
    // loadInvoice selects it again with findData.
    m_status->addItem(t("Draft"), QStringLiteral("draft"));
    m_status->addItem(t("Approved"), QStringLiteral("approved"));
    m_status->addItem(t("Cancelled"), QStringLiteral("cancelled"));
    m_reason = new QLineEdit(info);
    m_reason->setObjectName(QStringLiteral("returnReason"));
    m_reason->setPlaceholderText(t("Enter reason for return..."));
    // Limits the reason to 1000 characters.
    m_reason->setMaxLength(1000);
    // Each input gets a muted caption above it and is disabled in view mode.
    for (const auto &[label, widget] : std::initializer_list<std::pair<const char *, QWidget *>>{
             {"Return Date", m_date}, {"Status", m_status}, {"Reason for Return", m_reason}}) {
        auto *caption = new QLabel(t(label), info);
        caption->setProperty("role", QStringLiteral("muted"));
        info->body()->addWidget(caption);
        info->body()->addWidget(widget);
        widget->setEnabled(!viewOnly);
    }
    info->body()->addStretch();
    cards->addWidget(info, 2);
    layout->addLayout(cards);

    auto *itemsCard = new docs::InfoCard(QStringLiteral("Select Items to Return"), page);
    m_selectAll = new QPushButton(t("Select All"), itemsCard);
    m_selectAll->setObjectName(QStringLiteral("returnSelectAll"));
    m_selectAll->setEnabled(!viewOnly);
    auto *tools = new QHBoxLayout;
    tools->addStretch();
    tools->addWidget(m_selectAll);
    itemsCard->body()->addLayout(tools);
    // Twelve columns, one for each Column value.
    m_table = new QTableWidget(0, 12, itemsCard);
    m_table->setObjectName(QStringLiteral("returnItems"));
    QStringList headers;
    for (const char *caption : {"Select", "Product", "Batch No", "Expiry", "Sold Qty", "Total Units", "MRP",
                                "Disc", "Net Price", "Return Qty", "Return Units", "Amount"})
        headers << t(caption);
    m_table->setHorizontalHeaderLabels(headers);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No row selection: the check boxes and the quantity spin boxes are the only way to act on a
    // line.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setMinimumHeight(240);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(Product, QHeaderView::Stretch);
    itemsCard->body()->addWidget(m_table);
    layout->addWidget(itemsCard, 1);

    auto *footer = new QFrame(page);
    footer->setProperty("role", QStringLiteral("card"));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceMd, core::theme::SpaceLg,
                                  core::theme::SpaceMd);
    auto *countCaption = new QLabel(t("Selected Items"), footer);
    countCaption->setProperty("role", QStringLiteral("muted"));
    m_selectedCount = new QLabel(QStringLiteral("0"), footer);
    m_selectedCount->setObjectName(QStringLiteral("returnSelectedCount"));
    m_selectedCount->setProperty("role", QStringLiteral("subheading"));
    auto *totalCaption = new QLabel(t("Total Return Amount"), footer);
    totalCaption->setProperty("role", QStringLiteral("muted"));
    m_total = new QLabel(docs::rupees(0), footer);
    m_total->setObjectName(QStringLiteral("returnTotal"));
    m_total->setProperty("role", QStringLiteral("statValue"));
    m_download = new QPushButton(t("Download"), footer);
    m_download->setObjectName(QStringLiteral("returnDownload"));
    m_email = new QPushButton(t("Email Return"), footer);
    m_email->setObjectName(QStringLiteral("returnEmail"));
    // The caption follows the mode; view mode hides the button entirely.
    m_save = new QPushButton(options.mode == Mode::Edit ? t("Update Return") : t("Save Return"), footer);
    m_save->setObjectName(QStringLiteral("returnSave"));
    m_save->setProperty("role", QStringLiteral("primary"));
    m_save->setVisible(!viewOnly);
    footerRow->addWidget(countCaption);
    footerRow->addWidget(m_selectedCount);
    footerRow->addSpacing(core::theme::SpaceXl);
    footerRow->addWidget(totalCaption);
    footerRow->addWidget(m_total);
    footerRow->addStretch();
    footerRow->addWidget(m_download);
    footerRow->addWidget(m_email);
    footerRow->addWidget(m_save);
    layout->addWidget(footer);

    connect(back, &QPushButton::clicked, this, &SalesReturnView::backRequested);
    connect(m_loadInvoice, &QPushButton::clicked, this, &SalesReturnView::openBillPicker);
    connect(m_selectAll, &QPushButton::clicked, this, &SalesReturnView::toggleSelectAll);
    connect(m_save, &QPushButton::clicked, this, &SalesReturnView::save);
    connect(m_download, &QPushButton::clicked, this, &SalesReturnView::download);
    connect(m_email, &QPushButton::clicked, this, &SalesReturnView::emailReturn);
    // Enter in the reason field and Ctrl+S both call save. save checks that the button is enabled,
    // so these shortcuts obey the same rules as the button.
    connect(m_reason, &QLineEdit::returnPressed, this, &SalesReturnView::save);
    auto *saveKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
    connect(saveKey, &QShortcut::activated, this, &SalesReturnView::save);
    // itemChanged also fires when the code changes items, for example while rows are filled. The
    // guard drops those, and only check-state changes in the Select column reach the form.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_updatingTable && item->column() == Select)
            setLineSelected(item->row(), item->checkState() == Qt::Checked);
    });

    // Before anything loads, the footer shows zero items and hides download and email, because
    // m_savedId is not set yet.
    refreshFooter();
    // A return id wins over an invoice id; the invoice is then loaded from the return's
    // sales_invoice_id.
    if (options.returnId > 0)
        loadReturn();
    else if (options.invoiceId > 0)
        loadInvoice(options.invoiceId);
}

// The role property drives the stylesheet. unpolish and polish make the new role take effect on a
// label that is already shown. Empty text hides the line.
void SalesReturnView::showMessage(const QString &status, const QString &text) {
    m_message->setProperty("role", status);
    m_message->style()->unpolish(m_message);
    m_message->style()->polish(m_message);
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

void SalesReturnView::showAlert(const QString &status, const QString &title, const QString &text,
                                int seconds) {
    widgets::AlertRecord alert;
    alert.status = status;
    alert.title = title;
    alert.description = text;
    alert.autoDismissSeconds = seconds;
    m_alert->showAlert(alert);
}

// On success the saved return and its id are kept, then its invoice is loaded. If the return has
// no sales_invoice_id, no lines are ever filled.
void SalesReturnView::loadReturn() {
    core::ApiRequest *request = m_returns->getById(m_options.returnId, this);
    m_loading = request;
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        request->deleteLater();
        if (!result.success() || !result.data.isObject()) {
            showMessage(QStringLiteral("error"),
                        t("Failed to load return data") + QStringLiteral(": ") + docs::failureText(result));
            return;
        }
        m_savedReturn = result.data.toObject();
        m_savedId = m_options.returnId;
        const qint64 invoiceId = wire::integer(m_savedReturn, QLatin1String("sales_invoice_id"));
        if (invoiceId > 0)
            loadInvoice(invoiceId);
    });
}

void SalesReturnView::loadInvoice(qint64 id) {
    // Deletes any request m_loading still points to before starting this one, so only the newest
    // invoice request is tracked.
    delete m_loading;
    core::ApiRequest *request = m_sales->getById(id, this);
    m_loading = request;
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        request->deleteLater();
        if (!result.success() || !result.data.isObject()) {
            showMessage(QStringLiteral("error"), t("Failed to load invoice details") + QStringLiteral(": ") +
                                                     docs::failureText(result));
            return;
        }
        // An empty message hides any earlier error line.
        showMessage(QString(), QString());
        m_form.loadInvoice(result.data.toObject());
        // With a saved return, its dates, reason, status and lines are applied on top of the
        // invoice and copied into the inputs. An unknown status makes findData return -1, which
        // max turns into the first entry, Draft.
        if (!m_savedReturn.isEmpty()) {
            m_form.applyExistingReturn(m_savedReturn);
            m_date->setDate(m_form.returnDate);
            m_reason->setText(m_form.reason);
            m_status->setCurrentIndex(std::max(0, m_status->findData(m_form.status)));
        } else if (m_options.itemId > 0) {
            // Opened for one item: that item goes back in full.
            m_form.setSelected(m_form.lineIndexOfItem(m_options.itemId), true);
        }
        // Order matters: fillLines ends with refreshFooter, which needs the form already holding
        // the invoice.
        fillInvoice();
        fillLines();
        Q_EMIT invoiceLoaded();
    });
}

void SalesReturnView::fillInvoice() {
    const QJsonObject &bill = m_form.invoice();
    // Blank or whitespace-only text shows "-".
    auto set = [this](const char *key, const QString &text) {
        m_invoiceFields[QString::fromLatin1(key)]->setText(text.trimmed().isEmpty() ? QStringLiteral("-")
                                                                                    : text);
    };
    set("invoice_no", wire::text(bill, QLatin1String("invoice_no")));
    const QString customer = saleCustomerName(bill);
    set("customer", customer.isEmpty() ? t("Walk-in Customer") : customer);
    // Phone falls back to customer_phone when phone is empty.
    QString phone = wire::text(bill, QLatin1String("phone"));
    if (phone.isEmpty())
        phone = wire::text(bill, QLatin1String("customer_phone"));
    set("phone", phone);
    set("invoice_date", saleDate(bill));
    set("gross", docs::rupees(m_form.grossTotal()));
    set("discount", docs::rupees(m_form.totalDiscount()));
    set("subtotal", docs::rupees(wire::number(bill, QLatin1String("subtotal"))));
    set("net_amount", docs::rupees(wire::number(bill, QLatin1String("net_amount"))));
}

void SalesReturnView::fillLines() {
    // Every row is rebuilt. The guard stays on while cells and spin boxes are given their first
    // values, so none of that counts as a user edit.
    m_updatingTable = true;
    const bool viewOnly = m_options.mode == Mode::View;
    const QList<ReturnLine> &lines = m_form.lines();
    m_table->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const ReturnLine &line = lines.at(row);
        auto cell = [&](int column, const QString &text, bool right = false) {
            auto *entry = new QTableWidgetItem(text);
            entry->setTextAlignment(right ? Qt::AlignRight | Qt::AlignVCenter
                                          : Qt::AlignLeft | Qt::AlignVCenter);
            m_table->setItem(row, column, entry);
        };
        auto *check = new QTableWidgetItem;
        // A line can be ticked only outside view mode and only while some quantity is still
        // returnable.
        check->setFlags(viewOnly || line.returnable() <= 0 ? Qt::ItemIsEnabled
                                                           : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        check->setCheckState(line.selected ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(row, Select, check);
        QString name = saleItemName(line.item);
        cell(Product, name.isEmpty() ? t("Unknown Item") : name);
        cell(Batch, wire::text(line.item, QLatin1String("batch_no")));
        cell(Expiry, wire::text(line.item, QLatin1String("expiry_date")));
        // Shows the sold quantity, the sold_unit if present, and "(n returned)" once earlier
        // returns exist for the line.
        QString sold = docs::quantityText(line.quantity);
        const QString unit = wire::text(line.item, QLatin1String("sold_unit"));
        if (!unit.isEmpty())
            sold += u' ' + unit;
        if (line.returnedQuantity > 0)
            sold += QStringLiteral(" (") +
                    t("{{count}} returned",
                      {{QStringLiteral("count"), docs::quantityText(line.returnedQuantity)}}) +
                    u')';
        cell(SoldQty, sold, true);
        cell(TotalUnits, docs::quantityText(line.totalUnits), true);
        cell(Mrp, docs::rupees(line.mrp), true);
        cell(Disc, docs::rupees(line.discountAmount), true);
        cell(NetPrice, docs::rupees(line.mrpPerUnit), true);
        auto *spin = new QDoubleSpinBox(m_table);
        spin->setObjectName(QStringLiteral("returnQty%1").arg(row));
        // Whole quantities only, from 0 up to what is still returnable; a negative returnable
        // amount becomes a range of 0 to 0.
        spin->setDecimals(0);
        spin->setRange(0, std::max(0.0, line.returnable()));
        spin->setValue(line.returnQuantity);
        spin->setEnabled(!viewOnly && line.returnable() > 0);
        // With keyboard tracking off, the value is committed on Enter, loss of focus or arrow
        // steps, not on each digit typed.
        spin->setKeyboardTracking(false);
        // row is captured by value. This holds because fillLines rebuilds every row, and its spin
        // box, whenever the lines change.
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, row](double value) {
            if (!m_updatingTable)
                setLineQuantity(row, value);
        });
        m_table->setCellWidget(row, ReturnQty, spin);
        // Empty cells that refreshLine fills from the form.
        cell(ReturnUnits, QString(), true);
        cell(Amount, QString(), true);
        refreshLine(row);
    }
    m_updatingTable = false;
    refreshFooter();
}

void SalesReturnView::refreshLine(int row) {
    // Out-of-range rows are ignored. The guard is saved and restored rather than cleared, so a
    // call made during fillLines leaves it on.
    if (row < 0 || row >= m_form.lines().size())
        return;
    const bool was = m_updatingTable;
    m_updatingTable = true;
    const ReturnLine &line = m_form.lines().at(row);
    if (QTableWidgetItem *check = m_table->item(row, Select))
        check->setCheckState(line.selected ? Qt::Checked : Qt::Unchecked);
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(m_table->cellWidget(row, ReturnQty)))
        spin->setValue(line.returnQuantity);
    if (QTableWidgetItem *units = m_table->item(row, ReturnUnits))
        units->setText(docs::quantityText(line.returnTotalUnits));
    if (QTableWidgetItem *amount = m_table->item(row, Amount))
        amount->setText(docs::rupees(line.selected ? line.refund() : 0.0));
    m_updatingTable = was;
}

void SalesReturnView::refreshFooter() {
    m_selectedCount->setText(QString::number(m_form.selectedCount()));
    m_total->setText(docs::rupees(m_form.totalReturnAmount()));
    const bool editing = m_options.mode == Mode::Edit;
    // Save needs an editable mode and a loaded invoice, and outside edit mode at least one
    // selected line. In edit mode it stays enabled with nothing selected.
    m_save->setEnabled(m_options.mode != Mode::View && m_form.hasInvoice() &&
                       (editing || m_form.selectedCount() > 0));
    // The button reads "Clear All" once every line is selected.
    m_selectAll->setText(m_form.allSelected() ? t("Clear All") : t("Select All"));
    // Download and email appear only once the return has an id, from loading or from saving.
    m_download->setVisible(m_savedId > 0);
    m_email->setVisible(m_savedId > 0);
}

void SalesReturnView::toggleSelectAll() {
    if (m_options.mode == Mode::View)
        return;
    m_form.toggleSelectAll();
    for (int row = 0; row < m_form.lines().size(); ++row)
        refreshLine(row);
    refreshFooter();
}

void SalesReturnView::setLineSelected(int row, bool selected) {
    if (m_options.mode == Mode::View)
        return;
    // The form is updated first so that refreshLine and refreshFooter show the new state.
    m_form.setSelected(row, selected);
    refreshLine(row);
    refreshFooter();
}

void SalesReturnView::setLineQuantity(int row, double quantity) {
    if (m_options.mode == Mode::View)
        return;
    // The form receives the quantity first, and the row and footer are then redrawn from the form.
    m_form.setReturnQuantity(row, quantity);
    refreshLine(row);
    refreshFooter();
}

void SalesReturnView::save() {
    // Checking the button state stops saving when the footer rules forbid it and while a request
    // is running, since the button is disabled during the request.
    if (m_options.mode == Mode::View || !m_save->isEnabled())
        return;
    // Copies the inputs into the form, because the payload is built only from m_form.
    m_form.reason = m_reason->text().trimmed();
    m_form.returnDate = m_date->date();
    m_form.status = m_status->currentData().toString();
    QString error;
    const QJsonObject payload = m_form.payload(m_options.companyId, &error);
    // An empty payload means the form rejected its own state; error holds the text key, which is
    // translated here.
    if (payload.isEmpty()) {
        showMessage(QStringLiteral("error"), t(error));
        return;
    }
    // Update needs both edit mode and a known id. In edit mode where the return failed to load,
    // m_savedId is still 0, so a new return is created.
    const bool update = m_options.mode == Mode::Edit && m_savedId > 0;
    m_save->setEnabled(false);
    core::ApiRequest *request =
        update ? m_returns->updateReturn(m_savedId, payload, this) : m_returns->create(payload, this);
    core::onFinished(request, this, [this, request, update](const core::ApiResult &result) {
        request->deleteLater();
        // refreshFooter enables Save again according to the usual rules, so the user can retry.
        if (!result.success()) {
            refreshFooter();
            QString text = result.message.isEmpty() ? t("Failed to save return") : docs::failureText(result);
            showMessage(QStringLiteral("error"), text);
            return;
        }
        // The id in the reply replaces m_savedId only when it is positive; otherwise the existing
        // id is kept.
        const qint64 id = wire::integer(result.data.toObject(), QLatin1String("id"));
        if (id > 0)
            m_savedId = id;
        const QString done = update ? t("Return updated successfully") : t("Return created successfully");
        showMessage(QStringLiteral("success"), done);
        // refreshFooter shows download and email for the new id, but could enable Save again, so
        // Save is disabled afterwards to stop a second submit.
        refreshFooter();
        m_save->setEnabled(false);
        Q_EMIT saved(m_savedId);
        // After OpenListAfterSaveMs the page asks to open the returns list.
        QTimer::singleShot(OpenListAfterSaveMs, this, [this] { Q_EMIT navigateRequested(kReturnsList); });
    });
}

void SalesReturnView::download() {
    // Nothing has been saved yet, so there is no document to fetch.
    if (m_savedId <= 0)
        return;
    const qint64 id = m_savedId;
    core::ApiRequest *request = m_returns->downloadInvoice(id, this);
    core::onFinished(request, this, [this, request, id](const core::ApiResult &result) {
        request->deleteLater();
        const QByteArray bytes = downloadedDocument(result);
        if (bytes.isEmpty()) {
            showMessage(QStringLiteral("error"),
                        t("Failed to download invoice") + QStringLiteral(": ") + docs::failureText(result));
            return;
        }
        // The file chooser calls back later; the QPointer lets the callback check that the page
        // still exists.
        QPointer<SalesReturnView> self(this);
        widgets::DialogSeams::chooseSaveFile(
            this, t("Download"), QStringLiteral("SalesReturn_%1.pdf").arg(id), QStringLiteral("PDF (*.pdf)"),
            [self, bytes](const QString &path) {
                if (!self || path.isEmpty())
                    return;
                QFile file(path);
                // A failed open or short write shows the generic error line, without the file's
                // error text.
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    self->showMessage(QStringLiteral("error"), t("Failed to download invoice"));
            });
    });
}

void SalesReturnView::emailReturn() {
    if (m_savedId <= 0)
        return;
    widgets::EmailDialog::Prefill prefill;
    const QJsonObject &bill = m_form.invoice();
    // The recipient is taken from the invoice's customer_email, and the subject uses the saved id.
    prefill.to = wire::text(bill, QLatin1String("customer_email"));
    prefill.subject = QStringLiteral("Sales Return: ") + QString::number(m_savedId);
    prefill.attachmentName = QStringLiteral("SalesReturn_%1.pdf").arg(m_savedId);
    auto *dialog = new widgets::EmailDialog(prefill, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &widgets::EmailDialog::composed, this, [this](const QJsonObject &mail) {
        QJsonObject message = mail;
        // The attachment name is rebuilt from m_savedId when the mail is sent, in the same form as
        // the prefill.
        message.insert(QStringLiteral("attachment_name"),
                       QStringLiteral("SalesReturn_%1.pdf").arg(m_savedId));
        core::ApiRequest *request = m_returns->emailSalesReturn(m_savedId, message, this);
        core::onFinished(request, this, [this, request](const core::ApiResult &result) {
            request->deleteLater();
            if (result.success()) {
                showAlert(QStringLiteral("success"), t("Success"), t("Sales return emailed successfully"), 3);
                return;
            }
            // A status of 0 gets a fixed message instead of the server's text.
            if (result.status == 0) {
                showAlert(QStringLiteral("error"), t("Error"),
                          t("An error occurred while emailing the sales return"));
                return;
            }
            showAlert(QStringLiteral("error"), t("Error"),
                      result.message.isEmpty() ? t("Failed to email sales return")
                                               : docs::failureText(result));
        });
    });
    dialog->open();
}

void SalesReturnView::openBillPicker() {
    widgets::SelectorConfig config;
    config.title = QStringLiteral("Select Bill");
    config.displayedColumns = {QStringLiteral("invoice_no"), QStringLiteral("invoice_date"),
                               QStringLiteral("customer_name"), QStringLiteral("net_amount"),
                               QStringLiteral("invoice_status")};
    config.columnHeaders = {{QStringLiteral("invoice_no"), t("Invoice No")},
                            {QStringLiteral("invoice_date"), t("Inv Date")},
                            {QStringLiteral("customer_name"), t("Customer Name")},
                            {QStringLiteral("net_amount"), t("Net Amount")},
                            {QStringLiteral("invoice_status"), t("Inv Status")}};
    widgets::FilterDef search;
    search.key = QStringLiteral("search");
    search.label = QStringLiteral("Invoice No / Customer");
    config.filterColumns = {search};
    // Page size and search pause come from the class constants BillPageSize and BillSearchDelayMs.
    config.pageSize = BillPageSize;
    config.queryOptions.searchPauseMs = BillSearchDelayMs;
    config.queryOptions.searchKeys = {search.key};
    // tab=sales is sent with every bill query, whatever the user types.
    config.queryOptions.fixedParams.insert(QStringLiteral("tab"), QStringLiteral("sales"));
    // The service is held through a QPointer. If it is gone, the source returns nullptr instead of
    // calling it.
    config.source = [sales = QPointer<SalesService>(m_sales)](const core::ListQuery &query,
                                                              QObject *owner) -> core::ApiRequest * {
        return sales ? sales->list(query, owner) : nullptr;
    };
    auto *dialog = new widgets::GenericSelectorDialog(config, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_picker = dialog;
    // The dialog closes first, then the bill is checked with canReturnSale. A bill without a
    // positive id is ignored with no message.
    connect(dialog, &widgets::GenericSelectorDialog::chosen, this, [this, dialog](const QJsonObject &bill) {
        dialog->close();
        const qint64 id = wire::integer(bill, QLatin1String("id"));
        if (!canReturnSale(bill)) {
            showMessage(QStringLiteral("error"), t("This invoice can no longer be returned."));
            return;
        }
        if (id > 0)
            loadInvoice(id);
    });
    // A failed search empties the list and says why.
    connect(dialog, &widgets::GenericSelectorDialog::loaded, this, [dialog](const core::ApiResult &result) {
        if (!result.success())
            dialog->updateData(0, BillPageSize, {}, {}, docs::failureText(result));
    });
    // The picker's reply arrives through the chosen signal connected above.
    dialog->open();
}

} // namespace velmo::sales
