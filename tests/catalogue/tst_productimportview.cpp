// The products import/export page and the product list's "Report" against the demo server: a file
// is read and checked on screen, the ready lines are stored in one call, refused lines are marked,
// the template downloads, and "Report" opens the product report dialog.
#include "catalogue/productservice.h"
#include "catalogue/views/productimportexportview.h"
#include "catalogue/views/productlistview.h"
#include "core/api/apiclient.h"
#include "core/appservices.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "core/views/theme.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/dialogseams.h"
#include "demoserver.h"
#include "reporting/views/reportdialog.h"
#include "wait.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmo::catalogue;
using velmo::core::ApiResult;
using velmo::widgets::DialogSeams;

namespace {

// Renders a widget to PNG when VELMO_SHOTS names a folder (for looking at it, not for checking).
void shot(QWidget *widget, const char *name) {
    // An empty or unset variable turns every call into a no-op, so normal runs write no files.
    const QString dir = qEnvironmentVariable("VELMO_SHOTS");
    if (dir.isEmpty())
        return;
    // Pending layout and paint events are processed first, so the grab shows the widget as laid
    // out.
    QCoreApplication::processEvents();
    widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

// English or Tamil for the screenshots: the merged tables with the texts still waiting to be merged.
void useLanguage(const QString &code) {
    // Static, so the service outlives each call and every view that uses it through the global
    // instance.
    static velmo::core::LanguageService service(nullptr);
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    };
    // Pending entries are inserted after the merged table is read, so a pending text replaces a
    // merged text under the same key.
    const QJsonObject pending = read(QStringLiteral(VELMO_SOURCE_DIR "/assets/i18n/pending/report.json"));
    for (const char *language : {"en", "ta"}) {
        QJsonObject table = read(QStringLiteral(VELMO_SOURCE_DIR "/assets/i18n/") + QLatin1String(language) +
                                 QStringLiteral(".json"));
        const QJsonObject waiting = pending.value(QLatin1String(language)).toObject();
        for (auto it = waiting.begin(); it != waiting.end(); ++it)
            table.insert(it.key(), it.value());
        service.setTable(QLatin1String(language), table);
    }
    velmo::core::LanguageService::setInstance(&service);
    service.setLanguage(code);
}

} // namespace

