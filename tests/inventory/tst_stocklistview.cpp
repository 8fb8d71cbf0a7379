// Proves the stock list screen against the demo server over loopback: the first page with the
// server's summary figures on the cards, the products view summing each product's batches, a
// filter that waits for its pause and then narrows the list on the server, the wholesale packs and
// loose units, the product link, the reorder level edit, and the failure texts when the server
// refuses. With VELMO_SCREENSHOT_DIR set it writes the list in English and Tamil as PNG files.
#include "core/api/apiclient.h"
#include "core/appservices.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "core/views/theme.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/dialogseams.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/dynamicformdialog.h"
#include "core/widgets/views/modalalert.h"
#include "demoserver.h"
#include "inventory/inventoryservice.h"
#include "inventory/stocklistcontroller.h"
#include "inventory/views/stocklistview.h"
#include "modelcheck.h"
#include "recordinghttpserver.h"
#include "wait.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

using namespace velmo::inventory;
using namespace velmo::widgets;
using velmo::core::ApiResult;

namespace {

// Writes a PNG only when VELMO_SCREENSHOT_DIR is set, so ordinary runs touch no files. A failed
// save is recorded through QVERIFY, which returns only from this helper, so the calling test goes
// on.
void screenshot(QWidget *widget, const QString &name) {
    const QString dir = qEnvironmentVariable("VELMO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Lets pending layout and paint events run so the grab shows the view's latest texts rather
    // than a half-laid-out frame.
    QCoreApplication::processEvents();
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name));
}

// A window of a usual size holding one view.
struct Window {
    QWidget widget;
    QVBoxLayout *layout;
    // The layout is parented to the widget, and zero margins let the single view fill the whole
    // window.
    Window()
        : layout(new QVBoxLayout(&widget)) {
        // A fixed size keeps every screenshot the same shape, whatever the screen.
        widget.resize(1366, 860);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Adding the view to the layout reparents it to the window's widget, so the view is deleted
    // when the Window goes out of scope at the end of each test function. The same pointer is
    // handed back for use.
    template <typename View>
    View *show(View *view) {
        layout->addWidget(view);
        widget.show();
        return view;
    }
};

// A file that cannot be opened, or that does not hold valid JSON, yields an empty object, so a
// missing table leaves that language with no entries instead of stopping the run.
QJsonObject readJson(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The shipped tables with the texts still waiting to be merged.
QJsonObject table(const QString &code) {
    // VELMO_I18N_DIR is fixed at build time. Keys already in the shipped table always win, and a
    // pending file only fills keys still missing.
    const QString dir = QStringLiteral(VELMO_I18N_DIR);
    QJsonObject merged = readJson(dir + QLatin1Char('/') + code + QStringLiteral(".json"));
    const QDir pendingDir(dir + QStringLiteral("/pending"));
    for (const QString &file : pendingDir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        // Each pending file is an object keyed by language code; a file without an entry for this
        // code adds nothing.
        const QJsonObject pending = readJson(pendingDir.filePath(file)).value(code).toObject();
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (!merged.contains(it.key()))
                merged.insert(it.key(), it.value());
        }
    }
    return merged;
}

// Returns an empty string when no label has that object name, so a renamed card fails the
// comparison instead of crashing on a null pointer.
QString cardText(QWidget *view, const char *name) {
    auto *label = view->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

} // namespace

// One demo server, login and set of services are built once in initTestCase and shared by every
// test function, while each test builds its own Window and view.
class TestStockListView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so each service goes before the objects it was
    // handed pointers to in initTestCase, and the server goes before the temporary directory that
    // holds its data file.
    velmo::demo::DemoServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<velmo::core::ApiClient> m_api;
    std::unique_ptr<velmo::core::LocalStorageService> m_storage;
    velmo::core::MemorySecretStore m_secrets;
    std::unique_ptr<velmo::core::AuthService> m_auth;
    std::unique_ptr<InventoryService> m_inventory;
    std::unique_ptr<velmo::core::LanguageService> m_language;

    // Every request made directly by this class waits at most 15 seconds.
    ApiResult wait(velmo::core::ApiRequest *request) { return velmo::test::resultOf(request, 15000); }

