/*
 * Lists the bills made offline that have not yet reached the server and lets the cashier push,
 * retry or discard them. reload asks the sync queue for every stored sale asynchronously, drops
 * the Synced ones and hands the rest to showBills. showBills rebuilds the table, keeps the
 * selection by temp_invoice_no and ends in refreshStatus, which sets the status line and which
 * buttons are enabled. The queue's signals drive both paths: queueChanged reloads the list, while
 * the syncing, pending-count and network signals only refresh the status. Retry and discard act
 * only on a Failed or Conflict bill, and discard first asks through one question box at a time.
 */
#include "sales/views/offlinesyncpanel.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinestore.h"
#include "sales/offline/syncqueueservice.h"
#include "sales/views/posmessagebox.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmo::sales {

namespace {

// Only the four known statuses are translated; any other value is shown as stored rather than
// hidden.
QString statusText(const QString &status) {
    if (status == offline::sale_status::Pending)
        return core::t("Pending");
    if (status == offline::sale_status::Syncing)
        return core::t("Syncing");
    if (status == offline::sale_status::Conflict)
        return core::t("Conflict");
    if (status == offline::sale_status::Failed)
        return core::t("Failed");
    return status;
}

// A created_at that does not parse as ISO with milliseconds is shown unchanged instead of blank.
QString shownTime(const QString &iso) {
    const QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("dd/MM/yy HH:mm")) : iso;
}

} // namespace

OfflineSyncPanel::OfflineSyncPanel(offline::SyncQueueService *queue, offline::NetworkStatusService *network,
                                   QWidget *parent)
    : QDialog(parent)
    , m_queue(queue)
    , m_network(network) {
    setObjectName(QStringLiteral("posSyncPanel"));
    // The shared danger style has no disabled look; here a disabled Discard must not look pressable.
    setStyleSheet(QStringLiteral("QPushButton[role=\"danger\"]:disabled { background: #fecaca; "
                                 "border-color: #fecaca; color: #fff1f2; }"));
    resize(760, 420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    layout->addWidget(m_title);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("syncPanelStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    // The four columns follow the header order set in retranslate and the cell order built in
    // showBills; the cells are read-only and a row is selected as a whole.
    m_table = new QTableWidget(0, 4, this);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(true);
    layout->addWidget(m_table, 1);
    // Shares the stretch with the table; showBills shows exactly one of the two.
    m_empty = new QLabel(this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1; padding: 24px;").arg(core::theme::TextMuted.name()));
    layout->addWidget(m_empty, 1);

    auto *buttons = new QHBoxLayout;
    m_sync = new QPushButton(this);
    m_retry = new QPushButton(this);
    m_discard = new QPushButton(this);
    m_close = new QPushButton(this);
    core::theme::setRole(m_sync, "primary");
    core::theme::setRole(m_discard, "danger");
    buttons->addWidget(m_sync);
    buttons->addStretch(1);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_discard);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    connect(m_sync, &QPushButton::clicked, this, [this] { m_queue->syncAll(); });
    connect(m_retry, &QPushButton::clicked, this, &OfflineSyncPanel::retrySelected);
    connect(m_discard, &QPushButton::clicked, this, &OfflineSyncPanel::discardSelected);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // A new selection changes whether Retry and Discard apply, so the buttons are re-evaluated.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &OfflineSyncPanel::refreshStatus);
    // Only a change to the queue's contents refetches the bills; the other signals just redraw the
    // status line and buttons.
    connect(m_queue, &offline::SyncQueueService::queueChanged, this, &OfflineSyncPanel::reload);
    connect(m_queue, &offline::SyncQueueService::syncingChanged, this, &OfflineSyncPanel::refreshStatus);
    connect(m_queue, &offline::SyncQueueService::pendingCountChanged, this, &OfflineSyncPanel::refreshStatus);
    connect(m_network, &offline::NetworkStatusService::onlineChanged, this, &OfflineSyncPanel::refreshStatus);
    // Without a language service the texts stay in the language active at construction.
    if (auto *language = core::LanguageService::instance())
        connect(language, &core::LanguageService::languageChanged, this, &OfflineSyncPanel::retranslate);
    // retranslate runs first with an empty list, so the empty message shows until the asynchronous
    // fetch in reload answers.
    retranslate();
    reload();
}

void OfflineSyncPanel::retranslate() {
    setWindowTitle(core::t("Offline Sync"));
    m_title->setText(core::t("Offline Sync"));
    m_table->setHorizontalHeaderLabels(
        {core::t("Bill No"), core::t("Created"), core::t("Status"), core::t("Error")});
    m_empty->setText(core::t("Every offline bill has reached the server."));
    m_sync->setText(core::t("Sync Now") + QStringLiteral(" [F5]"));
    m_retry->setText(core::t("Retry") + QStringLiteral(" [Enter]"));
    m_discard->setText(core::t("Discard") + QStringLiteral(" [Del]"));
    m_close->setText(core::t("Close") + QStringLiteral(" [Esc]"));
    // Re-renders the current bills so the translated status words in the table follow the language
    // too.
    showBills(m_bills);
}

void OfflineSyncPanel::reload() {
    // The answer arrives later; passing this as the context ties the callback to the panel.
    // Pending, Syncing, Conflict, Failed and any unknown status all stay in the list.
    m_queue->getAllSales(this, [this](const QList<QJsonObject> &all) {
        QList<QJsonObject> waiting;
        for (const QJsonObject &bill : all) {
            if (bill.value(QStringLiteral("status")).toString() != offline::sale_status::Synced)
                waiting << bill;
        }
        showBills(waiting);
    });
}

void OfflineSyncPanel::showBills(const QList<QJsonObject> &bills) {
    // Read before m_bills is replaced, because selectedBill maps the current row onto the old
    // list.
    const QString selected = selectedBill().value(QStringLiteral("temp_invoice_no")).toString();
    m_bills = bills;
    m_table->setRowCount(int(bills.size()));
    // Falls back to the first row. Example: B is selected in [A, B, C] and B syncs; the new list
    // [A, C] has no B, so keep stays 0 and A is selected. With no bills nothing is selected.
    int keep = bills.isEmpty() ? -1 : 0;
    for (int row = 0; row < bills.size(); ++row) {
        const QJsonObject &bill = bills.at(row);
        const QString status = bill.value(QStringLiteral("status")).toString();
        const QString no = bill.value(QStringLiteral("temp_invoice_no")).toString();
        if (no == selected)
            keep = row;
        const QStringList cells{no, shownTime(bill.value(QStringLiteral("created_at")).toString()),
                                statusText(status), bill.value(QStringLiteral("error_message")).toString()};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // Only the status cell is coloured, and only for the two states the cashier can act
            // on.
            if (column == 2 &&
                (status == offline::sale_status::Failed || status == offline::sale_status::Conflict))
                item->setForeground(core::theme::Danger);
            m_table->setItem(row, column, item);
        }
    }
    m_table->resizeColumnsToContents();
    // Set again after sizing the columns to their contents so the Error column fills the remaining
    // width.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->resizeRowsToContents();
    if (keep >= 0)
        m_table->selectRow(keep);
    m_table->setVisible(!bills.isEmpty());
    m_empty->setVisible(bills.isEmpty());
    refreshStatus();
}

QJsonObject OfflineSyncPanel::selectedBill() const {
    // No current row gives -1, and a row beyond the list gives an empty object whose empty status
    // makes selectedCanRetry false.
    const int row = m_table ? m_table->currentRow() : -1;
    return row >= 0 && row < m_bills.size() ? m_bills.at(row) : QJsonObject();
}

bool OfflineSyncPanel::selectedCanRetry() const {
    const QString status = selectedBill().value(QStringLiteral("status")).toString();
    // Pending and Syncing bills are still in the queue's hands, so only Failed and Conflict bills
    // may be retried or discarded.
    return status == offline::sale_status::Failed || status == offline::sale_status::Conflict;
}

void OfflineSyncPanel::refreshStatus() {
    QString text = m_network->isOnline() ? core::t("Online") : core::t("Offline");
    // Example: online with three bills waiting during a sync reads "Online · 3 pending · Syncing".
    text += QStringLiteral(" · ") + QString::number(m_queue->pendingCount()) + u' ' + core::t("pending");
    if (m_queue->isSyncing())
        text += QStringLiteral(" · ") + core::t("Syncing");
    m_status->setText(text);
    m_status->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600;")
            .arg((m_network->isOnline() ? core::theme::Success : core::theme::Warning).name()));
    // Sync Now is offered only online, while idle, and with at least one bill pending.
    m_sync->setEnabled(m_network->isOnline() && !m_queue->isSyncing() && m_queue->pendingCount() > 0);
    m_retry->setEnabled(selectedCanRetry());
    m_discard->setEnabled(selectedCanRetry());
}

