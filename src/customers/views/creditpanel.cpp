/*
 * Builds a customer profile's credit tab from one customer record. The constructor reads the
 * figures once and fills a grid of labels and a usage gauge coloured by tone. "Record Receipt"
 * opens a receipt dialog that deletes itself on close, and the dialog's recorded signal is passed
 * on as receiptRecorded. "Statement" emits statementRequested with the customer id. The panel
 * never reads the record again, so showing new figures takes a new panel built from a new record.
 */
#include "customers/views/creditpanel.h"

#include "core/i18n/languageservice.h"
#include "core/moneytext.h"
#include "core/widgets/jsonvalues.h"
#include "core/wirejson.h"
#include "customers/customerfields.h"
#include "customers/receiptallocation.h"
#include "customers/views/receiptdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo::customers {

using core::t;

CreditPanel::CreditPanel(const QJsonObject &customer, CustomerService *customers,
                         CustomerLedgerService *ledger, QWidget *parent)
    : QWidget(parent)
    , m_customer(customer)
    , m_customers(customers)
    , m_ledger(ledger) {
    setObjectName(QStringLiteral("creditPanel"));
    // Missing or non-numeric credit fields count as 0. A limit of 0 then gives a 0 % gauge,
    // because creditUsedPercent treats it as having no limit.
    const double limit = core::wire::optNumber(customer, QLatin1String("credit_limit")).value_or(0);
    const double outstanding =
        core::wire::optNumber(customer, QLatin1String("outstanding_balance")).value_or(0);
    const qint64 days = core::wire::optInteger(customer, QLatin1String("credit_days")).value_or(0);
    const bool allowed = wireBool(customer.value(QStringLiteral("allow_credit")));
    const int percent = creditUsedPercent(outstanding, limit);

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const auto money = [](double rupees) -> QString {
        return QStringLiteral("₹") + core::formatMoney(rupees);
    };
    // Available credit is clamped at 0, so 12000 outstanding against a 10000 limit shows ₹0. The
    // captions are kept in English here because they also produce the object names below.
    const QList<QPair<const char *, QString>> figures{
        {"Credit Limit", money(limit)},
        {"Outstanding", money(outstanding)},
        {"Available Credit", money(std::max(0.0, limit - outstanding))},
        {"Credit Days", QString::number(days)},
        {"Allow Credit?", t(allowed ? "Yes" : "No")}};
    int row = 0;
    for (const auto &[caption, value] : figures) {
        auto *label = new QLabel(t(caption), this);
        label->setProperty("role", QStringLiteral("statLabel"));
        auto *shown = new QLabel(value, this);
        // The object name is the English caption lowercased with its spaces and "?" removed:
        // "Allow Credit?" becomes credit_allowcredit.
        shown->setObjectName(QStringLiteral("credit_") +
                             QString::fromLatin1(caption).toLower().remove(u' ').remove(u'?'));
        grid->addWidget(label, row, 0);
        grid->addWidget(shown, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("creditGauge"));
    m_gauge->setRange(0, 100);
    m_gauge->setValue(percent);
    m_gauge->setFormat(
        t("{{percent}}% of limit used").replace(QStringLiteral("{{percent}}"), QString::number(percent)));
    // The tone is stored as a property for styling and is also mapped to the chunk colour below:
    // red from 90 %, amber from 70 %, and green below that.
    m_gauge->setProperty("tone", creditGaugeTone(percent));
    const QString tone = creditGaugeTone(percent);
    const QString colour = tone == u"danger"    ? QStringLiteral("#dc2626")
                           : tone == u"warning" ? QStringLiteral("#d97706")
                                                : QStringLiteral("#16a34a");
    m_gauge->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; }").arg(colour));
    layout->addWidget(m_gauge);

    auto *buttons = new QHBoxLayout;
    auto *record = new QPushButton(t("Record Receipt"), this);
    record->setObjectName(QStringLiteral("creditRecordReceipt"));
    record->setProperty("role", QStringLiteral("primary"));
    auto *statement = new QPushButton(t("Statement"), this);
    statement->setObjectName(QStringLiteral("creditStatement"));
    buttons->addWidget(record);
    buttons->addWidget(statement);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // The id is taken as text once and captured by both buttons.
    const QString id = widgets::plainText(customer.value(QStringLiteral("id")));
    connect(record, &QPushButton::clicked, this, [this, id] {
        const QString name = widgets::plainText(m_customer.value(QStringLiteral("name"))).trimmed();
        // The dialog's parent is the top-level window rather than the panel, and it is deleted on
        // close. An empty name falls back to the translated "Customer".
        auto *dialog =
            new ReceiptDialog(id, name.isEmpty() ? t("Customer") : name, m_customers, m_ledger, window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The panel is the connection's context, so if the panel is destroyed while the dialog is
        // open, the recorded signal reaches nothing.
        connect(dialog, &ReceiptDialog::recorded, this, &CreditPanel::receiptRecorded);
        dialog->open();
    });
    connect(statement, &QPushButton::clicked, this, [this, id] { Q_EMIT statementRequested(id); });
}

} // namespace velmo::customers
