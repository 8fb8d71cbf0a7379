/*
 * Holds the product form pieces used both on the full page and in the inline dialog.
 * wireProductForm feeds every form change to a ProductDuplicateCheck, and ProductDuplicatePanel
 * redraws from that check's state each time it signals changed. ProductGuidePanel shows fixed
 * example tabs. ProductFormView is a GenericCrudForm set up by formConfig: an empty id means
 * create, any other id means edit, which also loads the record and keys the saved draft by that
 * id.
 */
#include "catalogue/views/productformview.h"

#include "catalogue/product.h"
#include "catalogue/productfields.h"
#include "catalogue/productform.h"
#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/shell/routes.h"
#include "core/views/theme.h"
#include "core/widgets/formmodel.h"
#include "core/widgets/views/dynamicform.h"

#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmo::catalogue {

using core::t;

namespace {

// After a successful save the generic form redirects to the product list.
const QString kListPath = core::DASHBOARD_ROUTES::PRODUCTS::ALL;

// The id decides the mode: an empty id gives the create title and subtitle and a submit that
// creates, any other id updates that product.
widgets::GenericCrudForm::Config formConfig(const QString &id, ProductService *service) {
    widgets::GenericCrudForm::Config config;
    config.title = t(productFormTitle(!id.isEmpty()));
    config.subtitle = id.isEmpty() ? t("A medicine or article in one pack presentation")
                                   : t("Pack, schedule and tax facts of this product");
    config.formFields = productFormFields();
    config.buttonLabel = t("Save Product");
    config.successRedirect = kListPath;
    // The id and service are captured by value; the service turns form values into the request
    // body before either call.
    config.submitFn = [id, service](const QJsonObject &values, QObject *owner) {
        const QJsonObject payload = service->payload(values);
        return id.isEmpty() ? service->create(payload, owner) : service->update(id, payload, owner);
    };
    return config;
}

} // namespace

// Each value change first tidies the companion field, then sends the whole current value set to
// the check, so duplicate matching always sees every field.
void wireProductForm(widgets::FormModel *model, ProductDuplicateCheck *check) {
    QObject::connect(model, &widgets::FormModel::valueChanged, check,
                     [model, check](const QString &name, const QJsonValue &value) {
                         // customFieldFor gives the companion text field of a choice field, or an
                         // empty name when there is none.
                         const QString custom = customFieldFor(name);
                         // Leaving CUSTOM drops the word typed beside it.
                         if (!custom.isEmpty() && value.toString() != CUSTOM_UNIT &&
                             !model->value(custom).toString().isEmpty())
                             model->setValue(custom, QString(), false);
                         check->formChanged(model->values());
                     });
}

ProductDuplicatePanel::ProductDuplicatePanel(ProductDuplicateCheck *check, bool inlineDialog, QWidget *parent)
    : QFrame(parent)
    , m_check(check)
    , m_inline(inlineDialog)
    , m_title(new QLabel(this))
    , m_text(new QLabel(this))
    , m_rows(new QVBoxLayout) {
    setObjectName(QStringLiteral("existingProducts"));
    setProperty("role", QStringLiteral("card"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceMd, core::theme::SpaceLg,
                               core::theme::SpaceMd);
    auto *heading = new QLabel(t("Existing Products"), this);
    heading->setProperty("role", QStringLiteral("subheading"));
    m_title->setObjectName(QStringLiteral("duplicateTitle"));
    m_text->setObjectName(QStringLiteral("duplicateText"));
    m_text->setWordWrap(true);
    m_text->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(heading);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    layout->addLayout(m_rows);
    // The panel holds no copy of the results; every changed signal rebuilds it from the check.
    connect(check, &ProductDuplicateCheck::changed, this, &ProductDuplicatePanel::refresh);
    refresh();
}

void ProductDuplicatePanel::refresh() {
    // All earlier candidate rows are taken out and deleted before the new ones are added, so rows
    // never pile up across refreshes.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ProductDuplicateCheck::State state = m_check->state();
    m_title->setText(m_check->statusTitle());
    m_title->setVisible(!m_title->text().isEmpty());
    const bool found = state == ProductDuplicateCheck::State::Matches;
    // Matches gives the warning role, NoMatches the success role, and any other state an empty
    // role.
    m_title->setProperty(
        "role",
        found ? QStringLiteral("warning")
              : (state == ProductDuplicateCheck::State::NoMatches ? QStringLiteral("success") : QString()));
    // Style sheets do not react to a changed dynamic property by themselves, so the title is
    // unpolished and polished to pick up the new role.
    m_title->style()->unpolish(m_title);
    m_title->style()->polish(m_title);
    // The wording depends on whether the panel sits in the inline dialog.
    m_text->setText(m_check->statusText(m_inline));
    m_text->setVisible(!m_text->text().isEmpty());
    for (const ProductDuplicateCheck::Candidate &candidate : m_check->candidates()) {
        auto *row = new QFrame(this);
        // The object name is also the selector of the frame's style sheet, so the border and
        // background apply to the frame and not to its labels.
        row->setObjectName(candidate.exact ? QStringLiteral("exactDuplicate")
                                           : QStringLiteral("packVariant"));
        // The coloured edge tells an exact duplicate from a new pack of the same product.
        row->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-left: 4px solid %2; "
                                          "border-radius: 6px; background: white; }")
                               .arg(row->objectName(),
                                    (candidate.exact ? core::theme::Danger : core::theme::Success).name()));
        auto *box = new QVBoxLayout(row);
        box->setContentsMargins(core::theme::SpaceSm, core::theme::SpaceXs, core::theme::SpaceSm,
                                core::theme::SpaceXs);
        box->setSpacing(2);
        // The product name is HTML-escaped because the first label is rich text; the second label
        // is plain text.
        const QString name = wire::text(candidate.row.value(QStringLiteral("product_name")));
        const QString manufacturer = wire::text(candidate.row.value(QStringLiteral("manufacturer")));
        auto *first =
            new QLabel(QStringLiteral("<b>%1</b> &nbsp; <span style='color:%2'>%3</span>")
                           .arg(name.toHtmlEscaped(),
                                (candidate.exact ? core::theme::Danger : core::theme::Success).name(),
                                ProductDuplicateCheck::badgeText(candidate.exact).toHtmlEscaped()),
                       row);
        auto *second =
            new QLabel(manufacturer + QStringLiteral(" · ") + ProductDuplicateCheck::packText(candidate.row) +
                           QStringLiteral(" · ") + ProductDuplicateCheck::baseUnitText(candidate.row),
                       row);
        second->setProperty("role", QStringLiteral("muted"));
        box->addWidget(first);
        box->addWidget(second);
        m_rows->addWidget(row);
    }
}

