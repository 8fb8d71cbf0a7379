/*
 * Shows one customer's ledger statement in a detail page. The page's loader fetches the statement,
 * and the loaded signal passes the statement object to present, which fills in the name, the
 * outstanding label and the table of entries. On a language change, present runs again with the
 * cached customer and a "keep" marker, so the labels are translated again while the table rows
 * stay as they are. Recording a receipt, by button or Alt+R, opens a dialog, and the whole
 * statement reloads once the dialog reports a recording.
 */
#include "customers/views/customerledgerview.h"

#include "core/i18n/languageservice.h"
#include "core/moneytext.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/jsonvalues.h"
#include "core/widgets/views/celldelegate.h"
#include "core/widgets/views/retranslate.h"
#include "core/wirejson.h"
#include "customers/customerledgerservice.h"
#include "customers/customerservice.h"
#include "customers/views/receiptdialog.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo::customers {

using core::t;
using widgets::ColumnDef;

namespace {
// Sets the back caption and the failure title; every other option keeps its default.
widgets::DetailPage::Options ledgerOptions() {
    widgets::DetailPage::Options options;
    options.backCaption = QStringLiteral("Back to Reminders");
    options.failureTitle = QStringLiteral("Failed to load the statement.");
    return options;
}
} // namespace

CustomerLedgerView::CustomerLedgerView(const QString &customerId, CustomerService *customers,
                                       CustomerLedgerService *ledger, QWidget *parent)
    : DetailPage(ledgerOptions(), parent)
    , m_customerId(customerId)
    , m_customers(customers)
    , m_ledger(ledger) {
    setObjectName(QStringLiteral("customerLedger"));
    header()->setEyebrow(QStringLiteral("Customer Ledger Statement"));
    header()->setTitleText(t("Customer Statement"));
    QPushButton *record =
        header()->addAction({QStringLiteral("Record Receipt"), QStringLiteral("ledgerRecordReceipt"),
                             QStringLiteral("primary"), QStringLiteral("Alt+R")});
    connect(record, &QPushButton::clicked, this, &CustomerLedgerView::recordReceipt);
    // Alt+R is also bound to recordReceipt here. The view is the shortcut's parent, so the
    // shortcut works while the view's window is active.
    auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_R), this);
    connect(shortcut, &QShortcut::activated, this, &CustomerLedgerView::recordReceipt);

    m_name = new QLabel(contentWidget());
    m_name->setObjectName(QStringLiteral("ledgerCustomer"));
    m_name->setProperty("role", QStringLiteral("sectionTitle"));
    m_outstanding = new QLabel(contentWidget());
    m_outstanding->setObjectName(QStringLiteral("ledgerOutstanding"));
    content()->addWidget(m_name);
    content()->addWidget(m_outstanding);

    m_view = new QTableView(contentWidget());
    m_view->setObjectName(QStringLiteral("ledgerTable"));
    m_model = new widgets::JsonRowModel(m_view);
    // Each column reads the named key of an entry row. The type column shows a badge whose tone
    // depends on the entry type: sale, payment, return or adjustment.
    m_model->setColumns(
        {ColumnDef{.key = QStringLiteral("created_at"),
                   .header = QStringLiteral("Date"),
                   .type = QStringLiteral("datetime")},
         ColumnDef{.key = QStringLiteral("type"),
                   .header = QStringLiteral("Type"),
                   .type = QStringLiteral("badge"),
                   .colours = {{QStringLiteral("sale"), QStringLiteral("success")},
                               {QStringLiteral("payment"), QStringLiteral("info")},
                               {QStringLiteral("return"), QStringLiteral("warning")},
                               {QStringLiteral("adjustment"), QStringLiteral("danger")}}},
         ColumnDef{.key = QStringLiteral("reference_type"), .header = QStringLiteral("Ref Type")},
         ColumnDef{.key = QStringLiteral("reference_id"), .header = QStringLiteral("Ref ID")},
         ColumnDef{.key = QStringLiteral("amount"),
                   .header = QStringLiteral("Amount"),
                   .type = QStringLiteral("currency")},
         ColumnDef{.key = QStringLiteral("running_balance"),
                   .header = QStringLiteral("Balance"),
                   .type = QStringLiteral("currency")},
         ColumnDef{.key = QStringLiteral("notes"), .header = QStringLiteral("Notes")}});
    m_view->setModel(m_model);
    m_view->setItemDelegate(new widgets::CellDelegate(m_view));
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    content()->addWidget(m_view, 1);

    // Connected before the reload below, so the first statement that arrives is presented.
    connect(this, &DetailPage::loaded, this,
            [this](const core::ApiResult &result) { present(result.data.toObject()); });
    // Only the cached customer and a "keep" key are passed, so the labels are translated again
    // without clearing or replacing the table rows.
    widgets::tr::follow(this, [this] {
        header()->setTitleText(t("Customer Statement"));
        present(QJsonObject{{QStringLiteral("customer"), m_customer}, {QStringLiteral("keep"), true}});
    });
    // The loader is given an owner for each request; the reload below then starts the first fetch.
    setLoader([this](QObject *owner) { return m_ledger->getStatement(m_customerId, owner); });
    reload();
}

void CustomerLedgerView::present(const QJsonObject &statement) {
    // When the answer has no customer, m_customer becomes an empty object, so the name falls back
    // to "Customer" and the outstanding shows 0.
    m_customer = statement.value(QStringLiteral("customer")).toObject();
    const QString name = widgets::plainText(m_customer.value(QStringLiteral("name"))).trimmed();
    m_name->setText(name.isEmpty() ? t("Customer") : name);
    m_outstanding->setText(
        t("Current Outstanding: {{amount}}")
            .replace(
                QStringLiteral("{{amount}}"),
                QStringLiteral("₹") +
                    core::formatMoney(core::wire::optNumber(m_customer, QLatin1String("outstanding_balance"))
                                          .value_or(0))));
    // Only the presence of "keep" is tested, whatever its value. Without it, a missing "ledgers"
    // array sets an empty row list.
    if (!statement.contains(QStringLiteral("keep")))
        m_model->setRows(statement.value(QStringLiteral("ledgers")).toArray());
    // Dates and Tamil captions are wider than an even share of the table.
    m_view->resizeColumnsToContents();
}

void CustomerLedgerView::recordReceipt() {
    const QString name = widgets::plainText(m_customer.value(QStringLiteral("name"))).trimmed();
    // The dialog's parent is the view, and it is deleted on close. A recorded receipt reloads the
    // whole statement, so the balance and rows come from the server again.
    auto *dialog =
        new ReceiptDialog(m_customerId, name.isEmpty() ? t("Customer") : name, m_customers, m_ledger, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ReceiptDialog::recorded, this, [this] { reload(); });
    dialog->open();
}

} // namespace velmo::customers
