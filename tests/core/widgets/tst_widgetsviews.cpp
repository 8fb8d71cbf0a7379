// Proves the shared widgets from the keyboard and against a recording server: Enter moves through a
// form and submits on the last field; a required field left empty is marked and nothing is sent;
// replacing a form's fields with the same names keeps what was typed; an edit dialog closed without
// saving sends nothing while a saved one sends one POST and shows a 422 under its field; the export
// dialog warns without columns and writes CSV, PDF and print through its seams; an unreadable CSV
// import shows the parse failure; the autocomplete keeps the newest answer; the leave guard asks.
// And each shared component from the keyboard alone, keys sent to whatever holds the focus: the
// confirm dialog's Enter and Escape, the autocomplete's arrows, the form's field keys and lookup,
// the picker's filters, rows, cards and quick creation.

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/session/localstorageservice.h"
#include "core/views/router.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/confirmdialogs.h"
#include "core/widgets/views/dialogseams.h"
#include "core/widgets/views/draftspanel.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/dynamicformdialog.h"
#include "core/widgets/views/emaildialog.h"
#include "core/widgets/views/exportdialog.h"
#include "core/widgets/views/genericcrudform.h"
#include "core/widgets/views/genericselectordialog.h"
#include "core/widgets/views/modalalert.h"
#include "core/widgets/views/searchautocomplete.h"
#include "modelcheck.h"
#include "recordinghttpserver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::widgets;
using velmo::core::ApiClient;
using velmo::core::ApiRequest;
using velmo::test::RecordingHttpServer;

namespace {

// Builds the three fields most tests start from: a required text field name, an optional text
// field hsn, and a dropdown type preset to main with the options Main and Sub. Tests change copies
// of this list by index, so index 0 is name, 1 is hsn and 2 is type.
QVector<FieldDef> threeFields() {
    return {FieldDef{.name = QStringLiteral("name"), .label = QStringLiteral("Name"), .required = true},
            FieldDef{.name = QStringLiteral("hsn"), .label = QStringLiteral("HSN Code")},
            FieldDef{.name = QStringLiteral("type"),
                     .label = QStringLiteral("Type"),
                     .type = QStringLiteral("dropdown"),
                     .value = QStringLiteral("main"),
                     .options = {{QStringLiteral("Main"), QStringLiteral("main")},
                                 {QStringLiteral("Sub"), QStringLiteral("sub")}}}};
}

// Finds a window that the code under test opened and gave the test no pointer to. It returns the
// first visible top-level widget of type T whose objectName matches name, or any objectName when
// name is null. It returns nullptr when nothing matches.
template <typename T>
T *topLevel(const char *name = nullptr) {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *typed = qobject_cast<T *>(widget);
        // A dialog that has been hidden but not yet destroyed fails the visibility check. That is
        // why the leave-guard test can wait for this lookup to come back empty once a dialog has
        // answered.
        if (typed && widget->isVisible() && (!name || widget->objectName() == QLatin1String(name)))
            return typed;
    }
    return nullptr;
}

// Pairs a recording HTTP server with an ApiClient aimed at it. Members are destroyed in reverse
// order, so api goes before network and the manager it was handed.
struct Server {
    RecordingHttpServer server;
    QNetworkAccessManager network;
    std::unique_ptr<ApiClient> api;
    Server() {
        // The server listens before its apiUrl is read, and that URL is what the client is built
        // with.
        server.listen();
        api = std::make_unique<ApiClient>(server.apiUrl(), &network);
    }
};

// A key typed as a person types it: into whatever holds the focus.
void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sends the key to whatever really holds the focus, so a key reaches only the widget a
    // person's key would reach. If nothing holds the focus, QVERIFY2 records the failure and
    // returns from this helper only, and the calling test goes on.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "nothing holds the focus");
    QTest::keyClick(focus, Qt::Key(key), modifiers);
}

// Works like type, but keyClicks sends each character of text in turn to the focused widget.
void typeText(const QString &text) {
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "nothing holds the focus");
    QTest::keyClicks(focus, text);
}

} // namespace

