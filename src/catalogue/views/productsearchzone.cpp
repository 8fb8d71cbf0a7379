/*
 * A product search box with a floating result list. Each user edit restarts a single-shot debounce
 * timer. When it fires, search() sends one paged request, and render() rebuilds the list from
 * m_rows both when the request starts and when the answer arrives. The list frame is parented to
 * the top-level window, so every use of it checks the QPointer first. Key, focus and click
 * handling goes through an event filter on the input; the window is filtered only to keep the list
 * in place. Both pick() and requestAddNew() report through productSelected.
 */
#include "catalogue/views/productsearchzone.h"

#include "catalogue/product.h"
#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/views/theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmo::catalogue {

using core::t;

namespace {

// Builds the rich text for one row. The first line is the bold name with a Generic/Branded tag.
// The second line joins whichever parts are present with " · ": salt and maker, category, pack
// size, schedule, stock and rack. Each field value is HTML-escaped because the QLabel renders
// markup.
QString rowHtml(const QJsonObject &row) {
    auto text = [&row](const char *key) { return wire::text(row.value(QLatin1String(key))).toHtmlEscaped(); };
    // Any other product_type, or none at all, shows as Branded.
    const bool generic = wire::text(row.value(QStringLiteral("product_type"))) == QLatin1String("generic");
    QStringList second;
    const QString salt = text("generic_name");
    const QString maker = text("manufacturer");
    // With salt "Paracetamol" and maker "Acme" the part reads "Paracetamol • Acme"; with only one
    // of them, that one stands alone.
    if (!salt.isEmpty() || !maker.isEmpty())
        second << (salt.isEmpty() ? maker : maker.isEmpty() ? salt : salt + QStringLiteral(" • ") + maker);
    QString category = text("category_name");
    // Falls back to the name inside a nested category object when the flat field is blank.
    if (category.isEmpty())
        category = wire::text(row.value(QStringLiteral("category")).toObject().value(QStringLiteral("name")))
                       .toHtmlEscaped();
    if (!category.isEmpty())
        second << category;
    if (!text("pack_size_label").isEmpty())
        second << text("pack_size_label");
    const QString schedule = text("drug_schedule");
    // "NONE" counts as no schedule, so no bold tag is added.
    if (!schedule.isEmpty() && schedule != QLatin1String("NONE"))
        second << QStringLiteral("<b>%1</b>").arg(schedule);
    // A missing or non-numeric total_stock reads as 0. The 'g' format with 12 digits prints 5 as
    // "5", not "5.000000".
    const double stock = wire::number(row.value(QStringLiteral("total_stock"))).value_or(0);
    const QString stockText = t("{{n}} In Stock", {{QStringLiteral("n"), QString::number(stock, 'g', 12)}});
    // Stock above 10 is coloured Success and 10 or less Danger, so 11 shows green and 10 red.
    second << QStringLiteral("<span style='color:%1'>%2</span>")
                  .arg((stock > 10 ? core::theme::Success : core::theme::Danger).name(),
                       stockText.toHtmlEscaped());
    if (!text("rack_number").isEmpty())
        second << t("Rack {{rack}}", {{QStringLiteral("rack"), text("rack_number")}});
    return QStringLiteral("<b>%1</b> <span style='color:%2'>[%3]</span><br><span style='color:%4'>%5</span>")
        .arg(text("product_name"), core::theme::Info.name(),
             (generic ? t("Generic") : t("Branded")).toHtmlEscaped(), core::theme::TextMuted.name(),
             second.join(QStringLiteral(" · ")));
}

} // namespace

