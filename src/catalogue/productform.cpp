/*
 * Turns the product form's values into the payload saved to the server, turns a stored product
 * back into form values, and answers small rule questions about schedules, units, roles and
 * titles. buildProductPayload() and productFormValues() work in opposite directions around the
 * custom-unit fields: loadUnit() fills them on load and resolvedUnit() folds them back on save.
 * ProductDuplicateCheck keeps the latest form snapshot and restarts a single-shot timer on each
 * change. When the timer fires it sends one request, and the answer sets its state and candidates
 * and emits changed().
 */
#include "catalogue/productform.h"

#include "catalogue/product.h"
#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"

namespace velmo::catalogue {

namespace {

const QString kPackType = QStringLiteral("pack_type");
const QString kBaseUnit = QStringLiteral("base_unit");
const QString kCustomPackType = QStringLiteral("custom_pack_type");
const QString kCustomBaseUnit = QStringLiteral("custom_base_unit");

// The fields of the product form, in order.
const QStringList kFormFields = {QStringLiteral("hsn_code"),
                                 QStringLiteral("gst_percent"),
                                 QStringLiteral("product_name"),
                                 QStringLiteral("generic_name"),
                                 QStringLiteral("manufacturer"),
                                 QStringLiteral("product_type"),
                                 QStringLiteral("drug_schedule"),
                                 kPackType,
                                 kCustomPackType,
                                 QStringLiteral("pack_size"),
                                 kBaseUnit,
                                 kCustomBaseUnit,
                                 QStringLiteral("allow_base_unit_sale"),
                                 QStringLiteral("pack_size_label"),
                                 QStringLiteral("description"),
                                 QStringLiteral("is_discontinued")};

// Converts a stored unit to the drop-down's form. An absent field stays absent and an empty one
// becomes an empty string. A word found in `offered` after trimming and upper-casing is stored
// upper-cased. Any other word sets the drop-down to CUSTOM_UNIT and puts the word in the custom
// field. For example, " strip " is stored as STRIP, in the drop-down when offered and otherwise in
// the custom field.
void loadUnit(QJsonObject &values, const QString &field, const QString &customField,
              const QStringList &offered) {
    if (!values.contains(field))
        return;
    const QString stored = wire::text(values.value(field)).trimmed().toUpper();
    if (stored.isEmpty()) {
        values.insert(field, QString());
        return;
    }
    if (offered.contains(stored)) {
        values.insert(field, stored);
        return;
    }
    values.insert(field, CUSTOM_UNIT);
    values.insert(customField, stored);
}

} // namespace

// Trims and upper-cases first, so " h1 " counts as H1; any other text, including an empty one,
// returns false.
bool requiresPrescription(const QString &drugSchedule) {
    const QString schedule = drugSchedule.trimmed().toUpper();
    return schedule == QLatin1String("H") || schedule == QLatin1String("H1") ||
           schedule == QLatin1String("X") || schedule == QLatin1String("G");
}

bool isCountableUnit(const QString &baseUnit) {
    const QString lower = baseUnit.toLower();
    for (const char *countable :
         {"tablet", "capsule", "piece", "pill", "tab", "cap", "suppository", "vial", "ampoule", "patch"}) {
        if (lower.contains(QLatin1String(countable)))
            return true;
    }
    return false;
}

// Both the choice and the word are trimmed and upper-cased. ("custom", " bucket ") gives "BUCKET",
// and CUSTOM with an empty word gives CUSTOM_UNIT. ("strip", "x") gives "STRIP", because the word
// is used only when CUSTOM is chosen.
QString resolvedUnit(const QString &choice, const QString &customWord) {
    if (choice.trimmed().toUpper() == CUSTOM_UNIT) {
        const QString word = customWord.trimmed().toUpper();
        return word.isEmpty() ? CUSTOM_UNIT : word;
    }
    return choice.trimmed().toUpper();
}

// Starts from a copy of the form values, so fields this function does not touch pass through
// unchanged; company_id and tenant_id replace any from the form.
QJsonObject buildProductPayload(const QJsonObject &formValues, qint64 companyId, qint64 tenantId) {
    QJsonObject payload = formValues;
    payload.insert(QStringLiteral("company_id"), companyId);
    payload.insert(QStringLiteral("tenant_id"), tenantId);
    payload.insert(QStringLiteral("prescription_required"),
                   requiresPrescription(wire::text(formValues.value(QStringLiteral("drug_schedule")))));

    const QString packType =
        resolvedUnit(wire::text(formValues.value(kPackType)), wire::text(formValues.value(kCustomPackType)));
    const QString baseUnit =
        resolvedUnit(wire::text(formValues.value(kBaseUnit)), wire::text(formValues.value(kCustomBaseUnit)));
    // Each unit is written back only when the form had its key, so a payload built from partial
    // values gains no empty pack_type or base_unit entry.
    if (formValues.contains(kPackType))
        payload.insert(kPackType, packType);
    if (formValues.contains(kBaseUnit))
        payload.insert(kBaseUnit, baseUnit);
    // Tested on the unit that is saved: with CUSTOM chosen the word typed beside it is the unit, so
    // a custom CAPLET is countable although the drop-down only says CUSTOM.
    if (isCountableUnit(baseUnit))
        payload.insert(QStringLiteral("allow_base_unit_sale"), true);

    // Removed last, after both resolvedUnit() calls have read them.
    payload.remove(kCustomPackType);
    payload.remove(kCustomBaseUnit);
    return payload;
}

// Copies only the keys listed in kFormFields and drops the product's other keys. Keys the product
// lacks stay absent, so those fields keep the defaults from productFormFields().
QJsonObject productFormValues(const QJsonObject &product) {
    QJsonObject values;
    for (const QString &field : kFormFields) {
        if (product.contains(field))
            values.insert(field, product.value(field));
    }
    loadUnit(values, kPackType, kCustomPackType, PACK_TYPES);
    loadUnit(values, kBaseUnit, kCustomBaseUnit, BASE_UNITS);
    return values;
}

QString productFormTitle(bool hasId) {
    return hasId ? QStringLiteral("Edit Product") : QStringLiteral("Add New Product");
}

// The comparison is exact and case-sensitive; any other slug, including an empty one, is refused.
bool canManageProductRoutes(const QString &roleSlug) {
    return roleSlug == QLatin1String("owner") || roleSlug == QLatin1String("admin") ||
           roleSlug == QLatin1String("super_admin");
}

QString customFieldFor(const QString &unitField) {
    if (unitField == kPackType)
        return kCustomPackType;
    if (unitField == kBaseUnit)
        return kCustomBaseUnit;
    return {};
}

// Compares the choice exactly with CUSTOM_UNIT, without trimming or case folding. For a field with
// no custom partner nothing is cleared, but the result is still true when CUSTOM_UNIT was chosen.
bool applyUnitChoice(QJsonObject &formValues, const QString &unitField, const QString &choice) {
    formValues.insert(unitField, choice);
    const QString custom = customFieldFor(unitField);
    const bool shown = choice == CUSTOM_UNIT;
    if (!shown && !custom.isEmpty())
        formValues.insert(custom, QString());
    return shown;
}

bool duplicateCheckApplies(const QString &productName, const QString &manufacturer) {
    return productName.trimmed().size() >= 3 && manufacturer.trimmed().size() >= 3;
}

// The form's pack type is resolved only when it is CUSTOM; the candidate's is taken as stored.
// Both are trimmed and compared case-insensitively. Sizes are compared as numbers, so a missing or
// non-numeric size on either side means no exact match.
bool isExactDuplicate(const QJsonObject &formValues, const QJsonObject &candidate) {
    QString formPack = wire::text(formValues.value(kPackType));
    if (formPack.trimmed().toUpper() == CUSTOM_UNIT)
        formPack = resolvedUnit(formPack, wire::text(formValues.value(kCustomPackType)));
    const QString candidatePack = wire::text(candidate.value(kPackType));
    if (formPack.trimmed().compare(candidatePack.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    const auto formSize = wire::number(formValues.value(QStringLiteral("pack_size")));
    const auto candidateSize = wire::number(candidate.value(QStringLiteral("pack_size")));
    return formSize && candidateSize && *formSize == *candidateSize;
}

// The timer is single-shot, so a burst of formChanged() calls ends in a single run() DebounceMs
// after the last one.
ProductDuplicateCheck::ProductDuplicateCheck(ProductService *products, QObject *parent)
    : QObject(parent)
    , m_products(products) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(DebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &ProductDuplicateCheck::run);
}

// Keeps only the latest snapshot; run() searches the values current when the timer fires.
void ProductDuplicateCheck::formChanged(const QJsonObject &formValues) {
    m_form = formValues;
    m_debounce.start();
}

// Does nothing when no check is pending, so it never sends a request the form has not asked for.
void ProductDuplicateCheck::flush() {
    if (!m_debounce.isActive())
        return;
    m_debounce.stop();
    run();
}

void ProductDuplicateCheck::run() {
    // A newer check replaces an unanswered one.
    if (m_request)
        delete m_request.data();
    const QString name = wire::text(m_form.value(QStringLiteral("product_name")));
    const QString manufacturer = wire::text(m_form.value(QStringLiteral("manufacturer")));
    // For names too short to search, the old candidates are dropped and no request is sent.
    if (!duplicateCheckApplies(name, manufacturer)) {
        m_candidates.clear();
        setState(State::Prompt);
        return;
    }
    setState(State::Loading);
    // Asks for the first page of at most MaxCandidates products, searched by name and filtered by
    // manufacturer.
    core::ApiRequest *request = m_products->paginateProducts(
        1, MaxCandidates, name, {{QStringLiteral("manufacturer"), manufacturer}}, this);
    m_request = request;
    // The form is copied into the callback, so the exact flags are worked out against the values
    // the request was made for, even if m_form changes before the answer arrives.
    const QJsonObject form = m_form;
    core::onFinished(request, this, [this, request, form](const core::ApiResult &result) {
        request->deleteLater();
        m_candidates.clear();
        // A failed check only empties the list: the user may save regardless.
        if (result.ok && result.success()) {
            for (const QJsonValue &value : result.list()) {
                const QJsonObject row = value.toObject();
                m_candidates.append({row, isExactDuplicate(form, row)});
            }
        }
        setState(m_candidates.isEmpty() ? State::NoMatches : State::Matches);
    });
}

// Emits changed() on every call, even when the state stays the same, so a repeated Matches still
// refreshes the panel's list.
void ProductDuplicateCheck::setState(State state) {
    m_state = state;
    Q_EMIT changed();
}

QString ProductDuplicateCheck::statusTitle() const {
    switch (m_state) {
    case State::Prompt:
        return {};
    case State::Loading:
        return core::t("Loading...");
    case State::NoMatches:
        return core::t("No duplicates found");
    case State::Matches:
        return core::t("Potential Duplicates Found!");
    }
    return {};
}

// In the Matches state the candidate count fills {{n}}; the inline variant only shortens the
// advice.
QString ProductDuplicateCheck::statusText(bool inlineDialog) const {
    switch (m_state) {
    case State::Prompt:
        return core::t(
            "Enter Product Name and Brand/Manufacturer to search for existing entries automatically.");
    case State::Loading:
        return {};
    case State::NoMatches:
        return core::t("This will be a brand new product.");
    case State::Matches: {
        const QVariantMap n{{QStringLiteral("n"), int(m_candidates.size())}};
        if (inlineDialog)
            return core::t("Found {{n}} product(s) matching this name and brand. Check pack types carefully.",
                           n);
        return core::t(
            "Found {{n}} product(s) matching this name and brand. Please check the pack types carefully "
            "to avoid creating a duplicate entry.",
            n);
    }
    }
    return {};
}

QString ProductDuplicateCheck::packText(const QJsonObject &row) {
    return wire::text(row.value(QStringLiteral("pack_size"))) + QStringLiteral(" x ") +
           wire::text(row.value(kPackType));
}

QString ProductDuplicateCheck::baseUnitText(const QJsonObject &row) {
    return core::t("Base Unit: {{unit}}", {{QStringLiteral("unit"), wire::text(row.value(kBaseUnit))}});
}

QString ProductDuplicateCheck::badgeText(bool exact) {
    return exact ? core::t("100% Duplicate") : core::t("New Pack Variant");
}

} // namespace velmo::catalogue
