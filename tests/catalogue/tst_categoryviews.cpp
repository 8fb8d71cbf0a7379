// Proves categories end to end against the demo server over loopback: the list loads with its
// summary cards, a name search narrows it, a subcategory with HSN code and GST rate is added on the
// form (parent chosen in the picker, slug following the name), edited from the list's dialog, and
// is still there after the server restarts on the same data file. With VELMO_SCREENSHOT_DIR set it
// also writes the list, the add form and the export dialog as PNG files.

#include "catalogue/categoryservice.h"
#include "catalogue/views/categoryformview.h"
#include "catalogue/views/categorylistview.h"
#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "core/views/theme.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/listquerycontroller.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/dialogseams.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/dynamicformdialog.h"
#include "core/widgets/views/exportdialog.h"
#include "core/widgets/views/genericcrudform.h"
#include "core/widgets/views/genericselectordialog.h"
#include "demoserver.h"
#include "modelcheck.h"
#include "wait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmo::catalogue;
using namespace velmo::widgets;
using velmo::core::ApiResult;

namespace {

// Returns the first visible top-level widget of type T, or null if there is none. Hidden widgets
// are skipped, so a dialog that is closed but not yet deleted is not found again.
template <typename T>
T *topLevel() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<T *>(widget); typed && widget->isVisible())
            return typed;
    }
    return nullptr;
}

// Does nothing unless VELMO_SCREENSHOT_DIR is set. Pending events are processed first so layout
// and painting have settled before the grab.
void screenshot(QWidget *widget, const char *name) {
    const QString dir = qEnvironmentVariable("VELMO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents();
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
}

// A signed-in client against a demo server on a data file.
struct Session {
    // Members are destroyed in reverse order, so categories and auth go before the storage,
    // secrets, api and network they were handed, and the server goes last.
    velmo::demo::DemoServer server;
    QNetworkAccessManager network;
    // Built in start, because the client needs the server's URL.
    std::unique_ptr<velmo::core::ApiClient> api;
    velmo::core::LocalStorageService storage;
    velmo::core::MemorySecretStore secrets;
    std::unique_ptr<velmo::core::AuthService> auth;
    std::unique_ptr<CategoryService> categories;

    // Each session gets its own state file. The restart step passes a fresh one, so the second
    // session keeps nothing from the first one's stored sign-in.
    explicit Session(const QString &stateFile)
        : storage(stateFile) {}

    // Starts a demo server on the given data file with 40 products, then wires up the client and
    // signs in as the owner. It returns false if the server fails, if sign-in does not succeed
    // within 10 s, or if sign-in leaves no tenant id.
    bool start(const QString &dataFile) {
        velmo::demo::DemoServerOptions options;
        options.dataFile = dataFile;
        options.products = 40;
        QString error;
        if (!server.start(options, &error)) {
            qWarning() << "demo server:" << error;
            return false;
        }
        api = std::make_unique<velmo::core::ApiClient>(server.apiUrl().toString(), &network);
        auth = std::make_unique<velmo::core::AuthService>(api.get(), &storage, &secrets);
        // The provider asks auth for credentials on each call, so the tokens set by the login
        // below are used by later requests.
        api->setCredentialsProvider([a = auth.get()] { return a->credentials(); });
        categories = std::make_unique<CategoryService>(api.get(), auth.get());
        bool signedIn = false;
        // The local owner limits the request, and the lambda that writes the local signedIn, to
        // the span of this call.
        QObject owner;
        velmo::core::ApiRequest *request =
            auth->login({{QStringLiteral("login_value"), QStringLiteral("owner")},
                         {QStringLiteral("password"), QStringLiteral("Owner@123")}},
                        &owner);
        QObject::connect(request, &velmo::core::ApiRequest::finished, &owner,
                         [&signedIn](const ApiResult &r) { signedIn = r.success(); });
        return velmo::test::waitFor([&] { return signedIn; }, 10000) && auth->getTenantId() != 0;
    }

    // The rows a name search finds, straight from the server.
    QJsonArray search(const QString &text) {
        QJsonArray rows;
        bool done = false;
        QObject owner;
        // First page of 50 with no filters, asked directly through the service and not through any
        // view.
        auto *request = categories->paginateCategory(1, 50, text, {}, &owner);
        QObject::connect(request, &velmo::core::ApiRequest::finished, &owner, [&](const ApiResult &r) {
            rows = r.list();
            done = true;
        });
        // On a timeout the rows stay empty, so the caller's size check fails.
        if (!velmo::test::waitFor([&] { return done; }, 10000))
            qWarning("the category search did not answer");
        return rows;
    }
};

} // namespace