    // Asks the server for the same list the screen loads, without any view involved, so the screen
    // can be checked against it. A page size of 100 matches the page size the view is expected to
    // use.
    stocklist::Page serverPage(const QVariantMap &filters = {}) {
        QObject owner;
        velmo::core::ListQuery query;
        query.perPage = 100;
        for (auto it = filters.begin(); it != filters.end(); ++it)
            query.filters.insert(it.key(), it.value());
        // The request gets a local owner that lives only until this call returns.
        const ApiResult result = wait(m_inventory->list(query, &owner));
        return stocklist::Page::fromJson(result.data.toObject());
    }

    // Works in the company of the given operation mode until the end of the test.
    bool useCompany(const QString &mode) {
        // Picks the first company whose operation_mode matches. Both the branch and the company id
        // go on the shared auth service, so every view built afterwards in the same test function
        // loads that company's stock.
        QObject owner;
        const ApiResult companies = wait(m_api->get(QStringLiteral("/companies"), QUrlQuery(), &owner));
        for (const QJsonValue &value : companies.data.toArray()) {
            const QJsonObject company = value.toObject();
            if (company.value(QStringLiteral("operation_mode")).toString() == mode) {
                m_auth->setBranch(company);
                m_auth->setCompanyId(company.value(QStringLiteral("id")).toInteger());
                return true;
            }
        }
        // No company in that mode; init turns this into a failure.
        return false;
    }

    StockListView *waitForRows(Window &window, InventoryService *service) {
        // The model is handed to checkModel straight after construction, before any rows have
        // arrived.
        auto *view = window.show(new StockListView(service, m_auth.get()));
        velmo::test::checkModel(view->table()->model());
        // Returns null when no row shows within 15 seconds, and every caller stops on that with
        // QVERIFY.
        if (!velmo::test::waitFor([view] { return view->table()->model()->rowCount() > 0; }, 15000))
            return nullptr;
        return view;
    }

private Q_SLOTS:
    // The order matters here. The server must be running before the client gets its address. The
    // auth service must exist before the credentials provider captures it. The language tables
    // must be set before the instance is published. Login comes last because it needs all of
    // these.
    void initTestCase() {
        qRegisterMetaType<ApiResult>();
        velmo::core::theme::apply(*qApp);
        velmo::demo::DemoServerOptions options;
        options.dataFile = m_dir.filePath(QStringLiteral("demo.sqlite"));
        // 300 products give the first page of 100 enough rows for the grouping and part-pack
        // checks below.
        options.products = 300;
        QString error;
        QVERIFY2(m_server.start(options, &error), qPrintable(error));
        m_api = std::make_unique<velmo::core::ApiClient>(m_server.apiUrl().toString(), &m_network);
        m_storage =
            std::make_unique<velmo::core::LocalStorageService>(m_dir.filePath(QStringLiteral("state.ini")));
        m_auth = std::make_unique<velmo::core::AuthService>(m_api.get(), m_storage.get(), &m_secrets);
        // The lambda keeps a raw pointer, which stays valid because m_auth lives as long as the
        // test object.
        m_api->setCredentialsProvider([a = m_auth.get()] { return a->credentials(); });
        m_inventory = std::make_unique<InventoryService>(m_api.get());
        m_language = std::make_unique<velmo::core::LanguageService>(m_storage.get());
        m_language->setTable(QStringLiteral("en"), table(QStringLiteral("en")));
        m_language->setTable(QStringLiteral("ta"), table(QStringLiteral("ta")));
        // English is the active language by default; only rowsAndCards switches to Tamil, and it
        // switches back.
        m_language->setLanguage(QStringLiteral("en"));
        velmo::core::LanguageService::setInstance(m_language.get());
        velmo::core::services().api = m_api.get(); // the report dialog asks through it
        QObject owner;
        const ApiResult login =
            wait(m_auth->login({{QStringLiteral("login_value"), QStringLiteral("owner")},
                                {QStringLiteral("password"), QStringLiteral("Owner@123")}},
                               &owner));
        QVERIFY2(login.success(), qPrintable(login.failureText()));
    }

    // Runs before every test function, so a company switch made by one test never reaches the
    // next.
    void init() { QVERIFY(useCompany(QStringLiteral("retail"))); }

    // Clears the global pointers before the members they point at are destroyed.
    void cleanupTestCase() {
        velmo::core::services().api = nullptr;
        velmo::core::LanguageService::setInstance(nullptr);
    }

