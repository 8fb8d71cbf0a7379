/*
 * Builds and drives the receipt dialog: the constructor lays out the amount, type and notes
 * fields, the bill table and the footer, then fetches the customer's invoices. Typing an amount
 * clears any error and reruns the oldest-first allocation over m_bills, which showBills copies
 * into the table. Hand edits in the Allocation column write back into m_bills and refresh only the
 * totals. save validates and asks before recording more than is owed; send then posts one
 * transaction body, with m_busy blocking a second post until the answer arrives. The table, the
 * totals and the posted body are all read from m_bills.
 */
#include "customers/views/receiptdialog.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/moneytext.h"
#include "core/widgets/views/retranslate.h"
#include "customers/customerledgerservice.h"
#include "customers/customerservice.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo::customers {

using core::t;

namespace {
// Amounts are held as whole paise and divided by 100 for display, so 12345 paise is passed to
// formatMoney as 123.45 and shown after the rupee sign.
QString money(qint64 paise) {
    return QStringLiteral("₹") + core::formatMoney(double(paise) / 100.0);
}
} // namespace

ReceiptDialog::ReceiptDialog(const QVariant &customerId, const QString &customerName,
                             CustomerService *customers, CustomerLedgerService *ledger, QWidget *parent)
    : QDialog(parent)
    , m_customerId(customerId)
    , m_customers(customers)
    , m_ledger(ledger)
    , m_key(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    setObjectName(QStringLiteral("receiptDialog"));
    widgets::tr::windowTitle(this, QStringLiteral("Record Customer Receipt"));
    resize(800, 560);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(this);
    title->setProperty("role", QStringLiteral("pageTitle"));
    widgets::tr::text(title, QStringLiteral("Record Customer Receipt"));
    auto *subtitle = new QLabel(this);
    subtitle->setObjectName(QStringLiteral("receiptSubtitle"));
    widgets::tr::text(subtitle, QStringLiteral("Allocating payment for: {{name}}"),
                      {{QStringLiteral("name"), customerName}});
    layout->addWidget(title);
    layout->addWidget(subtitle);

    auto *form = new QFormLayout;
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("receiptAmount"));
    m_amount->setPlaceholderText(QStringLiteral("₹ 0.00"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("receiptType"));
    m_type->addItem(t("Standard Payment"), QStringLiteral("payment"));
    m_type->addItem(t("Balance Adjustment"), QStringLiteral("adjustment"));
    m_notes = new QLineEdit(this);
    m_notes->setObjectName(QStringLiteral("receiptNotes"));
    widgets::tr::placeholder(m_notes, QStringLiteral("Cheque no, UPI Ref, etc."));
    auto *amountLabel = new QLabel(this);
    widgets::tr::text(amountLabel, QStringLiteral("Total Amount Received"));
    auto *typeLabel = new QLabel(this);
    widgets::tr::text(typeLabel, QStringLiteral("Transaction Type"));
    auto *notesLabel = new QLabel(this);
    widgets::tr::text(notesLabel, QStringLiteral("Notes / Reference"));
    form->addRow(amountLabel, m_amount);
    form->addRow(typeLabel, m_type);
    form->addRow(notesLabel, m_notes);
    layout->addLayout(form);

    auto *fifoButton = new QPushButton(this);
    fifoButton->setObjectName(QStringLiteral("receiptFifo"));
    widgets::tr::text(fifoButton, QStringLiteral("Smart FIFO Allocate"));
    layout->addWidget(fifoButton, 0, Qt::AlignLeft);

    // Of the four columns, showBills leaves only column 3 (Allocation) editable, so
    // AllEditTriggers only ever opens an editor in that column.
    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("receiptBills"));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    layout->addWidget(m_table, 1);

    auto *footer = new QHBoxLayout;
    m_allocated = new QLabel(this);
    m_allocated->setObjectName(QStringLiteral("receiptAllocated"));
    m_unallocated = new QLabel(this);
    m_unallocated->setObjectName(QStringLiteral("receiptUnallocated"));
    footer->addWidget(m_allocated);
    footer->addWidget(m_unallocated);
    footer->addStretch(1);
    layout->addLayout(footer);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("receiptError"));
    m_error->setProperty("role", QStringLiteral("errorText"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("receiptCancel"));
    widgets::tr::text(cancel, QStringLiteral("Cancel"));
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("receiptSave"));
    m_save->setProperty("role", QStringLiteral("primary"));
    widgets::tr::text(m_save, QStringLiteral("Save Receipt"));
    m_save->setToolTip(QStringLiteral("Ctrl+Enter"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // textEdited fires only on the user's own edits, not on setText, so typing reruns the
    // allocation but setting the field from code does not.
    connect(m_amount, &QLineEdit::textEdited, this, &ReceiptDialog::totalChanged);
    connect(fifoButton, &QPushButton::clicked, this, &ReceiptDialog::fifo);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ReceiptDialog::save);
    // Ctrl with either Return or the keypad Enter saves, matching the tooltip. The m_busy check in
    // save keeps a repeated press from posting twice.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &ReceiptDialog::save);
    }
    // Hand edits to the Allocation column are written into m_bills. m_filling skips the cells
    // showBills is creating, and a row past the end of m_bills is ignored. Any negative parse
    // result is stored as -1 rather than as its own value. Only the totals are redrawn, so the
    // cell being edited keeps its text as typed.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->column() != 3 || item->row() >= m_bills.size())
            return;
        const qint64 paise = paiseOf(item->text());
        m_bills[item->row()].allocation = paise < 0 ? -1 : paise;
        showTotals();
    });
    // The combo texts are reset by index, so the items must stay in the order they were added
    // above. showBills redraws the headers and tooltips in the new language without changing any
    // allocation.
    widgets::tr::follow(this, [this] {
        m_type->setItemText(0, t("Standard Payment"));
        m_type->setItemText(1, t("Balance Adjustment"));
        showBills();
    });
    // The empty table and zero totals appear at once; the bills arrive later through load.
    showBills();
    load();
    m_amount->setFocus();
}