// Two walks through the category views against a live demo server, each with its own temporary
// directory, so neither test sees the other's data.
class TestCategoryViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Applied once, so every widget and screenshot uses the application theme.
    void initTestCase() { velmo::core::theme::apply(*qApp); }

    void categoriesEndToEnd() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("demo.sqlite"));
        // Held through a pointer so the restart step can drop it and build a new session on the
        // same data file.
        auto session = std::make_unique<Session>(dir.filePath(QStringLiteral("state.ini")));
        QVERIFY(session->start(data));

        // The list and its cards.
        QWidget window;
        window.resize(1280, 800);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *list = new CategoryListView(session->categories.get(), session->auth.get(), &window);
        layout->addWidget(list);
        window.show();
        BaseTable *table = list->table();
        velmo::test::checkModel(table->model());
        QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() > 0, 10000);
        QCOMPARE(table->paging().pageSize, 20);
        auto *total = list->findChild<QLabel *>(QStringLiteral("statTotal"));
        // The demo data holds more than 30 categories. Sub and main together equal the total, so
        // the cards place every category in one of those two types.
        QTRY_VERIFY_WITH_TIMEOUT(total->text().toInt() > 30, 10000);
        QCOMPARE(list->findChild<QLabel *>(QStringLiteral("statSub"))->text().toInt() +
                     list->findChild<QLabel *>(QStringLiteral("statMain"))->text().toInt(),
                 total->text().toInt());
        screenshot(&window, "categories-list.png");

        // A name search waits for typing to pause, then asks the server.
        auto *name = table->findChild<QLineEdit *>(QStringLiteral("filter_name"));
        QTest::keyClicks(name, QStringLiteral("insulin"));
        // Typing only starts the debounce timer. Firing its timeout by hand runs the search at
        // once instead of waiting out the interval.
        QVERIFY(list->query()->debounceTimer()->isActive());
        QMetaObject::invokeMethod(list->query()->debounceTimer(), "timeout");
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 1, 10000);
        QCOMPARE(table->model()->row(0).value(QLatin1String("name")).toString(), QStringLiteral("Insulins"));

        // Add a subcategory with its HSN code and GST rate.
        QWidget formWindow;
        formWindow.resize(1280, 800);
        auto *formLayout = new QVBoxLayout(&formWindow);
        formLayout->setContentsMargins(0, 0, 0, 0);
        auto *add = new CategoryFormView(CategoryFormView::Mode::Create, QString(), session->categories.get(),
                                         &formWindow);
        formLayout->addWidget(add);
        formWindow.show();
        QSignalSpy navigated(add, &CategoryFormView::navigateRequested);
        DynamicForm *form = add->page()->form();
        auto *nameBox = qobject_cast<QLineEdit *>(form->control(QStringLiteral("name")));
        // The slug follows the typed name in the model and in its control, with the ampersand and
        // double blank folded as category::slugify does.
        QTest::keyClicks(nameBox, QStringLiteral("Cough & Cold  Syrups"));
        QCOMPARE(form->model()->value(QStringLiteral("slug")).toString(),
                 QStringLiteral("cough-cold-syrups"));
        QCOMPARE(qobject_cast<QLineEdit *>(form->control(QStringLiteral("slug")))->text(),
                 QStringLiteral("cough-cold-syrups"));
        QTest::keyClick(nameBox, Qt::Key_Return);
        QTest::keyClicks(qobject_cast<QLineEdit *>(form->control(QStringLiteral("gst_percent"))),
                         QStringLiteral("12"));
        QTest::keyClicks(qobject_cast<QLineEdit *>(form->control(QStringLiteral("hsn_code"))),
                         QStringLiteral("30049011"));
        // The type is set in code. The parent picker field appears only for a subcategory, and the
        // wait allows the visibility change to land after later events.
        form->setValue(QStringLiteral("category_type"), QStringLiteral("subcategory"));
        QTRY_VERIFY(form->control(QStringLiteral("parent_name"))->isVisible());
        screenshot(&formWindow, "categories-add-form.png");
        // The lookup button opens a GenericSelectorDialog as a top-level window, which topLevel
        // finds by polling.
        QTest::mouseClick(form->control(QStringLiteral("parent_name"))
                              ->findChild<QToolButton *>(QStringLiteral("lookupButton")),
                          Qt::LeftButton);
        GenericSelectorDialog *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((picker = topLevel<GenericSelectorDialog>()), 10000);
        velmo::test::checkModel(picker->model());
        QTest::keyClicks(picker->filterBox(QStringLiteral("name")), QStringLiteral("allopathic"));
        // The picker asks the server once typing pauses: one main category answers.
        QTRY_COMPARE_WITH_TIMEOUT(picker->visibleRowCount(), 1, 10000);
        // Return in the filter box takes the single visible row, which fills both parent_name and
        // parent_id.
        QTest::keyClick(picker->filterBox(QStringLiteral("name")), Qt::Key_Return);
        QTRY_COMPARE(form->model()->value(QStringLiteral("parent_name")).toString(),
                     QStringLiteral("Allopathic Medicines"));
        QVERIFY(form->model()->value(QStringLiteral("parent_id")).toDouble() > 0);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // A successful save asks to go back to the categories list, and the spy holds that route.
        QTRY_COMPARE_WITH_TIMEOUT(navigated.size(), 1, 10000);
        QCOMPARE(navigated.first().first().toString(), QStringLiteral("/dashboard/categories/all"));
        // The server is asked directly, so the stored record itself is checked, slug included.
        QJsonArray found = session->search(QStringLiteral("Cough & Cold"));
        QCOMPARE(found.size(), 1);
        QJsonObject created = found.first().toObject();
        QCOMPARE(created.value(QLatin1String("hsn_code")).toString(), QStringLiteral("30049011"));
        QCOMPARE(created.value(QLatin1String("gst_percent")).toDouble(), 12.0);
        QCOMPARE(created.value(QLatin1String("category_type")).toString(), QStringLiteral("subcategory"));
        QCOMPARE(created.value(QLatin1String("slug")).toString(), QStringLiteral("cough-cold-syrups"));

        // Edit it from the list.
        name->clear();
        QTest::keyClicks(name, QStringLiteral("cough"));
        QMetaObject::invokeMethod(list->query()->debounceTimer(), "timeout");
        QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() == 1 && table->model()
                                                                        ->row(0)
                                                                        .value(QLatin1String("name"))
                                                                        .toString()
                                                                        .startsWith(QLatin1String("Cough")),
                                 10000);
        // The row's own tenant allows editing, so a DynamicFormDialog opens. As a subcategory it
        // shows the parent field.
        table->editRow(table->model()->row(0));
        // A QPointer, so the check after saving can see that the dialog has been deleted.
        QPointer<DynamicFormDialog> edit = topLevel<DynamicFormDialog>();
        QVERIFY(edit);
        QVERIFY(edit->form()->control(QStringLiteral("parent_name"))->isVisibleTo(edit));
        auto *hsn = qobject_cast<QLineEdit *>(edit->form()->control(QStringLiteral("hsn_code")));
        QCOMPARE(hsn->text(), QStringLiteral("30049011"));
        // Selecting all first makes the typed code replace the old one instead of being appended
        // to it.
        hsn->selectAll();
        QTest::keyClicks(hsn, QStringLiteral("30049099"));
        QTest::mouseClick(edit->form()->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!edit, 10000);
        // After the save the list reloads, and row 0 shows the new code.
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->row(0).value(QLatin1String("hsn_code")).toString(),
                                  QStringLiteral("30049099"), 10000);

        // The export dialog over the list as it stands.
        table->openExport();
        QPointer<ExportDialog> exporter;
        QTRY_VERIFY((exporter = topLevel<ExportDialog>()));
        screenshot(exporter, "categories-export-dialog.png");
        // Clearing the filter gives a full first page of 20 rows. The export dialog is then
        // reopened over it, and the save prompt is replaced by a callback that saves the suggested
        // file name into the screenshot folder. resetAll restores the real prompt for the code
        // that follows.
        if (const QString shots = qEnvironmentVariable("VELMO_SCREENSHOT_DIR"); !shots.isEmpty()) {
            // The PDF report of the whole first page, to look at beside the screenshots.
            name->clear();
            QMetaObject::invokeMethod(list->query()->debounceTimer(), "timeout");
            QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() == 20, 10000);
            exporter->reject();
            table->openExport();
            QTRY_VERIFY((exporter = topLevel<ExportDialog>()));
            DialogSeams::setSaveFile(
                [&shots](QWidget *, const QString &, const QString &file, const QString &,
                         DialogSeams::PathAnswer answer) { answer(shots + QLatin1Char('/') + file); });
            exporter->run();
            DialogSeams::resetAll();
            QVERIFY(QFile::exists(shots + QStringLiteral("/categories_report.pdf")));
        }
        // The pointer is null if the dialog has already gone.
        if (exporter)
            exporter->reject();

        // After a restart on the same data file the category is still there.
        delete list;
        delete add;
        session.reset();
        // A fresh state file with the same data file, so the server reloads the saved categories
        // and the client signs in anew.
        session = std::make_unique<Session>(dir.filePath(QStringLiteral("state2.ini")));
        QVERIFY(session->start(data));
        found = session->search(QStringLiteral("Cough & Cold"));
        QCOMPARE(found.size(), 1);
        created = found.first().toObject();
        QCOMPARE(created.value(QLatin1String("hsn_code")).toString(), QStringLiteral("30049099"));
        QCOMPARE(created.value(QLatin1String("gst_percent")).toDouble(), 12.0);
        QCOMPARE(created.value(QLatin1String("parent_name")).toString(),
                 QStringLiteral("Allopathic Medicines"));
    }

    // The first row listed belongs to another tenant, so editRow on it must open no dialog. The
    // short wait gives the event loop time to show one if it were going to.
    void sharedMasterRowsCannotBeEdited() {
        QTemporaryDir dir;
        Session session(dir.filePath(QStringLiteral("state.ini")));
        QVERIFY(session.start(dir.filePath(QStringLiteral("demo.sqlite"))));
        CategoryListView list(session.categories.get(), session.auth.get());
        list.show();
        QTRY_VERIFY_WITH_TIMEOUT(list.table()->model()->rowCount() > 0, 10000);
        const QJsonObject master = list.table()->model()->row(0);
        // JSON numbers come back as doubles, so the tenant id is compared as a double too.
        QVERIFY(master.value(QLatin1String("tenant_id")).toDouble() != double(session.auth->getTenantId()));
        list.table()->editRow(master);
        QTest::qWait(20);
        QVERIFY(!topLevel<DynamicFormDialog>());
    }
};

// The widgets need a full QApplication rather than the core application.
QTEST_MAIN(TestCategoryViews)
#include "tst_categoryviews.moc"
