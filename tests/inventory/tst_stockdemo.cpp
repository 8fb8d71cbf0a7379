// Proves the stock services against the demo server over loopback: the stock list page with its
// summary figures, a narrowing filter, and sellable batches offered earliest expiry first.
#include "core/api/apiclient.h"
#include "demosession.h"
#include "inventory/batchpicking.h"
#include "inventory/inventoryservice.h"
#include "inventory/stockbatchservice.h"
#include "inventory/stocklist.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo::core;
using namespace velmo::inventory;

namespace {
// Fixed instant handed to the demo server at start and used as offerForSale's clock, so both sides
// judge expiry at the same moment.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);
}

class TestStockDemo : public QObject {
    Q_OBJECT

    velmo::test::DemoSession m_demo;
    QNetworkAccessManager m_network;
    std::unique_ptr<ApiClient> m_api;
    RequestCredentials m_credentials;

    // Blocks on one request for up to 30000 ms and returns its result.
    ApiResult wait(ApiRequest *request) { return velmo::test::resultOf(request, 30000); }

private Q_SLOTS:
    void initTestCase() {
        qRegisterMetaType<ApiResult>();
        const QString failure = m_demo.start({300, QStringLiteral("demo.sqlite"), [] { return kNow; }});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_api = std::make_unique<ApiClient>(m_demo.apiUrl().toString(), &m_network);
        // The provider reads m_credentials on each call, so the token and company id set after
        // this line still reach later requests.
        m_api->setCredentialsProvider([this] { return m_credentials; });
        m_credentials.token = m_demo.signIn(QStringLiteral("owner"));
        QVERIFY(!m_credentials.token.isEmpty());
        QObject owner;
        const ApiResult companies = wait(m_api->get(QStringLiteral("/companies"), QUrlQuery(), &owner));
        // Keeps the id of the company whose operation_mode is retail; if several match, the last
        // one wins. The test fails if none matches.
        for (const QJsonValue &c : companies.data.toArray()) {
            if (c.toObject().value(QStringLiteral("operation_mode")).toString() == QLatin1String("retail"))
                m_credentials.companyId = c.toObject().value(QStringLiteral("id")).toInteger();
        }
        QVERIFY(m_credentials.companyId > 0);
    }

    void cleanupTestCase() {
        m_api.reset();
        m_demo.stop();
    }

    void stockListPage() {
        InventoryService inventory(m_api.get());
        QObject owner;
        velmo::core::ListQuery query;
        query.perPage = 100;
        const ApiResult result = wait(inventory.list(query, &owner));
        QVERIFY2(result.ok, qPrintable(result.failureText()));
        const stocklist::Page page = stocklist::Page::fromJson(result.data.toObject());
        QVERIFY(!page.rows.isEmpty());
        // perPage 100 caps the rows on the page, while total counts every match, so total is at
        // least the page's row count.
        QVERIFY(page.rows.size() <= 100);
        QVERIFY(page.total >= page.rows.size());
        QCOMPARE(page.current_page, 1);
        QVERIFY(page.kpis.total_stock_worth > 0);
        for (const StockBatch &row : page.rows) {
            QVERIFY(row.id > 0 && row.product_id > 0);
            QVERIFY(!stocklist::displayRow(row, false).quantityText.isEmpty());
        }

        // A product-name filter narrows the list to that product.
        const QString name = page.rows.first().product_name;
        // Filters on the first row's product name. Each result only has to contain it,
        // case-insensitively, so partial matches pass.
        query.filters.insert(QStringLiteral("product_name"), name);
        const ApiResult filtered = wait(inventory.list(query, &owner));
        QVERIFY(filtered.ok);
        const stocklist::Page narrow = stocklist::Page::fromJson(filtered.data.toObject());
        QVERIFY(!narrow.rows.isEmpty());
        QVERIFY(narrow.total <= page.total);
        for (const StockBatch &row : narrow.rows)
            QVERIFY2(row.product_name.contains(name, Qt::CaseInsensitive), qPrintable(row.product_name));
    }

    void sellableBatchesEarliestFirst() {
        StockBatchService batches(m_api.get());
        QObject owner;
        // Page 1, 200 per page, no search text, and valid_for_sale set to 1. Every row returned
        // must have positive stock.
        const ApiResult result = wait(batches.paginateStockBatches(
            1, 200, QString(), QVariantMap{{QStringLiteral("valid_for_sale"), 1}}, &owner));
        QVERIFY2(result.ok, qPrintable(result.failureText()));
        QList<StockBatch> rows;
        for (const QJsonValue &v : result.list())
            rows.append(StockBatch::fromJson(v.toObject()));
        QVERIFY(!rows.isEmpty());
        for (const StockBatch &b : rows)
            QVERIFY(b.current_quantity > 0);

        const QList<OfferedBatch> offered = batchpicking::offerForSale(rows, kNow.toMSecsSinceEpoch());
        // With only positive stock in the input, offerForSale must keep every row.
        QCOMPARE(offered.size(), rows.size());
        // Batches in date first, earliest expiry first; then the expired ones, in the same order.
        for (int i = 1; i < offered.size(); ++i) {
            // Once an expired batch appears, no in-date batch may follow it.
            QVERIFY(!offered[i - 1].expired || offered[i].expired);
            // Dates are compared only within the same group; where the in-date group meets the
            // expired group, the dates may go backwards.
            if (offered[i - 1].expired != offered[i].expired)
                continue;
            const auto a = batchpicking::parseExpiry(offered[i - 1].batch.expiry_date);
            const auto b = batchpicking::parseExpiry(offered[i].batch.expiry_date);
            // A batch without a readable expiry may follow anything, but a dated batch may only
            // follow a dated batch that is no later.
            QVERIFY(!b || (a && *a <= *b));
        }
        // The first batch carries the FIFO mark exactly when it is in date, so all-expired stock
        // has no FIFO pick.
        QCOMPARE(offered.first().is_fifo_priority, !offered.first().expired);
    }
};

QTEST_GUILESS_MAIN(TestStockDemo)
#include "tst_stockdemo.moc"
