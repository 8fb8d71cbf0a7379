/*
 * Builds two modal dialogs and the category search box one of them uses. AddProductInlineDialog
 * puts the shared product form beside a duplicate panel, posts the validated values through
 * ProductService::create and closes with the created record. ProductCorrectionDialog fills its
 * fields from the given product, loads categories into two CategoryPickerBox widgets, and may
 * fetch the full product and fill again. It sends its values through ProductService::update. Both
 * dialogs block a second save while a request runs, and keep the dialog open with an inline
 * message when a request fails.
 */
#include "catalogue/views/productdialogs.h"

#include "catalogue/categoryservice.h"
#include "catalogue/product.h"
#include "catalogue/productcorrection.h"
#include "catalogue/productfields.h"
#include "catalogue/productform.h"
#include "catalogue/productservice.h"
#include "catalogue/views/productformview.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/views/theme.h"
#include "core/widgets/formmodel.h"
#include "core/widgets/views/dynamicform.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo::catalogue {

using core::t;

namespace {

// Gives the dialog a share of the top-level window's width, or the fallback when there is no
// parent; with a 1200-pixel window and 0.9 this gives 1080.
int windowWidth(QWidget *parent, double fraction, int fallback) {
    QWidget *top = parent ? parent->window() : nullptr;
    return top ? int(top->width() * fraction) : fallback;
}

} // namespace

AddProductInlineDialog::AddProductInlineDialog(const QString &productName, ProductService *service,
                                               QWidget *parent)
    : QDialog(parent)
    , m_service(service)
    , m_check(new ProductDuplicateCheck(service, this))
    , m_form(new widgets::DynamicForm(this))
    , m_message(new QLabel(this)) {
    setObjectName(QStringLiteral("app-add-product-inline-dialog"));
    setWindowTitle(t("Add Product"));
    setModal(true);
    resize(windowWidth(parent, 0.9, 1100), 720);

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(t("Add Product"), this);
    title->setProperty("role", QStringLiteral("heading"));
    layout->addWidget(title);
    m_message->setObjectName(QStringLiteral("inlineMessage"));
    m_message->setProperty("role", QStringLiteral("error"));
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);

    auto *body = new QHBoxLayout;
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_form);
    // The form's own buttons are hidden because this dialog supplies Cancel and Save, and Save
    // also goes through the Ctrl+S shortcut.
    m_form->setHideButtons(true);
    // Only product_name is seeded, with the text typed in the search that opened the dialog; the
    // other fields keep their defaults.
    m_form->setFields(productFormFields({{QStringLiteral("product_name"), productName}}));
    body->addWidget(scroll, 2);
    // The form takes two parts of the width and the duplicate panel one; the panel is told it sits
    // in the inline dialog.
    body->addWidget(new ProductDuplicatePanel(m_check, true, this), 1, Qt::AlignTop);
    layout->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(t("Cancel"), this);
    m_saveButton = new QPushButton(t("Save Product") + QStringLiteral(" (Ctrl+S)"), this);
    m_saveButton->setObjectName(QStringLiteral("inlineSave"));
    m_saveButton->setProperty("role", QStringLiteral("primary"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &AddProductInlineDialog::reject);
    connect(m_saveButton, &QPushButton::clicked, this, &AddProductInlineDialog::save);
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, &AddProductInlineDialog::save);
    // The check is run once by hand after wiring, so the panel already reflects the seeded name
    // before any field changes.
    wireProductForm(m_form->model(), m_check);
    m_check->formChanged(m_form->model()->values());

    // The typed name is selected once the dialog has settled, ready to be typed over.
    QTimer::singleShot(FocusDelayMs, this, [this] {
        if (auto *name = qobject_cast<QLineEdit *>(m_form->control(QStringLiteral("product_name")))) {
            name->setFocus();
            name->selectAll();
        }
    });
}

void AddProductInlineDialog::showMessage(const QString &title, const QString &text) {
    // Both parts are HTML-escaped because the bold and line-break markup makes the label render
    // rich text, and server messages must show literally.
    m_message->setText(QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped()));
    m_message->show();
}