// A failed fetch only shows the error and leaves m_bills empty and m_loaded false. On success the
// bills become those openBills takes from the list, and totalChanged then allocates any amount
// typed while the request was out.
void ReceiptDialog::load() {
    core::ApiRequest *request = m_customers->getCustomerInvoices(m_customerId, this);
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        if (!result.success()) {
            showError(result.failureText(t("Failed to load the customer's bills.")));
            return;
        }
        m_bills = openBills(result.list());
        m_loaded = true;
        totalChanged();
    });
}

void ReceiptDialog::totalChanged() {
    // The shares follow the amount as it is typed; hand edits come after. An earlier refusal no
    // longer applies to a new amount.
    showError({});
    fifo();
}

// Overwrites every allocation, hand edits included, from the current amount. It is reached both
// from typing and from the Smart FIFO Allocate button.
void ReceiptDialog::fifo() {
    const qint64 total = paiseOf(m_amount->text());
    allocateFifo(m_bills, total);
    showBills();
}

// m_filling stays raised while every row gets fresh items, so the itemChanged handler does not
// take them for edits. setRowCount drops any rows beyond m_bills.
void ReceiptDialog::showBills() {
    m_filling = true;
    m_table->setHorizontalHeaderLabels(
        {t("Invoice Number"), t("Invoice Date"), t("Balance"), t("Allocation")});
    m_table->setRowCount(int(m_bills.size()));
    for (int row = 0; row < m_bills.size(); ++row) {
        const OpenBill &bill = m_bills.at(row);
        const QStringList cells{bill.invoiceNo,
                                QLocale(QLocale::English).toString(bill.date, QStringLiteral("dd MMM yyyy")),
                                money(bill.open), rupeeText(bill.allocation)};
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            if (column != 3)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            else
                item->setToolTip(
                    t("At most {{amount}}").replace(QStringLiteral("{{amount}}"), money(bill.open)));
            m_table->setItem(row, column, item);
        }
    }
    m_table->resizeColumnsToContents();
    m_filling = false;
    showTotals();
}

