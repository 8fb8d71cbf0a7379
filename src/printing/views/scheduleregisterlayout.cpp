/*
 * Lays out the prescription register as fixed-size pages from one JSON object. The constructor
 * keeps the branch, filters and entries, runs paintHeader on a Canvas made from a null painter to
 * get the header height, and from that derives the rows per page and each page's first entry.
 * drawPage paints the same header on every page, then that page's slice of entries as two-line
 * rows on the kCols grid.
 */
#include "printing/views/scheduleregisterlayout.h"

#include "core/i18n/languageservice.h"
#include "core/wirejson.h"
#include "printing/views/invoicecanvas.h"

#include <QDate>
#include <QPainter>

#include <initializer_list>

namespace velmo::printing {

namespace {

using namespace units;
using core::t;
namespace wire = core::wire;

// Page geometry in layout units: the text block spans ContentW = 10 − 2 × 0.8 = 8.4 inch, and
// MarginY is both the top margin and the space left free at the bottom.
constexpr double MarginY = inch(0.5);
constexpr double MarginX = inch(0.8);
constexpr double PaperW = inch(10);
constexpr double PaperH = inch(12);
constexpr double ContentW = PaperW - 2 * MarginX;
// Line-height factor for every text call here; the header and rowHeight both measure with it, so
// changing it changes the rows per page.
constexpr double Factor = 1.3;

// Every register text uses this one mono face, sized in pixels, 11 px unless a caller asks for a
// title size or the 9.5 px schedule note.
QFont registerFont(double sizePx = 11) {
    return invoiceFont(FaceKind::Mono, px(sizePx), true);
}

// Returns the first non-empty text among the keys, tried in order, or an empty string. With
// {"name", "shop_name"}, an empty or absent name falls through to shop_name.
QString firstText(const QJsonObject &o, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        const QString value = wire::text(o, QLatin1String(key));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// One register column: title is a translation key, share a percentage of ContentW. The shares in
// kCols add up to 100, so the columns fill the text width exactly; their order must match the
// cells list in drawPage, where index 4 is the drug column.
struct Col {
    const char *title;
    double share;
};
const Col kCols[] = {{"S.N", 4},
                     {"Bill No", 10},
                     {"Name of the Pre", 15},
                     {"Name of the Pat", 15},
                     {"Name of the Dru", 18},
                     {"Qty", 4},
                     {"Mfrs", 6},
                     {"Bat N", 8},
                     {"Date/Exp", 8},
                     {"Signature", 12}};

// A row holds the cell line, a second line for the schedule note and 1 mm of space; the
// constructor's paging and drawPage's row advance both use this value.
double rowHeight() {
    return 2 * Canvas::lineHeight(registerFont(), Factor) + mm(1);
}

} // namespace

ScheduleRegisterLayout::ScheduleRegisterLayout(const QJsonObject &data)
    : m_branch(data.value(QLatin1String("branch")).toObject())
    , m_filters(data.value(QLatin1String("filters")).toObject())
    , m_entries(data.value(QLatin1String("entries")).toArray()) {
    // Only the returned height is kept; paintHeader ignores its index, so every page's table
    // starts at the same y.
    const double head = paintHeader(Canvas(nullptr), 0);
    // The space below the header, less the bottom margin, in whole rows and never fewer than one:
    // a 2 inch header with 0.4 inch rows gives (12 − 0.5 − 2) / 0.4 = 23.75, so 23.
    m_rowsPerPage = std::max(1, int((PaperH - MarginY - head) / rowHeight()));
    // Starts 0, n, 2n… while entries remain, so 50 entries at 23 rows give 0, 23, 46 and three
    // pages; the isEmpty test adds a lone start 0 for an empty register, keeping one page for the
    // no-records note.
    for (int first = 0; first < m_entries.size() || m_pageStarts.isEmpty(); first += m_rowsPerPage)
        m_pageStarts.append(first);
}

QSizeF ScheduleRegisterLayout::pageSize() const {
    return {PaperW, PaperH};
}

// Only the first ten characters of the trimmed text are parsed, so a timestamp reads by its date
// part; text that does not parse comes back untouched and untrimmed.
QString ScheduleRegisterLayout::shortDate(const QString &date) {
    const QString day = date.trimmed().left(10);
    const QDate parsed = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    return parsed.isValid() ? parsed.toString(QStringLiteral("dd/MM/yy")) : date;
}

QString ScheduleRegisterLayout::title() const {
    const QString schedule = wire::text(m_filters, QLatin1String("schedule"));
    if (schedule.isEmpty() || schedule.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0)
        return t("Prescription Register");
    return t("Prescription Register Schedule") + QLatin1Char(' ') + schedule;
}

// A custom range prints both ends through shortDate; any other range value is printed upper-cased
// as given.
QString ScheduleRegisterLayout::periodText() const {
    const QString range = wire::text(m_filters, QLatin1String("range"));
    QString period;
    if (range.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0)
        period = shortDate(wire::text(m_filters, QLatin1String("from"))) + QStringLiteral(" to ") +
                 shortDate(wire::text(m_filters, QLatin1String("to")));
    else
        period = range.toUpper();
    return t("for the period") + QLatin1Char(' ') + period;
}

// Returns the y just below the column-head rule; the constructor sizes the pages from this value,
// so anything drawn here must also move y.
double ScheduleRegisterLayout::paintHeader(const Canvas &c, int) const {
    const QFont base = registerFont();
    double y = MarginY;
    // Empty text is skipped without advancing y, so missing branch fields leave no blank lines.
    const auto centred = [&](const QString &text, const QFont &f) {
        if (!text.isEmpty())
            y += c.paragraph(MarginX, y, ContentW, text, f, Qt::AlignHCenter, Qt::black, Factor);
    };
    centred(firstText(m_branch, {"name", "shop_name"}).toUpper(), registerFont(15));
    centred(firstText(m_branch, {"address"}), base);
    const QString owner = firstText(m_branch, {"owner_name", "pharmacist_name"});
    const QString dl = firstText(m_branch, {"drug_license_number", "dl_number", "dlNo"});
    const QString gst = firstText(m_branch, {"tax_id", "gstin"});
    QStringList parts;
    if (!owner.isEmpty())
        parts << t("OWNER/PHARMACIST:") + QLatin1Char(' ') + owner;
    if (!dl.isEmpty())
        parts << t("DL:") + QLatin1Char(' ') + dl;
    if (!gst.isEmpty())
        parts << t("GST:") + QLatin1Char(' ') + gst;
    centred(parts.join(QStringLiteral(" | ")), base);
    y += mm(1.5);
    centred(title(), registerFont(13));
    centred(periodText(), base);
    c.hline(MarginX, MarginX + ContentW, y + mm(1), rulePen(Qt::black, 1, Qt::DashLine));
    y += mm(2);

    double x = MarginX;
    for (const Col &col : kCols) {
        const double w = ContentW * col.share / 100.0;
        c.text(x + mm(0.5), y, w - mm(1), t(col.title), base, Qt::AlignLeft, Qt::black, Factor);
        x += w;
    }
    y += Canvas::lineHeight(base, Factor);
    c.hline(MarginX, MarginX + ContentW, y + mm(0.5), rulePen(Qt::black, 1, Qt::DashLine));
    return y + mm(1);
}

// An out-of-range index draws nothing; every return after save() goes through restore().
void ScheduleRegisterLayout::drawPage(QPainter *painter, int index) const {
    if (index < 0 || index >= pageCount())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(QRectF(0, 0, PaperW, PaperH), Qt::white);
    Canvas c(painter);
    double y = paintHeader(c, index);
    const QFont base = registerFont();
    const QFont small = registerFont(9.5);
    const double lineH = Canvas::lineHeight(base, Factor);

    if (m_entries.isEmpty()) {
        c.text(MarginX, y + mm(2), ContentW, t("No records found for the selected period."), base,
               Qt::AlignHCenter, Qt::black, Factor);
        painter->restore();
        return;
    }
    const int first = m_pageStarts.at(index);
    const int last = std::min(int(m_entries.size()), first + m_rowsPerPage);
    for (int i = first; i < last; ++i) {
        const QJsonObject e = m_entries.at(i).toObject();
        const QString billNo = firstText(e, {"bill_no"});
        const QString manufacturer = firstText(e, {"manufacturer", "mfrs"});
        // Cells in kCols order; the serial is i + 1 over the whole list, so numbering runs on
        // across pages.
        const QStringList cells{QString::number(i + 1),
                                billNo.isEmpty() ? QStringLiteral("NA") : billNo,
                                firstText(e, {"doctor_name"}).toUpper(),
                                firstText(e, {"patient_name"}).toUpper(),
                                firstText(e, {"drug_name"}).toUpper(),
                                firstText(e, {"qty_sold"}),
                                manufacturer.left(5).toUpper(),
                                firstText(e, {"batch_no"}).toUpper(),
                                shortDate(firstText(e, {"date"})),
                                QString()};
        double x = MarginX;
        for (int ci = 0; ci < int(std::size(kCols)); ++ci) {
            const double w = ContentW * kCols[ci].share / 100.0;
            c.text(x + mm(0.5), y, w - mm(1), cells.at(ci), base, Qt::AlignLeft, Qt::black, Factor);
            // In the drug column the entry's schedule goes on the row's second line unless it is
            // empty or NONE in any case; its factor is scaled by 11 / 9.5, the base size over the
            // small size.
            if (ci == 4) {
                const QString schedule = firstText(e, {"drug_schedule"});
                if (!schedule.isEmpty() && schedule.compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0)
                    c.text(x + mm(0.5), y + lineH, w - mm(1),
                           QStringLiteral("(SCH ") + schedule + QLatin1Char(')'), small, Qt::AlignLeft,
                           Qt::black, Factor * 11 / 9.5);
            }
            x += w;
        }
        y += rowHeight();
        c.hline(MarginX, MarginX + ContentW, y - mm(0.5),
                rulePen(QColor(0x9c, 0xa3, 0xaf), 0.5, Qt::DotLine));
    }
    painter->restore();
}

} // namespace velmo::printing
