// Proves the product screens against the demo server over loopback: the list with its cards and
// the origin toggle, adding a product sold in strips of 10 tablets at 12 % GST (loose sale forced
// on, duplicates shown while typing), finding it from three letters of its generic name in the
// search box and picking it with Enter, editing it, and its view page. With VELMO_SCREENSHOT_DIR
// set it writes the list, the add form, the search drop-down and the view page as PNG files.
#include "catalogue/product.h"
#include "catalogue/productform.h"
#include "catalogue/productlist.h"
#include "catalogue/productservice.h"
#include "catalogue/views/productdetailsview.h"
#include "catalogue/views/productdialogs.h"
#include "catalogue/views/productformview.h"
#include "catalogue/views/productlistview.h"
#include "catalogue/views/productsearchzone.h"
#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "core/views/theme.h"
#include "core/widgets/formmodel.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/dynamicform.h"
#include "demoserver.h"
#include "modelcheck.h"
#include "wait.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmo::catalogue;
using namespace velmo::widgets;
using velmo::core::ApiResult;

namespace {

// Writes a PNG only when VELMO_SCREENSHOT_DIR is set; otherwise it returns at once and the tests
// run without touching disk.
void screenshot(QWidget *widget, const char *name) {
    const QString dir = qEnvironmentVariable("VELMO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Pending events are processed first so queued layout and paint updates reach the widget
    // before it is grabbed.
    QCoreApplication::processEvents();
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
}

// A window of a usual size holding one view.
struct Window {
    QWidget widget;
    QVBoxLayout *layout;
    // The layout is parented to the widget, and zero margins let the one view fill the whole
    // 1366×860 area.
    Window()
        : layout(new QVBoxLayout(&widget)) {
        widget.resize(1366, 860);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Adds the view to the layout, which reparents it into the window's widget, then shows the
    // window and returns the view with its own type so the caller can keep using it.
    template <typename View>
    View *show(View *view) {
        layout->addWidget(view);
        widget.show();
        return view;
    }
};

} // namespace

class TestProductViews : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // A demo server on loopback, seeded in initTestCase and storing its data in a file under the
    // temporary directory, so every run starts from new data.
    velmo::demo::DemoServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<velmo::core::ApiClient> m_api;
    std::unique_ptr<velmo::core::LocalStorageService> m_storage;
    velmo::core::MemorySecretStore m_secrets;
    std::unique_ptr<velmo::core::AuthService> m_auth;
    std::unique_ptr<ProductService> m_products;

    // Blocks for up to 15 s until the request has a result and returns that result.
    ApiResult wait(velmo::core::ApiRequest *request) { return velmo::test::resultOf(request, 15000); }

    // Asks the server directly for page 1 with 50 rows and no filters, so the test checks what was
    // stored rather than what a view shows.
    QJsonArray serverSearch(const QString &text) {
        QObject owner;
        return wait(m_products->paginateProducts(1, 50, text, {}, &owner)).list();
    }

private Q_SLOTS:
    // Starts the demo server with 300 products, wires the client, storage, auth and product
    // service together, and logs in as the owner. Every later test relies on this session.
    void initTestCase() {
        qRegisterMetaType<ApiResult>();
        velmo::core::theme::apply(*qApp);
        velmo::demo::DemoServerOptions options;
        options.dataFile = m_dir.filePath(QStringLiteral("demo.sqlite"));
        options.products = 300;
        QString error;
        QVERIFY2(m_server.start(options, &error), qPrintable(error));
        m_api = std::make_unique<velmo::core::ApiClient>(m_server.apiUrl().toString(), &m_network);
        m_storage =
            std::make_unique<velmo::core::LocalStorageService>(m_dir.filePath(QStringLiteral("state.ini")));
        m_auth = std::make_unique<velmo::core::AuthService>(m_api.get(), m_storage.get(), &m_secrets);
        // Credentials are fetched from the auth service when each request is sent, so the login
        // below applies to all later requests without rebuilding the client.
        m_api->setCredentialsProvider([a = m_auth.get()] { return a->credentials(); });
        m_products = std::make_unique<ProductService>(m_api.get(), m_auth.get());
        QObject owner;
        const ApiResult login =
            wait(m_auth->login({{QStringLiteral("login_value"), QStringLiteral("owner")},
                                {QStringLiteral("password"), QStringLiteral("Owner@123")}},
                               &owner));
        QVERIFY2(login.success(), qPrintable(login.failureText()));
        // A non-zero tenant is needed later to check that a created product belongs to this
        // tenant.
        QVERIFY(m_auth->getTenantId() != 0);
    }

    void listWithCardsAndOrigin() {
        Window window;
        auto *list = window.show(new ProductListView(m_products.get(), m_auth.get()));
        BaseTable *table = list->table();
        // The model is checked before its rows arrive, so its behaviour is covered while it is
        // still empty.
        velmo::test::checkModel(table->model());
        QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() > 0, 15000);
        // With at least 300 products on the server, exactly 10 rows shows that the list loads one
        // page of 10 rows.
        QCOMPARE(table->model()->rowCount(), 10);
        auto *total = list->findChild<QLabel *>(QStringLiteral("statTotalProducts"));
        auto *mine = list->findChild<QLabel *>(QStringLiteral("statMyProducts"));
        // At least the 300 seeded products; rows created by earlier steps or runs may add to the
        // count.
        QTRY_VERIFY_WITH_TIMEOUT(total->text().toInt() >= 300, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(mine->text().toInt() > 0, 15000);
        // Strictly fewer own products than total means the seed also holds products the tenant
        // does not own, which gives the toggle below something to remove.
        QVERIFY(mine->text().toInt() < total->text().toInt());
        // Every row carries the derived lines the columns show.
        const QJsonObject first = table->model()->row(0);
        QVERIFY(first.value(QStringLiteral("tax_info")).toString().startsWith(QLatin1String("HSN: ")));
        QVERIFY(first.contains(QStringLiteral("origin")));
        screenshot(&window.widget, "products-list.png");

        // "Only Mine" keeps the list to the tenant's own products.
        QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("originMine")), Qt::LeftButton);
        // The toggle writes the lowercase "mine" into the query's filters, while each row reports
        // its origin in uppercase.
        QCOMPARE(list->query()->query().filters.value(QStringLiteral("origin")).toString(),
                 QStringLiteral("mine"));
        // The paged total must match the "My Products" card once the filtered page has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(table->paging().total == mine->text().toInt(), 15000);
        for (int i = 0; i < table->model()->rowCount(); ++i)
            QCOMPARE(table->model()->row(i).value(QStringLiteral("origin")).toString(),
                     QStringLiteral("MINE"));
    }

    // A single product is carried through add, search, edit and view. Each step depends on the one
    // before, through its id and the pack size saved at edit; correctionDialog later expects that
    // product with pack size 15.
    void addFindEditView() {
        // Add: strips of 10 tablets at 12 % GST; the user leaves loose sale at No.
        Window formWindow;
        // An empty id opens the form for adding a new product.
        auto *add = formWindow.show(new ProductFormView(QString(), m_products.get()));
        QSignalSpy navigated(add, &ProductFormView::navigateRequested);
        DynamicForm *form = add->form();
        // The name and manufacturer are typed key by key so the form reacts as it would to a user;
        // the other fields are set directly.
        QTest::keyClicks(qobject_cast<QLineEdit *>(form->control(QStringLiteral("product_name"))),
                         QStringLiteral("Velmocet Forte"));
        QTest::keyClicks(qobject_cast<QLineEdit *>(form->control(QStringLiteral("manufacturer"))),
                         QStringLiteral("Velmo Remedies"));
        form->setValues({{QStringLiteral("hsn_code"), QStringLiteral("30049099")},
                         {QStringLiteral("gst_percent"), 12},
                         {QStringLiteral("generic_name"), QStringLiteral("Paracetamol + Caffeine")},
                         {QStringLiteral("drug_schedule"), QStringLiteral("H")},
                         {QStringLiteral("pack_type"), QStringLiteral("STRIP")},
                         {QStringLiteral("pack_size"), 10},
                         {QStringLiteral("base_unit"), QStringLiteral("TABLET")},
                         {QStringLiteral("allow_base_unit_sale"), false}},
                        true);
        // The duplicate check has looked (nothing of this name yet).
        add->duplicateCheck()->flush();
        QTRY_COMPARE_WITH_TIMEOUT(add->duplicateCheck()->state(), ProductDuplicateCheck::State::NoMatches,
                                  15000);
        screenshot(&formWindow.widget, "products-add-form.png");
        // A successful save asks to go back to the full product list, and that request is the
        // signal that the save has finished.
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(navigated.size(), 1, 15000);
        QCOMPARE(navigated.first().first().toString(), QStringLiteral("/dashboard/products/all"));
        QJsonArray found = serverSearch(QStringLiteral("Velmocet Forte"));
        QCOMPARE(found.size(), 1);
        const QJsonObject created = found.first().toObject();
        const qint64 id = created.value(QStringLiteral("id")).toInteger();
        QCOMPARE(created.value(QStringLiteral("pack_type")).toString(), QStringLiteral("STRIP"));
        QCOMPARE(created.value(QStringLiteral("pack_size")).toDouble(), 10.0);
        QCOMPARE(created.value(QStringLiteral("base_unit")).toString(), QStringLiteral("TABLET"));
        QCOMPARE(created.value(QStringLiteral("gst_percent")).toDouble(), 12.0);
        // Loose sale was set to false in the form but is stored as true, as the header describes.
        QVERIFY(velmo::catalogue::wire::flag(created.value(QStringLiteral("allow_base_unit_sale"))));
        // Stored as required although the form never set it; of the related fields, only drug
        // schedule H was given.
        QVERIFY(velmo::catalogue::wire::flag(created.value(QStringLiteral("prescription_required"))));
        QCOMPARE(created.value(QStringLiteral("tenant_id")).toInteger(), m_auth->getTenantId());

        // Find it from three letters of its generic name and pick it with Enter (the only row).
        Window searchWindow;
        // The stretch below the zone keeps it at the top, with room under it for the drop-down.
        auto *host = new QWidget;
        auto *hostLayout = new QVBoxLayout(host);
        auto *zone = new ProductSearchZone(m_products.get(), host);
        hostLayout->addWidget(zone);
        hostLayout->addStretch();
        searchWindow.show(host);
        QSignalSpy picked(zone, &ProductSearchZone::productSelected);
        QSignalSpy enter(zone, &ProductSearchZone::enterPressed);
        zone->input()->setFocus();
        // "caf" is three letters of "Caffeine" in the generic name; the product's own name does
        // not contain them.
        QTest::keyClicks(zone->input(), QStringLiteral("caf"));
        // Typing only starts the 300 ms pause; flush() ends it at once so the test does not wait
        // for the timer.
        QVERIFY(zone->debounceTimer()->isActive());
        QCOMPARE(zone->debounceTimer()->interval(), 300);
        zone->flush();
        // The list opens as soon as the search is sent, before the answer comes back.
        QVERIFY(zone->isListOpen());
        QTRY_VERIFY_WITH_TIMEOUT(!zone->isSearching(), 15000);
        // The step depends on the product just created being the only match for "caf" in the demo
        // data.
        QCOMPARE(zone->rows().size(), 1);
        screenshot(&searchWindow.widget, "products-search-zone.png");
        QTest::keyClick(zone->input(), Qt::Key_Return);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().toJsonObject().value(QStringLiteral("id")).toInteger(), id);
        QCOMPARE(zone->input()->text(), QStringLiteral("Velmocet Forte"));
        QVERIFY(!zone->isListOpen());
        // With one row, Enter is used up by picking that row and is not passed on as enterPressed.
        QCOMPARE(enter.size(), 0);
        // F2 asks to create a product from the typed text.
        zone->input()->setText(QStringLiteral("Newcet"));
        QTest::keyClick(zone->input(), Qt::Key_F2);
        QCOMPARE(picked.size(), 2);
        QCOMPARE(picked.last().first().toJsonObject().value(QStringLiteral("action")).toString(),
                 QStringLiteral("ADD_NEW"));
        QCOMPARE(picked.last().first().toJsonObject().value(QStringLiteral("searchTerm")).toString(),
                 QStringLiteral("Newcet"));

        // Edit it: the stored units load back into the drop-downs; a new pack size is saved.
        Window editWindow;
        // Passing the product id opens the same form view for editing that product.
        auto *edit = editWindow.show(new ProductFormView(QString::number(id), m_products.get()));
        QSignalSpy editNavigated(edit, &ProductFormView::navigateRequested);
        QTRY_COMPARE_WITH_TIMEOUT(edit->form()->model()->value(QStringLiteral("product_name")).toString(),
                                  QStringLiteral("Velmocet Forte"), 15000);
        QCOMPARE(edit->form()->model()->value(QStringLiteral("pack_type")).toString(),
                 QStringLiteral("STRIP"));
        QCOMPARE(edit->form()->model()->value(QStringLiteral("base_unit")).toString(),
                 QStringLiteral("TABLET"));
        // Its own row is a 100 % duplicate of what the form holds.
        edit->duplicateCheck()->flush();
        // Once loaded, the form matches its own stored row exactly, so the first candidate is
        // marked exact.
        QTRY_COMPARE_WITH_TIMEOUT(edit->duplicateCheck()->state(), ProductDuplicateCheck::State::Matches,
                                  15000);
        QVERIFY(edit->duplicateCheck()->candidates().first().exact);
        // 15 is the pack size that correctionDialog expects to find later.
        edit->form()->setValue(QStringLiteral("pack_size"), 15);
        QTest::mouseClick(edit->form()->submitButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(editNavigated.size(), 1, 15000);
        found = serverSearch(QStringLiteral("Velmocet Forte"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().toObject().value(QStringLiteral("pack_size")).toDouble(), 15.0);

        // Its view page.
        Window viewWindow;
        auto *view = viewWindow.show(new ProductDetailsView(QString::number(id), m_products.get()));
        auto *name = view->findChild<QLabel *>(QStringLiteral("productName"));
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), QStringLiteral("Velmocet Forte"), 15000);
        screenshot(&viewWindow.widget, "products-view.png");
    }

    // The inline dialog: the typed name comes in, missing fields are named, a product is created.
    void inlineAddDialog() {
        Window window;
        window.widget.show();
        AddProductInlineDialog dialog(QStringLiteral("Velmozole 20"), m_products.get(), &window.widget);
        dialog.show();
        QCOMPARE(dialog.form()->model()->value(QStringLiteral("product_name")).toString(),
                 QStringLiteral("Velmozole 20"));
        // The dialog takes 90 % of its parent's width: 1366 × 0.9 = 1229.4, truncated to 1229.
        QCOMPARE(dialog.width(), int(window.widget.width() * 0.9));
        // Ctrl+S is the dialog's Save.
        bool hasSaveKey = false;
        // Any one QShortcut bound to the platform's Save sequence is enough.
        for (QShortcut *shortcut : dialog.findChildren<QShortcut *>())
            hasSaveKey = hasSaveKey || shortcut->key() == QKeySequence(QKeySequence::Save);
        QVERIFY(hasSaveKey);
        // At this point only the name is filled, so saving stops with the required-fields message
        // and sends nothing.
        dialog.save();
        QVERIFY(dialog.message()->isVisible());
        QVERIFY(dialog.message()->text().contains(QLatin1String("Please fill all required product fields.")));
        // A CUSTOM pack type takes its name from custom_pack_type; the check below finds it stored
        // as "POUCH".
        dialog.form()->setValues({{QStringLiteral("gst_percent"), 12},
                                  {QStringLiteral("manufacturer"), QStringLiteral("Velmo Remedies")},
                                  {QStringLiteral("pack_type"), QStringLiteral("CUSTOM")},
                                  {QStringLiteral("custom_pack_type"), QStringLiteral("pouch")},
                                  {QStringLiteral("pack_size"), 14},
                                  {QStringLiteral("base_unit"), QStringLiteral("CAPSULE")}},
                                 true);
        QSignalSpy created(&dialog, &AddProductInlineDialog::created);
        dialog.save();
        QVERIFY(dialog.isSaving());
        // Escape waits for the running save.
        dialog.reject();
        QVERIFY(dialog.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, 15000);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QJsonObject product = dialog.createdProduct();
        QCOMPARE(product.value(QStringLiteral("pack_type")).toString(), QStringLiteral("POUCH"));
        QVERIFY(velmo::catalogue::wire::flag(product.value(QStringLiteral("allow_base_unit_sale"))));
        QVERIFY(product.value(QStringLiteral("id")).toInteger() > 0);
    }

    // The correction dialog corrects the pack and hands back the corrected product.
    void correctionDialog() {
        // Uses the product from addFindEditView, which must have run first and left its pack size
        // at 15.
        const QJsonArray rows = serverSearch(QStringLiteral("Velmocet Forte"));
        QCOMPARE(rows.size(), 1);
        QJsonObject picked = rows.first().toObject();
        picked.remove(QStringLiteral("category_id"));
        Window window;
        window.widget.show();
        ProductCorrectionDialog dialog(picked, m_products.get(), nullptr, &window.widget);
        dialog.show();
        QCOMPARE(dialog.packSize()->value(), 15);
        // The minus button lowers the pack size by one, from 15 to 14.
        QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("packSizeMinus")), Qt::LeftButton);
        QCOMPARE(dialog.packSize()->value(), 14);
        dialog.packSize()->setValue(1);
        // At 1 the minus button has no effect, so 1 is the lowest pack size it allows.
        QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("packSizeMinus")), Qt::LeftButton);
        QCOMPARE(dialog.packSize()->value(), 1);
        dialog.packSize()->setValue(20);
        QSignalSpy corrected(&dialog, &ProductCorrectionDialog::corrected);
        dialog.save();
        QTRY_COMPARE_WITH_TIMEOUT(corrected.size(), 1, 15000);
        // The corrected product handed back carries the new pack size, 20.
        QCOMPARE(corrected.first().first().toJsonObject().value(QStringLiteral("pack_size")).toInt(), 20);
    }

    // Numbers outside their bounds are refused under their own field, in the inline dialog too:
    // typed as a person types, nothing reaches the server.
    void inlineAddDialogBounds_data() {
        // Each row names the field, the text a person would type into it and the error that must
        // appear under that field.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("pack size 0") << "pack_size"
                                     << "0"
                                     << "Pack size must be a whole number of at least 1.";
        QTest::newRow("pack size 1.5") << "pack_size"
                                       << "1.5"
                                       << "Pack size must be a whole number of at least 1.";
        QTest::newRow("negative pack size") << "pack_size"
                                            << "-10"
                                            << "Pack size must be a whole number of at least 1.";
        QTest::newRow("GST 7") << "gst_percent"
                               << "7"
                               << "GST must be one of the rates 0, 0.25, 3, 5, 12, 18, 28 percent.";
        QTest::newRow("negative GST") << "gst_percent"
                                      << "-5"
                                      << "GST must be one of the rates 0, 0.25, 3, 5, 12, 18, 28 percent.";
    }

    void inlineAddDialogBounds() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // A millisecond timestamp makes each row's name unique, so the search at the end can only
        // find a product that this row created.
        const QString name =
            QStringLiteral("Boundcheck %1").arg(QString::number(QDateTime::currentMSecsSinceEpoch()));
        Window window;
        window.widget.show();
        AddProductInlineDialog dialog(name, m_products.get(), &window.widget);
        dialog.show();
        // The dialog must be the active window, or the key clicks would not reach its fields.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        const QJsonObject good{{QStringLiteral("gst_percent"), 12},
                               {QStringLiteral("manufacturer"), QStringLiteral("Velmo Remedies")},
                               {QStringLiteral("pack_type"), QStringLiteral("STRIP")},
                               {QStringLiteral("pack_size"), 10},
                               {QStringLiteral("base_unit"), QStringLiteral("TABLET")}};
        // Valid values are filled in first, so the field under test is the only reason the save
        // can be refused.
        dialog.form()->setValues(good, true);
        auto *edit = qobject_cast<QLineEdit *>(dialog.form()->control(field));
        QVERIFY(edit);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        // selectAll() makes the typed text replace the field's value; the keys go to whichever
        // widget holds focus, as they would for a real user.
        QTest::keyClicks(QApplication::focusWidget(), typed);
        // Ctrl+S triggers the dialog's Save shortcut, not a direct call to save().
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!dialog.isSaving());
        QLabel *error = dialog.form()->errorLabel(field);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), message);
        // The short pause gives any request a chance to go out before the server is asked whether
        // the product exists.
        QTest::qWait(50);
        QVERIFY(serverSearch(name).isEmpty());
    }

    // A product picked from a list row that carries only the category ids (no embedded records)
    // keeps its category and subcategory on the server after a correction.
    void correctionKeepsCategoriesOfAListRow() {
        // Looks for a product that is not global and has both a category and a subcategory id,
        // among the first 50 matches for "a".
        QJsonObject picked;
        for (const QJsonValue &row : serverSearch(QStringLiteral("a"))) {
            const QJsonObject product = row.toObject();
            if (product.value(QStringLiteral("category_id")).toInteger() > 0 &&
                product.value(QStringLiteral("subcategory_id")).toInteger() > 0 &&
                !product.value(QStringLiteral("is_global")).toBool()) {
                picked = product;
                break;
            }
        }
        QVERIFY(!picked.isEmpty());
        const qint64 category = picked.value(QStringLiteral("category_id")).toInteger();
        const qint64 subcategory = picked.value(QStringLiteral("subcategory_id")).toInteger();
        // Removing the embedded records leaves only the ids, which is how a row from the list
        // looks.
        picked.remove(QStringLiteral("category"));
        picked.remove(QStringLiteral("subcategory"));
        Window window;
        window.widget.show();
        ProductCorrectionDialog dialog(picked, m_products.get(), nullptr, &window.widget);
        dialog.show();
        QSignalSpy corrected(&dialog, &ProductCorrectionDialog::corrected);
        dialog.save();
        QTRY_COMPARE_WITH_TIMEOUT(corrected.size(), 1, 15000);
        QObject owner;
        // The stored product is fetched again by id, so the check reads what the server actually
        // kept after the correction.
        const QJsonObject stored =
            wait(m_products->getById(picked.value(QStringLiteral("id")).toVariant(), &owner)).data.toObject();
        QCOMPARE(stored.value(QStringLiteral("category_id")).toInteger(), category);
        QCOMPARE(stored.value(QStringLiteral("subcategory_id")).toInteger(), subcategory);
    }

    // A custom pack type shows its own box, and choosing a listed type again clears it.
    void customPackTypeField() {
        Window window;
        auto *add = window.show(new ProductFormView(QString(), m_products.get()));
        FormModel *model = add->form()->model();
        // The custom box is hidden until CUSTOM is chosen as the pack type.
        QVERIFY(!model->isShown(QStringLiteral("custom_pack_type")));
        add->form()->setValue(QStringLiteral("pack_type"), QStringLiteral("CUSTOM"));
        QVERIFY(model->isShown(QStringLiteral("custom_pack_type")));
        add->form()->setValue(QStringLiteral("custom_pack_type"), QStringLiteral("bucket"));
        add->form()->setValue(QStringLiteral("pack_type"), QStringLiteral("JAR"));
        QVERIFY(!model->isShown(QStringLiteral("custom_pack_type")));
        // Switching back to a listed type both hides the box and clears what was typed into it.
        QCOMPARE(model->value(QStringLiteral("custom_pack_type")).toString(), QString());
    }
};

// The full GUI application main is needed because these tests create and show widgets.
QTEST_MAIN(TestProductViews)
#include "tst_productviews.moc"
