/*
 * Builds the product detail page: a DetailPage whose header and details card show the product's
 * fields, a monthly sales trend chart, and a paged purchase history table. The constructor starts
 * three separate requests. The DetailPage loader fetches the product, whose loaded signal calls
 * showProduct; the trend feeds ProductTrendChart::setPoints; and loadHistory fetches page 1. The
 * history fills its brand fallback from m_product, which only showProduct sets, so history rows
 * that arrive first show an empty brand where the row has none. ProductTrendChart draws a line
 * chart scaled to the largest total_qty.
 */
#include "catalogue/views/productdetailsview.h"

#include "catalogue/product.h"
#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/shell/routes.h"
#include "core/views/theme.h"
#include "core/widgets/jsonvalues.h"
#include "core/widgets/views/detailpage.h"
#include "core/widgets/views/scrollpage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo::catalogue {

using core::t;

namespace {

// Writes the card's body layout through the out parameter, so the caller adds content under the
// heading. The pointer passed in must not be null.
QFrame *card(QWidget *parent, const QString &title, QVBoxLayout **body) {
    auto *frame = new QFrame(parent);
    frame->setProperty("role", QStringLiteral("card"));
    *body = new QVBoxLayout(frame);
    (*body)->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceMd, core::theme::SpaceLg,
                                core::theme::SpaceMd);
    auto *heading = new QLabel(title, frame);
    heading->setProperty("role", QStringLiteral("subheading"));
    (*body)->addWidget(heading);
    return frame;
}

// Whitespace-only text counts as empty ("  " becomes N/A); other text is returned untrimmed.
QString orNa(const QString &text) {
    return text.trimmed().isEmpty() ? t("N/A") : text;
}

QString yesNo(bool value) {
    return value ? t("Yes") : t("No");
}

// "2027-03-31" or "2027-03" as "03/2027".
QString monthYear(const QJsonValue &value) {
    const QDate date = widgets::wireDate(value);
    // A value that is not a date is shown as its raw text instead of being dropped.
    return date.isValid() ? date.toString(QStringLiteral("MM/yyyy")) : wire::text(value);
}

} // namespace

ProductTrendChart::ProductTrendChart(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("salesTrend"));
    setMinimumHeight(180);
}

void ProductTrendChart::setPoints(const QJsonArray &points) {
    m_points = points;
    update();
}

void ProductTrendChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The margins leave 40 px on the left for the top value label, 24 at the top for the caption
    // and 28 at the bottom for month labels.
    const QRectF area = QRectF(rect()).adjusted(40, 24, -12, -28);
    p.setPen(core::theme::TextMuted);
    p.drawText(QRectF(rect()).adjusted(8, 2, -8, 0), Qt::AlignTop | Qt::AlignLeft, t("Monthly Sales"));
    p.setPen(QPen(core::theme::Border, 1));
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.drawLine(area.bottomLeft(), area.topLeft());
    if (m_points.isEmpty()) {
        p.setPen(core::theme::TextMuted);
        p.drawText(area, Qt::AlignCenter, t("No records yet"));
        return;
    }
    // A missing or non-numeric total_qty counts as 0.
    double top = 0;
    for (const QJsonValue &point : m_points)
        top = std::max(top, wire::number(point.toObject().value(QStringLiteral("total_qty"))).value_or(0));
    // When every quantity is 0, top becomes 1, so the division below is defined and the points sit
    // on the baseline.
    if (top <= 0)
        top = 1;
    const int n = int(m_points.size());
    // With an area 400 px wide and 5 points, the step is 100, so x runs left+0, +100, …, +400. A
    // single point is centred instead.
    const double step = n > 1 ? area.width() / (n - 1) : 0;
    QPainterPath line;
    QList<QPointF> dots;
    for (int i = 0; i < n; ++i) {
        const QJsonObject point = m_points.at(i).toObject();
        const double qty = wire::number(point.value(QStringLiteral("total_qty"))).value_or(0);
        const QPointF at(n > 1 ? area.left() + i * step : area.center().x(),
                         area.bottom() - qty / top * area.height());
        if (i == 0)
            line.moveTo(at);
        else
            line.lineTo(at);
        dots << at;
        p.setPen(core::theme::TextMuted);
        p.drawText(QRectF(at.x() - 30, area.bottom() + 4, 60, 20), Qt::AlignHCenter | Qt::AlignTop,
                   wire::text(point.value(QStringLiteral("month"))));
    }
    // Only the maximum is labelled on the y axis, beside the top edge.
    p.drawText(QRectF(0, area.top() - 8, 36, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(top));
    p.setPen(QPen(core::theme::Primary, 2));
    p.drawPath(line);
    // The brush is set after the path is drawn, so the dots are filled but the line is not.
    p.setBrush(core::theme::Primary);
    for (const QPointF &dot : dots)
        p.drawEllipse(dot, 3, 3);
}

