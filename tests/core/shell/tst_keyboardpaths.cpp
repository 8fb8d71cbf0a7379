// Proves the screens work from the keyboard alone, in the real window against the demo server,
// every key sent to whatever holds the focus: who answers each shell key with no dialog, a picker,
// a form dialog or a message box open; a just-opened list and all its keys; a form with a lookup
// filled and saved without the mouse (what the server stored is what the list then shows); the
// stock hub's pages switched with Alt+Left and Alt+Right. With VELMO_SHOTS set to a folder it also
// renders the two keyboard references of the Help Center in English and Tamil.

#include "catalogue/categoryservice.h"
#include "catalogue/productcache/productcachedb.h"
#include "catalogue/productcache/productcatalogue.h"
#include "catalogue/productcache/productsyncservice.h"
#include "catalogue/views/cataloguemodule.h"
#include "contextchoice.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/session/companycounterselector.h"
#include "core/session/secretstore.h"
#include "core/shell/layoutstateservice.h"
#include "core/shell/views/shellmodule.h"
#include "core/shell/views/shellwidget.h"
#include "core/shell/views/sidebar.h"
#include "core/views/clientapp.h"
#include "core/views/mainwindow.h"
#include "core/views/router.h"
#include "core/views/theme.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/detailsdialog.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/dynamicformdialog.h"
#include "core/widgets/views/exportdialog.h"
#include "core/widgets/views/genericselectordialog.h"
#include "demoserver.h"
#include "inventory/views/inventorymodule.h"
#include "modelcheck.h"

#include "uidriver.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using widgets::BaseTable;
using widgets::GenericSelectorDialog;

namespace {

void closeDialogs() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible()) {
            dialog->reject();
            dialog->deleteLater();
        }
    }
    QCoreApplication::processEvents();
}

} // namespace

// One ClientApp in a temporary directory, talking to a local demo server, is shared by every test
// function. initTestCase signs in once and picks a company context. cleanup runs after each
// function and puts the dialogs, the activation and the shell layout back, so every function
// starts from the same state.
class TestKeyboardPaths : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before the directory that holds its data file.
    demo::DemoServer m_server;
    // In-memory secret store handed to the app through Options.secrets.
    core::MemorySecretStore m_secrets;
    // Reset in cleanupTestCase before the shared product cache objects are deleted, not left to
    // member destruction.
    std::unique_ptr<core::ClientApp> m_app;

    core::Router *router() const { return m_app->router(); }
    QString path() const { return router()->currentPath(); }
    // Returns null while no ShellModule instance exists, which lets the wait at the end of
    // initTestCase poll before the shell is built.
    core::ShellWidget *shell() const {
        return core::ShellModule::instance() ? core::ShellModule::instance()->shell() : nullptr;
    }
    // Dereferences the ShellModule instance without a check, so it is only usable once
    // initTestCase has shown the shell.
    core::LayoutStateService *layout() const { return core::ShellModule::instance()->layout(); }

    // The server's categories whose name holds `text`, as it stores them.
    QJsonArray storedCategories(const QString &text) {
        // Asks for page 1 with up to 50 rows, filtered by the given text. An empty text asks for
        // the unfiltered first page.
        catalogue::CategoryService service(m_app->api());
        // Parent of the request, so the request is destroyed with it when the function returns.
        QObject owner;
        core::ApiRequest *request = service.paginateCategory(1, 50, text, {}, &owner);
        QSignalSpy done(request, &core::ApiRequest::finished);
        // After 10 seconds with no answer, returns an empty array; callers then fail on size or
        // emptiness.
        if (!done.wait(10000))
            return {};
        // Reads the first emission's first argument as an ApiResult. This needs the metatype
        // registered in initTestCase.
        return done.first().first().value<core::ApiResult>().list();
    }

    // Opens `route` in the shell and waits for its list to show its first rows.
    // The window manager gives the activation back to the main window once a dialog is gone.
    void activateMain() {
        // Only acts when no window is active, so a dialog that holds the activation keeps it.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(m_app->window());
    }

    // Returns null if, within 15 seconds, the current view has no visible BaseTable with at least
    // one row; callers QVERIFY the result.
    BaseTable *openList(const QString &route) {
        // Activation goes back to the main window first, so the keys pressed afterwards reach the
        // list.
        activateMain();
        router()->navigate(route);
        BaseTable *table = nullptr;
        if (!velmo::test::waitFor(
                [&] {
                    // Looked up again on each poll, because the current view changes once
                    // navigation completes.
                    table =
                        router()->currentView() ? router()->currentView()->findChild<BaseTable *>() : nullptr;
                    return table && table->isVisible() && table->model()->rowCount() > 0;
                },
                15000))
            return nullptr;
        return table;
    }