void OfflineSyncPanel::retrySelected() {
    if (!selectedCanRetry())
        return;
    // The list is not touched here; the queue's queueChanged signal brings the new state through
    // reload.
    m_queue->retryFailed(selectedBill().value(QStringLiteral("temp_invoice_no")).toString(), this);
}

void OfflineSyncPanel::discardSelected() {
    // m_question stays set while a question is open, so a second Delete is ignored;
    // WA_DeleteOnClose clears the pointer once the box closes.
    if (!selectedCanRetry() || m_question)
        return;
    // Taken now so the answer discards the bill that was named, even if the list reloads or the
    // selection moves while the question is open.
    const QString no = selectedBill().value(QStringLiteral("temp_invoice_no")).toString();
    PosMessage question;
    question.kind = PosMessage::Kind::Box;
    question.level = PosMessage::Level::Warning;
    question.id = QStringLiteral("discard-offline-bill");
    question.title = core::t("Discard Offline Bill");
    question.text = core::t("Bill {{invoice}} has not reached the server. Discard it for good?",
                            {{QStringLiteral("invoice"), no}});
    question.buttons = {{core::t("Keep Bill"), QStringLiteral("keep"), true, QStringLiteral("Esc")},
                        {core::t("Discard"), QStringLiteral("discard"), false, QStringLiteral("2")}};
    m_question = new PosMessageBox(question, this);
    m_question->setAttribute(Qt::WA_DeleteOnClose);
    // Any answer other than discard leaves the bill alone; focus goes back to the table so Enter
    // and Delete keep working.
    connect(m_question, &PosMessageBox::chosen, this, [this, no](const QString &, const QString &action) {
        if (action == QLatin1String("discard"))
            m_queue->discardSale(no, this);
        m_table->setFocus();
    });
    m_question->open();
}

void OfflineSyncPanel::keyPressEvent(QKeyEvent *event) {
    // The keypad modifier is accepted so the keypad's Enter also retries.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            retrySelected();
            return;
        case Qt::Key_Delete:
            discardSelected();
            return;
        case Qt::Key_F5:
            m_queue->syncAll();
            return;
        default:
            break;
        }
    }
    // Alt+Y closes the panel; all other keys, including Esc, go to QDialog.
    if (event->key() == Qt::Key_Y && event->modifiers() == Qt::AltModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velmo::sales
