/*
 * Reads and writes category records kept as JSON. Type checks go through normalizedType, so both
 * spellings of each type compare equal. slugify derives the URL form of a name for SlugFollower,
 * and taxClassFor merges a subcategory with its main category into one tax class. buildMultipart
 * and storedImages carry the form's images to and from the server. No state is shared: every
 * function works only on its arguments.
 */
#include "catalogue/category.h"

#include "core/widgets/jsonvalues.h"
#include "core/widgets/multipartbody.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace velmo::catalogue::category {

QString normalizedType(const QString &type) {
    // Trimmed and lowered first, so " Main_Category " maps to MainType; any other text, including
    // empty, comes back trimmed and lowered but otherwise unchanged.
    const QString t = type.trimmed().toLower();
    if (t == QLatin1String("main_category"))
        return MainType;
    if (t == QLatin1String("sub_category"))
        return SubType;
    return t;
}

bool isMain(const QJsonObject &record) {
    return normalizedType(record.value(QLatin1String("category_type")).toString()) == MainType;
}

bool isSub(const QJsonObject &record) {
    return normalizedType(record.value(QLatin1String("category_type")).toString()) == SubType;
}

QString slugify(const QString &name) {
    // Static, so each pattern is compiled once and reused by every call.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\p{N}_-]"));
    static const QRegularExpression dashes(QStringLiteral("-{2,}"));
    // Order matters: blanks become dashes before other characters are removed, so "Pain  Relief &
    // Fever" goes "pain-relief-&-fever", then "pain-relief--fever", then "pain-relief-fever".
    QString slug = name.toLower().trimmed();
    slug.replace(blanks, QStringLiteral("-"));
    slug.remove(other);
    slug.replace(dashes, QStringLiteral("-"));
    // Outer dashes can survive the steps above, e.g. "- Tabs" is "-tabs" at this point and loses
    // its dash here.
    while (slug.startsWith(QLatin1Char('-')))
        slug.remove(0, 1);
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return slug;
}

// The rate may be a JSON number or numeric text such as " 12 "; a missing key, empty or
// non-numeric text yields no rate, while a stored 0 still counts as a rate.
static std::optional<double> rateOf(const QJsonObject &record) {
    const QJsonValue value = record.value(QLatin1String("gst_percent"));
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    if (ok)
        return parsed;
    return std::nullopt;
}

TaxClass taxClassFor(const QJsonObject &subcategory, const QJsonObject &mainCategory) {
    TaxClass tax;
    // The HSN code comes only from the subcategory, never from the main category.
    tax.hsnCode = widgets::plainText(subcategory.value(QLatin1String("hsn_code"))).trimmed();
    tax.gstPercent = rateOf(subcategory);
    // The main category's rate is used only when the subcategory has no readable rate; a
    // subcategory rate of 0 keeps 0.
    if (!tax.gstPercent)
        tax.gstPercent = rateOf(mainCategory);
    return tax;
}

bool buildMultipart(widgets::MultipartBody &body, const QJsonObject &values, qint64 companyId,
                    qint64 tenantId, const QList<ImageItem> &images, QString *problem) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Keys starting with "__" are left out as well as parent_name.
        if (it.key() == QLatin1String("parent_name") || it.key().startsWith(QLatin1String("__")))
            continue;
        body.addField(it.key(), widgets::plainText(it.value()));
    }
    // Zero stands for an unknown id, so the field is left out rather than sent as 0.
    if (companyId != 0)
        body.addField(QStringLiteral("company_id"), QString::number(companyId));
    if (tenantId != 0)
        body.addField(QStringLiteral("tenant_id"), QString::number(tenantId));
    // i is the image's place in the whole list, so a mix keeps positions: stored, new, stored
    // gives existing_images[0], images[1], existing_images[2]; an item with neither address nor
    // file sends nothing but still uses its index.
    for (int i = 0; i < images.size(); ++i) {
        const ImageItem &image = images.at(i);
        if (!image.filePath.isEmpty()) {
            if (!body.addFileFromPath(QStringLiteral("images[%1]").arg(i), image.filePath)) {
                if (problem)
                    *problem = image.filePath;
                // Stops at the first unreadable file; parts already added remain in body.
                return false;
            }
        } else if (!image.storedUrl.isEmpty()) {
            body.addField(QStringLiteral("existing_images[%1]").arg(i), image.storedUrl);
        }
    }
    return true;
}

QStringList storedImages(const QJsonObject &record) {
    const QJsonValue image = record.value(QLatin1String("image"));
    QStringList out;
    // Empty list entries are dropped, and so are non-string entries, which read as empty text.
    if (image.isArray()) {
        for (const QJsonValue &item : image.toArray()) {
            if (!item.toString().isEmpty())
                out << item.toString();
        }
    } else if (!image.toString().isEmpty()) {
        out << image.toString();
    }
    return out;
}

} // namespace velmo::catalogue::category

namespace velmo::catalogue {

// Once the slug is manual no value is returned, so the caller leaves the slug field as the user
// typed it.
std::optional<QString> SlugFollower::nameChanged(const QString &name) const {
    if (m_manual)
        return std::nullopt;
    return category::slugify(name);
}

} // namespace velmo::catalogue