// Each private slot is one test. A slot named X_data supplies rows that X runs once each, and
// QtTest calls cleanup after every test function.
class TestWidgetsViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test so that nothing leaks into the next one. It clears every seam stub a
    // test installed, such as a stubbed save or open file answer, and schedules any leftover
    // dialogs for deletion.
    void cleanup() {
        DialogSeams::resetAll();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(widget))
                widget->deleteLater();
        }
        // Processes pending events before the next test starts.
        QCoreApplication::processEvents();
    }

    // Enter advances through the fields in order and submits only from the last one. Both Return
    // and the keypad Enter advance, and the submitted object holds the typed text plus the
    // dropdown's preset value.
    void enterMovesThroughTheFormAndSubmitsOnTheLast() {
        DynamicForm form;
        form.setFields(threeFields());
        form.show();
        // The window must be exposed before focus can move, so the checks below measure real focus
        // changes.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy submitted(&form, &DynamicForm::submitted);
        auto *name = qobject_cast<QLineEdit *>(form.control(QStringLiteral("name")));
        auto *hsn = qobject_cast<QLineEdit *>(form.control(QStringLiteral("hsn")));
        auto *type = qobject_cast<QComboBox *>(form.control(QStringLiteral("type")));
        // QTRY_VERIFY polls until focus arrives or the timeout ends, since focus changes need not
        // happen at once.
        form.focusFirst();
        QTRY_VERIFY(name->hasFocus());
        QTest::keyClicks(name, QStringLiteral("Cough Syrups"));
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_VERIFY(hsn->hasFocus());
        QTest::keyClicks(hsn, QStringLiteral("3004"));
        QTest::keyClick(hsn, Qt::Key_Enter);
        QTRY_VERIFY(type->hasFocus());
        // No submit yet, although focus has reached the last field. This shows the two earlier
        // Enters only moved the focus.
        QCOMPARE(submitted.size(), 0);
        QTest::keyClick(type, Qt::Key_Return);
        QCOMPARE(submitted.size(), 1);
        // The first argument of the first submitted emission is the form's values as a JSON
        // object.
        const QJsonObject values = submitted.first().first().toJsonObject();
        QCOMPARE(values.value(QLatin1String("name")).toString(), QStringLiteral("Cough Syrups"));
        QCOMPARE(values.value(QLatin1String("hsn")).toString(), QStringLiteral("3004"));
        // type was never touched, so its preset main is what gets sent.
        QCOMPARE(values.value(QLatin1String("type")).toString(), QStringLiteral("main"));
    }

    // hsn is disabled and the ShowWhen on name keeps type hidden. Enter from name therefore has no
    // field to move to and submits straight away.
    void disabledAndHiddenFieldsAreSkippedByEnter() {
        QVector<FieldDef> fields = threeFields();
        fields[1].disabled = true;
        fields[2].showWhen = ShowWhen{QStringLiteral("name"), QStringLiteral("never")};
        DynamicForm form;
        form.setFields(fields);
        form.show();
        QSignalSpy submitted(&form, &DynamicForm::submitted);
        auto *name = qobject_cast<QLineEdit *>(form.control(QStringLiteral("name")));
        // isVisibleTo(&form) checks the field relative to the form, so it confirms the ShowWhen
        // hid the control itself.
        QVERIFY(!form.control(QStringLiteral("type"))->isVisibleTo(&form));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("x"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(submitted.size(), 1); // nothing left to move to
    }

    // Submitting with the required name empty emits nothing. The field's error label appears with
    // the fixed text, the control gets a true invalid property, and the focus moves to that field.
    void requiredFieldLeftEmptyIsMarkedAndNothingIsSent() {
        DynamicForm form;
        form.setFields(threeFields());
        form.show();
        QSignalSpy submitted(&form, &DynamicForm::submitted);
        // A mouse click on the submit button takes the same validation path as the keyboard.
        QTest::mouseClick(form.submitButton(), Qt::LeftButton);
        QCOMPARE(submitted.size(), 0);
        QLabel *error = form.errorLabel(QStringLiteral("name"));
        QVERIFY(error->isVisibleTo(&form));
        QCOMPARE(error->text(), QStringLiteral("This field is required"));
        QVERIFY(form.control(QStringLiteral("name"))->property("invalid").toBool());
        QTRY_VERIFY(form.control(QStringLiteral("name"))->hasFocus());
    }

    // setFields with the same field names reuses the existing controls and their typed text, and
    // applies only the changed flags. A renamed field gets a fresh, empty control, because values
    // follow the field name.
    void sameFieldNamesKeepWhatWasTyped() {
        DynamicForm form;
        form.setFields(threeFields());
        form.show();
        auto *name = qobject_cast<QLineEdit *>(form.control(QStringLiteral("name")));
        QTest::keyClicks(name, QStringLiteral("typed by hand"));
        QVector<FieldDef> again = threeFields();
        // Only hsn's disabled flag differs from the first set, and the check three lines down
        // shows it is applied to the kept control.
        again[1].disabled = true;
        form.setFields(again);
        // Comparing pointers proves the control was kept rather than rebuilt with its value copied
        // in.
        QCOMPARE(form.control(QStringLiteral("name")), name); // the same control, not a new one
        QCOMPARE(name->text(), QStringLiteral("typed by hand"));
        QVERIFY(!form.control(QStringLiteral("hsn"))->isEnabled());
        QVector<FieldDef> renamed = threeFields();
        // Renaming name to title removes the name control. The title control starts empty and does
        // not inherit what was typed into name.
        renamed[0].name = QStringLiteral("title");
        form.setFields(renamed);
        QVERIFY(!form.control(QStringLiteral("name")));
        QCOMPARE(qobject_cast<QLineEdit *>(form.control(QStringLiteral("title")))->text(), QString());
    }

    // Runs the edit test twice: once closed with Escape, once saved with the submit button.
    void editDialogClosedWithoutSavingSendsNothing_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("closed") << false;
        QTest::newRow("saved") << true;
    }

    // Opening the edit dialog for the row with id 7 seeds the name field from the row. Escape must
    // close and destroy the dialog with no request sent. Submit must send exactly one POST to
    // /items/7 carrying the edited text, then destroy the dialog.
    void editDialogClosedWithoutSavingSendsNothing() {
        QFETCH(bool, save);
        Server s;
        // Only a POST to /items/7 gets an answer. Any other request would still be recorded and
        // would make the count checks fail.
        s.server.on("POST", QStringLiteral("/items/7"),
                    RecordingHttpServer::envelope(QJsonObject{}, QStringLiteral("Updated")));
        BaseTableConfig config;
        config.resourceName = QStringLiteral("Item");
        config.tableColumns = {{QStringLiteral("name"), QStringLiteral("Name")}};
        // Seeds the form from the row being edited. For the row below, that puts Syrup into name.
        config.getEditFormFields = [](const QJsonObject &row) {
            QVector<FieldDef> fields = threeFields();
            fields[0].value = row.value(QLatin1String("name"));
            return fields;
        };
        // Turns the row's id into the path, so id 7 posts to /items/7 with the form's values as
        // the body.
        config.updateItem = [&s](const QJsonValue &id, const QJsonObject &values, QObject *owner) {
            return s.api->post(QStringLiteral("/items/") + QString::number(id.toInt()), values, owner);
        };
        BaseTable table(config);
        table.setRows(
            {QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("name"), QStringLiteral("Syrup")}}});
        table.show();
        // editRow opens the dialog without handing it back, so the next line finds it among the
        // top-level windows.
        table.editRow(table.model()->row(0));
        // A QPointer becomes null when the dialog is destroyed. The later !dialog checks therefore
        // prove destruction, not just hiding.
        QPointer<DynamicFormDialog> dialog = topLevel<DynamicFormDialog>();
        QVERIFY(dialog);
        auto *name = qobject_cast<QLineEdit *>(dialog->form()->control(QStringLiteral("name")));
        QCOMPARE(name->text(), QStringLiteral("Syrup"));
        // keyClicks types at the cursor, which sits after Syrup, so the field ends up as Syrup
        // changed.
        QTest::keyClicks(name, QStringLiteral(" changed"));
        if (!save) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTRY_VERIFY(!dialog); // closed and gone
            // The short wait gives any stray request time to reach the server before the zero
            // count is asserted.
            QTest::qWait(50);
            QCOMPARE(s.server.requests().size(), 0);
            return;
        }
        QTest::mouseClick(dialog->form()->submitButton(), Qt::LeftButton);
        // The POST is asynchronous, so the count is polled until it reaches one.
        QTRY_COMPARE(s.server.requests().size(), 1);
        QCOMPARE(s.server.requests().first().json().value(QLatin1String("name")).toString(),
                 QStringLiteral("Syrup changed"));
        QTRY_VERIFY(!dialog);
    }

    // A 422 answer whose errors object maps hsn to a list of messages. The test expects the first
    // message under the hsn field, and the dialog to stay open with what was typed.
    void serverValidationErrorsAppearUnderTheirFields() {
        Server s;
        s.server.on(
            "POST", QStringLiteral("/items/7"),
            RecordingHttpServer::json(
                422,
                QJsonObject{{QStringLiteral("success"), false},
                            {QStringLiteral("message"), QStringLiteral("The given data was invalid.")},
                            {QStringLiteral("errors"),
                             QJsonObject{{QStringLiteral("hsn"),
                                          QJsonArray{QStringLiteral("The hsn has already been taken.")}}}}}));
        DynamicFormDialog dialog(QStringLiteral("Edit Item"), threeFields());
        // The dialog is kept open while the save runs, so a rejected save can show its errors in
        // place. The completed handler posts the values and passes the result to finishSaving.
        dialog.setKeepOpenOnSubmit(true);
        connect(&dialog, &DynamicFormDialog::completed, &dialog, [&](const QJsonObject &values) {
            ApiRequest *request = s.api->post(QStringLiteral("/items/7"), values, &dialog);
            connect(request, &ApiRequest::finished, &dialog,
                    [&dialog](const velmo::core::ApiResult &r) { dialog.finishSaving(r); });
        });
        dialog.open();
        // name is filled in so the form's own required check passes and the request actually goes
        // out.
        dialog.form()->setValue(QStringLiteral("name"), QStringLiteral("x"));
        QTest::mouseClick(dialog.form()->submitButton(), Qt::LeftButton);
        QLabel *error = dialog.form()->errorLabel(QStringLiteral("hsn"));
        // Polled because the server's answer arrives asynchronously.
        QTRY_VERIFY(error->isVisibleTo(&dialog));
        QCOMPARE(error->text(), QStringLiteral("The hsn has already been taken."));
        QVERIFY(dialog.isVisible()); // nothing typed is lost
    }

    // Clicking the master checkbox unchecks both columns. run then warns and returns early: no
    // file path is ever asked for, no file is written, and the dialog stays open.
    void exportWithEveryColumnUncheckedWarnsAndWritesNothing() {
        QTemporaryDir dir;
        int asked = 0;
        // Replaces the save-file dialog. The stub counts how often it is asked and answers with
        // the suggested name inside the temporary directory.
        DialogSeams::setSaveFile(
            [&](QWidget *, const QString &, const QString &name, const QString &, DialogSeams::PathAnswer a) {
                ++asked;
                a(dir.filePath(name));
            });
        ExportDialog dialog(
            QStringLiteral("Category List"),
            {{QStringLiteral("id"), QStringLiteral("ID")}, {QStringLiteral("name"), QStringLiteral("Name")}},
            {QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Syrups")}}});
        dialog.open();
        // The click lands near the left edge at half the box's height rather than at its centre.
        QTest::mouseClick(dialog.masterBox(), Qt::LeftButton, {},
                          QPoint(8, dialog.masterBox()->height() / 2));
        QVERIFY(!dialog.columnBox(0)->isChecked());
        QVERIFY(!dialog.columnBox(1)->isChecked());
        dialog.run();
        QCOMPARE(dialog.warningText(),
                 QStringLiteral("Please select at least one column to include in the report."));
        // asked stays 0, so the column check happens before any path is requested.
        QCOMPARE(asked, 0);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(dialog.isVisible());
    }

    void exportWritesCsvAndPdf_data() {
        QTest::addColumn<bool>("csv");
        QTest::newRow("csv") << true;
        QTest::newRow("pdf") << false;
    }

    // Exports 120 rows with the ID column unchecked, as CSV or as PDF. The suggested name comes
    // from the title: Category List becomes category_list_report plus the format's extension. The
    // exported signal carries the written path.
    void exportWritesCsvAndPdf() {
        QFETCH(bool, csv);
        QTemporaryDir dir;
        QString suggested;
        DialogSeams::setSaveFile(
            [&](QWidget *, const QString &, const QString &name, const QString &, DialogSeams::PathAnswer a) {
                suggested = name;
                a(dir.filePath(name));
            });
        QVector<QJsonObject> rows;
        // Each name holds a comma and double quotes, so the CSV writer must quote the field and
        // double the inner quotes.
        for (int i = 0; i < 120; ++i)
            rows.append(QJsonObject{{QStringLiteral("id"), i},
                                    {QStringLiteral("name"), QStringLiteral("Cough, \"Cold\" %1").arg(i)}});
        ExportDialog dialog(
            QStringLiteral("Category List"),
            {{QStringLiteral("id"), QStringLiteral("ID")}, {QStringLiteral("name"), QStringLiteral("Name")}},
            rows);
        QSignalSpy exported(&dialog, &ExportDialog::exported);
        dialog.open();
        dialog.columnBox(0)->setChecked(false);
        // Only the CSV row checks exportCsv. In the PDF row the dialog's default choice must
        // produce a PDF, as the checks below require.
        if (csv)
            dialog.findChild<QAbstractButton *>(QStringLiteral("exportCsv"))->setChecked(true);
        dialog.run();
        QCOMPARE(exported.size(), 1);
        QCOMPARE(suggested, csv ? QStringLiteral("category_list_report.csv")
                                : QStringLiteral("category_list_report.pdf"));
        QFile file(exported.first().first().toString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (csv)
            QVERIFY(bytes.startsWith("\xEF\xBB\xBFName\r\n\"Cough, \"\"Cold\"\" 0\"\r\n"));
        else
            QVERIFY(bytes.startsWith("%PDF"));
    }

    // Printing goes through the print seam. The stub sets up a landscape, high-resolution PDF
    // printer writing to a temporary file, lets the dialog paint on it, then reports success. A
    // non-empty file proves the dialog painted.
    void printGoesThroughThePrintDialogSeam() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        DialogSeams::setPrint(
            [&](QWidget *, std::function<void(QPrinter *)> paint, std::function<void(bool)> done) {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                printer.setPageOrientation(QPageLayout::Landscape);
                paint(&printer);
                done(true);
            });
        ExportDialog dialog(QStringLiteral("Categories"), {{QStringLiteral("name"), QStringLiteral("Name")}},
                            {QJsonObject{{QStringLiteral("name"), QStringLiteral("Syrups")}}});
        // A zero delay leaves no timer wait before printing. The printed signal is still polled,
        // because the emit may come on a later event.
        dialog.setPrintDelayMs(0);
        QSignalSpy printed(&dialog, &ExportDialog::printed);
        dialog.open();
        dialog.findChild<QAbstractButton *>(QStringLiteral("exportPrint"))->setChecked(true);
        dialog.run();
        QTRY_COMPARE(printed.size(), 1);
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    // A row count of -1 marks a file that must fail to parse. The binary row uses the
    // pointer-and-length constructor, because QByteArray from a plain char string would stop at
    // the first zero byte. The valid row has a header line and one data line, so it yields 1 row.
    void invalidCsvImportShowsTheParseFailure_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        QTest::newRow("unterminated quote") << QByteArray("name\n\"open") << -1;
        QTest::newRow("binary") << QByteArray("\0\1\2\3", 4) << -1;
        QTest::newRow("empty") << QByteArray() << -1;
        QTest::newRow("valid") << QByteArray("name,hsn\nSyrups,3004\n") << 1;
    }

    // Writes the bytes to a temporary in.csv and stubs the open-file seam to answer with it. A
    // failed parse must show the alert with the fixed text and emit no importRowsReady. A good
    // parse emits it once with the parsed rows. Either way the table's own row stays put.
    void invalidCsvImportShowsTheParseFailure() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        DialogSeams::setOpenFile(
            [&](QWidget *, const QString &, const QString &, DialogSeams::PathAnswer a) { a(path); });
        BaseTableConfig config;
        config.showImport = true;
        config.tableColumns = {{QStringLiteral("name"), QStringLiteral("Name")}};
        BaseTable table(config);
        // The table holds one row before the import, so the final count check can show the import
        // did not replace it.
        table.setRows({QJsonObject{{QStringLiteral("name"), QStringLiteral("kept")}}});
        table.show();
        QSignalSpy ready(&table, &BaseTable::importRowsReady);
        table.openImport();
        if (rows < 0) {
            // Polled because the open-file answer and the parse may finish after openImport
            // returns.
            QTRY_VERIFY(table.alert()->isVisible());
            QCOMPARE(table.alert()->alert().description,
                     QStringLiteral("Failed to parse CSV file. Please check the format."));
            QCOMPARE(ready.size(), 0);
        } else {
            QTRY_COMPARE(ready.size(), 1);
            QCOMPARE(ready.first().first().value<QVector<QJsonObject>>().size(), rows);
        }
        // Parsed rows leave only through importRowsReady, so the list still holds its single row.
        QCOMPARE(table.model()->rowCount(), 1); // the list itself is unchanged
    }

    // A list, a form and a picker stay open while the language changes: their texts change at once,
    // and back again.
    void openScreensFollowTheLanguage() {
        // Loads the en and ta tables from the project's assets/i18n directory and installs this
        // service as the global instance.
        velmo::core::LanguageService language(nullptr);
        for (const char *code : {"en", "ta"}) {
            QFile file(QStringLiteral(VELMO_PROJECT_DIR "/assets/i18n/") + QLatin1String(code) +
                       QStringLiteral(".json"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            language.setTable(QLatin1String(code), QJsonDocument::fromJson(file.readAll()).object());
        }
        velmo::core::LanguageService::setInstance(&language);
        // The scope guard clears the global instance on every exit, including the early return
        // after a failed check. That keeps later tests from seeing a service that no longer
        // exists.
        const auto restore = qScopeGuard([] { velmo::core::LanguageService::setInstance(nullptr); });
        language.setLanguage(QStringLiteral("en"));

        // A single page with one category and its paging fields. The source is shared by the table
        // and the picker, so both request GET /categories with their own query.
        Server s;
        const QJsonObject page{
            {QStringLiteral("data"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                    {QStringLiteral("name"), QStringLiteral("Insulins")}}}},
            {QStringLiteral("total"), 1},
            {QStringLiteral("per_page"), 10},
            {QStringLiteral("current_page"), 1}};
        s.server.on("GET", QStringLiteral("/categories"), RecordingHttpServer::envelope(page));
        const ListSource source = [&s](const velmo::core::ListQuery &query, QObject *owner) {
            return s.api->get(QStringLiteral("/categories"), query, owner);
        };

        BaseTableConfig config;
        config.title = QStringLiteral("Categories");
        config.tableColumns = {{QStringLiteral("name"), QStringLiteral("Name")}};
        config.filterColumns = {{QStringLiteral("name"), QStringLiteral("Category Name")}};
        config.source = source;
        config.queryOptions.searchKeys = {QStringLiteral("name")};
        BaseTable table(config);
        velmo::test::checkModel(table.model());
        table.resize(1100, 600);
        table.show();
        // reload asks the source for rows, and the count is polled until the answer from the
        // server arrives.
        table.reload();
        QTRY_COMPARE(table.model()->rowCount(), 1);

        DynamicForm form;
        form.setFields(threeFields());
        form.show();

        SelectorConfig pick;
        pick.title = QStringLiteral("Select Category");
        pick.displayedColumns = {QStringLiteral("name")};
        pick.columnHeaders = {{QStringLiteral("name"), QStringLiteral("Name")}};
        pick.filterColumns = {{QStringLiteral("name"), QStringLiteral("Name")}};
        pick.source = source;
        // The picker uses the same source and is parented to the table.
        GenericSelectorDialog picker(pick, &table);
        velmo::test::checkModel(picker.model());
        picker.show();
        // Waits until the picker has loaded its one row.
        QTRY_COMPARE(picker.visibleRowCount(), 1);

        // What a person sees on the three, in order.
        const auto visible = [&] {
            return QStringList{
                table.findChild<QLabel *>(QStringLiteral("tableTitle"))->text(),
                table.findChild<QPushButton *>(QStringLiteral("refresh"))->text(),
                table.findChild<QPushButton *>(QStringLiteral("clearFilters"))->text(),
                table.findChild<QLineEdit *>(QStringLiteral("filter_name"))->placeholderText(),
                table.view()->model()->headerData(0, Qt::Horizontal).toString(),
                form.findChild<QWidget *>(QStringLiteral("field_name"))
                    ->findChild<QLabel *>()
                    ->text()
                    .section(u' ', 0, 0),
                form.submitButton()->text(),
                qobject_cast<QComboBox *>(form.control(QStringLiteral("type")))->itemText(1),
                picker.windowTitle(),
                picker.filterBox(QStringLiteral("name"))->placeholderText(),
                picker.findChild<QPushButton *>(QStringLiteral("selectorReset"))->text(),
                picker.itemView()->model()->headerData(0, Qt::Horizontal).toString(),
            };
        };
        const QStringList english = visible();
        QCOMPARE(
            english,
            (QStringList{QStringLiteral("Categories"), QStringLiteral("Refresh"), QStringLiteral("Clear"),
                         QStringLiteral("Category Name"), QStringLiteral("Name"), QStringLiteral("Name"),
                         QStringLiteral("Submit"), QStringLiteral("Main"), QStringLiteral("Select Category"),
                         QStringLiteral("Name"), QStringLiteral("Reset"), QStringLiteral("Name")}));
        // After switching to ta, each text must equal the Tamil translation of its English text,
        // with no reopening. Every text must also actually change, except Main, which may stay as
        // it is. Switching back to en must restore the English list exactly.
        language.setLanguage(QStringLiteral("ta"));
        QStringList tamil;
        for (const QString &text : english)
            tamil << language.translate(text);
        QCOMPARE(visible(), tamil);
        for (int i = 0; i < english.size(); ++i)
            QVERIFY2(tamil.at(i) != english.at(i) || english.at(i) == QLatin1String("Main"),
                     qPrintable(english.at(i) + QStringLiteral(" has no Tamil text")));
        language.setLanguage(QStringLiteral("en"));
        QCOMPARE(visible(), english);
    }

    // Filters apply on each keystroke, with no wait, and paging follows. The 12 rows make 3 pages
    // of 5, 5 and 2. Rows 0 to 3 are inactive and the rest active.
    void localFilterAppliesPerKeystrokeAndPages() {
        BaseTableConfig config;
        config.tableColumns = {{QStringLiteral("name"), QStringLiteral("Name")},
                               {QStringLiteral("status"), QStringLiteral("Status")}};
        config.filterColumns = {{QStringLiteral("name"), QStringLiteral("Name")},
                                {QStringLiteral("status"),
                                 QStringLiteral("Status"),
                                 QStringLiteral("dropdown"),
                                 {QStringLiteral("active"), QStringLiteral("inactive")}}};
        config.pageSize = 5;
        BaseTable table(config);
        QVector<QJsonObject> rows;
        for (int i = 0; i < 12; ++i)
            rows.append(QJsonObject{
                {QStringLiteral("name"), QStringLiteral("Item %1").arg(i)},
                {QStringLiteral("status"), i < 4 ? QStringLiteral("inactive") : QStringLiteral("active")}});
        table.setRows(rows);
        table.show();
        QCOMPARE(table.view()->model()->rowCount(), 5);
        QCOMPARE(table.paging().pageCount(), 3);
        auto *status = table.findChild<QComboBox *>(QStringLiteral("filter_status"));
        // The status dropdown is set by its data value, and setting the current index applies the
        // filter at once.
        status->setCurrentIndex(status->findData(QStringLiteral("active")));
        // Rows 4 to 11 are active, which gives 8.
        QCOMPARE(table.filteredRows().size(), 8);
        auto *name = table.findChild<QLineEdit *>(QStringLiteral("filter_name"));
        QTest::keyClicks(name, QStringLiteral("item 1"));
        // The name filter matches without regard to case. item 1 matches Item 1, Item 10 and Item
        // 11, and Item 1 is inactive, which leaves 2.
        QCOMPARE(table.filteredRows().size(), 2); // Item 10, Item 11 (Item 1 is inactive)
        // Clear resets both filters, so all 12 rows come back and the name box empties.
        QTest::mouseClick(table.findChild<QPushButton *>(QStringLiteral("clearFilters")), Qt::LeftButton);
        QCOMPARE(table.filteredRows().size(), 12);
        QVERIFY(name->text().isEmpty());
        QTest::keyClicks(name, QStringLiteral("nothing like it"));
        // A filter matching no row shows the empty-state widget.
        QCOMPARE(table.findChild<QWidget *>(QStringLiteral("emptyState"))->isVisible(), true);
    }

    // The search for par hangs until released and would answer Old answer. The search for para
    // answers at once with Paracetamol. The test expects the newer answer to stay on screen even
    // after the older one arrives late.
    void autocompleteKeepsTheNewestAnswer() {
        Server s;
        s.server.on("GET", QStringLiteral("/search"), [](const RecordingHttpServer::Request &r) {
            const QString q = r.query.queryItemValue(QStringLiteral("q"));
            RecordingHttpServer::Response response = RecordingHttpServer::envelope(QJsonArray{QJsonObject{
                {QStringLiteral("name"), q == QLatin1String("para") ? QStringLiteral("Paracetamol")
                                                                    : QStringLiteral("Old answer")}}});
            response.hang = q == QLatin1String("par");
            return response;
        });
        QWidget window;
        auto *search = new SearchAutocomplete(&window);
        search->setSearchFn([&s](const QString &text, QObject *owner) {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("q"), text);
            return s.api->get(QStringLiteral("/search"), query, owner);
        });
        window.resize(400, 300);
        window.show();
        // The debounce timer waits 300 ms. The test emits its timeout by hand instead of waiting.
        QCOMPARE(search->debounceTimer()->interval(), 300);
        QTest::keyClicks(search->lineEdit(), QStringLiteral("par"));
        QVERIFY(search->debounceTimer()->isActive());
        // invokeMethod on timeout emits the signal as if the timer had fired, so the search for
        // par is sent now.
        QMetaObject::invokeMethod(search->debounceTimer(), "timeout");
        QTRY_COMPARE(s.server.requests().size(), 1);
        // The typed a makes the text para, and the next timeout sends the second search while the
        // first still hangs.
        QTest::keyClicks(search->lineEdit(), QStringLiteral("a"));
        QMetaObject::invokeMethod(search->debounceTimer(), "timeout");
        QTRY_VERIFY(search->resultsOpen());
        QCOMPARE(search->resultList()->item(0)->text(), QStringLiteral("Paracetamol"));
        // Lets the late answer for par arrive. The short wait gives it time to be handled before
        // the list is checked again.
        s.server.releaseHanging();
        QTest::qWait(50);
        QCOMPARE(search->resultList()->item(0)->text(), QStringLiteral("Paracetamol"));
        // An unchanged text is not searched again.
        QMetaObject::invokeMethod(search->debounceTimer(), "timeout");
        // The timeout fired again with the text unchanged sends nothing, so there are still only
        // the two requests.
        QCOMPARE(s.server.requests().size(), 2);
        QSignalSpy chosen(search, &SearchAutocomplete::chosen);
        // Return picks the highlighted first result. It emits chosen once and puts the result's
        // name into the line edit.
        QTest::keyClick(search->lineEdit(), Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(search->lineEdit()->text(), QStringLiteral("Paracetamol"));
    }

    // Expected looks for each title: Delete Category and Error while saving are Danger, Pricing
    // check is Warning, Bill Saved is Success, and Continue? is Question. Looks are stored as int
    // because the data column is typed int.
    void confirmLooksFollowTheTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("look");
        QTest::newRow("delete") << "Delete Category" << int(StandardConfirmDialog::Look::Danger);
        QTest::newRow("error") << "Error while saving" << int(StandardConfirmDialog::Look::Danger);
        QTest::newRow("pricing") << "Pricing check" << int(StandardConfirmDialog::Look::Warning);
        QTest::newRow("saved") << "Bill Saved" << int(StandardConfirmDialog::Look::Success);
        QTest::newRow("other") << "Continue?" << int(StandardConfirmDialog::Look::Question);
    }

    void confirmLooksFollowTheTitle() {
        QFETCH(QString, title);
        QFETCH(int, look);
        QCOMPARE(int(StandardConfirmDialog::lookFor(title)), look);
    }

    // The service returns the dialog it opened at 480 wide. Return on the confirmYes button
    // answers true through the callback, and the answer is polled because it may come on a later
    // event.
    void confirmServiceAnswersEnterWithYes() {
        QWidget parent;
        parent.show();
        std::optional<bool> answer;
        StandardConfirmDialog *dialog = ConfirmDialogService::confirm(
            &parent, QStringLiteral("Remove item"), QStringLiteral("Sure?"), [&](bool yes) { answer = yes; });
        QCOMPARE(dialog->width(), 480);
        QTest::keyClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmYes")), Qt::Key_Return);
        QTRY_VERIFY(answer.has_value());
        QVERIFY(*answer);
    }

    // Typing one character marks the page as changed, and each confirmLeave then shows an
    // unsaved-changes dialog 600 wide. The draft callback calls saved at once, so Return records
    // one draft and then leaves.
    void leaveGuardAsksBeforeLeaving() {
        // Escape stays; Delete discards and leaves; Enter saves a draft, then leaves.
        QWidget host;
        GenericCrudForm::Config config;
        config.formFields = threeFields();
        auto *page = new GenericCrudForm(config, &host);
        int drafts = 0;
        page->setLeaveProtection(true, [&drafts](std::function<void()> saved) {
            ++drafts;
            saved();
        });
        host.show();
        QVERIFY(!page->hasUnsavedChanges());
        QTest::keyClicks(qobject_cast<QLineEdit *>(page->form()->control(QStringLiteral("name"))),
                         QStringLiteral("x"));
        QVERIFY(page->hasUnsavedChanges());
        // Each tuple holds a key, whether leaving was expected, and the draft count after it.
        // Drafts add up, so the count stays 0 until the last row.
        for (const auto &[key, expected, expectedDrafts] :
             {std::tuple{Qt::Key_Escape, false, 0}, std::tuple{Qt::Key_Delete, true, 0},
              std::tuple{Qt::Key_Return, true, 1}}) {
            std::optional<bool> leave;
            page->confirmLeave([&leave](bool l) { leave = l; });
            auto *dialog = topLevel<UnsavedChangesDialog>();
            QVERIFY(dialog);
            QCOMPARE(dialog->width(), 600);
            QTest::keyClick(dialog, key);
            QTRY_VERIFY(leave.has_value());
            QCOMPARE(*leave, expected);
            QCOMPARE(drafts, expectedDrafts);
            // The dialog must be gone before the next round. Otherwise the next topLevel lookup
            // could return the old dialog instead of the new one.
            QTRY_VERIFY(!topLevel<UnsavedChangesDialog>());
        }
    }

    // Drafts are saved in an ini file inside a temporary directory and filed under an identity.
    // The panel for customer offers the draft, and its row button asks for it to be restored.
    // Changing companyId leaves a new panel with no drafts and its noDrafts label shown.
    void draftsPanelOffersTheDraftsOfTheCurrentCompany() {
        QTemporaryDir dir;
        velmo::core::LocalStorageService storage(dir.filePath(QStringLiteral("s.ini")));
        DraftRecoveryService::Identity who{QStringLiteral("5"), QStringLiteral("1")};
        // The lambda captures who by reference, so changing companyId below changes the identity
        // the service reads from then on.
        DraftRecoveryService drafts(&storage, nullptr, [&who] { return who; });
        drafts.saveDraft(QStringLiteral("customer"),
                         QJsonObject{{QStringLiteral("name"), QStringLiteral("Anu")}}, QStringLiteral("Anu"),
                         QStringLiteral("d1"));
        DraftsPanel here(QStringLiteral("customer"), drafts);
        QCOMPARE(here.count(), 1);
        QSignalSpy restore(&here, &DraftsPanel::restoreRequested);
        here.show();
        // The first button inside the row widget of list item 0 is the one clicked.
        QTest::mouseClick(here.findChild<QListWidget *>()
                              ->itemWidget(here.findChild<QListWidget *>()->item(0))
                              ->findChildren<QPushButton *>()
                              .first(),
                          Qt::LeftButton);
        QCOMPARE(restore.size(), 1);
        QCOMPARE(
            restore.first().first().value<Draft>().state.toObject().value(QLatin1String("name")).toString(),
            QStringLiteral("Anu"));
        // Only the new panel is built after the change, and it lists nothing.
        who.companyId = QStringLiteral("2"); // another company: not offered
        DraftsPanel there(QStringLiteral("customer"), drafts);
        QCOMPARE(there.count(), 0);
        QVERIFY(there.findChild<QLabel *>(QStringLiteral("noDrafts"))->isVisibleTo(&there));
    }

    // An alert with autoDismissSeconds 5 runs a 5000 ms timer, which is the seconds times 1000.
    // Firing the timer by hand hides the alert and reports dismiss as the chosen action.
    void alertClosesItselfAfterItsTime() {
        ModalAlert alert;
        AlertRecord record;
        record.status = QStringLiteral("success");
        record.title = QStringLiteral("Success");
        record.autoDismissSeconds = 5;
        QSignalSpy actions(&alert, &ModalAlert::actionChosen);
        alert.showAlert(record);
        QVERIFY(alert.isVisible());
        QCOMPARE(alert.autoDismissTimer()->interval(), 5000);
        QMetaObject::invokeMethod(alert.autoDismissTimer(), "timeout"); // the five seconds, by hand
        QVERIFY(!alert.isVisible());
        QCOMPARE(actions.first().first().toString(), QStringLiteral("dismiss"));
    }

    // The dialog starts with five empty strings and an attachment name, and the attachment name
    // shows in the emailAttached label. The Cc box stays hidden until its link is used. Sending
    // with an invalid To and an empty subject marks both and emits nothing. Sending again with
    // valid values emits the mail once, and it holds to, subject and a bcc key.
    void emailDialogMarksMissingFieldsAndReturnsTheMail() {
        EmailDialog dialog(
            {QString(), QString(), QString(), QString(), QString(), QStringLiteral("invoice.pdf")});
        QSignalSpy composed(&dialog, &EmailDialog::composed);
        dialog.open();
        QVERIFY(!dialog.findChild<QLineEdit *>(QStringLiteral("emailCc"))
                     ->isVisibleTo(&dialog)); // until its link
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("emailAttached"))
                    ->text()
                    .contains(QLatin1String("invoice.pdf")));
        auto *to = dialog.findChild<QLineEdit *>(QStringLiteral("emailTo"));
        QTest::keyClicks(to, QStringLiteral("not-an-address"));
        // send validates before it emits anything, so composed stays empty.
        dialog.send();
        QCOMPARE(composed.size(), 0);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("emailToError"))->text(),
                 QStringLiteral("Please enter a valid email address"));
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("emailSubjectError"))->isVisibleTo(&dialog));
        to->setText(QStringLiteral("owner@pharmacy.in"));
        dialog.findChild<QLineEdit *>(QStringLiteral("emailSubject"))->setText(QStringLiteral("Invoice"));
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("emailBody"))
            ->setPlainText(QStringLiteral("Please find it attached."));
        dialog.send();
        QCOMPARE(composed.size(), 1);
        const QJsonObject mail = composed.first().first().toJsonObject();
        QCOMPARE(mail.value(QLatin1String("to")).toString(), QStringLiteral("owner@pharmacy.in"));
        QCOMPARE(mail.value(QLatin1String("subject")).toString(), QStringLiteral("Invoice"));
        QVERIFY(mail.contains(QLatin1String("bcc")));
    }

    // Typing a name and a phone that match no row shows the quick-create panel, filled from both
    // filters. Submitting posts to /customers and emits chosen with the record the server
    // returned, id 99.
    void gridSelectorOffersQuickCreateWhenNothingMatches() {
        Server s;
        s.server.on("POST", QStringLiteral("/customers"),
                    RecordingHttpServer::envelope(QJsonObject{
                        {QStringLiteral("id"), 99}, {QStringLiteral("name"), QStringLiteral("Meena")}}));
        SelectorConfig config;
        config.title = QStringLiteral("Customer");
        config.gridView = true;
        config.displayedColumns = {QStringLiteral("name"), QStringLiteral("phone")};
        config.filterColumns = {{QStringLiteral("name"), QStringLiteral("Name")},
                                {QStringLiteral("phone"), QStringLiteral("Phone")}};
        config.data = {QJsonObject{{QStringLiteral("name"), QStringLiteral("Anu")},
                                   {QStringLiteral("phone"), QStringLiteral("98400")}}};
        config.allowQuickCreate = true;
        config.quickCreateFields = {
            FieldDef{.name = QStringLiteral("name"), .label = QStringLiteral("Name"), .required = true},
            FieldDef{.name = QStringLiteral("phone"), .label = QStringLiteral("Phone")}};
        config.quickCreateFn = [&s](const QJsonObject &values, QObject *owner) {
            return s.api->post(QStringLiteral("/customers"), values, owner);
        };
        GenericSelectorDialog dialog(config);
        QSignalSpy chosen(&dialog, &GenericSelectorDialog::chosen);
        dialog.open();
        // The panel stays hidden while a row still matches.
        QVERIFY(!dialog.quickCreatePanel()->isVisible());
        QTest::keyClicks(dialog.filterBox(QStringLiteral("name")), QStringLiteral("Meena"));
        QTest::keyClicks(dialog.filterBox(QStringLiteral("phone")), QStringLiteral("97100"));
        QVERIFY(dialog.quickCreatePanel()->isVisible());
        QCOMPARE(dialog.quickCreateForm()->model()->value(QStringLiteral("name")).toString(),
                 QStringLiteral("Meena"));
        QCOMPARE(dialog.quickCreateForm()->model()->value(QStringLiteral("phone")).toString(),
                 QStringLiteral("97100"));
        // The quick-create submit goes through quickCreateFn, and the record the server returned,
        // not the typed values, is what comes back through chosen.
        dialog.quickCreateForm()->submit();
        QTRY_COMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toJsonObject().value(QLatin1String("id")).toInt(), 99);
        QCOMPARE(s.server.requests().first().json().value(QLatin1String("phone")).toString(),
                 QStringLiteral("97100"));
    }

    // Each action becomes a button labelled in upper case. Enter picks the last button and Escape
    // picks no. An empty list means the default buttons, answering confirm or cancel. With delete
    // and print, Escape answers close even though no button has that action. With save and Close,
    // Escape returns Close in that button's own case.
    void confirmModalKeys_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("chosen");
        const QStringList noMaybeYes{"no", "maybe", "yes"};
        const QStringList deleteOrPrint{"delete", "print"};
        QTest::newRow("Enter picks the last button") << noMaybeYes << int(Qt::Key_Return) << "yes";
        QTest::newRow("Escape picks No") << noMaybeYes << int(Qt::Key_Escape) << "no";
        QTest::newRow("Enter on the default buttons confirms")
            << QStringList() << int(Qt::Key_Enter) << "confirm";
        QTest::newRow("Escape on the default buttons cancels")
            << QStringList() << int(Qt::Key_Escape) << "cancel";
        QTest::newRow("Escape never deletes") << deleteOrPrint << int(Qt::Key_Escape) << "close";
        QTest::newRow("Escape takes Close after Save")
            << QStringList{"save", "Close"} << int(Qt::Key_Escape) << "Close";
    }

    // The keys go to whatever holds the focus, so the test first waits until the modal is active
    // and the focus is inside it. One key must give exactly one answer and hide the modal.
    void confirmModalKeys() {
        QFETCH(QStringList, actions);
        QFETCH(int, key);
        QFETCH(QString, chosen);
        QVector<ConfirmModal::Button> buttons;
        for (const QString &action : actions)
            buttons.append({action.toUpper(), action, QString()});
        ConfirmModal modal;
        modal.setContent(QStringLiteral("Are you sure?"), QString(), QString(), buttons);
        QSignalSpy answered(&modal, &ConfirmModal::chosen);
        modal.open();
        QVERIFY(QTest::qWaitForWindowActive(&modal));
        QTRY_VERIFY(modal.isAncestorOf(QApplication::focusWidget()));
        type(key);
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.first().first().toString(), chosen);
        QVERIFY(!modal.isVisible());
    }

    // All three options start with pa, so the search opens on all of them. Row 0 is highlighted
    // first, and Escape closes the list. On a closed list, Down or Up reopens it, and the
    // highlight wraps at both ends.
    void autocompleteArrowsOpenAndWrap() {
        QWidget window;
        auto *search = new SearchAutocomplete(&window);
        search->setLocalOptions({QJsonObject{{QStringLiteral("name"), QStringLiteral("Paracetamol")}},
                                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Pantoprazole")}},
                                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Papaverine")}}});
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        search->lineEdit()->setFocus();
        typeText(QStringLiteral("pa"));
        // Emits the debounce timeout by hand so the local options are filtered now.
        QMetaObject::invokeMethod(search->debounceTimer(), "timeout");
        QTRY_VERIFY(search->resultsOpen());
        QCOMPARE(search->resultList()->currentRow(), 0);
        type(Qt::Key_Escape);
        QVERIFY(!search->resultsOpen());
        // Down on a closed list opens it again; the highlight then wraps at both ends.
        type(Qt::Key_Down);
        QVERIFY(search->resultsOpen());
        type(Qt::Key_Up);
        // Up from row 0 wraps to the last of the three rows.
        QCOMPARE(search->resultList()->currentRow(), 2);
        type(Qt::Key_Down);
        // Down from row 2 wraps back to row 0.
        QCOMPARE(search->resultList()->currentRow(), 0);
        type(Qt::Key_Escape);
        type(Qt::Key_Up); // Up opens a closed list too
        QVERIFY(search->resultsOpen());
        type(Qt::Key_Down);
        QSignalSpy chosen(search, &SearchAutocomplete::chosen);
        type(Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        // The expected choice, Pantoprazole, is the second option given. The one Down after the
        // reopening Up is what brought the highlight to it.
        QCOMPARE(search->lineEdit()->text(), QStringLiteral("Pantoprazole"));
    }

    // A text field, a lookup, a second text field and a textarea. Up and Down move between
    // single-line fields, and Return moves on. Return, F2 or a click on the lookup opens its
    // picker, and the focus moves on after the choice. In the textarea the arrows stay in the
    // text. F9 returns to the first field and Ctrl+Return submits from anywhere.
    void formFromTheKeyboard() {
        QVector<FieldDef> fields{
            FieldDef{.name = QStringLiteral("name"), .label = QStringLiteral("Name"), .required = true},
            FieldDef{.name = QStringLiteral("parent"),
                     .label = QStringLiteral("Parent"),
                     .type = QStringLiteral("lookup")},
            FieldDef{.name = QStringLiteral("hsn"), .label = QStringLiteral("HSN Code")},
            FieldDef{.name = QStringLiteral("notes"),
                     .label = QStringLiteral("Notes"),
                     .type = QStringLiteral("textarea")}};
        DynamicForm form;
        form.setFields(fields);
        form.resize(600, 500);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QSignalSpy submitted(&form, &DynamicForm::submitted);
        QStringList opened;
        // Stands in for the picker: it records which field asked and answers at once with a chosen
        // object, so the form goes on as if a row had been picked.
        connect(&form, &DynamicForm::openModal, this,
                [&opened](int, const QString &name, const DynamicForm::LookupCallback &callback) {
                    opened << name;
                    callback(QJsonObject{{QStringLiteral("name"), QStringLiteral("Allopathic")}});
                });
        auto *name = form.control(QStringLiteral("name"));
        // The lookup control wraps its own lookupText line edit, and that inner edit is where the
        // focus and the clicks go.
        auto *parent =
            form.control(QStringLiteral("parent"))->findChild<QLineEdit *>(QStringLiteral("lookupText"));
        auto *hsn = form.control(QStringLiteral("hsn"));
        auto *notes = form.control(QStringLiteral("notes"));
        form.focusFirst();
        QTRY_VERIFY(name->hasFocus());
        typeText(QStringLiteral("Syrups"));
        type(Qt::Key_Down);
        QVERIFY(parent->hasFocus());
        type(Qt::Key_Up);
        QVERIFY(name->hasFocus());
        type(Qt::Key_Return);
        QVERIFY(parent->hasFocus());
        // Enter on the lookup opens its picker; after the choice the focus goes on.
        type(Qt::Key_Return);
        QCOMPARE(opened, QStringList{QStringLiteral("parent")});
        QCOMPARE(parent->text(), QStringLiteral("Allopathic"));
        QTRY_VERIFY(hsn->hasFocus());
        // F2 on the lookup is the lookup's, as are a click anywhere on its box.
        parent->setFocus();
        type(Qt::Key_F2);
        QCOMPARE(opened.size(), 2);
        // The click lands at the box's centre and opens the picker a third time. The immediate
        // answer then moves the focus to hsn.
        QTest::mouseClick(parent, Qt::LeftButton, {}, parent->rect().center());
        QCOMPARE(opened.size(), 3);
        QTRY_VERIFY(hsn->hasFocus());
        typeText(QStringLiteral("3004"));
        type(Qt::Key_Down);
        QVERIFY(notes->hasFocus());
        // In the text area the arrows stay in the text.
        type(Qt::Key_Up);
        QVERIFY(notes->hasFocus());
        type(Qt::Key_Down);
        QVERIFY(notes->hasFocus());
        // F9 is pressed from inside the textarea and still reaches the first field.
        type(Qt::Key_F9);
        QVERIFY(name->hasFocus());
        QCOMPARE(submitted.size(), 0);
        // Ctrl+Return submits while name has the focus, so the submit shortcut does not depend on
        // being in the last field.
        type(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(submitted.size(), 1);
        const QJsonObject values = submitted.first().first().toJsonObject();
        QCOMPARE(values.value(QLatin1String("name")).toString(), QStringLiteral("Syrups"));
        QCOMPARE(values.value(QLatin1String("hsn")).toString(), QStringLiteral("3004"));
        // The lookup's value is the whole object the picker answered with, not just its text.
        QCOMPARE(values.value(QLatin1String("parent")).toObject().value(QLatin1String("name")).toString(),
                 QStringLiteral("Allopathic"));
    }

    void pickerFromTheKeyboard_data() {
        QTest::addColumn<bool>("grid");
        QTest::newRow("table") << false;
        QTest::newRow("cards") << true;
    }

    // Four customers, in a table or as cards, with quick creation that needs a name and a phone.
    // Alt+N and Alt+P jump between the filters. Down walks the filters and then into the rows, and
    // moving above the first row returns to the last filter. Alt+R clears what was typed. A filter
    // that matches nothing leads into quick creation, and submitting it posts once and chooses the
    // created record.
    void pickerFromTheKeyboard() {
        QFETCH(bool, grid);
        Server s;
        s.server.on("POST", QStringLiteral("/customers"),
                    RecordingHttpServer::envelope(
                        QJsonObject{{QStringLiteral("id"), 77},
                                    {QStringLiteral("name"), QStringLiteral("Fathima")},
                                    {QStringLiteral("phone"), QStringLiteral("9840012345")}}));
        QWidget parent;
        parent.resize(1100, 760);
        parent.show();
        SelectorConfig config;
        config.title = QStringLiteral("Select Customer");
        config.gridView = grid;
        config.displayedColumns = {QStringLiteral("name"), QStringLiteral("phone")};
        config.filterColumns = {{QStringLiteral("name"), QStringLiteral("Name")},
                                {QStringLiteral("phone"), QStringLiteral("Phone")}};
        for (int i = 1; i <= 4; ++i)
            config.data.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Customer %1").arg(i)},
                                           {QStringLiteral("phone"), QStringLiteral("9000%1").arg(i)}});
        config.allowQuickCreate = true;
        config.quickCreateFields = {
            FieldDef{.name = QStringLiteral("name"), .label = QStringLiteral("Name"), .required = true},
            FieldDef{.name = QStringLiteral("phone"), .label = QStringLiteral("Phone"), .required = true}};
        config.quickCreateFn = [&s](const QJsonObject &values, QObject *owner) {
            return s.api->post(QStringLiteral("/customers"), values, owner);
        };
        GenericSelectorDialog dialog(config, &parent);
        QSignalSpy chosen(&dialog, &GenericSelectorDialog::chosen);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QLineEdit *name = dialog.filterBox(QStringLiteral("name"));
        QLineEdit *phone = dialog.filterBox(QStringLiteral("phone"));
        QAbstractItemView *rows = dialog.itemView();
        QTRY_VERIFY(name->hasFocus());
        // Alt with a letter jumps between the filters, to phone and then back to name.
        type(Qt::Key_P, Qt::AltModifier);
        QVERIFY(phone->hasFocus());
        type(Qt::Key_N, Qt::AltModifier);
        QVERIFY(name->hasFocus());
        // F typed into a filter is a letter, not a jump.
        type(Qt::Key_F);
        QCOMPARE(name->text(), QStringLiteral("f"));
        type(Qt::Key_Backspace);
        // Down walks the filters, then into the rows.
        type(Qt::Key_Down);
        QVERIFY(phone->hasFocus());
        type(Qt::Key_Down);
        QVERIFY(rows->hasFocus());
        QCOMPARE(rows->currentIndex().row(), 0);
        // Cards move to the next item with Right, and the table moves to the next row with Down.
        type(grid ? Qt::Key_Right : Qt::Key_Down);
        QCOMPARE(rows->currentIndex().row(), 1);
        type(grid ? Qt::Key_Left : Qt::Key_Up);
        QCOMPARE(rows->currentIndex().row(), 0);
        // Above the first row (Left on the first card) the focus goes back to the last filter.
        type(grid ? Qt::Key_Left : Qt::Key_Up);
        QVERIFY(phone->hasFocus());
        type(Qt::Key_Up);
        QVERIFY(name->hasFocus());
        // F outside a text box goes to the first filter.
        rows->setFocus();
        // F typed in the row view is a jump to the first filter, and no letter is typed into it.
        type(Qt::Key_F);
        QVERIFY(name->hasFocus());
        QVERIFY(name->text().isEmpty());
        // Alt+R resets what was typed.
        typeText(QStringLiteral("zz"));
        // zz matches none of the four rows.
        QCOMPARE(dialog.visibleRowCount(), 0);
        type(Qt::Key_R, Qt::AltModifier);
        QVERIFY(name->text().isEmpty());
        QCOMPARE(dialog.visibleRowCount(), 4);
        // Reset also leaves the quick-create panel closed.
        QVERIFY(!dialog.quickCreatePanel()->isVisible());
        // A name nobody has: cards open quick creation by themselves and Down reaches its form;
        // in the table Alt+C opens it. Either way it is pre-filled from the filters.
        typeText(QStringLiteral("Fathima"));
        QCOMPARE(dialog.visibleRowCount(), 0);
        // With no match, cards open quick creation by themselves and the table does not.
        QCOMPARE(dialog.quickCreatePanel()->isVisible(), grid);
        if (grid) {
            type(Qt::Key_Down);
            // The first Down goes from the name filter to the phone filter, and the second goes
            // into the open quick-create form.
            type(Qt::Key_Down);
        } else {
            type(Qt::Key_C, Qt::AltModifier);
        }
        QVERIFY(dialog.quickCreatePanel()->isVisible());
        auto *quickName = dialog.quickCreateForm()->control(QStringLiteral("name"));
        QVERIFY(quickName->hasFocus());
        // The quick-create name comes filled in from the name filter.
        QCOMPARE(qobject_cast<QLineEdit *>(quickName)->text(), QStringLiteral("Fathima"));
        // Return moves from name to phone, where the typed number goes.
        type(Qt::Key_Return);
        typeText(QStringLiteral("9840012345"));
        type(Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(chosen.size(), 1);
        // Exactly one POST is sent, carrying the typed name and number.
        QCOMPARE(s.server.requests().size(), 1);
        const QJsonObject sent = s.server.requests().first().json();
        QCOMPARE(sent.value(QLatin1String("name")).toString(), QStringLiteral("Fathima"));
        QCOMPARE(sent.value(QLatin1String("phone")).toString(), QStringLiteral("9840012345"));
        // chosen carries the server's record with id 77, and the dialog closes.
        QCOMPARE(chosen.first().first().toJsonObject().value(QLatin1String("id")).toInt(), 77);
        QVERIFY(!dialog.isVisible());
    }

    // Without quick creation configured, Alt+C opens nothing, no panel is even built, and no c is
    // typed into the filter. With it, Alt+C opens the panel and a second Alt+C closes it again,
    // giving the focus back to the name filter.
    void pickerQuickCreateTogglesWithAltC() {
        SelectorConfig config;
        config.title = QStringLiteral("Pick");
        config.displayedColumns = {QStringLiteral("name")};
        config.filterColumns = {{QStringLiteral("name"), QStringLiteral("Name")}};
        config.data = {QJsonObject{{QStringLiteral("name"), QStringLiteral("Anu")}}};
        GenericSelectorDialog without(config);
        without.open();
        QVERIFY(QTest::qWaitForWindowActive(&without));
        QTRY_VERIFY(without.filterBox(QStringLiteral("name"))->hasFocus());
        type(Qt::Key_C, Qt::AltModifier); // not offered: nothing opens, nothing is typed
        // quickCreatePanel returns null here, so the panel was never created.
        QVERIFY(!without.quickCreatePanel());
        QVERIFY(without.filterBox(QStringLiteral("name"))->text().isEmpty());
        // Closes the first dialog so the next one can become the active window.
        without.reject();

        config.allowQuickCreate = true;
        config.quickCreateFields = {
            FieldDef{.name = QStringLiteral("name"), .label = QStringLiteral("Name")}};
        GenericSelectorDialog with(config);
        with.open();
        QVERIFY(QTest::qWaitForWindowActive(&with));
        QTRY_VERIFY(with.filterBox(QStringLiteral("name"))->hasFocus());
        type(Qt::Key_C, Qt::AltModifier);
        QVERIFY(with.quickCreatePanel()->isVisible());
        type(Qt::Key_C, Qt::AltModifier);
        QVERIFY(!with.quickCreatePanel()->isVisible());
        QVERIFY(with.filterBox(QStringLiteral("name"))->hasFocus());
    }

    // Nine rows, with the table showing a page of 5. Typing cat 7 filters without regard to case
    // down to the single row Cat 7, and Return in the filter box then chooses that row.
    void selectorFiltersAndChoosesWithEnter() {
        QWidget parent;
        parent.resize(1000, 700);
        parent.show();
        SelectorConfig config;
        config.title = QStringLiteral("Pick");
        config.displayedColumns = {QStringLiteral("id"), QStringLiteral("name")};
        config.filterColumns = {{QStringLiteral("name"), QStringLiteral("Name")}};
        for (int i = 1; i <= 9; ++i)
            config.data.append(QJsonObject{{QStringLiteral("id"), i},
                                           {QStringLiteral("name"), QStringLiteral("Cat %1").arg(i)}});
        GenericSelectorDialog dialog(config, &parent);
        QSignalSpy chosen(&dialog, &GenericSelectorDialog::chosen);
        dialog.open();
        QLineEdit *name = dialog.filterBox(QStringLiteral("name"));
        QTRY_VERIFY(name->hasFocus());
        QCOMPARE(dialog.visibleRowCount(), 5); // table view pages by 5
        QTest::keyClicks(name, QStringLiteral("cat 7"));
        QCOMPARE(dialog.visibleRowCount(), 1);
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toJsonObject().value(QLatin1String("id")).toInt(), 7);
    }
};

// QTEST_MAIN builds the application object and runs every private slot as a test. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWidgetsViews)
#include "tst_widgetsviews.moc"
