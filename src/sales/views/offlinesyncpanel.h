#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;
class QTableWidget;

namespace velmo::sales {

class PosMessageBox;

namespace offline {
class NetworkStatusService;
class SyncQueueService;
} // namespace offline

// The sync panel (Alt+Y on the billing screen): the bills made offline that have not reached the
// server yet, with the last error of each. A failed or conflicting bill can be sent again (Enter)
// or discarded (Delete, after a question that names the bill); "Sync Now" (F5) sends the queue.
class OfflineSyncPanel : public QDialog {
    Q_OBJECT
public:
    OfflineSyncPanel(offline::SyncQueueService *queue, offline::NetworkStatusService *network,
                     QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    QList<QJsonObject> shownBills() const { return m_bills; }
    PosMessageBox *discardQuestion() const { return m_question; }
    void reload();
    void retranslate();
    void retrySelected();
    void discardSelected();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshStatus();
    void showBills(const QList<QJsonObject> &bills);
    QJsonObject selectedBill() const;
    bool selectedCanRetry() const;

    offline::SyncQueueService *m_queue;
    offline::NetworkStatusService *m_network;
    QLabel *m_title;
    QLabel *m_status;
    QLabel *m_empty;
    QTableWidget *m_table;
    QPushButton *m_sync;
    QPushButton *m_retry;
    QPushButton *m_discard;
    QPushButton *m_close;
    QList<QJsonObject> m_bills;
    QPointer<PosMessageBox> m_question;
};

} // namespace velmo::sales
