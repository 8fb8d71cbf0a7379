#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The product master record and the unit vocabularies every catalogue screen offers. Field names
// are the wire names; the server sends numbers and flags in several spellings ("10", 10, "1",
// true), so every reader here is lenient.
namespace velmo::catalogue {

// Outer packs in which an item is bought; the form offers these followed by CUSTOM.
inline const QStringList PACK_TYPES = {QStringLiteral("STRIP"),
                                       QStringLiteral("BLISTER"),
                                       QStringLiteral("PIECE"),
                                       QStringLiteral("BOTTLE"),
                                       QStringLiteral("VIAL"),
                                       QStringLiteral("AMPOULE"),
                                       QStringLiteral("TUBE"),
                                       QStringLiteral("JAR"),
                                       QStringLiteral("SACHET"),
                                       QStringLiteral("BOX"),
                                       QStringLiteral("CARTON"),
                                       QStringLiteral("ROLL"),
                                       QStringLiteral("PRE-FILLED SYRINGE"),
                                       QStringLiteral("INHALER")};

// Smallest units in which stock is counted; the form offers these followed by CUSTOM.
inline const QStringList BASE_UNITS = {
    QStringLiteral("TABLET"),  QStringLiteral("CAPSULE"),     QStringLiteral("PIECE"),
    QStringLiteral("PILL"),    QStringLiteral("SUPPOSITORY"), QStringLiteral("VIAL"),
    QStringLiteral("AMPOULE"), QStringLiteral("PATCH"),       QStringLiteral("ML"),
    QStringLiteral("GM"),      QStringLiteral("DROP"),        QStringLiteral("PUFF"),
    QStringLiteral("TUBE")};

inline const QString CUSTOM_UNIT = QStringLiteral("CUSTOM");

// The GST rates in use, in percent (0.25 and 3 are the special rates; 12 and 28 stay for the
// products filed under them before the 2025 slabs).
inline const QList<double> GST_RATES = {0, 0.25, 3, 5, 12, 18, 28};

inline const QStringList DRUG_SCHEDULES = {QStringLiteral("NONE"), QStringLiteral("OTC"),
                                           QStringLiteral("H"),    QStringLiteral("H1"),
                                           QStringLiteral("X"),    QStringLiteral("G")};

struct ProductTypeOption {
    QString value;
    QString label; // a translation key
};

inline const QList<ProductTypeOption> PRODUCT_TYPES = {
    {QStringLiteral("branded"), QStringLiteral("Branded")},
    {QStringLiteral("generic"), QStringLiteral("Generic")}};

// Lenient wire readers shared by the catalogue.
namespace wire {
// true, "true", 1 and "1" are true; everything else (absent, null, "0", "false", "yes") is false.
bool flag(const QJsonValue &value);
// A number sent as a number or as numeric text; empty when absent, null or unreadable.
std::optional<double> number(const QJsonValue &value);
// A record id sent as a number or as numeric text; 0 when absent or unreadable.
qint64 id(const QJsonValue &value);
// Text of a value; numbers without a trailing ".0", null and absent as empty.
QString text(const QJsonValue &value);
} // namespace wire

// One product as the server describes it. Fields the record does not name travel along untouched
// in `extra`, so a row read and written back keeps what the server sent.
struct Product {
    qint64 id = 0;
    qint64 tenantId = 0;
    qint64 companyId = 0;
    QString productName;
    QString displayName;
    QString genericName;
    QString manufacturer;
    QString brandName;
    QString productType = QStringLiteral("branded");
    QString drugSchedule = QStringLiteral("NONE");
    bool prescriptionRequired = false;
    QString packType;
    double packSize = 1;
    QString baseUnit;
    bool allowBaseUnitSale = false;
    QString packSizeLabel;
    QStringList allowedUnits; // as sent; see effectiveAllowedUnits()
    QString description;
    bool isDiscontinued = false;
    QString hsnCode;
    std::optional<double> gstPercent;
    qint64 categoryId = 0;
    qint64 subcategoryId = 0;
    QJsonObject category;
    QJsonObject subcategory;
    QString categoryName;
    bool isGlobal = false;
    QString correctedFrom;
    double totalStock = 0;
    QString rackNumber;
    std::optional<double> ptrPerUnit;
    std::optional<double> mrpPerUnit;
    std::optional<double> sellingPricePerUnit;
    QString batchNumber;
    QString expiryDate; // `expiry_date`, or `expiry` when only that is sent
    QJsonObject extra;

    static Product fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // `display_name` where set, else `product_name`.
    QString shownName() const;
    // The units a line may be entered in: `allowed_units` when sent, else the base unit and the
    // pack type (the non-empty ones, in that order).
    QStringList effectiveAllowedUnits() const;
    // "HSN: 30049099 | GST: 12%"
    QString taxInfo() const;
    // "Base Unit: TABLET (Sale: Yes)"
    QString packInfo() const;
    // Only the owning tenant edits a product; a shared (global) one is corrected instead.
    bool editableBy(qint64 sessionTenantId) const;
};

// The derived display strings a list or selector row carries beside the server's fields:
// `tax_info`, `pack_info`, and `prescription_required` read as a real boolean.
QJsonObject productListRow(const QJsonObject &row);
QJsonArray productListRows(const QJsonArray &rows);

// "HSN: " + (hsn_code or "N/A") + " | GST: " + (gst_percent or 0) + "%", from a wire row.
QString taxInfoOf(const QJsonObject &row);
// "Base Unit: " + (base_unit or "N/A") + " (Sale: Yes|No)", from a wire row.
QString packInfoOf(const QJsonObject &row);

} // namespace velmo::catalogue