void ReceiptDialog::showTotals() {
    // The typed total is clamped at zero. The allocated line is green only when the shares add up
    // to it exactly: 10000 paise typed with 7000 allocated shows red. The unallocated line is
    // shown only while unallocated returns more than zero.
    const qint64 total = std::max<qint64>(0, paiseOf(m_amount->text()));
    const qint64 sum = allocated(m_bills);
    m_allocated->setText(t("Total Allocated: {{amount}}").replace(QStringLiteral("{{amount}}"), money(sum)));
    m_allocated->setProperty("tone", sum == total ? QStringLiteral("success") : QStringLiteral("danger"));
    m_allocated->setStyleSheet(sum == total ? QStringLiteral("color: #15803d;")
                                            : QStringLiteral("color: #b91c1c;"));
    const qint64 left = unallocated(m_bills, total);
    m_unallocated->setText(t("Unallocated: {{amount}}").replace(QStringLiteral("{{amount}}"), money(left)));
    m_unallocated->setVisible(left > 0);
}

void ReceiptDialog::showError(const QString &text) {
    m_error->setText(text);
    // An empty text hides the label, so showError({}) is how an earlier error is cleared.
    m_error->setVisible(!text.isEmpty());
}

void ReceiptDialog::save() {
    // The save button is disabled during a post but the shortcuts are not, so this flag is what
    // stops a second post.
    if (m_busy)
        return;
    const qint64 total = paiseOf(m_amount->text());
    // receiptProblem gives a text that is translated here; an empty result means the receipt may
    // be sent.
    if (const QString problem = receiptProblem(m_bills, total); !problem.isEmpty()) {
        showError(t("Validation Error") + QStringLiteral(": ") + t(problem));
        return;
    }
    const qint64 owed = openTotal(m_bills);
    // Example: bills open for 50000 paise and 60000 typed. Nothing is sent yet; the user is asked,
    // and only Yes sends with allowAdvance set, while No or closing the box records nothing.
    if (total > owed) {
        auto *ask = new QMessageBox(QMessageBox::Question, t("Amount above the outstanding"),
                                    t("The amount of {{amount}} is more than the {{owed}} the customer owes. "
                                      "Record the difference as an advance?")
                                        .replace(QStringLiteral("{{amount}}"), money(total))
                                        .replace(QStringLiteral("{{owed}}"), money(owed)),
                                    QMessageBox::Yes | QMessageBox::No, this);
        ask->setObjectName(QStringLiteral("receiptAdvanceQuestion"));
        ask->setDefaultButton(QMessageBox::No);
        // open() rather than exec() lets save return at once, with the answer handled in finished;
        // the box deletes itself when closed.
        ask->setAttribute(Qt::WA_DeleteOnClose);
        connect(ask, &QMessageBox::finished, this, [this, ask] {
            if (ask->clickedButton() == ask->button(QMessageBox::Yes))
                send(true);
            else
                showError(t("Nothing was recorded. Lower the amount or confirm it as an advance."));
        });
        ask->open();
        return;
    }
    send(false);
}

void ReceiptDialog::send(bool allowAdvance) {
    // The amount is read again from the field, so the body holds whatever the field shows when
    // send runs.
    const qint64 total = paiseOf(m_amount->text());
    const QJsonObject body = transactionBody(m_bills, total, m_type->currentData().toString(),
                                             m_notes->text().trimmed(), m_key, allowAdvance);
    // m_busy and the disabled button last until the answer. Both are reset before the result is
    // checked, so a failed post can be tried again with the same key.
    m_busy = true;
    showError({});
    widgets::tr::text(m_save, QStringLiteral("Saving..."));
    m_save->setEnabled(false);
    m_pending = m_ledger->postTransaction(m_customerId, body, this);
    connect(m_pending, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        m_busy = false;
        widgets::tr::text(m_save, QStringLiteral("Save Receipt"));
        m_save->setEnabled(true);
        if (!result.success()) {
            showError(t("Error") + QStringLiteral(": ") + result.failureText(t("Failed to record receipt.")));
            return;
        }
        // The server's record goes to listeners first, then the dialog closes as accepted.
        Q_EMIT recorded(result.data.toObject());
        accept();
    });
}

} // namespace velmo::customers
