#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

// The rules of the product form, shared by the product page, the inline "Add Product" dialog and
// the correction route: how the form's values become the saved product, how a stored product
// fills the form, who may open it, and the duplicate check that runs while the user types.
namespace velmo::catalogue {

class ProductService;

// Scheduled drugs (H, H1, X, G) are sold only against a prescription; NONE and OTC are not.
bool requiresPrescription(const QString &drugSchedule);

// Units counted in pieces (tablets, capsules, vials, ...) can always be sold loose. The test is a
// substring match on the lower-cased unit, so a custom CAPLET counts ("cap") and ML or GM do not.
bool isCountableUnit(const QString &baseUnit);

// The unit a drop-down choice stands for: the custom word in upper case when CUSTOM was chosen
// (CUSTOM itself when the word is empty), else the choice in upper case.
QString resolvedUnit(const QString &choice, const QString &customWord);

// The product sent on save (create, edit and correction alike): company and tenant from the
// session, the prescription flag from the schedule, the custom units resolved, loose sale forced
// for countable units, and the two helper fields removed.
QJsonObject buildProductPayload(const QJsonObject &formValues, qint64 companyId, qint64 tenantId);

// The form's values for a stored product (edit and correction): every field takes the product's
// value; a pack type or base unit outside the offered lists becomes CUSTOM with the stored word in
// the custom field.
QJsonObject productFormValues(const QJsonObject &product);

// The form's title: "Edit Product" with a product id in the route, else "Add New Product".
QString productFormTitle(bool hasId);

// The add, edit and correction routes open only for these roles.
bool canManageProductRoutes(const QString &roleSlug);

// The field shown beside a unit drop-down when it is CUSTOM ("custom_pack_type", "custom_base_unit").
QString customFieldFor(const QString &unitField);

// Applies a unit drop-down choice to the form values: choosing anything but CUSTOM clears the
// custom word. Returns true when the custom field is to be shown (and required).
bool applyUnitChoice(QJsonObject &formValues, const QString &unitField, const QString &choice);

// Duplicate check ---------------------------------------------------------------------------------

// Both trimmed names must be at least three characters long before the server is asked.
bool duplicateCheckApplies(const QString &productName, const QString &manufacturer);

// A candidate is an exact duplicate when its pack type matches the form's (the custom word when
// CUSTOM), ignoring case, and the pack sizes are the same number ("10" and 10 are).
bool isExactDuplicate(const QJsonObject &formValues, const QJsonObject &candidate);

// Watches the form while the user types and, after half a second without change, asks the
// server for up to ten products of the same name and manufacturer. Nothing is blocked: the
// candidates are only shown.
class ProductDuplicateCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int DebounceMs = 500;
    static constexpr int MaxCandidates = 10;

    enum class State {
        Prompt,    // names too short to search
        Loading,   // waiting for the server
        NoMatches, // nothing similar
        Matches    // candidates() lists them
    };

    struct Candidate {
        QJsonObject row;
        bool exact = false;
    };

    explicit ProductDuplicateCheck(ProductService *products, QObject *parent = nullptr);

    // The form changed: restarts the half-second wait.
    void formChanged(const QJsonObject &formValues);
    // Runs the pending check now instead of waiting (tests; nothing else needs it).
    void flush();
    QTimer *debounceTimer() { return &m_debounce; }

    State state() const { return m_state; }
    const QList<Candidate> &candidates() const { return m_candidates; }

    // Texts for the panel; `inlineDialog` shortens the advice as the small dialog needs.
    QString statusTitle() const;
    QString statusText(bool inlineDialog) const;
    static QString packText(const QJsonObject &row);     // "10 x STRIP"
    static QString baseUnitText(const QJsonObject &row); // "Base Unit: TABLET"
    static QString badgeText(bool exact);                // "100% Duplicate" / "New Pack Variant"

Q_SIGNALS:
    void changed();

private:
    void run();
    void setState(State state);

    ProductService *m_products;
    QTimer m_debounce;
    QJsonObject m_form;
    State m_state = State::Prompt;
    QList<Candidate> m_candidates;
    QPointer<QObject> m_request;
};

} // namespace velmo::catalogue