ProductDetailsView::ProductDetailsView(const QString &productId, ProductService *service, QWidget *parent)
    : QWidget(parent)
    , m_id(productId)
    , m_service(service) {
    setObjectName(QStringLiteral("app-view-product"));
    widgets::DetailPage::Options options;
    options.backCaption = QStringLiteral("← Back");
    options.backName = QStringLiteral("productBack");
    options.back = widgets::DetailPage::BackPlacement::LinkAbove;
    options.header.upperEyebrow = false;
    options.header.textSpacing = core::theme::SpaceLg;
    options.header.wrapSubtitle = true;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_detail = new widgets::DetailPage(options, this);
    outer->addWidget(m_detail);
    connect(m_detail, &widgets::DetailPage::backRequested, this, &ProductDetailsView::backRequested);
    QVBoxLayout *layout = m_detail->content();
    QWidget *page = m_detail->contentWidget();

    widgets::PageHeader *header = m_detail->header();
    header->setEyebrow(QStringLiteral("Product"));
    header->title()->setObjectName(QStringLiteral("productName"));
    m_baseTag = new QLabel(header);
    m_packTag = new QLabel(header);
    // Both tags get the info role; their text is set later by showProduct.
    for (QLabel *tag : {m_baseTag, m_packTag})
        tag->setProperty("role", QStringLiteral("info"));
    auto *tags = new QHBoxLayout;
    tags->addWidget(m_baseTag);
    tags->addWidget(m_packTag);
    tags->addStretch();
    header->texts()->addLayout(tags);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(core::theme::SpaceLg);
    QVBoxLayout *detailsBody = nullptr;
    columns->addWidget(card(page, t("Product Details"), &detailsBody), 1);
    m_details = new QFormLayout;
    m_details->setLabelAlignment(Qt::AlignLeft);
    detailsBody->addLayout(m_details);
    detailsBody->addStretch();
    QVBoxLayout *trendBody = nullptr;
    columns->addWidget(card(page, t("Sales Trend"), &trendBody), 1);
    m_trend = new ProductTrendChart(page);
    trendBody->addWidget(m_trend, 1);
    layout->addLayout(columns);

    QVBoxLayout *historyBody = nullptr;
    layout->addWidget(card(page, t("Purchase History"), &historyBody));
    // Eight text columns and a ninth, headerless one for the View button.
    m_history = new QTableWidget(0, 9, page);
    m_history->setObjectName(QStringLiteral("purchaseHistory"));
    m_history->setHorizontalHeaderLabels({t("Date"), t("Product"), t("Brand"), t("Supplier"),
                                          t("Supplier Invoice"), t("Batch"), t("Expiry"), t("Qty"),
                                          QString()});
    m_history->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_history->horizontalHeader()->setStretchLastSection(true);
    m_history->verticalHeader()->hide();
    m_history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_history->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_history->setMinimumHeight(220);
    m_historyEmpty = new QLabel(t("No records yet"), page);
    m_historyEmpty->setProperty("role", QStringLiteral("muted"));
    historyBody->addWidget(m_history);
    historyBody->addWidget(m_historyEmpty);
    // Until rows arrive there is nothing to list.
    m_history->hide();
    auto *pager = new QHBoxLayout;
    m_prev = new QPushButton(t("Previous"), page);
    m_next = new QPushButton(t("Next"), page);
    m_historyPage = new QLabel(page);
    pager->addStretch();
    pager->addWidget(m_prev);
    pager->addWidget(m_historyPage);
    pager->addWidget(m_next);
    historyBody->addLayout(pager);
    // Previous from page 1 asks for page 0, which loadHistory ignores; Next is disabled on the
    // last page.
    connect(m_prev, &QPushButton::clicked, this, [this] { loadHistory(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { loadHistory(m_page + 1); });
    layout->addStretch();

    // The three loads run together: the product's decides the page's state; the trend and the
    // history each fill their own part, and a failure leaves it as it was.
    m_detail->setLoader([this](QObject *owner) { return m_service->getById(m_id, owner); });
    connect(m_detail, &widgets::DetailPage::loaded, this,
            [this](const core::ApiResult &result) { showProduct(result.data.toObject()); });
    // The product request is started here; its result arrives through the loaded connection above.
    m_detail->reload();
    core::ApiRequest *trend = m_service->getTrend(m_id, this);
    core::onFinished(trend, this, [this, trend](const core::ApiResult &result) {
        // The request is released once it is answered instead of staying until the view is
        // destroyed.
        trend->deleteLater();
        // On failure the chart keeps no points and shows "No records yet".
        if (result.success())
            m_trend->setPoints(result.list());
    });
    loadHistory(1);
}

void ProductDetailsView::showProduct(const QJsonObject &json) {
    // Kept so showHistory can fall back to the product's manufacturer.
    m_product = json;
    const Product p = Product::fromJson(json);
    m_detail->header()->setTitleText(p.productName);
    m_detail->header()->setSubtitleText(p.description);
    m_baseTag->setText(t("Base: {{unit}}", {{QStringLiteral("unit"), orNa(p.baseUnit)}}));
    // pack_size goes through wire::text, so a number or a string both show.
    m_packTag->setText(t("Pack: {{size}} {{label}}",
                         {{QStringLiteral("size"), wire::text(json.value(QStringLiteral("pack_size")))},
                          {QStringLiteral("label"), p.packSizeLabel}}));
    // All old rows are removed first, so a reload does not duplicate them.
    while (m_details->rowCount() > 0)
        m_details->removeRow(0);
    const QList<QPair<QString, QString>> rows = {
        {t("Product ID"), orNa(wire::text(json.value(QStringLiteral("id"))))},
        {t("Display Name"), orNa(p.shownName())},
        {t("Generic Name"), orNa(p.genericName)},
        {t("Manufacturer"), orNa(p.manufacturer)},
        {t("Product Type"), orNa(p.productType)},
        {t("Base Unit"), orNa(p.baseUnit)},
        {t("Pack Type"), orNa(p.packType)},
        {t("Pack Size"), orNa(wire::text(json.value(QStringLiteral("pack_size"))))},
        {t("Pack Size Label"), orNa(p.packSizeLabel)},
        {t("HSN Code"), orNa(p.hsnCode)},
        {t("GST Percent"), orNa(wire::text(json.value(QStringLiteral("gst_percent"))))},
        {t("Drug Schedule"), orNa(p.drugSchedule)},
        {t("Prescription Required"), yesNo(p.prescriptionRequired)},
        {t("Discontinued"), yesNo(p.isDiscontinued)},
        {t("Origin"), p.isGlobal ? QStringLiteral("GLOBAL") : QStringLiteral("MINE")},
        {t("Corrected From"), orNa(p.correctedFrom)},
        {t("Allowed Units"), orNa(p.effectiveAllowedUnits().join(QStringLiteral(", ")))},
        {t("Description"), p.description.trimmed().isEmpty() ? t("No description") : p.description},
    };
    for (const auto &row : rows) {
        auto *label = new QLabel(row.first, this);
        label->setProperty("role", QStringLiteral("muted"));
        auto *value = new QLabel(row.second, this);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_details->addRow(label, value);
    }
}

void ProductDetailsView::loadHistory(int page) {
    // Stops Previous from asking for page 0.
    if (page < 1)
        return;
    core::ApiRequest *request = m_service->getHistory(m_id, page, HistoryPageSize, this);
    core::onFinished(request, this, [this, request, page](const core::ApiResult &result) {
        request->deleteLater();
        // m_page changes only on success, so a failed page leaves the pager and table as they
        // were.
        if (!result.success())
            return;
        m_page = page;
        showHistory(result);
    });
}

void ProductDetailsView::showHistory(const core::ApiResult &result) {
    const QJsonArray rows = result.list();
    // Rounds up: 25 rows at a page size of 10 give (25 + 9) / 10 = 3 pages. A total of 0 still
    // counts as 1 page.
    m_lastPage = std::max(1, (result.total() + HistoryPageSize - 1) / HistoryPageSize);
    m_history->setRowCount(int(rows.size()));
    const QString productManufacturer = wire::text(m_product.value(QStringLiteral("manufacturer")));
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        const QString brand = wire::text(row.value(QStringLiteral("manufacturer")));
        // expiry_date is preferred when present; otherwise expiry is used.
        const QJsonValue expiry = row.contains(QStringLiteral("expiry_date"))
                                      ? row.value(QStringLiteral("expiry_date"))
                                      : row.value(QStringLiteral("expiry"));
        const QStringList cells = {wire::text(row.value(QStringLiteral("invoice_date"))),
                                   wire::text(row.value(QStringLiteral("product_name"))),
                                   brand.isEmpty() ? productManufacturer : brand,
                                   wire::text(row.value(QStringLiteral("supplier_name"))),
                                   wire::text(row.value(QStringLiteral("supplier_invoice_number"))),
                                   wire::text(row.value(QStringLiteral("batch_number"))),
                                   monthYear(expiry),
                                   wire::text(row.value(QStringLiteral("quantity")))};
        for (int c = 0; c < cells.size(); ++c)
            m_history->setItem(i, c, new QTableWidgetItem(cells.at(c)));
        // setCellWidget replaces any earlier button in that cell, so reloading a page does not
        // stack buttons.
        auto *view = new QPushButton(t("View"), m_history);
        view->setProperty("role", QStringLiteral("link"));
        const qint64 invoice = wire::id(row.value(QStringLiteral("purchase_invoice_id")));
        // A row without its invoice has nothing to open.
        view->setEnabled(invoice > 0);
        connect(view, &QPushButton::clicked, this, [this, invoice] {
            if (invoice > 0)
                Q_EMIT navigateRequested(
                    core::routePath(core::DASHBOARD_ROUTES::PURCHASE::EDIT_INVOICE, invoice) +
                    QStringLiteral("?action=view"));
        });
        m_history->setCellWidget(i, 8, view);
    }
    m_history->setVisible(!rows.isEmpty());
    m_historyEmpty->setVisible(rows.isEmpty());
    // Shows, for example, "2 / 3", using the page just saved in m_page.
    m_historyPage->setText(QStringLiteral("%1 / %2").arg(m_page).arg(m_lastPage));
    m_prev->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < m_lastPage);
}

} // namespace velmo::catalogue
