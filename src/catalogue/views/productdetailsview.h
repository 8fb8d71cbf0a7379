#pragma once

#include "core/api/apiresult.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class QFormLayout;
class QLabel;
class QPushButton;
class QTableWidget;

namespace velmo::widgets {
class DetailPage;
}

namespace velmo::catalogue {

class ProductService;

// The monthly sales line of the product view ("Monthly Sales"), drawn without a chart library.
class ProductTrendChart : public QWidget {
    Q_OBJECT
public:
    explicit ProductTrendChart(QWidget *parent = nullptr);
    // `points`: {month, total_qty} in the server's order.
    void setPoints(const QJsonArray &points);
    QSize sizeHint() const override { return {420, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QJsonArray m_points;
};

// app-view-product: the product's facts, its sales trend and its purchase history.
class ProductDetailsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int HistoryPageSize = 10;

    ProductDetailsView(const QString &productId, ProductService *service, QWidget *parent = nullptr);

    QTableWidget *historyTable() const { return m_history; }

Q_SIGNALS:
    void navigateRequested(const QString &path);
    void backRequested();

private:
    void showProduct(const QJsonObject &product);
    void loadHistory(int page);
    void showHistory(const core::ApiResult &result);

    QString m_id;
    ProductService *m_service;
    QJsonObject m_product;
    widgets::DetailPage *m_detail;
    QLabel *m_baseTag;
    QLabel *m_packTag;
    QFormLayout *m_details;
    ProductTrendChart *m_trend;
    QTableWidget *m_history;
    QLabel *m_historyEmpty;
    QLabel *m_historyPage;
    QPushButton *m_prev;
    QPushButton *m_next;
    int m_page = 1;
    int m_lastPage = 1;
};

} // namespace velmo::catalogue