// Signs in through AuthService, so the client's credentials come from it. It also fills the global
// services registry that the views read, which cleanupTestCase clears again. The demo server
// starts with 60 products.
class TestProductImportView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    velmo::demo::DemoServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<velmo::core::ApiClient> m_api;
    std::unique_ptr<velmo::core::LocalStorageService> m_storage;
    velmo::core::MemorySecretStore m_secrets;
    std::unique_ptr<velmo::core::AuthService> m_auth;
    std::unique_ptr<ProductService> m_products;

    // Returns an empty path if the file cannot be opened or fully written, and the view then
    // refuses that path.
    QString writeFile(const char *name, const QByteArray &bytes) {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

private Q_SLOTS:
    // The theme is applied to the application before any widget is built, so screenshots use the
    // application style.
    void initTestCase() {
        qRegisterMetaType<ApiResult>();
        velmo::core::theme::apply(*qApp);
        velmo::demo::DemoServerOptions options;
        options.products = 60;
        QString error;
        QVERIFY2(m_server.start(options, &error), qPrintable(error));
        m_api = std::make_unique<velmo::core::ApiClient>(m_server.apiUrl().toString(), &m_network);
        m_storage =
            std::make_unique<velmo::core::LocalStorageService>(m_dir.filePath(QStringLiteral("state.ini")));
        m_auth = std::make_unique<velmo::core::AuthService>(m_api.get(), m_storage.get(), &m_secrets);
        m_api->setCredentialsProvider([a = m_auth.get()] { return a->credentials(); });
        m_products = std::make_unique<ProductService>(m_api.get(), m_auth.get());
        // The login answer arrives as a signal. The flag is set from it and polled for up to 10
        // seconds.
        bool signedIn = false;
        QObject owner;
        auto *request = m_auth->login({{QStringLiteral("login_value"), QStringLiteral("owner")},
                                       {QStringLiteral("password"), QStringLiteral("Owner@123")}},
                                      &owner);
        QObject::connect(request, &velmo::core::ApiRequest::finished, &owner,
                         [&signedIn](const ApiResult &r) { signedIn = r.success(); });
        QVERIFY(velmo::test::waitFor([&] { return signedIn; }, 10000));
        velmo::core::services().api = m_api.get();
        velmo::core::services().auth = m_auth.get();
    }

    // Resets any faked file dialog after each test, so a fake installed for one slot cannot answer
    // in the next.
    void cleanup() { DialogSeams::resetAll(); }

    void cleanupTestCase() {
        velmo::core::services().api = nullptr;
        velmo::core::services().auth = nullptr;
    }

    // Three lines plus a Colour column. The middle line lacks its manufacturer, so the preview
    // should show 2 ready lines and 1 problem, and the Colour column should be named as ignored.
    void importStoresReadyLinesAndMarksTheRest() {
        // Line 3 lacks its manufacturer; line 5 repeats line 2's name, which the server may accept or refuse.
        const QString path =
            writeFile("products.csv",
                      "Product Name,Generic Name,Manufacturer,Pack Type,Pack Size,Base Unit,GST %,Colour\n"
                      "Velmocet 500,Paracetamol,Velmo Remedies,Strip,10,Tablet,12,red\n"
                      "Nameless,Cetirizine,,Strip,10,Tablet,12,blue\n"
                      "Velmo Cough Syrup,Dextromethorphan,Velmo Remedies,Bottle,100,ml,18,green\n");
        QWidget window;
        window.resize(1280, 800);
        auto *view = new ProductImportExportView(m_products.get(), m_auth.get(), &window);
        view->resize(window.size());
        window.show();
        // With no file loaded, there is nothing to import.
        QVERIFY(!view->importButton()->isEnabled());
        window.activateWindow();
        // The window must be active before the Alt+O and Ctrl+S shortcuts can reach the view.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->setFocus();
        shot(&window, "product-import-empty.png");

        QSignalSpy ready(view, &ProductImportExportView::planReady);
        // The open-file dialog is replaced with one that immediately answers with the written
        // path.
        DialogSeams::setOpenFile([path](QWidget *, const QString &, const QString &,
                                        DialogSeams::PathAnswer answer) { answer(path); });
        QTest::keyClick(view, Qt::Key_O, Qt::AltModifier);
        QVERIFY(ready.wait(10000));
        QCOMPARE(view->preview()->rowCount(), 3);
        QCOMPARE(view->summary()->text(), QStringLiteral("3 lines read: 2 ready, 1 with problems."));
        // Column 6 holds each line's status and column 4 the normalised base unit ("ml" becomes
        // ML).
        QCOMPARE(view->preview()->item(1, 6)->text(), QStringLiteral("Manufacturer is missing."));
        QCOMPARE(view->preview()->item(2, 4)->text(), QStringLiteral("ML"));
        QVERIFY(view->findChild<QLabel *>(QStringLiteral("importStatus"))
                    ->text()
                    .contains(QStringLiteral("Colour")));
        QVERIFY(view->importButton()->isEnabled());
        QCOMPARE(view->importButton()->text(), QStringLiteral("Import 2 Products"));
        shot(&window, "product-import-preview.png");

        QSignalSpy imported(view, &ProductImportExportView::imported);
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(imported.wait(15000));
        // The imported signal carries the number stored, which is the two ready lines.
        QCOMPARE(imported.first().first().toInt(), 2);
        QCOMPARE(view->preview()->item(0, 6)->text(), QStringLiteral("Saved"));
        // After saving, the button is disabled again, so the same lines cannot be sent twice.
        QVERIFY(!view->importButton()->isEnabled());
        shot(&window, "product-import-done.png");

        // The stored product is the tenant's own, with the save rules applied.
        QObject owner;
        // The spy watches the request's own finished signal, and its first argument is the
        // ApiResult.
        QSignalSpy found(m_products->paginateProducts(1, 10, QStringLiteral("Velmo Cough Syrup"), {}, &owner),
                         &velmo::core::ApiRequest::finished);
        QVERIFY(found.wait(10000));
        const QJsonArray rows = found.first().first().value<ApiResult>().list();
        QCOMPARE(rows.size(), 1);
        const QJsonObject product = rows.first().toObject();
        QCOMPARE(product.value(QStringLiteral("base_unit")).toString(), QStringLiteral("ML"));
        QCOMPARE(product.value(QStringLiteral("pack_type")).toString(), QStringLiteral("BOTTLE"));
        QCOMPARE(product.value(QStringLiteral("gst_percent")).toDouble(), 18.0);
        // The imported product must belong to the tenant, not be shared.
        QCOMPARE(product.value(QStringLiteral("is_global")).toBool(), false);
    }

    // Runs only when screenshots are requested. It renders the import page empty and with a
    // preview in English and Tamil.
    void screens() {
        if (qEnvironmentVariableIsEmpty("VELMO_SHOTS"))
            QSKIP("set VELMO_SHOTS to a folder to render the import page");
        const QString path =
            writeFile("shots.csv", "Product Name,Manufacturer,Pack Type,Pack Size,Base Unit,GST %,Rack\n"
                                   "Amoxycillin 500,Velmo Remedies,Strip,10,Capsule,12,A1\n"
                                   "Cetirizine 10,,Strip,10,Tablet,12,A2\n"
                                   "Velmo ORS,Velmo Remedies,Sachet,1,Sachet,5,B4\n"
                                   "Betadine,Win Medicare,Bottle,0,ml,18,C3\n");
        // Each language gets a fresh window, which is destroyed at the end of its iteration.
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ta")}) {
            useLanguage(language);
            QWidget window;
            window.resize(1280, 800);
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *view = new ProductImportExportView(m_products.get(), m_auth.get(), &window);
            layout->addWidget(view);
            window.show();
            shot(&window, qPrintable(QStringLiteral("product-import-export-empty-%1.png").arg(language)));
            QSignalSpy ready(view, &ProductImportExportView::planReady);
            view->loadFile(path);
            QVERIFY(ready.wait(10000));
            shot(&window, qPrintable(QStringLiteral("product-import-export-preview-%1.png").arg(language)));
        }
        // Clears the global language instance so later slots run without the screenshot tables.
        velmo::core::LanguageService::setInstance(nullptr);
    }

    // The .xlsx file is never created. Its refusal shows in the status label right after loadFile
    // returns, with no planReady wait.
    void aFileThatIsNotCsvOrLacksColumnsIsRefused() {
        ProductImportExportView view(m_products.get(), m_auth.get());
        auto *status = view.findChild<QLabel *>(QStringLiteral("importStatus"));
        view.loadFile(m_dir.filePath(QStringLiteral("catalogue.xlsx")));
        QCOMPARE(status->text(), QStringLiteral("Please select a valid CSV file."));

        QSignalSpy ready(&view, &ProductImportExportView::planReady);
        // A file with columns missing still emits planReady. The missing columns are then listed
        // in the status label and the import button stays disabled.
        view.loadFile(writeFile("short.csv", "Product Name,Pack Type\nA,Strip\n"));
        QVERIFY(ready.wait(10000));
        QCOMPARE(
            status->text(),
            QStringLiteral("The file lacks required columns: Manufacturer, Pack Size, Base Unit, GST %."));
        QVERIFY(!view.importButton()->isEnabled());
    }

    // The save dialog is faked to record the suggested name and write into the temporary
    // directory. The file must begin with the UTF-8 byte order mark and then the template header.
    void templateDownloads() {
        ProductImportExportView view(m_products.get(), m_auth.get());
        QString suggested;
        DialogSeams::setSaveFile([&](QWidget *, const QString &, const QString &name, const QString &,
                                     DialogSeams::PathAnswer answer) {
            suggested = name;
            answer(m_dir.filePath(name));
        });
        view.findChild<QPushButton *>(QStringLiteral("exportTemplate"))->click();
        QCOMPARE(suggested, QStringLiteral("product_import_template.csv"));
        QFile file(m_dir.filePath(suggested));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("\xEF\xBB\xBFProduct Name,Generic Name,Manufacturer"));
    }

    void reportButtonsOpenTheProductReport_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("product list button") << "list";
        QTest::newRow("product list Alt+X") << "listKey";
        QTest::newRow("import page Alt+X") << "page";
    }

    // Opens the report three ways: the list's Report button, Alt+X with focus on the list's table,
    // and Alt+X on the import page. The dialog is polled for as a child of the view, checked for
    // its title and GST chip, then rejected.
    void reportButtonsOpenTheProductReport() {
        QFETCH(QString, where);
        QWidget window;
        window.resize(1280, 800);
        QWidget *view = nullptr;
        if (where == QLatin1String("page"))
            view = new ProductImportExportView(m_products.get(), m_auth.get(), &window);
        else
            view = new ProductListView(m_products.get(), m_auth.get(), &window);
        view->resize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (where == QLatin1String("list"))
            view->findChild<QPushButton *>(QStringLiteral("report"))->click();
        else {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // The key works wherever the focus is inside the list.
            QWidget *focus = where == QLatin1String("page")
                                 ? view
                                 : static_cast<QWidget *>(static_cast<ProductListView *>(view)->table());
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_X, Qt::AltModifier);
        }
        velmo::reporting::ReportDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = view->findChild<velmo::reporting::ReportDialog *>()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Generate Product Report"));
        QVERIFY(dialog->fieldChip(QStringLiteral("gst_percent")));
        dialog->reject();
    }
};

// Widgets are built, so a full GUI application is required.
QTEST_MAIN(TestProductImportView)
#include "tst_productimportview.moc"