void AddProductInlineDialog::save() {
    // Both the button and Ctrl+S reach here, so this flag stops a second create while one is
    // running.
    if (m_saving)
        return;
    // submit() gives no value when a required field fails validation; the form stays as it is and
    // only the message is shown.
    const std::optional<QJsonObject> values = m_form->model()->submit();
    if (!values) {
        showMessage(t("Validation Error"), t("Please fill all required product fields."));
        return;
    }
    m_message->hide();
    // The form values are turned into the request body by the service before anything is sent.
    const QJsonObject payload = m_service->payload(*values);
    m_saving = true;
    m_saveButton->setEnabled(false);
    m_saveButton->setText(t("Saving..."));
    core::ApiRequest *request = m_service->create(payload, this);
    // The button is restored before the outcome is checked, so a failed save leaves it ready for
    // another try.
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        request->deleteLater();
        m_saving = false;
        m_saveButton->setEnabled(true);
        m_saveButton->setText(t("Save Product") + QStringLiteral(" (Ctrl+S)"));
        // Success needs both the ok flag and success(); the created record is kept for
        // createdProduct() before the signal and accept().
        if (result.ok && result.success()) {
            m_created = result.data.toObject();
            Q_EMIT created(m_created);
            accept();
            return;
        }
        // When ok is set but success() is not, the failure text falls back to the product message;
        // otherwise it falls back to the server-error text.
        if (result.ok)
            showMessage(t("Error"), dialogFailureText(result, t("Failed to create product."), QString()));
        else
            showMessage(t("Error"), dialogFailureText(result, QString(), t("Server error occurred.")));
    });
}

// The Escape key and the Cancel button both reach this override, so neither can close the dialog
// while m_saving is set.
void AddProductInlineDialog::reject() {
    // A running save finishes first; its answer decides.
    if (m_saving)
        return;
    QDialog::reject();
}

CategoryPickerBox::CategoryPickerBox(const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , m_input(new QLineEdit(this))
    , m_clear(new QPushButton(QStringLiteral("×"), this))
    , m_list(new QListWidget(this))
    , m_closeTimer(new QTimer(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_input->setPlaceholderText(placeholder);
    m_clear->setProperty("role", QStringLiteral("link"));
    m_clear->setToolTip(t("Clear"));
    row->addWidget(m_input, 1);
    row->addWidget(m_clear);
    layout->addLayout(row);
    m_list->setMaximumHeight(160);
    m_list->hide();
    layout->addWidget(m_list);
    // The list closes a moment after the box loses focus, so a click on an entry still lands.
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(CloseDelayMs);
    connect(m_closeTimer, &QTimer::timeout, m_list, &QWidget::hide);
    // textEdited fires only for typing, not for setText, so setCurrent filling in a picked name
    // does not reopen the list.
    connect(m_input, &QLineEdit::textEdited, this, [this] {
        refill();
        m_list->show();
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The clicked row maps back into m_shown, which refill builds in the same order as the
        // list; a row outside it is ignored.
        const int row = m_list->row(item);
        if (row < 0 || row >= m_shown.size())
            return;
        setCurrent(m_shown.at(row).toObject());
        m_list->hide();
        Q_EMIT picked(m_current);
    });
    // Clearing empties the current record and emits cleared; picked is not emitted.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        setCurrent({});
        Q_EMIT cleared();
    });
    // Focus events of the text box arrive in eventFilter, which opens the list and starts the
    // delayed close.
    m_input->installEventFilter(this);
}

// Records can arrive after the box is shown, so the list is rebuilt at once with the text already
// typed.
void CategoryPickerBox::setRecords(const QJsonArray &records) {
    m_records = records;
    refill();
}

void CategoryPickerBox::setCurrent(const QJsonObject &record) {
    m_current = record;
    m_input->setText(wire::text(record.value(QStringLiteral("name"))));
}

// m_shown and the list rows are kept parallel here; itemClicked depends on that pairing.
void CategoryPickerBox::refill() {
    m_shown = filterByName(m_records, m_input->text());
    m_list->clear();
    for (const QJsonValue &value : std::as_const(m_shown))
        m_list->addItem(wire::text(value.toObject().value(QStringLiteral("name"))));
}

bool CategoryPickerBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_input) {
        // Stopping the timer keeps the list open when focus leaves and returns within
        // CloseDelayMs.
        if (event->type() == QEvent::FocusIn) {
            m_closeTimer->stop();
            refill();
            m_list->show();
        } else if (event->type() == QEvent::FocusOut) {
            m_closeTimer->start();
        }
    }
    // Events are passed on unchanged, so the text box still handles its focus normally.
    return QWidget::eventFilter(watched, event);
}