ProductGuidePanel::ProductGuidePanel(QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("productGuide"));
    setProperty("role", QStringLiteral("card"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceMd, core::theme::SpaceLg,
                               core::theme::SpaceMd);
    auto *heading = new QLabel(t("Guide"), this);
    heading->setProperty("role", QStringLiteral("subheading"));
    auto *intro = new QLabel(t("Example of how to extract packaging info from a product:"), this);
    intro->setWordWrap(true);
    intro->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(heading);
    layout->addWidget(intro);

    // Each example fills one tab, with one caption for each of the six groups below.
    struct Example {
        const char *tab;
        const char *tax;
        const char *details;
        const char *type;
        const char *pack;
        const char *pricing;
        const char *status;
    };
    // Illustrative values only.
    static const Example examples[] = {
        {"Tablet", "30049099 · 12 %", "Dolo 650 · Paracetamol · Micro Labs", "Branded · Schedule H",
         "STRIP of 15 TABLET · loose sale Yes", "₹2.01 · ₹2.40 · ₹2.80 per tablet",
         "Active · For fever and pain"},
        {"Syrup", "30049099 · 12 %", "Ascoril LS · Ambroxol + Levosalbutamol · Glenmark",
         "Branded · Schedule H", "BOTTLE of 100 ML · loose sale No", "₹0.98 · ₹1.15 · ₹1.18 per ml",
         "Active · For wet cough"},
        {"Injection", "30042019 · 12 %", "Monocef 1g · Ceftriaxone · Aristo", "Branded · Schedule H",
         "VIAL of 1 VIAL · loose sale Yes", "₹48.00 · ₹56.00 · ₹62.00 per vial", "Active · Hospital use"},
        {"Box", "90189099 · 12 %", "Dispovan 2ml Syringe · — · HMD", "Branded · NONE",
         "BOX of 100 PIECE · loose sale Yes", "₹4.20 · ₹5.00 · ₹6.00 per piece", "Active · Single use"},
    };
    // Tab names and group headings go through t(); the example values are shown untranslated.
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("guideTabs"));
    for (const Example &example : examples) {
        auto *page = new QWidget(tabs);
        auto *box = new QVBoxLayout(page);
        const QList<QPair<const char *, const char *>> groups = {
            {"Taxes (HSN & GST)", example.tax},      {"Product Details", example.details},
            {"Type & Schedule", example.type},       {"Base Unit & Pack", example.pack},
            {"Pricing (Per Unit)", example.pricing}, {"Status & Description", example.status}};
        for (const auto &group : groups) {
            // The values are UTF-8 literals with non-ASCII signs, so fromUtf8 is needed before
            // they are escaped.
            auto *caption = new QLabel(
                QStringLiteral("<b>%1</b><br>%2")
                    .arg(t(group.first).toHtmlEscaped(), QString::fromUtf8(group.second).toHtmlEscaped()),
                page);
            caption->setWordWrap(true);
            box->addWidget(caption);
        }
        box->addStretch();
        tabs->addTab(page, t(example.tab));
    }
    layout->addWidget(tabs);
}

// The generic form is built from formConfig before the side panels, the duplicate check and the
// wiring are added.
ProductFormView::ProductFormView(const QString &productId, ProductService *service, QWidget *parent)
    : GenericCrudForm(formConfig(productId, service), parent)
    , m_id(productId)
    , m_service(service)
    , m_check(new ProductDuplicateCheck(service, this)) {
    setObjectName(QStringLiteral("app-add-new-product"));
    auto *side = new QWidget(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(new ProductDuplicatePanel(m_check, false, side));
    sideLayout->addWidget(new ProductGuidePanel(side));
    sideLayout->addStretch();
    setSideWidget(side);
    // The page form uses the same wiring as the inline dialog, so both update the duplicate panel
    // the same way.
    wireProductForm(form()->model(), m_check);
    // Leave protection guards against leaving the page with unsaved changes.
    setLeaveProtection(true);
    // A session that ends under the form keeps the typed product for the next sign-in.
    setDraftKind(m_id.isEmpty() ? QStringLiteral("product") : QStringLiteral("product-") + m_id);
    // Only edit mode loads; a new product starts from the field defaults.
    if (!m_id.isEmpty())
        load();
}

// A failed fetch leaves the form as it is.
void ProductFormView::load() {
    core::ApiRequest *request = m_service->getById(m_id, this);
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        request->deleteLater();
        if (!result.success())
            return;
        // The record is mapped to form values, and the modified flag is reset so loaded data does
        // not count as an unsaved change.
        form()->setValues(productFormValues(result.data.toObject()), false);
        form()->model()->setModified(false);
    });
}

} // namespace velmo::catalogue
