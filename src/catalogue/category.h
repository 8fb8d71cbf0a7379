#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmo::widgets {
class MultipartBody;
}

namespace velmo::catalogue {

// Categories form a two-level tree: main categories and subcategories. A subcategory is the tax
// class proper (HSN code and GST rate); a main category carries a default rate. Records stay JSON;
// these helpers read them the same way everywhere.
namespace category {

inline const QString MainType = QStringLiteral("maincategory");
inline const QString SubType = QStringLiteral("subcategory");

// "main_category" and "sub_category" are the same types as "maincategory" and "subcategory".
QString normalizedType(const QString &type);
bool isMain(const QJsonObject &record);
bool isSub(const QJsonObject &record);

// The URL-safe form of a name: lower case, trimmed, blanks to "-", only letters, digits, "_" and
// "-", no repeated or outer "-".
QString slugify(const QString &name);

// The tax facts a product takes from its category: the subcategory's HSN code, and its rate, or
// the main category's when the subcategory has none.
struct TaxClass {
    QString hsnCode;
    std::optional<double> gstPercent;
};
TaxClass taxClassFor(const QJsonObject &subcategory, const QJsonObject &mainCategory);

// The form's multipart body: every form value except parent_name (null or missing as empty text),
// company_id and tenant_id from the session when known, then the images in order: a new file as
// images[i], a stored address as existing_images[i].
struct ImageItem {
    QString storedUrl; // set for an image already on the server
    QString filePath;  // set for a newly picked file
};
bool buildMultipart(widgets::MultipartBody &body, const QJsonObject &values, qint64 companyId,
                    qint64 tenantId, const QList<ImageItem> &images, QString *problem = nullptr);

// The stored image list of a record: `image` as one address or a list of them.
QStringList storedImages(const QJsonObject &record);

} // namespace category

// Keeps the slug following the name until the user types a slug of their own.
class SlugFollower {
public:
    // The slug to show after the name changed, or nothing when the slug is the user's.
    std::optional<QString> nameChanged(const QString &name) const;
    // The user edited the slug: it is theirs unless they emptied it.
    void slugEdited(const QString &slug) { m_manual = !slug.trimmed().isEmpty(); }
    bool isManual() const { return m_manual; }
    void setManual(bool manual) { m_manual = manual; }

private:
    bool m_manual = false;
};

} // namespace velmo::catalogue