ProductCorrectionDialog::ProductCorrectionDialog(const QJsonObject &product, ProductService *products,
                                                 CategoryService *categories, QWidget *parent)
    : QDialog(parent)
    , m_products(products)
    , m_categories(categories)
    , m_product(product) {
    setObjectName(QStringLiteral("app-product-correction-modal"));
    setWindowTitle(t("Product Correction"));
    setModal(true);
    resize(640, 640);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(t("Product Correction"), this);
    title->setProperty("role", QStringLiteral("heading"));
    layout->addWidget(title);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("correctionMessage"));
    m_message->setProperty("role", QStringLiteral("error"));
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);

    auto *form = new QFormLayout;
    auto *sizeRow = new QHBoxLayout;
    auto *minus = new QToolButton(this);
    minus->setText(QStringLiteral("−"));
    minus->setObjectName(QStringLiteral("packSizeMinus"));
    m_packSize = new QSpinBox(this);
    // The range floor of 1 is what makes the minus button stop there, since setValue clamps into
    // the range; NoButtons leaves the two tool buttons as the only step controls.
    m_packSize->setRange(1, 100000);
    m_packSize->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto *plus = new QToolButton(this);
    plus->setText(QStringLiteral("+"));
    plus->setObjectName(QStringLiteral("packSizePlus"));
    sizeRow->addWidget(minus);
    sizeRow->addWidget(m_packSize, 1);
    sizeRow->addWidget(plus);
    // Minus stops at 1: a pack holds at least one unit.
    connect(minus, &QToolButton::clicked, m_packSize,
            [this] { m_packSize->setValue(m_packSize->value() - 1); });
    connect(plus, &QToolButton::clicked, m_packSize,
            [this] { m_packSize->setValue(m_packSize->value() + 1); });
    form->addRow(t("Pack Size") + QStringLiteral(" *"), sizeRow);
    m_packType = new QComboBox(this);
    m_packType->setEditable(true);
    m_packType->addItems(PACK_TYPES);
    form->addRow(t("Pack Type"), m_packType);
    m_baseUnit = new QComboBox(this);
    m_baseUnit->setEditable(true);
    m_baseUnit->addItems(BASE_UNITS);
    form->addRow(t("Base Unit"), m_baseUnit);
    m_packLabel = new QLineEdit(this);
    form->addRow(t("Pack Size Label"), m_packLabel);
    m_main = new CategoryPickerBox(t("Search or select category..."), this);
    form->addRow(t("Category"), m_main);
    m_sub = new CategoryPickerBox(t("Search or select subcategory..."), this);
    form->addRow(t("Subcategory"), m_sub);
    m_name = new QLineEdit(this);
    form->addRow(t("Product Name"), m_name);
    m_description = new QLineEdit(this);
    m_description->setPlaceholderText(t("Notes about this correction..."));
    form->addRow(t("Description (optional)"), m_description);
    layout->addLayout(form);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(t("Cancel"), this);
    m_save = new QPushButton(t("Save Correction"), this);
    m_save->setObjectName(QStringLiteral("saveCorrection"));
    m_save->setProperty("role", QStringLiteral("primary"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel, Escape and any other reject all end in closed, while a successful save ends in
    // corrected and accept.
    connect(this, &QDialog::rejected, this, &ProductCorrectionDialog::closed);
    connect(m_save, &QPushButton::clicked, this, &ProductCorrectionDialog::save);
    // Every pack-size change re-runs syncSave so the save button follows the current value.
    connect(m_packSize, &QSpinBox::valueChanged, this, &ProductCorrectionDialog::syncSave);
    // A picked main category or subcategory is handed to its helper together with m_product at the
    // moment of picking.
    connect(m_main, &CategoryPickerBox::picked, this,
            [this](const QJsonObject &main) { applyMainCategory(m_product, main); });
    connect(m_sub, &CategoryPickerBox::picked, this,
            [this](const QJsonObject &sub) { applySubcategory(m_product, sub); });

    // The fields are filled from the given product first, so the dialog shows data before any
    // request returns.
    fill();
    loadCategories();
    // When correctionNeedsFullProduct says the given record is incomplete, the product is fetched
    // by id, merged, and the fields filled again, replacing what they showed.
    if (correctionNeedsFullProduct(m_product)) {
        core::ApiRequest *request =
            m_products->getById(m_product.value(QStringLiteral("id")).toVariant(), this);
        core::onFinished(request, this, [this, request](const core::ApiResult &result) {
            request->deleteLater();
            // A failed fetch keeps the product as it was given.
            if (!result.success())
                return;
            m_product = mergeFetchedProduct(m_product, result.data.toObject());
            fill();
        });
    }
}

void ProductCorrectionDialog::fill() {
    // A missing, non-numeric or zero pack size becomes 1; a fractional one is cut by int, so 2.7
    // shows as 2.
    m_packSize->setValue(
        std::max(1, int(wire::number(m_product.value(QStringLiteral("pack_size"))).value_or(1))));
    // Pack type and base unit are shown uppercased, the same form values() sends them in.
    m_packType->setCurrentText(wire::text(m_product.value(QStringLiteral("pack_type"))).toUpper());
    m_baseUnit->setCurrentText(wire::text(m_product.value(QStringLiteral("base_unit"))).toUpper());
    m_packLabel->setText(wire::text(m_product.value(QStringLiteral("pack_size_label"))));
    m_name->setText(wire::text(m_product.value(QStringLiteral("product_name"))));
    const QJsonObject category = m_product.value(QStringLiteral("category")).toObject();
    // Pickers are set only for a non-empty category object, so a second fill without one keeps the
    // earlier choice.
    if (!category.isEmpty())
        m_main->setCurrent(category);
    const QJsonObject subcategory = m_product.value(QStringLiteral("subcategory")).toObject();
    if (!subcategory.isEmpty())
        m_sub->setCurrent(subcategory);
    syncSave();
}

void ProductCorrectionDialog::loadCategories() {
    // Without a category service the pickers keep no records and their lists stay empty.
    if (!m_categories)
        return;
    core::ApiRequest *request = m_categories->getAll(this);
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        request->deleteLater();
        QJsonArray mains;
        QJsonArray subs;
        // The returned list is split into main categories and subcategories, each given to its own
        // picker.
        splitCategories(result.list(), &mains, &subs);
        m_main->setRecords(mains);
        m_sub->setRecords(subs);
    });
}