private Q_SLOTS:
    // Order matters here. The server starts first, because its URL goes into the app options.
    // Registrars are added before the app is built. The window is made active before start. Login,
    // the context choice and the dashboard then follow in turn.
    void initTestCase() {
        // QSignalSpy and QVariant::value need ApiResult registered to carry it as a signal
        // argument.
        qRegisterMetaType<core::ApiResult>();
        core::theme::apply(*qApp);
        demo::DemoServerOptions options;
        options.dataFile = m_dir.filePath(QStringLiteral("demo.sqlite"));
        // 40 products in the demo data; the category lists below are read from the same server.
        options.products = 40;
        QString error;
        QVERIFY2(m_server.start(options, &error), qPrintable(error));

        // The shell, catalogue and inventory registrars are added before the ClientApp is
        // constructed and started.
        core::ClientApp::addRegistrar(&core::registerShell);
        core::ClientApp::addRegistrar(&catalogue::registerCatalogueModule);
        core::ClientApp::addRegistrar(&inventory::registerInventoryModule);
        core::ClientApp::Options app;
        app.environment.apiUrl = m_server.apiUrl().toString();
        app.secrets = &m_secrets;
        app.storageFile = m_dir.filePath(QStringLiteral("state.ini"));
        app.cacheDirectory = m_dir.path();
        m_app = std::make_unique<core::ClientApp>(app);
        m_app->window()->resize(1366, 768);
        m_app->window()->show();
        // Key presses go to the focused widget, so the window must be active before anything else.
        QVERIFY(QTest::qWaitForWindowActive(m_app->window()));
        // The spy exists before start() is called, so a started signal emitted during start is not
        // missed.
        QSignalSpy started(m_app.get(), &core::ClientApp::started);
        m_app->start(QStringLiteral("/auth/login"));
        QTRY_VERIFY_WITH_TIMEOUT(started.size() == 1, 10000);

        // Set by the finished handler from the result's success; polled for up to 10 seconds.
        bool signedIn = false;
        auto *login = m_app->auth()->login({{QStringLiteral("login_value"), QStringLiteral("owner")},
                                            {QStringLiteral("password"), QStringLiteral("Owner@123")}},
                                           m_app.get());
        connect(login, &core::ApiRequest::finished, this,
                [&signedIn](const core::ApiResult &r) { signedIn = r.success(); });
        QTRY_VERIFY_WITH_TIMEOUT(signedIn, 10000);
        bool chosen = false;
        // Parented to the app. chooseFirstContext prepares it before start(), so a context is
        // chosen without a person.
        auto *selector = new core::CompanyCounterSelector(m_app->auth(), m_app.get());
        test::chooseFirstContext(selector);
        connect(selector, &core::CompanyCounterSelector::confirmed, this, [&chosen] { chosen = true; });
        selector->start();
        QTRY_VERIFY_WITH_TIMEOUT(chosen, 10000);
        // After the context is confirmed, the dashboard route is where the shell widget appears.
        router()->navigate(QStringLiteral("/dashboard"));
        QTRY_VERIFY_WITH_TIMEOUT(shell() && shell()->isVisible(), 10000);
    }

    // Runs after every test function. It rejects any leftover dialog, gives the activation back,
    // and restores a pinned header and an expanded sidebar, which routingRule snapshots and some
    // shell keys toggle.
    void cleanup() {
        closeDialogs();
        activateMain();
        layout()->setHeaderPinned(true);
        layout()->setSidebarCollapsed(false);
    }

    // The app goes first. The product sync and the cache database are then deleted while qApp
    // still exists, as the existing note explains.
    void cleanupTestCase() {
        closeDialogs();
        m_app.reset();
        // The shared product cache closes while the application still runs (its writer thread).
        delete catalogue::sharedProductSync();
        // Found as a child of the application object, not of the app being torn down.
        delete qApp->findChild<catalogue::ProductCacheDb *>();
    }

    // Who answers each shell key (and the list's Alt+X and Alt+C) on a list, with nothing open
    // over it, a picker, a form dialog or a message box.
    void routingRule_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("over");
        QTest::addColumn<QString>("actor");
        // Expected actors, in the same order as the overs array: nothing open, picker, form
        // dialog, message box. "nobody" means no effect may show.
        struct Row {
            const char *keys;
            const char *none, *picker, *form, *message;
        };
        const Row rows[] = {
            {"F2", "shell", "nobody", "form", "nobody"},
            {"Alt+H", "shell", "nobody", "nobody", "nobody"},
            {"Alt+M", "shell", "nobody", "nobody", "nobody"},
            {"Alt+2", "shell", "nobody", "nobody", "nobody"},
            {"Alt+P", "shell", "picker", "nobody", "nobody"},
            {"Alt+Shift+N", "shell", "nobody", "nobody", "nobody"},
            {"Alt+X", "list", "nobody", "nobody", "nobody"},
            {"Alt+C", "list", "picker", "list", "list"},
        };
        for (const Row &row : rows) {
            const char *actors[] = {row.none, row.picker, row.form, row.message};
            const char *overs[] = {"nothing", "picker", "form", "message"};
            // The name joins key and overlay. The Alt+C row at i = 1 becomes "Alt+C over picker",
            // expecting "picker".
            for (int i = 0; i < 4; ++i)
                QTest::newRow(qPrintable(
                    QStringLiteral("%1 over %2").arg(QLatin1String(row.keys), QLatin1String(overs[i]))))
                    << QString::fromLatin1(row.keys) << QString::fromLatin1(overs[i])
                    << QString::fromLatin1(actors[i]);
        }
    }

    // Builds the chosen overlay over the categories list. It snapshots the shell state, presses
    // the single key combination and collects every actor whose effect shows. A dialog must stay
    // open and keep its text, and when nobody acted, keep the focus too.
    void routingRule() {
        QFETCH(QString, keys);
        QFETCH(QString, over);
        QFETCH(QString, actor);
        BaseTable *table = openList(QStringLiteral("/dashboard/categories/all"));
        QVERIFY(table);
        const QString listPath = path();
        // QPointer, so that if a key navigates away and the filter is destroyed, the list check
        // below sees null instead of a dangling pointer.
        QPointer<QLineEdit> nameFilter = table->findChild<QLineEdit *>(QStringLiteral("filter_name"));
        // A filter typed into the list, so that clearing it shows.
        QTRY_VERIFY2(test::focusIn(table), qPrintable(QDebug::toString(QApplication::activeWindow()) + u' ' +
                                                      QDebug::toString(QApplication::focusWidget())));
        // F9 is expected to move the focus into the first filter, the name box.
        test::press(Qt::Key_F9);
        QVERIFY(nameFilter->hasFocus());
        // The filter holds "a", so a list that cleared its filters shows as empty text.
        test::typeText(QStringLiteral("a"));

        QPointer<QDialog> dialog;
        QLineEdit *dialogText = nullptr;
        // Heap-allocated only for the form case; lookupGuard owns it from then on and deletes it
        // on every return.
        QSignalSpy *lookupOpened = nullptr;
        QLineEdit *pickerSecond = nullptr;
        if (over == QLatin1String("picker")) {
            widgets::SelectorConfig config;
            config.title = QStringLiteral("Select Customer");
            config.displayedColumns = {QStringLiteral("name"), QStringLiteral("phone")};
            config.filterColumns = {{QStringLiteral("name"), QStringLiteral("Name")},
                                    {QStringLiteral("phone"), QStringLiteral("Phone")}};
            config.data = {QJsonObject{{QStringLiteral("name"), QStringLiteral("Anu")}}};
            // Quick create is enabled, so one sign of the picker taking a key, its quick-create
            // panel, can appear.
            config.allowQuickCreate = true;
            config.quickCreateFields = {
                widgets::FieldDef{.name = QStringLiteral("name"), .label = QStringLiteral("Name")}};
            // Parented to the main window; the dialog QPointer goes null if it is deleted.
            auto *picker = new GenericSelectorDialog(config, m_app->window());
            test::checkModel(picker->model());
            dialogText = picker->filterBox(QStringLiteral("name"));
            pickerSecond = picker->filterBox(QStringLiteral("phone"));
            dialog = picker;
        } else if (over == QLatin1String("form")) {
            auto *form = new widgets::DynamicFormDialog(
                QStringLiteral("Add Doctor"),
                {widgets::FieldDef{.name = QStringLiteral("clinic"),
                                   .label = QStringLiteral("Clinic"),
                                   .type = QStringLiteral("lookup")},
                 widgets::FieldDef{.name = QStringLiteral("name"), .label = QStringLiteral("Name")}},
                m_app->window());
            // The form counts as having acted only if its lookup emitted openModal to ask for a
            // picker.
            lookupOpened = new QSignalSpy(form->form(), &widgets::DynamicForm::openModal);
            // The lookup's text box, whose text must not change under a key nobody takes.
            dialogText = form->form()->control(QStringLiteral("clinic"))->findChild<QLineEdit *>();
            dialog = form;
        } else if (over == QLatin1String("message")) {
            // A Yes/No question box, the kind that has no text box of its own.
            auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Velmo Billing"),
                                        QStringLiteral("Print the invoice?"),
                                        QMessageBox::Yes | QMessageBox::No, m_app->window());
            dialog = box;
        }
        std::unique_ptr<QSignalSpy> lookupGuard(lookupOpened);
        if (dialog) {
            // open() shows the dialog without a nested loop. The test then waits until it is
            // active and holds the focus, so the key goes into it.
            dialog->open();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QTRY_VERIFY(test::focusIn(dialog));
        }
        const QString textBefore = dialogText ? dialogText->text() : QString();
        const bool headerBefore = layout()->headerPinned();
        const bool sidebarBefore = layout()->sidebarCollapsed();
        // The open sidebar section is one of the shell effects compared after the key.
        const int sectionBefore = shell()->sidebar()->openSection();
        const QWidget *focusBefore = QApplication::focusWidget();

        // Parses the row text, e.g. "Alt+Shift+N", into one combination of key and modifiers. The
        // count check rejects a row written as several chords.
        const QKeySequence sequence(keys);
        QCOMPARE(sequence.count(), 1);
        const QKeyCombination combination = sequence[0];
        test::press(combination.key(), combination.keyboardModifiers());
        // Lets the key's handling run before its effects are read.
        QCoreApplication::processEvents();

        // Every actor whose effect shows is added. Two actors join with a comma and so fail a row
        // that expects one.
        QStringList acted;
        // The shell acted if the header pin, the sidebar collapse, the open section or the route
        // changed.
        if (layout()->headerPinned() != headerBefore || layout()->sidebarCollapsed() != sidebarBefore ||
            shell()->sidebar()->openSection() != sectionBefore || path() != listPath)
            acted << QStringLiteral("shell");
        // The list acted if an export dialog is shown or the name filter was emptied. A null
        // filter skips the second test.
        if (test::shownWindow<widgets::ExportDialog>() || (nameFilter && nameFilter->text().isEmpty()))
            acted << QStringLiteral("list");
        // The picker acted if the focus moved to its phone filter or its quick-create panel became
        // visible.
        if (auto *picker = qobject_cast<GenericSelectorDialog *>(dialog.data());
            picker && (pickerSecond->hasFocus() || picker->quickCreatePanel()->isVisible()))
            acted << QStringLiteral("picker");
        if (lookupOpened && !lookupOpened->isEmpty())
            acted << QStringLiteral("form");
        QCOMPARE(acted.isEmpty() ? QStringLiteral("nobody") : acted.join(u','), actor);
        if (dialog) {
            // The dialog is still there, and a key nobody took typed nothing into it.
            QVERIFY(dialog->isVisible());
            if (dialogText)
                QCOMPARE(dialogText->text(), textBefore);
            // When nobody acted, the focus must not have moved either.
            if (actor == QLatin1String("nobody"))
                QCOMPARE(QApplication::focusWidget(), focusBefore);
        }
    }

    // A list just opened answers its own keys at once, and every one of them.
    void listFromTheKeyboard() {
        // It visits the dashboard hub first, so the categories list is opened fresh and its keys
        // are tested at once.
        activateMain();
        router()->navigate(QStringLiteral("/dashboard/dashboard-hub"));
        QTRY_COMPARE(path(), QStringLiteral("/dashboard/dashboard-hub"));
        router()->navigate(QStringLiteral("/dashboard/categories/all"));
        BaseTable *table = nullptr;
        // Polls until the new view holds a BaseTable; the table does not yet need rows here.
        QTRY_VERIFY_WITH_TIMEOUT(
            (table = router()->currentView() ? router()->currentView()->findChild<BaseTable *>() : nullptr),
            10000);
        auto *name = table->findChild<QLineEdit *>(QStringLiteral("filter_name"));
        auto *hsn = table->findChild<QLineEdit *>(QStringLiteral("filter_hsn_code"));
        // Its first filter holds the focus, so Alt+X is the list's report, not the Expenses page.
        QTRY_VERIFY(name->hasFocus());
        test::press(Qt::Key_X, Qt::AltModifier);
        // Alt+X shows the export dialog, and the route stays on the list.
        QTRY_VERIFY(test::shownWindow<widgets::ExportDialog>());
        QCOMPARE(path(), QStringLiteral("/dashboard/categories/all"));
        QTRY_VERIFY(test::focusIn(test::shownWindow<widgets::ExportDialog>()));
        test::press(Qt::Key_Escape);
        QTRY_VERIFY(!test::shownWindow<widgets::ExportDialog>());
        activateMain();
        // 20 rows, the same count the list returns to after Alt+C clears the filter below.
        QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() == 20, 10000);

        // What the first page shows is what the server keeps.
        QSignalSpy loaded(table, &BaseTable::loaded);
        test::press(Qt::Key_Z, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
        // The unfiltered first page from the server; its first name must match the table's first
        // row.
        const QJsonArray stored = storedCategories(QString());
        QVERIFY(!stored.isEmpty());
        QCOMPARE(table->model()->row(0).value(QLatin1String("name")).toString(),
                 stored.first().toObject().value(QLatin1String("name")).toString());

        // F9, typing, Left and Right in the filter bar, Alt+C.
        QTRY_VERIFY(QApplication::focusWidget());
        test::press(Qt::Key_F9);
        QVERIFY(name->hasFocus());
        test::typeText(QStringLiteral("insulin"));
        // "insulin" leaves one row, named "Insulins", so the filter reached the server list.
        QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() == 1, 10000);
        QCOMPARE(table->model()->row(0).value(QLatin1String("name")).toString(), QStringLiteral("Insulins"));
        // With the cursor inside the text, Left stays in the box. End moves the cursor to the end,
        // so the next Right leaves for the HSN filter.
        test::press(Qt::Key_Left); // inside the text the arrows move the cursor
        QVERIFY(name->hasFocus());
        test::press(Qt::Key_End);
        test::press(Qt::Key_Right);
        QVERIFY(hsn->hasFocus());
        test::press(Qt::Key_Left);
        QVERIFY(name->hasFocus());
        // Alt+C empties the name filter, and the list goes back to 20 rows.
        test::press(Qt::Key_C, Qt::AltModifier);
        QVERIFY(name->text().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() == 20, 10000);

        // Into the rows with Tab; Enter shows the row, Escape closes it.
        for (int i = 0; i < 12 && !table->view()->hasFocus(); ++i)
            test::press(Qt::Key_Tab);
        QVERIFY(table->view()->hasFocus());
        // Down moves to the second row. Its name is kept so the details dialog can be checked for
        // a label with that text.
        test::press(Qt::Key_Down);
        const QString second = table->model()->row(1).value(QLatin1String("name")).toString();
        test::press(Qt::Key_Return);
        widgets::DetailsDialog *details = nullptr;
        QTRY_VERIFY((details = test::shownWindow<widgets::DetailsDialog>()));
        QVERIFY(details->findChildren<QLabel *>().size() > 1);
        bool named = false;
        for (const QLabel *label : details->findChildren<QLabel *>())
            named = named || label->text() == second;
        QVERIFY(named);
        QTRY_VERIFY(test::focusIn(details));
        test::press(Qt::Key_Escape);
        QTRY_VERIFY(!test::shownWindow<widgets::DetailsDialog>());
        activateMain();

        // Alt+N opens the add page.
        QTRY_VERIFY(QApplication::focusWidget());
        // The focus is back in the main window after the details dialog closed, so Alt+N reaches
        // the list.
        test::press(Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(path(), QStringLiteral("/dashboard/categories/add-new-category"));
    }

    // A subcategory made on the form without the mouse: Enter and the arrows between fields, the
    // type chosen by its letter, the parent lookup opened with Enter and chosen in its picker,
    // Ctrl+Enter to save; the list then shows what the server stored.
    void formWithLookupFromTheKeyboard() {
        // The add page is expected to put the focus on the name field, checked next.
        router()->navigate(QStringLiteral("/dashboard/categories/add-new-category"));
        widgets::DynamicForm *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = router()->currentView()
                                             ? router()->currentView()->findChild<widgets::DynamicForm *>()
                                             : nullptr),
                                 10000);
        // control() returns the field's widget; for the name it is cast to QLineEdit below.
        QWidget *name = form->control(QStringLiteral("name"));
        QTRY_VERIFY(name->hasFocus());
        // Alt+C puts the form back as it came.
        test::typeText(QStringLiteral("throwaway"));
        test::press(Qt::Key_C, Qt::AltModifier);
        QVERIFY(qobject_cast<QLineEdit *>(name)->text().isEmpty());

        test::typeText(QStringLiteral("Nasal Sprays"));
        // Return moves to the next field and Down and Up step between fields. The order traced
        // here is name, gst_percent, hsn_code, slug, category_type.
        test::press(Qt::Key_Return);
        QVERIFY(form->control(QStringLiteral("gst_percent"))->hasFocus());
        test::typeText(QStringLiteral("12"));
        test::press(Qt::Key_Down);
        QVERIFY(form->control(QStringLiteral("hsn_code"))->hasFocus());
        test::press(Qt::Key_Up);
        QVERIFY(form->control(QStringLiteral("gst_percent"))->hasFocus());
        test::press(Qt::Key_Return);
        test::typeText(QStringLiteral("30049031"));
        test::press(Qt::Key_Return);
        QVERIFY(form->control(QStringLiteral("slug"))->hasFocus());
        // The slug is left empty; Return only moves on.
        test::press(Qt::Key_Return);
        auto *kind = qobject_cast<QComboBox *>(form->control(QStringLiteral("category_type")));
        QVERIFY(kind->hasFocus());
        test::press(Qt::Key_S); // "Sub Category"
        QCOMPARE(form->model()->value(QStringLiteral("category_type")).toString(),
                 QStringLiteral("subcategory"));
        // The parent lookup only becomes visible once the type is subcategory, so it is waited
        // for.
        QWidget *parent = form->control(QStringLiteral("parent_name"));
        QTRY_VERIFY(parent->isVisible());
        // F2 on a field is the form's: the header stays.
        test::press(Qt::Key_F2);
        QVERIFY(layout()->headerPinned());
        // Return from the type box moves the focus into the parent lookup.
        test::press(Qt::Key_Return);
        QVERIFY(test::focusIn(parent));

        // Enter on the lookup opens its picker; Enter there chooses.
        test::press(Qt::Key_Return);
        GenericSelectorDialog *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((picker = test::shownWindow<GenericSelectorDialog>()), 10000);
        // checkModel is run on the picker's model before it is used.
        test::checkModel(picker->model());
        QTRY_VERIFY(picker->filterBox(QStringLiteral("name"))->hasFocus());
        test::typeText(QStringLiteral("allopathic"));
        // The picker asks the server once typing pauses: one main category answers.
        QTRY_COMPARE_WITH_TIMEOUT(picker->visibleRowCount(), 1, 10000);
        // Return in the picker chooses its single visible row and closes it; the form then holds
        // the chosen parent's name.
        test::press(Qt::Key_Return);
        QTRY_VERIFY(!test::shownWindow<GenericSelectorDialog>());
        activateMain();
        QTRY_COMPARE(form->model()->value(QStringLiteral("parent_name")).toString(),
                     QStringLiteral("Allopathic Medicines"));
        QTRY_VERIFY(test::focusIn(form));

        // Ctrl+Return saves, and the app returns to the category list.
        test::press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(path(), QStringLiteral("/dashboard/categories/all"), 10000);
        // The server must hold exactly one record with this name. gst_percent comes back as the
        // number 12, not the text.
        const QJsonArray stored = storedCategories(QStringLiteral("Nasal Sprays"));
        QCOMPARE(stored.size(), 1);
        const QJsonObject record = stored.first().toObject();
        QCOMPARE(record.value(QLatin1String("hsn_code")).toString(), QStringLiteral("30049031"));
        QCOMPARE(record.value(QLatin1String("gst_percent")).toDouble(), 12.0);
        QCOMPARE(record.value(QLatin1String("category_type")).toString(), QStringLiteral("subcategory"));
        QCOMPARE(record.value(QLatin1String("parent_name")).toString(),
                 QStringLiteral("Allopathic Medicines"));

        // The list, searched from the keyboard, shows the same record.
        BaseTable *table = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (table = router()->currentView() ? router()->currentView()->findChild<BaseTable *>() : nullptr),
            10000);
        // The saved notice is answered with Enter, as a person would.
        if (QWidget *notice = QApplication::activeModalWidget()) {
            QTRY_VERIFY(test::focusIn(notice));
            test::press(Qt::Key_Return);
        }
        // No modal window may remain, or the keys below would go to it.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        activateMain();
        QTRY_VERIFY(test::focusIn(table));
        // F9 and "nasal" filter the list to the one saved row.
        test::press(Qt::Key_F9);
        test::typeText(QStringLiteral("nasal"));
        QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() == 1, 10000);
        const QJsonObject shown = table->model()->row(0);
        // The same id shows it is the stored record, not another one with a similar name.
        QCOMPARE(shown.value(QLatin1String("id")).toInteger(), record.value(QLatin1String("id")).toInteger());
        QCOMPARE(shown.value(QLatin1String("name")).toString(),
                 record.value(QLatin1String("name")).toString());
        QCOMPARE(shown.value(QLatin1String("hsn_code")).toString(),
                 record.value(QLatin1String("hsn_code")).toString());
    }

    // Alt+Right and Alt+Left open the stock hub's pages, not only highlight their tabs.
    void stockHubTabsFromTheKeyboard() {
        // From the inventory page, Alt+Right opens the products page, which is tab 1. Alt+Left
        // goes back. A second Alt+Left wraps around to the last page, tnmsc.
        router()->navigate(QStringLiteral("/dashboard/inventory/all"));
        QTRY_COMPARE_WITH_TIMEOUT(path(), QStringLiteral("/dashboard/inventory/all"), 10000);
        // The focus has to be inside the current view for the Alt+arrow keys to reach the hub.
        QTRY_VERIFY(QApplication::focusWidget() && test::focusIn(router()->currentView()));
        test::press(Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(path(), QStringLiteral("/dashboard/products/all"), 10000);
        auto *tabs = router()->currentView()->findChild<QTabBar *>(QStringLiteral("stockHubTabs"));
        QVERIFY(tabs);
        QCOMPARE(tabs->currentIndex(), 1);
        QTRY_VERIFY(QApplication::focusWidget() && test::focusIn(router()->currentView()));
        test::press(Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(path(), QStringLiteral("/dashboard/inventory/all"), 10000);
        QTRY_VERIFY(QApplication::focusWidget() && test::focusIn(router()->currentView()));
        test::press(Qt::Key_Left, Qt::AltModifier); // wraps to the last page
        QTRY_COMPARE_WITH_TIMEOUT(path(), QStringLiteral("/dashboard/tnmsc"), 10000);
    }

    // The Help Center's keyboard references, as pictures in English and Tamil.
    void shortcutReferences_data() {
        // Two rows, English and Tamil; each gets its own screenshots.
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ta") << QStringLiteral("ta");
    }

    void shortcutReferences() {
        QFETCH(QString, language);
        router()->navigate(QStringLiteral("/dashboard/support-help/help-center"));
        QTRY_COMPARE(path(), QStringLiteral("/dashboard/support-help/help-center"));
        // Switching the language rebuilds the page, so the old tab widget is not used.
        core::LanguageService::instance()->setLanguage(language);
        // The page builds itself again in the new language.
        QTRY_COMPARE(router()->currentView()->findChildren<QTabWidget *>(QStringLiteral("helpTabs")).size(),
                     1);
        auto *tabs = router()->currentView()->findChild<QTabWidget *>(QStringLiteral("helpTabs"));
        // Two Alt+Right presses from the first tab are expected to land on the keyboardReference
        // tab.
        tabs->setFocus();
        test::press(Qt::Key_Right, Qt::AltModifier);
        test::press(Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(tabs->currentWidget()->objectName(), QStringLiteral("keyboardReference"));
        // Two references, dashboard and pos; each must show more than 10 key labels.
        for (const char *name : {"dashboard", "pos"}) {
            QWidget *reference = tabs->currentWidget()->findChild<QWidget *>(
                QStringLiteral("shortcutReference_") + QLatin1String(name));
            QVERIFY(reference);
            // Each key of the document is on the page.
            QVERIFY(reference->findChildren<QLabel *>(QStringLiteral("shortcutKey")).size() > 10);
            // Without VELMO_SHOTS, only the counts are checked and no picture is saved.
            const QString shots = qEnvironmentVariable("VELMO_SHOTS");
            if (shots.isEmpty())
                continue;
            // The Tamil fonts from the app's resources are added before grab(), so Tamil text
            // renders in the picture.
            for (const char *font : {"NotoSansTamil-Regular.ttf", "NotoSansTamil-Bold.ttf"})
                QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/") + QLatin1String(font));
            // The file name joins the folder, reference and language, e.g.
            // shots/shortcuts-pos-ta.png.
            QVERIFY(reference->grab().save(
                QStringLiteral("%1/shortcuts-%2-%3.png").arg(shots, QLatin1String(name), language)));
        }
        // Collects the text of every shortcutAction label on the current tab.
        const QStringList captions = [tabs] {
            QStringList out;
            for (const QLabel *label :
                 tabs->currentWidget()->findChildren<QLabel *>(QStringLiteral("shortcutAction")))
                out << label->text();
            return out;
        }();
        // The expected caption is picked by language; one label must show it.
        QVERIFY(captions.contains(language == QLatin1String("ta") ? QStringLiteral("அனைத்து வடிகட்டிகளையும் அழி")
                                                                  : QStringLiteral("Clear all filters")));
        // Puts the language back to English, so the next row and later functions start in English.
        core::LanguageService::instance()->setLanguage(QStringLiteral("en"));
    }
};

// Creates the application object and runs the private slots in order, each data function feeding
// its test.
QTEST_MAIN(TestKeyboardPaths)
#include "tst_keyboardpaths.moc"