ProductSearchZone::ProductSearchZone(ProductService *service, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_input(new QLineEdit(this)) {
    setObjectName(QStringLiteral("app-product-search-zone"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_input->setObjectName(QStringLiteral("productSearchInput"));
    m_input->setPlaceholderText(t("Search product by name, salt or brand (F2 to add)"));
    m_input->setClearButtonEnabled(true);
    layout->addWidget(m_input);
    setFocusProxy(m_input);

    // The drop-down floats over the window (a child of it, not a window of its own) so the box
    // keeps the keyboard while the list shows.
    auto *popup = new QFrame(window());
    m_popup = popup;
    m_popup->setObjectName(QStringLiteral("productSearchPopup"));
    m_popup->setProperty("role", QStringLiteral("popup"));
    m_popup->hide();
    auto *box = new QVBoxLayout(m_popup);
    box->setContentsMargins(core::theme::SpaceSm, core::theme::SpaceSm, core::theme::SpaceSm,
                            core::theme::SpaceSm);
    auto *header = new QHBoxLayout;
    m_count = new QLabel(m_popup);
    m_count->setProperty("role", QStringLiteral("muted"));
    m_spinner = new QLabel(t("Searching..."), m_popup);
    m_spinner->setProperty("role", QStringLiteral("muted"));
    m_addButton = new QPushButton(t("Add Product") + QStringLiteral(" (F2)"), m_popup);
    m_addButton->setObjectName(QStringLiteral("productSearchAdd"));
    m_addButton->setProperty("role", QStringLiteral("link"));
    // The buttons and the list refuse focus, so the keyboard stays in the input while the list is
    // used.
    m_addButton->setFocusPolicy(Qt::NoFocus);
    header->addWidget(m_count);
    header->addWidget(m_spinner);
    header->addStretch();
    header->addWidget(m_addButton);
    box->addLayout(header);
    m_list = new QListWidget(m_popup);
    m_list->setObjectName(QStringLiteral("productSearchList"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    box->addWidget(m_list, 1);
    m_empty = new QWidget(m_popup);
    auto *emptyBox = new QVBoxLayout(m_empty);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setObjectName(QStringLiteral("productSearchEmpty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    auto *addAs = new QPushButton(t("Add As Product") + QStringLiteral(" (F2)"), m_empty);
    addAs->setObjectName(QStringLiteral("productSearchAddAs"));
    addAs->setProperty("role", QStringLiteral("primary"));
    addAs->setFocusPolicy(Qt::NoFocus);
    emptyBox->addWidget(m_emptyText);
    emptyBox->addWidget(addAs, 0, Qt::AlignHCenter);
    box->addWidget(m_empty);

    // Single-shot and restarted on each edit, so search runs once, 300 ms after the last
    // keystroke.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(DebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &ProductSearchZone::search);
    // textEdited fires only for user edits, so the setText in pick() does not trigger a new
    // search.
    connect(m_input, &QLineEdit::textEdited, this, [this] { m_debounce.start(); });
    // The clear button empties the box without an edit signal of its own.
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            m_debounce.start();
    });
    // Row indices match m_rows because render adds one item per result, in order.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    connect(m_addButton, &QPushButton::clicked, this, &ProductSearchZone::requestAddNew);
    connect(addAs, &QPushButton::clicked, this, &ProductSearchZone::requestAddNew);
    m_input->installEventFilter(this);
    // The window is filtered so the open list follows it when it resizes or moves.
    window()->installEventFilter(this);
}

ProductSearchZone::~ProductSearchZone() {
    // The drop-down belongs to the window, which may outlive this box.
    delete m_popup.data();
}

bool ProductSearchZone::isListOpen() const {
    return m_popup && m_popup->isVisible();
}

int ProductSearchZone::highlighted() const {
    return m_list->currentRow();
}

// Does nothing unless a search is actually pending.
void ProductSearchZone::flush() {
    if (!m_debounce.isActive())
        return;
    m_debounce.stop();
    search();
}

// Clearing the input emits textChanged with empty text and so starts the debounce. Because
// m_lastTerm is cleared too, the later search sees "" equal to "" and sends nothing.
void ProductSearchZone::clear() {
    m_input->clear();
    m_rows = {};
    m_lastTerm.clear();
    // Deleting through the QPointer is a no-op when no request is in flight.
    delete m_request.data();
    closeList();
}

void ProductSearchZone::search() {
    const QString term = m_input->text();
    // The same text as last time asks nothing again.
    if (term == m_lastTerm)
        return;
    m_lastTerm = term;
    delete m_request.data();
    // Blank or whitespace-only text closes the list without asking the server. m_lastTerm keeps
    // the whitespace, so the same blank text is not handled twice.
    if (term.trimmed().isEmpty()) {
        m_rows = {};
        closeList();
        return;
    }
    core::ApiRequest *request = m_service->paginateProducts(1, MaxRows, term, {}, this);
    m_request = request;
    // The callback clears m_request before render, so render sees the search as finished and swaps
    // the spinner for the count.
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        request->deleteLater();
        m_request = nullptr;
        // A failed search counts as no result; the box stays usable.
        m_rows = result.ok && result.success() ? result.list() : QJsonArray();
        render();
    });
    // m_rows still holds the previous results here, so they stay listed under the spinner until
    // the answer replaces them.
    render();
    openList();
}

void ProductSearchZone::render() {
    // Nothing to show once the window has taken its drop-down away.
    if (!m_popup)
        return;
    m_list->clear();
    for (const QJsonValue &value : std::as_const(m_rows)) {
        auto *item = new QListWidgetItem(m_list);
        auto *label = new QLabel(rowHtml(value.toObject()), m_list);
        label->setContentsMargins(6, 4, 6, 4);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        item->setSizeHint(label->sizeHint());
        m_list->setItemWidget(item, label);
    }
    // Each rebuild drops the highlight, so Enter never picks a row left over from an older result.
    m_list->setCurrentRow(-1);
    const bool searching = m_request;
    m_spinner->setVisible(searching);
    m_count->setText(t("{{n}} products", {{QStringLiteral("n"), int(m_rows.size())}}));
    m_count->setVisible(!searching);
    const QString term = m_input->text().trimmed();
    // The empty panel shows only after an answer with no rows, and only for terms of at least two
    // characters: "a" shows nothing, while "ab" shows No Products "ab".
    const bool none = !searching && m_rows.isEmpty() && term.size() >= NoProductsMinLength;
    m_emptyText->setText(t("No Products") + QStringLiteral(" \"") + term.toHtmlEscaped() + QLatin1Char('"'));
    m_empty->setVisible(none);
    m_list->setVisible(!m_rows.isEmpty());
    // The size depends on the new rows, so an open list is resized in place.
    if (isListOpen())
        placePopup();
}

void ProductSearchZone::openList() {
    // Nothing to show once the window has taken its drop-down away.
    if (!m_popup)
        return;
    // The box may have moved into a window after it was made.
    if (m_popup->parentWidget() != window()) {
        m_popup->setParent(window());
        window()->installEventFilter(this);
    }
    placePopup();
    m_popup->show();
    // Raised so it sits above the window's other children.
    m_popup->raise();
}

void ProductSearchZone::closeList() {
    // Nothing to show once the window has taken its drop-down away.
    if (!m_popup)
        return;
    m_popup->hide();
    m_list->setCurrentRow(-1);
}

// Places the list just below the input. The width is at least 520, cut off at the host's right
// edge. The height is a 48-pixel header plus up to six row heights and 8, or the empty panel's
// height, capped by the room below but never under 80.
void ProductSearchZone::placePopup() {
    // Nothing to show once the window has taken its drop-down away.
    if (!m_popup)
        return;
    QWidget *host = m_popup->parentWidget();
    if (!host)
        return;
    const QPoint below = m_input->mapTo(host, QPoint(0, m_input->height() + 2));
    const int width = std::max(m_input->width(), 520);
    int height = 48;
    if (!m_rows.isEmpty()) {
        int rows = 0;
        for (int i = 0; i < m_list->count() && i < 6; ++i)
            rows += m_list->sizeHintForRow(i);
        height += rows + 8;
    } else if (m_empty->isVisible()) {
        height += m_empty->sizeHint().height();
    }
    // Worked example: host 600 high with the list starting at y 100 leaves at most 600 − 100 − 8 =
    // 492 pixels of height.
    m_popup->setGeometry(below.x(), below.y(), std::min(width, host->width() - below.x()),
                         std::min(height, std::max(80, host->height() - below.y() - 8)));
}

void ProductSearchZone::highlight(int row) {
    // Nothing to show once the window has taken its drop-down away.
    if (!m_popup)
        return;
    m_list->setCurrentRow(row);
    if (row >= 0)
        m_list->scrollToItem(m_list->item(row));
}

// Out-of-range rows, including -1, are ignored.
void ProductSearchZone::pick(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    const QJsonObject product = m_rows.at(row).toObject();
    const QString name = wire::text(product.value(QStringLiteral("product_name")));
    // setText does not emit textEdited, and m_lastTerm now equals the name, so a later search on
    // this text sends no request.
    m_input->setText(name);
    m_lastTerm = name;
    // The rows are emptied and the list hidden before the signal goes out, so a handler sees the
    // zone already settled.
    m_rows = {};
    render();
    closeList();
    Q_EMIT productSelected(product);
}

void ProductSearchZone::requestAddNew() {
    closeList();
    // Sends the current text as it stands, even when it is empty.
    Q_EMIT productSelected(QJsonObject{{QStringLiteral("action"), AddNewAction},
                                       {QStringLiteral("searchTerm"), m_input->text()}});
}

bool ProductSearchZone::eventFilter(QObject *watched, QEvent *event) {
    // The window's own events (children leaving it as it closes among them) concern only where
    // the drop-down sits.
    if (watched != m_input) {
        if (watched == window() && (event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
            isListOpen())
            placePopup();
        return QWidget::eventFilter(watched, event);
    }
    // With the frame gone, the input's events pass through untouched.
    if (!m_popup)
        return false;
    if (watched == m_input) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F2) {
                requestAddNew();
                return true;
            }
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (!isListOpen()) {
                // Down reopens a closed list only when there are results and the text is not
                // blank.
                if (key->key() == Qt::Key_Down && !m_rows.isEmpty() && !m_input->text().trimmed().isEmpty()) {
                    openList();
                    return true;
                }
                if (enter) {
                    Q_EMIT enterPressed();
                    return true;
                }
                return false;
            }
            if (key->key() == Qt::Key_Down) {
                // Down stops at the last row; from no highlight it goes to row 0.
                highlight(std::min(highlighted() + 1, int(m_rows.size()) - 1));
                return true;
            }
            if (key->key() == Qt::Key_Up) {
                // Up from the first row leaves the list without a highlight.
                highlight(highlighted() <= 0 ? -1 : highlighted() - 1);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                closeList();
                return true;
            }
            // Enter picks the highlighted row, or the only result when there is just one;
            // otherwise it passes Enter on to the host.
            if (enter) {
                if (highlighted() >= 0)
                    pick(highlighted());
                else if (m_rows.size() == 1)
                    pick(0);
                else
                    Q_EMIT enterPressed();
                return true;
            }
            return false;
        }
        case QEvent::FocusIn:
            // Deferred to the event loop so the selection is applied after the focus-in handling
            // has finished.
            QTimer::singleShot(0, m_input, &QLineEdit::selectAll);
            return false;
        case QEvent::FocusOut:
            // A click on a row does not take the focus (the rows refuse it), so leaving the box
            // means leaving the search.
            closeList();
            return false;
        case QEvent::MouseButtonPress:
            // Clicking the input brings back a closed list that still has results.
            if (!m_rows.isEmpty() && !isListOpen())
                openList();
            return false;
        default:
            return false;
        }
    }
    return false;
}

} // namespace velmo::catalogue
