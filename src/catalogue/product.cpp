/*
 * Maps product records between the API's loose JSON and the Product struct. The wire helpers read
 * flags, numbers, ids and text whatever JSON type they arrive as. fromJson fills each known field
 * and keeps every other key in extra. toJson starts from extra and writes the known fields back,
 * leaving out zero ids, unset optionals and null text. The list helpers add the tax and pack
 * summary columns that product lists show.
 */
#include "catalogue/product.h"

#include "core/i18n/languageservice.h"

#include <cmath>

namespace velmo::catalogue {

namespace wire {

// True for JSON true, the number 1, or the text "1" or "true" in any case after trimming; anything
// else, such as "yes", 2 or null, is false.
bool flag(const QJsonValue &value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1.0;
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

// Infinite or NaN values count as missing, and text must parse in full after trimming, so "12%"
// gives nothing.
std::optional<double> number(const QJsonValue &value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

// Fractional or unreadable ids read as 0, the value putId treats as unset; e.g. 12.5 gives 0 and
// "42" gives 42.
qint64 id(const QJsonValue &value) {
    const auto n = number(value);
    if (!n || *n != std::floor(*n))
        return 0;
    return static_cast<qint64>(*n);
}

QString text(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    // 'g' with 15 digits prints whole numbers without a decimal point, e.g. 12.0 becomes "12".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, arrays and objects give a null string, which putText leaves out when writing back.
    return {};
}

} // namespace wire

namespace {

const QString kId = QStringLiteral("id");
const QString kTenantId = QStringLiteral("tenant_id");
const QString kCompanyId = QStringLiteral("company_id");
const QString kProductName = QStringLiteral("product_name");
const QString kDisplayName = QStringLiteral("display_name");
const QString kGenericName = QStringLiteral("generic_name");
const QString kManufacturer = QStringLiteral("manufacturer");
const QString kBrandName = QStringLiteral("brand_name");
const QString kProductType = QStringLiteral("product_type");
const QString kDrugSchedule = QStringLiteral("drug_schedule");
const QString kPrescription = QStringLiteral("prescription_required");
const QString kPackType = QStringLiteral("pack_type");
const QString kPackSize = QStringLiteral("pack_size");
const QString kBaseUnit = QStringLiteral("base_unit");
const QString kAllowLoose = QStringLiteral("allow_base_unit_sale");
const QString kPackSizeLabel = QStringLiteral("pack_size_label");
const QString kAllowedUnits = QStringLiteral("allowed_units");
const QString kDescription = QStringLiteral("description");
const QString kDiscontinued = QStringLiteral("is_discontinued");
const QString kHsn = QStringLiteral("hsn_code");
const QString kGst = QStringLiteral("gst_percent");
const QString kCategoryId = QStringLiteral("category_id");
const QString kSubcategoryId = QStringLiteral("subcategory_id");
const QString kCategory = QStringLiteral("category");
const QString kSubcategory = QStringLiteral("subcategory");
const QString kCategoryName = QStringLiteral("category_name");
const QString kIsGlobal = QStringLiteral("is_global");
const QString kCorrectedFrom = QStringLiteral("corrected_from");
const QString kTotalStock = QStringLiteral("total_stock");
const QString kRack = QStringLiteral("rack_number");
const QString kPtr = QStringLiteral("ptr_per_unit");
const QString kMrp = QStringLiteral("mrp_per_unit");
const QString kSelling = QStringLiteral("selling_price_per_unit");
const QString kBatch = QStringLiteral("batch_number");
const QString kExpiryDate = QStringLiteral("expiry_date");
const QString kExpiry = QStringLiteral("expiry");

// Keys read into named fields; every other key goes to extra. "expiry" is not listed, so it is
// read as a fallback and also kept in extra.
const QStringList kKnownKeys = {
    kId,         kTenantId,      kCompanyId,    kProductName,  kDisplayName,  kGenericName, kManufacturer,
    kBrandName,  kProductType,   kDrugSchedule, kPrescription, kPackType,     kPackSize,    kBaseUnit,
    kAllowLoose, kPackSizeLabel, kAllowedUnits, kDescription,  kDiscontinued, kHsn,         kGst,
    kCategoryId, kSubcategoryId, kCategory,     kSubcategory,  kCategoryName, kIsGlobal,    kCorrectedFrom,
    kTotalStock, kRack,          kPtr,          kMrp,          kSelling,      kBatch,       kExpiryDate};

QString textOf(const QJsonObject &json, const QString &key) {
    return wire::text(json.value(key));
}

// Only a null string is skipped; an empty but non-null string is still written.
void putText(QJsonObject &json, const QString &key, const QString &value) {
    if (!value.isNull())
        json.insert(key, value);
}

void putOptional(QJsonObject &json, const QString &key, const std::optional<double> &value) {
    if (value)
        json.insert(key, *value);
}

// A zero id is left out.
void putId(QJsonObject &json, const QString &key, qint64 value) {
    if (value != 0)
        json.insert(key, value);
}

} // namespace

Product Product::fromJson(const QJsonObject &json) {
    Product p;
    p.id = wire::id(json.value(kId));
    p.tenantId = wire::id(json.value(kTenantId));
    p.companyId = wire::id(json.value(kCompanyId));
    p.productName = textOf(json, kProductName);
    p.displayName = textOf(json, kDisplayName);
    p.genericName = textOf(json, kGenericName);
    p.manufacturer = textOf(json, kManufacturer);
    p.brandName = textOf(json, kBrandName);
    // Type and schedule change only when their key is present; otherwise the members keep their
    // defaults.
    if (json.contains(kProductType))
        p.productType = textOf(json, kProductType);
    if (json.contains(kDrugSchedule))
        p.drugSchedule = textOf(json, kDrugSchedule);
    p.prescriptionRequired = wire::flag(json.value(kPrescription));
    p.packType = textOf(json, kPackType);
    // A missing or unreadable pack size reads as 1, while total stock below falls back to 0.
    p.packSize = wire::number(json.value(kPackSize)).value_or(1);
    p.baseUnit = textOf(json, kBaseUnit);
    p.allowBaseUnitSale = wire::flag(json.value(kAllowLoose));
    p.packSizeLabel = textOf(json, kPackSizeLabel);
    // A non-array value reads as an empty array; entries are kept as text, numbers included, and
    // empty ones are dropped.
    for (const QJsonValue &unit : json.value(kAllowedUnits).toArray()) {
        const QString text = wire::text(unit);
        if (!text.isEmpty())
            p.allowedUnits << text;
    }
    p.description = textOf(json, kDescription);
    p.isDiscontinued = wire::flag(json.value(kDiscontinued));
    p.hsnCode = textOf(json, kHsn);
    // The rate and the three prices stay unset when missing or unreadable, instead of taking a
    // default.
    p.gstPercent = wire::number(json.value(kGst));
    p.categoryId = wire::id(json.value(kCategoryId));
    p.subcategoryId = wire::id(json.value(kSubcategoryId));
    p.category = json.value(kCategory).toObject();
    p.subcategory = json.value(kSubcategory).toObject();
    p.categoryName = textOf(json, kCategoryName);
    p.isGlobal = wire::flag(json.value(kIsGlobal));
    p.correctedFrom = textOf(json, kCorrectedFrom);
    p.totalStock = wire::number(json.value(kTotalStock)).value_or(0);
    p.rackNumber = textOf(json, kRack);
    p.ptrPerUnit = wire::number(json.value(kPtr));
    p.mrpPerUnit = wire::number(json.value(kMrp));
    p.sellingPricePerUnit = wire::number(json.value(kSelling));
    p.batchNumber = textOf(json, kBatch);
    // expiry_date wins whenever the key is present, even when empty; otherwise the "expiry" key is
    // read.
    p.expiryDate = json.contains(kExpiryDate) ? textOf(json, kExpiryDate) : textOf(json, kExpiry);
    // Unknown keys are kept so that toJson can send them back.
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!kKnownKeys.contains(it.key()))
            p.extra.insert(it.key(), it.value());
    }
    return p;
}

QJsonObject Product::toJson() const {
    // Known fields written below replace any key of the same name that came from extra.
    QJsonObject json = extra;
    putId(json, kId, id);
    putId(json, kTenantId, tenantId);
    putId(json, kCompanyId, companyId);
    // Product, generic and manufacturer names, type, schedule, pack fields and the flags are
    // always written, even when empty, unlike the putText fields.
    json.insert(kProductName, productName);
    putText(json, kDisplayName, displayName);
    json.insert(kGenericName, genericName);
    json.insert(kManufacturer, manufacturer);
    putText(json, kBrandName, brandName);
    json.insert(kProductType, productType);
    json.insert(kDrugSchedule, drugSchedule);
    json.insert(kPrescription, prescriptionRequired);
    json.insert(kPackType, packType);
    json.insert(kPackSize, packSize);
    json.insert(kBaseUnit, baseUnit);
    json.insert(kAllowLoose, allowBaseUnitSale);
    putText(json, kPackSizeLabel, packSizeLabel);
    if (!allowedUnits.isEmpty())
        json.insert(kAllowedUnits, QJsonArray::fromStringList(allowedUnits));
    putText(json, kDescription, description);
    json.insert(kDiscontinued, isDiscontinued);
    putText(json, kHsn, hsnCode);
    putOptional(json, kGst, gstPercent);
    putId(json, kCategoryId, categoryId);
    putId(json, kSubcategoryId, subcategoryId);
    if (!category.isEmpty())
        json.insert(kCategory, category);
    if (!subcategory.isEmpty())
        json.insert(kSubcategory, subcategory);
    putText(json, kCategoryName, categoryName);
    json.insert(kIsGlobal, isGlobal);
    putText(json, kCorrectedFrom, correctedFrom);
    json.insert(kTotalStock, totalStock);
    putText(json, kRack, rackNumber);
    putOptional(json, kPtr, ptrPerUnit);
    putOptional(json, kMrp, mrpPerUnit);
    putOptional(json, kSelling, sellingPricePerUnit);
    putText(json, kBatch, batchNumber);
    putText(json, kExpiryDate, expiryDate);
    return json;
}

QString Product::shownName() const {
    return displayName.isEmpty() ? productName : displayName;
}

QStringList Product::effectiveAllowedUnits() const {
    if (!allowedUnits.isEmpty())
        return allowedUnits;
    QStringList units;
    for (const QString &unit : {baseUnit, packType}) {
        if (!unit.isEmpty())
            units << unit;
    }
    return units;
}

// Goes through toJson so a Product and a raw list row are summarised by the same code.
QString Product::taxInfo() const {
    return taxInfoOf(toJson());
}

QString Product::packInfo() const {
    return packInfoOf(toJson());
}

bool Product::editableBy(qint64 sessionTenantId) const {
    // A session tenant of 0 never matches, so a product whose tenant id is 0 is never editable.
    return sessionTenantId != 0 && tenantId == sessionTenantId;
}

QString taxInfoOf(const QJsonObject &row) {
    const QString hsn = wire::text(row.value(kHsn));
    // A zero, empty or missing rate reads as 0, as the list has always shown it.
    QString gst = wire::text(row.value(kGst));
    // A rate that reads as the number 0, such as "0.00", prints as "0"; text that is not a number
    // is shown as it stands.
    if (gst.isEmpty() || wire::number(row.value(kGst)) == 0.0)
        gst = QStringLiteral("0");
    // E.g. hsn "3004" and gst 12 give "HSN: 3004 | GST: 12%".
    return core::t(
        "HSN: {{hsn}} | GST: {{gst}}%",
        {{QStringLiteral("hsn"), hsn.isEmpty() ? core::t("N/A") : hsn}, {QStringLiteral("gst"), gst}});
}

QString packInfoOf(const QJsonObject &row) {
    const QString unit = wire::text(row.value(kBaseUnit));
    // Sale reads Yes only when allow_base_unit_sale passes wire::flag.
    return core::t(
        "Base Unit: {{unit}} (Sale: {{sale}})",
        {{QStringLiteral("unit"), unit.isEmpty() ? core::t("N/A") : unit},
         {QStringLiteral("sale"), wire::flag(row.value(kAllowLoose)) ? core::t("Yes") : core::t("No")}});
}

QJsonObject productListRow(const QJsonObject &row) {
    // Keeps every original key and adds the two summaries; prescription_required is rewritten as a
    // real boolean, so "1", 1 and true all read the same.
    QJsonObject mapped = row;
    mapped.insert(QStringLiteral("tax_info"), taxInfoOf(row));
    mapped.insert(QStringLiteral("pack_info"), packInfoOf(row));
    mapped.insert(kPrescription, wire::flag(row.value(kPrescription)));
    return mapped;
}

QJsonArray productListRows(const QJsonArray &rows) {
    QJsonArray mapped;
    // A non-object entry becomes an empty object and maps to a row of "N/A" summaries.
    for (const QJsonValue &row : rows)
        mapped.append(productListRow(row.toObject()));
    return mapped;
}

} // namespace velmo::catalogue