void ProductCorrectionDialog::syncSave() {
    // The button is disabled during a save, and its label switches between the saving and the
    // normal text.
    m_save->setEnabled(!m_saving && m_packSize->value() >= 1);
    m_save->setText(m_saving ? t("Saving...") : t("Save Correction"));
}

QJsonObject ProductCorrectionDialog::values() const {
    // Pack type and base unit are trimmed and uppercased, so a typed " strip " goes out as
    // "STRIP"; the other texts go as typed.
    QJsonObject values{{QStringLiteral("pack_size"), m_packSize->value()},
                       {QStringLiteral("pack_type"), m_packType->currentText().trimmed().toUpper()},
                       {QStringLiteral("base_unit"), m_baseUnit->currentText().trimmed().toUpper()},
                       {QStringLiteral("pack_size_label"), m_packLabel->text()},
                       {QStringLiteral("product_name"), m_name->text()},
                       {QStringLiteral("description"), m_description->text()}};
    // Category ids come from the pickers' current records together with m_product, through
    // putCategoryIds.
    putCategoryIds(values, m_product, m_main->current(), m_sub->current());
    return values;
}

void ProductCorrectionDialog::save() {
    if (m_saving)
        return;
    // The values are taken once and captured by the callback, so the corrected product is built
    // from exactly what was sent, not from later edits.
    const QJsonObject sent = values();
    m_saving = true;
    m_message->hide();
    syncSave();
    core::ApiRequest *request =
        m_products->update(m_product.value(QStringLiteral("id")).toVariant(), sent, this);
    core::onFinished(request, this, [this, request, sent](const core::ApiResult &result) {
        request->deleteLater();
        m_saving = false;
        syncSave();
        // Success needs both the ok flag and success(); corrected is emitted before accept, so
        // listeners get the product before the dialog closes.
        if (result.ok && result.success()) {
            Q_EMIT corrected(correctedProduct(m_product, sent, m_main->current(), m_sub->current()));
            accept();
            return;
        }
        // A server-side failure falls back to the correction message, any other failure to the
        // generic error text; the dialog stays open for another try.
        m_message->setText(result.ok ? dialogFailureText(result, t("Correction failed."), QString())
                                     : dialogFailureText(result, QString(), t("An error occurred.")));
        m_message->show();
    });
}

} // namespace velmo::catalogue