    // The amounts use the Indian grouping, with three digits and then pairs, always with two
    // decimals. For example, 12345678.9 becomes 1,23,45,678 plus .90. A loss puts the minus sign
    // before the rupee sign, and NaN is shown as zero.
    void rupeeText_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("₹0.00");
        QTest::newRow("hundreds") << 999.5 << QStringLiteral("₹999.50");
        QTest::newRow("thousands") << 1234.5 << QStringLiteral("₹1,234.50");
        QTest::newRow("lakh") << 123456.78 << QStringLiteral("₹1,23,456.78");
        QTest::newRow("crore") << 12345678.9 << QStringLiteral("₹1,23,45,678.90");
        QTest::newRow("loss") << -2500.0 << QStringLiteral("-₹2,500.00");
        QTest::newRow("not a number") << std::nan("") << QStringLiteral("₹0.00");
    }

    void rupeeText() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        // rupeeText is called as a static function, so these rows need neither the server nor a
        // view.
        QCOMPARE(StockListController::rupeeText(amount), text);
    }

    void rowsAndCards() {
        // The server's own page is fetched first, so it serves as the expected value for
        // everything the view shows.
        const stocklist::Page expected = serverPage();
        QVERIFY(expected.total > 0);
        Window window;
        StockListView *view = waitForRows(window, m_inventory.get());
        QVERIFY(view);
        BaseTable *table = view->table();
        QCOMPARE(table->model()->rowCount(), int(expected.rows.size()));
        QCOMPARE(table->paging().total, expected.total);
        // The view asks for 100 rows per page, the same size serverPage uses, which is why the row
        // counts can match.
        QCOMPARE(table->paging().pageSize, 100);
        // The cards carry the server's own figures.
        QCOMPARE(cardText(view, "kpiTotalStockWorth"),
                 StockListController::rupeeText(expected.kpis.total_stock_worth));
        QCOMPARE(cardText(view, "kpiPotentialMargin"),
                 StockListController::rupeeText(expected.kpis.potential_profit_margin));
        QCOMPARE(cardText(view, "kpiNearExpiryWorth"),
                 StockListController::rupeeText(expected.kpis.near_expiry_worth));
        // The low-stock card shows a plain count, not a rupee amount.
        QCOMPARE(cardText(view, "kpiLowStockItems"), QString::number(qint64(expected.kpis.low_stock_count)));
        QVERIFY(cardText(view, "kpiTotalStockWorth").startsWith(QStringLiteral("₹")));
        // The retail list prices at MRP and shows every batch.
        QCOMPARE(table->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("MRP Info"));
        QVERIFY(!table->view()->isColumnHidden(1));
        const QJsonObject first = table->model()->row(0);
        // The first row keeps the server's order.
        QCOMPARE(first.value(QStringLiteral("id")).toInteger(), expected.rows.first().id);
        QVERIFY(first.value(QStringLiteral("price_text")).toString().startsWith(QStringLiteral("₹")));
        QVERIFY(!first.value(QStringLiteral("quantity_text")).toString().isEmpty());
        screenshot(&window.widget, QStringLiteral("stock-list-en.png"));

        // Only a view built after the switch is checked for its Tamil header. The inner scope
        // destroys the Tamil window before English is restored, and English must be restored
        // because later tests compare English texts.
        m_language->setLanguage(QStringLiteral("ta"));
        {
            Window tamil;
            StockListView *tamilView = waitForRows(tamil, m_inventory.get());
            QVERIFY(tamilView);
            QCOMPARE(tamilView->table()->model()->headerData(3, Qt::Horizontal).toString(),
                     QStringLiteral("அளவு விவரம்"));
            screenshot(&tamil.widget, QStringLiteral("stock-list-ta.png"));
        }
        m_language->setLanguage(QStringLiteral("en"));
    }

    // Sums current_quantity per product_id over the batch rows of the first page. For example,
    // batches of 10 and 5 for one product must become a single row showing 15.
    void productsView() {
        Window window;
        StockListView *view = waitForRows(window, m_inventory.get());
        QVERIFY(view);
        BaseTable *table = view->table();
        const QVector<QJsonObject> batches = table->model()->rows();
        QHash<qint64, double> sums;
        for (const QJsonObject &row : batches)
            sums[row.value(QStringLiteral("product_id")).toInteger()] +=
                row.value(QStringLiteral("current_quantity")).toDouble();
        // Without at least one product holding two batches, the grouped view would match the batch
        // view and prove nothing.
        QVERIFY2(sums.size() < batches.size(), "the first page should hold some product twice");

        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("viewProducts")), Qt::LeftButton);
        // The row count is checked right after the click, without waiting, so the products view
        // has to be built from rows already loaded and not from a new server call.
        QCOMPARE(table->model()->rowCount(), int(sums.size()));
        QVERIFY(table->view()->isColumnHidden(1)); // no batch, expiry or supplier in the summary
        for (const QJsonObject &row : table->model()->rows()) {
            const qint64 product = row.value(QStringLiteral("product_id")).toInteger();
            QCOMPARE(row.value(QStringLiteral("current_quantity")).toDouble(), sums.value(product));
        }
        screenshot(&window.widget, QStringLiteral("stock-list-products-en.png"));

        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("viewBatches")), Qt::LeftButton);
        // Switching back restores the batch rows, again without waiting.
        QCOMPARE(table->model()->rowCount(), int(batches.size()));
        QVERIFY(!table->view()->isColumnHidden(1));
    }

    void filterWaitsThenNarrowsOnTheServer() {
        Window window;
        StockListView *view = waitForRows(window, m_inventory.get());
        QVERIFY(view);
        BaseTable *table = view->table();
        StockListController *controller = view->controller();
        // This timer is the pause the filter waits for; flush below makes that pause end at once
        // instead of waiting a second.
        QTimer *pause = controller->query()->debounceTimer();
        QStringList sent; // the address of every list call the screen makes from here on
        // The controller is the connection's context, so the connection ends when the controller
        // is destroyed along with the view.
        connect(controller, &StockListController::loadStarted, controller,
                [&sent](velmo::core::ApiRequest *request) { sent << QUrl(request->url()).query(); });
        // The unfiltered total is kept so the narrowing, and the return to it after Clear, can be
        // measured.
        const int everything = table->paging().total;
        const QString name = table->model()->row(0).value(QStringLiteral("product_name")).toString();
        // The name needs more than two letters so that its first two letters fall below the search
        // length while the whole name does not.
        QVERIFY(name.size() >= 4);
        auto *edit = view->findChild<QLineEdit *>(QStringLiteral("filter_product_name"));
        QVERIFY(edit);

        // Two letters are not a search: even once the pause is over, nothing is asked.
        QTest::keyClicks(edit, name.left(2));
        QVERIFY(!controller->isLoading());
        // Because nothing is sent even after a forced flush, the two-letter rule is applied by the
        // query itself and not just by the timer.
        controller->query()->flush(); // the pause is over
        QVERIFY(sent.isEmpty());
        QVERIFY(!controller->isLoading());

        // The whole name starts the pause; nothing goes out before it ends.
        edit->setText(name);
        QCOMPARE(pause->interval(), 1000);
        QVERIFY(pause->isActive());
        QVERIFY(!controller->isLoading());
        QVERIFY(sent.isEmpty());
        controller->query()->flush();
        // The test first waits for the smaller total to arrive and then for loading to end, so the
        // comparison below reads the finished result.
        QTRY_VERIFY_WITH_TIMEOUT(table->paging().total < everything, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isLoading(), 15000);
        // The total must match a direct server request with the same filter, and every row must
        // contain the name in any letter case.
        QCOMPARE(table->paging().total, serverPage({{QStringLiteral("product_name"), name}}).total);
        for (const QJsonObject &row : table->model()->rows())
            QVERIFY2(row.value(QStringLiteral("product_name")).toString().contains(name, Qt::CaseInsensitive),
                     qPrintable(row.value(QStringLiteral("product_name")).toString()));
        // Any new filter puts the list back on its first page.
        QCOMPARE(controller->page(), 1);

        // Exactly one list call went out: the two-letter text added none, and the timer firing
        // together with flush did not send twice.
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.last().contains(QStringLiteral("filters[product_name]=")), qPrintable(sent.last()));

        // A schedule waits for the pause too and is sent in capitals; "Clear" removes every filter
        // and reloads everything at once.
        controller->query()->applyFilter(QStringLiteral("h1"), QStringLiteral("drug_schedule"));
        QVERIFY(pause->isActive());
        QCOMPARE(sent.size(), 1);
        controller->query()->flush();
        // flush sends the request at once, because the count changes with no wait in between.
        QCOMPARE(sent.size(), 2);
        QVERIFY2(sent.last().contains(QStringLiteral("filters[drug_schedule]=H1")), qPrintable(sent.last()));
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isLoading(), 15000);
        // Clear empties the filter map and the edit box, stops any pending pause, and sends an
        // unfiltered call at once, as the immediate count of 3 shows.
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("clearFilters")), Qt::LeftButton);
        QVERIFY(controller->query()->query().filters.isEmpty());
        QVERIFY(edit->text().isEmpty());
        QVERIFY(!pause->isActive());
        QCOMPARE(sent.size(), 3);
        QVERIFY2(!sent.last().contains(QStringLiteral("filters")), qPrintable(sent.last()));
        QTRY_COMPARE_WITH_TIMEOUT(table->paging().total, everything, 15000);
    }

    void wholesalePacksAndLooseUnits() {
        // This company switch lasts only for this test, because init selects retail again before
        // the next one.
        QVERIFY(useCompany(QStringLiteral("wholesale")));
        Window window;
        StockListView *view = waitForRows(window, m_inventory.get());
        QVERIFY(view);
        BaseTable *table = view->table();
        QCOMPARE(table->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("PTR Info"));
        // Rows whose base unit is a measure, or whose pack type is one of these containers, are
        // skipped for the quantity format and checked only for price.
        static const QStringList measured{QStringLiteral("ml"), QStringLiteral("gm"), QStringLiteral("mg"),
                                          QStringLiteral("l"),  QStringLiteral("kg"), QStringLiteral("mcg"),
                                          QStringLiteral("g")};
        static const QStringList containers{
            QStringLiteral("bottle"), QStringLiteral("tube"),    QStringLiteral("jar"),
            QStringLiteral("vial"),   QStringLiteral("ampoule"), QStringLiteral("piece"),
            QStringLiteral("tin"),    QStringLiteral("sachet"),  QStringLiteral("inhaler"),
            QStringLiteral("spray"),  QStringLiteral("drops"),   QStringLiteral("pack"),
            QStringLiteral("syringe")};
        int loose = 0;
        for (const QJsonObject &row : table->model()->rows()) {
            const double q = row.value(QStringLiteral("current_quantity")).toDouble();
            const double size = row.value(QStringLiteral("pack_size")).toDouble();
            const QString packType = row.value(QStringLiteral("pack_type")).toString();
            const QString baseUnit = row.value(QStringLiteral("base_unit")).toString();
            // The pack label is the purchased unit, or the pack type when that is empty, cut to
            // three capitals. For example, "strip" becomes STR.
            QString label = row.value(QStringLiteral("purchased_unit")).toString();
            if (label.isEmpty())
                label = packType;
            const QString pack = label.left(3).toUpper();
            // The price to retailer is kept per base unit and shown per pack.
            const double perPack = std::round(row.value(QStringLiteral("ptr_per_unit")).toDouble() *
                                              (size > 0 ? size : 1) * 100) /
                                   100;
            QCOMPARE(row.value(QStringLiteral("price_text")).toString(),
                     QStringLiteral("₹%1 / %2").arg(QString::number(perPack, 'f', 2), pack));
            // Only packs larger than one unit and stock that is not negative get the "packs +
            // loose units" form.
            if (size <= 1 || q < 0 || containers.contains(packType.toLower()) ||
                measured.contains(baseUnit.toLower()))
                continue;
            // With 25 units in packs of 10 and a base unit of "tablet", there are 2 whole packs
            // and 5 loose units, so the text is "2 STR + 5 TAB". With 20 units there is no
            // remainder, so the text is just "2 STR".
            const qint64 packs = qint64(std::floor(q / size));
            const qint64 rest = qint64(std::fmod(q, size));
            QString expected = QStringLiteral("%1 %2").arg(packs).arg(pack);
            if (rest != 0) {
                expected += QStringLiteral(" + %1 %2").arg(rest).arg(baseUnit.left(3).toUpper());
                ++loose;
            }
            QCOMPARE(row.value(QStringLiteral("quantity_text")).toString(), expected);
        }
        // At least one row must take the remainder branch, or the "+" format went unchecked.
        QVERIFY2(loose > 0, "the wholesaler should hold a part-used pack");
        screenshot(&window.widget, QStringLiteral("stock-list-wholesale-en.png"));
    }

    void productLinkAndReorderLevel() {
        Window window;
        StockListView *view = waitForRows(window, m_inventory.get());
        QVERIFY(view);
        BaseTable *table = view->table();
        // The spy counts navigateRequested signals from here on, so each later check can see how
        // many navigations have happened.
        QSignalSpy navigated(view, &StockListView::navigateRequested);
        const QJsonObject first = table->model()->row(0);

        // Enter on a row opens its product.
        table->view()->setFocus();
        table->view()->setCurrentIndex(table->view()->model()->index(0, 0));
        QTest::keyClick(table->view(), Qt::Key_Return);
        QCOMPARE(navigated.size(), 1);
        // The link uses the row's product_id, not the stock row's own id.
        QCOMPARE(navigated.first().first().toString(),
                 QStringLiteral("/dashboard/products/view/%1")
                     .arg(first.value(QStringLiteral("product_id")).toInteger()));

        // A row without a product says so instead of opening nothing.
        QJsonObject orphan = first;
        // A copy with product_id 0 stands for a row without a product; the count below stays at 1
        // because no navigation happens.
        orphan.insert(QStringLiteral("product_id"), 0);
        view->openRow(orphan);
        QCOMPARE(navigated.size(), 1);
        QCOMPARE(table->alert()->alert().title, QStringLiteral("Product not found"));
        QCOMPARE(table->alert()->alert().description,
                 QStringLiteral("Unable to open product details for this stock row."));
        // Closing the alert keeps its text from carrying over into later checks.
        table->alert()->close();

        // F2 edits the reorder level; saving reaches the server and the list reloads.
        QTest::keyClick(table->view(), Qt::Key_F2);
        DynamicFormDialog *dialog = nullptr;
        // The dialog may appear only after the event loop turns, hence the retrying check.
        QTRY_VERIFY((dialog = view->findChild<DynamicFormDialog *>()) != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Reorder Level"));
        DynamicForm *form = dialog->form();
        // The product name and the stock quantity are shown but cannot be edited; only the reorder
        // level changes.
        QVERIFY(!form->control(QStringLiteral("product_name"))->isEnabled());
        QVERIFY(!form->control(QStringLiteral("current_quantity"))->isEnabled());
        form->setValues({{QStringLiteral("reorder_level"), 37}}, true);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        const qint64 id = first.value(QStringLiteral("id")).toInteger();
        // Waits for the reloaded row 0 to show the new level. The check then reads the stock
        // record back from the server by its own id, to prove the change was saved and was not
        // only shown on screen.
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->row(0).value(QStringLiteral("reorder_level")).toDouble(),
                                  37.0, 15000);
        QObject owner;
        const ApiResult saved =
            wait(m_api->get(QStringLiteral("/inventory/list/%1").arg(id), QUrlQuery(), &owner));
        QCOMPARE(saved.data.toObject().value(QStringLiteral("reorder_level")).toDouble(), 37.0);
    }

    void menus() {
        Window window;
        StockListView *view = waitForRows(window, m_inventory.get());
        QVERIFY(view);
        QSignalSpy navigated(view, &StockListView::navigateRequested);
        QStringList add;
        for (QAction *action : view->addStockMenu()->actions())
            add << action->text();
        // The order of the add-stock actions is checked exactly, because the triggers below pick
        // them by position.
        QCOMPARE(add, (QStringList{QStringLiteral("With Supplier Invoice"),
                                   QStringLiteral("Quick Inventory Add")}));
        view->addStockMenu()->actions().at(0)->trigger();
        view->addStockMenu()->actions().at(1)->trigger();
        QCOMPARE(navigated.size(), 2);
        // Each add-stock route carries a percent-encoded returnUrl that leads back to the full
        // inventory list.
        QCOMPARE(navigated.at(0).first().toString(),
                 QStringLiteral(
                     "/dashboard/stock-entry-hub/stock-entry?returnUrl=%2Fdashboard%2Finventory%2Fall"));
        QCOMPARE(navigated.at(1).first().toString(),
                 QStringLiteral(
                     "/dashboard/inventory/stock-adjustment/add?returnUrl=%2Fdashboard%2Finventory%2Fall"));
        QStringList report;
        for (QAction *action : view->reportMenu()->actions())
            report << action->text();
        QVERIFY(report.contains(QStringLiteral("Current Stock CSV")));
        QVERIFY(report.contains(QStringLiteral("Expired Stock CSV")));

        // "Current Stock CSV" saves the server's file under the day's name.
        QString suggested;
        const QString target = m_dir.filePath(QStringLiteral("current.csv"));
        // The save dialog is replaced by a function that records the suggested file name and
        // answers with a path in the temporary directory.
        DialogSeams::setSaveFile([&suggested, target](QWidget *, const QString &, const QString &name,
                                                      const QString &, DialogSeams::PathAnswer answer) {
            suggested = name;
            answer(target);
        });
        view->reportMenu()->actions().at(0)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target), 15000);
        // The seams are reset before the checks below, so a failing check cannot return while the
        // replacement is still in place.
        DialogSeams::resetAll();
        // Only the prefix and the extension are checked; the part in between is left alone.
        QVERIFY2(suggested.startsWith(QLatin1String("stock_report_all_")) &&
                     suggested.endsWith(QLatin1String(".csv")),
                 qPrintable(suggested));
        QFile csv(target);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QVERIFY(lines.first().startsWith("product_name,"));
        // Splitting on newlines leaves an empty last piece after the final line end. So with 300
        // rows there are 302 pieces, and subtracting 2 leaves the row count.
        QCOMPARE(lines.size() - 2, serverPage().total); // a header, the rows, and the final line end

        // The server report follows the view: batches, or the stock of each product.
        auto *batchReport = view->reportMenu()->findChild<QAction *>(QStringLiteral("stockBatchReport"));
        auto *listReport = view->reportMenu()->findChild<QAction *>(QStringLiteral("stockListReport"));
        QVERIFY(batchReport && listReport);
        // In the batch view only the batch report action is visible; switching to the products
        // view swaps the two.
        QVERIFY(batchReport->isVisible() && !listReport->isVisible());
        batchReport->trigger();
        QDialog *dialog = nullptr;
        // The dialog is found by its object name and may appear after the event loop turns.
        QTRY_VERIFY((dialog = view->findChild<QDialog *>(QStringLiteral("reportDialog"))) != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Generate Stock Batch Report"));
        dialog->close();
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("viewProducts")), Qt::LeftButton);
        QVERIFY(!batchReport->isVisible() && listReport->isVisible());
    }

    void failureTexts() {
        // Every request to this server gets status 500 with a JSON body whose message should reach
        // the alert.
        velmo::test::RecordingHttpServer failing;
        QVERIFY(failing.listen());
        failing.setFallback([](const velmo::test::RecordingHttpServer::Request &) {
            velmo::test::RecordingHttpServer::Response response;
            response.status = 500;
            response.body = R"({"success":false,"message":"Stock ledger is being rebuilt"})";
            return response;
        });
        // A separate client and service point at the failing server but reuse the logged-in
        // credentials. They are declared before the Window, so the view is destroyed before the
        // service and client it uses.
        velmo::core::ApiClient api(failing.apiUrl(), &m_network);
        api.setCredentialsProvider([a = m_auth.get()] { return a->credentials(); });
        InventoryService service(&api);
        Window window;
        // The view is built directly instead of through waitForRows, because no row will ever
        // arrive.
        auto *view = window.show(new StockListView(&service, m_auth.get()));
        BaseTable *table = view->table();
        QTRY_COMPARE_WITH_TIMEOUT(table->alert()->alert().title, QStringLiteral("Failed to load stocks"),
                                  15000);
        QCOMPARE(table->alert()->alert().description, QStringLiteral("Stock ledger is being rebuilt"));
        // The load failure shows the server's message and closes by itself after 5 seconds. The
        // table stays empty and the card shows "-" instead of an amount.
        QCOMPARE(table->alert()->alert().autoDismissSeconds, 5);
        QCOMPARE(table->model()->rowCount(), 0);
        QCOMPARE(cardText(view, "kpiTotalStockWorth"), QStringLiteral("-"));
        screenshot(&window.widget, QStringLiteral("stock-list-failed-en.png"));
        table->alert()->close();

        // A filter search that fails says so in its own words.
        view->controller()->query()->applyFilter(QStringLiteral("Cipla"), QStringLiteral("manufacturer"));
        view->controller()->query()->flush();
        QTRY_COMPARE_WITH_TIMEOUT(table->alert()->alert().title, QStringLiteral("Search failed"), 15000);
        QCOMPARE(table->alert()->alert().description, QStringLiteral("Stock ledger is being rebuilt"));
    }
};

// QTEST_MAIN supplies main and the application object that the widgets need.
QTEST_MAIN(TestStockListView)
#include "tst_stocklistview.moc"
