/*
 * Builds a modal report dialog with three sections: period pills that reveal a date range for a
 * custom period, format cards that tick the chosen one, and column chips when the definition lists
 * fields. The chosen period and format live in m_period and m_format, and the column choices live
 * in the m_fields copy. The widgets' toggles update that state, and syncFormats and syncCount
 * redraw the tick and the count from it. Generate checks a custom range and then accepts. done()
 * fills the outcome from currentResult only on that route and emits closedWith after closing, so
 * Cancel, Escape or any other close reports success false.
 */
#include "reporting/views/reportdialog.h"

#include "core/appservices.h"
#include "core/clock.h"
#include "core/i18n/languageservice.h"
#include "core/views/theme.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmo::reporting {

using core::t;

namespace {

// One button's choice: the key stored and sent on, the label translated on display, and a note
// shown as a format card's second line (null for periods).
struct Choice {
    const char *key;
    const char *label;
    const char *note;
};

constexpr Choice kPeriods[] = {{"daily", "Daily", nullptr},
                               {"weekly", "Weekly", nullptr},
                               {"monthly", "Monthly", nullptr},
                               {"yearly", "Yearly", nullptr},
                               {"custom", "Custom Range", nullptr}};

constexpr Choice kFormats[] = {{"pdf", "PDF Document", "Print-ready document"},
                               {"excel", "Excel Sheet", "Structured XLS grid"},
                               {"csv", "CSV Data", "Comma separated text"},
                               {"table", "On-Screen Table", "Interactive UI preview"}};

QLabel *sectionTitle(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

// Reads today from the app's clock when one is registered, otherwise from the system clock, in
// local time; it seeds both range dates.
QDate today() {
    const core::Clock *clock =
        core::services().clock ? core::services().clock : core::SystemClock::instance();
    return clock->now().toLocalTime().date();
}

} // namespace

ReportDialog::ReportDialog(const ReportDefinition &definition, QWidget *parent)
    : QDialog(parent)
    , m_definition(definition) {
    setObjectName(QStringLiteral("reportDialog"));
    setModal(true);
    // buildFields derives its chip width from this 650 and the 28-pixel side margins set below, so
    // the three values must change together.
    setFixedWidth(650);
    // An empty title falls back to the default before it is translated, and the same text serves
    // as window title and heading.
    const QString title =
        t(definition.title.isEmpty() ? QStringLiteral("Generate Report") : definition.title);
    setWindowTitle(title);
    // Each field starts selected unless its definition says otherwise.
    m_fields = definition.availableFields;

    const QString primary = core::theme::Primary.name();
    // %1 is the border colour, %2 the primary colour and %3 the soft primary; checked and focused
    // cards share the 2-pixel primary border.
    setStyleSheet(QStringLiteral("QPushButton[role=\"formatCard\"] { text-align: left; border: 1px solid %1; "
                                 "border-radius: 10px; padding: 0px; min-height: 58px; background: white; }"
                                 "QPushButton[role=\"formatCard\"]:checked { border: 2px solid %2; "
                                 "background: %3; }"
                                 "QPushButton[role=\"formatCard\"]:focus { border: 2px solid %2; }"
                                 // Pills and chips keep their height when the dialog is short of room.
                                 "QPushButton[role=\"chip\"] { min-height: 20px; }"
                                 "QPushButton[role=\"link\"] { min-height: 20px; }")
                      .arg(core::theme::Border.name(), primary, core::theme::PrimarySoft.name()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 22);
    layout->setSpacing(core::theme::SpaceLg);

    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("reportTitle"));
    heading->setProperty("role", QStringLiteral("subheading"));
    auto *subtitle = new QLabel(t("Configure parameters & download custom reports"), this);
    subtitle->setProperty("role", QStringLiteral("muted"));
    subtitle->setWordWrap(true);
    auto *head = new QVBoxLayout;
    head->setSpacing(2);
    head->addWidget(heading);
    head->addWidget(subtitle);
    layout->addLayout(head);

    layout->addWidget(buildPeriod());
    layout->addWidget(buildFormats());
    // Without available fields the column section is left out, and syncCount's null check on
    // m_count covers its absence.
    if (!m_fields.isEmpty())
        layout->addWidget(buildFields(), 1);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("reportProblem"));
    m_problem->setProperty("role", QStringLiteral("error"));
    m_problem->setWordWrap(true);
    // Hidden until generate finds a reversed range; picking another period hides it again.
    m_problem->hide();
    layout->addWidget(m_problem);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(t("Cancel"), this);
    cancel->setObjectName(QStringLiteral("reportCancel"));
    // Only Generate is the default button, so Enter triggers it rather than Cancel.
    cancel->setAutoDefault(false);
    m_generate = new QPushButton(t("Generate Report"), this);
    m_generate->setObjectName(QStringLiteral("reportGenerate"));
    m_generate->setProperty("role", QStringLiteral("primary"));
    m_generate->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_generate);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_generate, &QPushButton::clicked, this, &ReportDialog::generate);

    // Runs once every section exists: it hides every tick but the current format's and writes the
    // first count.
    syncFormats();
    syncCount();
    m_generate->setFocus();
}

QWidget *ReportDialog::buildPeriod() {
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(core::theme::SpaceSm);
    layout->addWidget(sectionTitle(t("Report Period"), box));
    auto *pills = new QHBoxLayout;
    pills->setSpacing(core::theme::SpaceSm);
    auto *group = new QButtonGroup(box);
    for (const Choice &choice : kPeriods) {
        const QString key = QString::fromLatin1(choice.key);
        auto *pill = new QPushButton(t(choice.label), box);
        pill->setObjectName(QStringLiteral("reportPeriod_") + key);
        pill->setCheckable(true);
        pill->setAutoDefault(false);
        pill->setProperty("role", QStringLiteral("chip"));
        // Only the pill matching the starting m_period begins checked. This runs before the toggle
        // is connected, so it changes no state.
        pill->setChecked(key == m_period);
        group->addButton(pill);
        pills->addWidget(pill);
        m_periods.insert(key, pill);
        // The group is exclusive, so each change fires off for the old pill and on for the new
        // one. Only the on signal updates the state.
        connect(pill, &QPushButton::toggled, this, [this, key](bool on) {
            if (!on)
                return;
            m_period = key;
            // m_range is built after this loop, which works because the lambda first runs on a
            // user click, after construction.
            m_range->setVisible(key == QLatin1String("custom"));
            m_problem->hide();
        });
    }
    pills->addStretch();
    layout->addLayout(pills);

    m_range = new QWidget(box);
    auto *range = new QGridLayout(m_range);
    range->setContentsMargins(0, 0, 0, 0);
    range->setHorizontalSpacing(core::theme::SpaceMd);
    const QDate now = today();
    // Both dates start at today, so an untouched custom range covers a single day.
    m_from = new QDateEdit(now, m_range);
    m_from->setObjectName(QStringLiteral("reportFrom"));
    m_to = new QDateEdit(now, m_range);
    m_to->setObjectName(QStringLiteral("reportTo"));
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    range->addWidget(new QLabel(t("From Date"), m_range), 0, 0);
    range->addWidget(new QLabel(t("To Date"), m_range), 0, 1);
    range->addWidget(m_from, 1, 0);
    range->addWidget(m_to, 1, 1);
    // Hidden until the custom pill is toggled on.
    m_range->hide();
    layout->addWidget(m_range);
    return box;
}

QWidget *ReportDialog::buildFormats() {
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(core::theme::SpaceSm);
    layout->addWidget(sectionTitle(t("Output Format"), box));
    auto *grid = new QGridLayout;
    grid->setSpacing(core::theme::SpaceSm);
    auto *group = new QButtonGroup(box);
    int index = 0;
    for (const Choice &choice : kFormats) {
        const QString key = QString::fromLatin1(choice.key);
        auto *card = new QPushButton(box);
        card->setObjectName(QStringLiteral("reportFormat_") + key);
        card->setProperty("role", QStringLiteral("formatCard"));
        card->setCheckable(true);
        card->setAutoDefault(false);
        card->setChecked(key == m_format);
        card->setAccessibleName(t(choice.label));
        auto *inner = new QGridLayout(card);
        inner->setContentsMargins(core::theme::SpaceMd, core::theme::SpaceSm, core::theme::SpaceMd,
                                  core::theme::SpaceSm);
        inner->setVerticalSpacing(2);
        auto *name = new QLabel(t(choice.label), card);
        name->setStyleSheet(QStringLiteral("font-weight: 600; background: transparent;"));
        auto *note = new QLabel(t(choice.note), card);
        note->setProperty("role", QStringLiteral("muted"));
        note->setStyleSheet(QStringLiteral("background: transparent;"));
        // Each card holds its own tick, and syncFormats shows it only for the chosen format.
        auto *check = new QLabel(QStringLiteral("✓"), card);
        check->setObjectName(QStringLiteral("reportFormatCheck_") + key);
        check->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; background: transparent;")
                                 .arg(core::theme::Primary.name()));
        for (QLabel *label : {name, note, check})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(name, 0, 0);
        inner->addWidget(check, 0, 1, Qt::AlignRight | Qt::AlignTop);
        inner->addWidget(note, 1, 0, 1, 2);
        group->addButton(card);
        // Two cards a row: indexes 0 to 3 fill (0,0), (0,1), (1,0) and (1,1).
        grid->addWidget(card, index / 2, index % 2);
        m_formats.insert(key, card);
        m_formatChecks.insert(key, check);
        connect(card, &QPushButton::toggled, this, [this, key](bool on) {
            if (!on)
                return;
            m_format = key;
            syncFormats();
        });
        ++index;
    }
    layout->addLayout(grid);
    return box;
}

QWidget *ReportDialog::buildFields() {
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(core::theme::SpaceSm);
    auto *top = new QHBoxLayout;
    top->addWidget(sectionTitle(t("Include Columns"), box));
    m_count = new QLabel(box);
    m_count->setObjectName(QStringLiteral("reportFieldCount"));
    m_count->setProperty("role", QStringLiteral("muted"));
    top->addWidget(m_count);
    top->addStretch();
    // The two switches get a row of their own: long translated captions need the width.
    auto *switches = new QHBoxLayout;
    m_selectAll = new QPushButton(t("Select All"), box);
    m_selectAll->setObjectName(QStringLiteral("reportSelectAll"));
    m_deselectAll = new QPushButton(t("Deselect All"), box);
    m_deselectAll->setObjectName(QStringLiteral("reportDeselectAll"));
    for (QPushButton *button : {m_selectAll, m_deselectAll}) {
        button->setAutoDefault(false);
        button->setProperty("role", QStringLiteral("link"));
        switches->addWidget(button);
    }
    switches->addStretch();
    connect(m_selectAll, &QPushButton::clicked, this, [this] { setAllFields(true); });
    connect(m_deselectAll, &QPushButton::clicked, this, [this] { setAllFields(false); });
    layout->addLayout(top);
    layout->addLayout(switches);

    auto *scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *chips = new QWidget(scroll);
    auto *grid = new QGridLayout(chips);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(core::theme::SpaceSm);
    // Three chips a row, two when a caption would not fit a third of the width; a caption still
    // too long is shortened with its full text as the tip.
    constexpr int ChipHeight = 30;
    // 650 minus 28 pixels on each side and 20 more leaves 574 pixels for the chips.
    constexpr int Width = 650 - 2 * 28 - 20;
    int perRow = 3;
    const QFontMetrics metrics(font());
    for (const ReportField &field : std::as_const(m_fields)) {
        // 36 pixels per chip cover its padding. A third of 574 is 191, so any translated caption
        // wider than 155 pixels drops every row to two chips.
        if (metrics.horizontalAdvance(t(field.label)) + 36 > Width / 3)
            perRow = 2;
    }
    // Each chip leaves 191 − 36 = 155 pixels of text with three a row, or 287 − 36 = 251 with two;
    // longer captions are cut with an ellipsis.
    const int textWidth = Width / perRow - 36;
    for (int i = 0; i < m_fields.size(); ++i) {
        const ReportField &field = m_fields.at(i);
        const QString caption = t(field.label);
        const QString shown = metrics.elidedText(caption, Qt::ElideRight, textWidth);
        auto *chip = new QPushButton(shown, chips);
        // The Ignored horizontal policy lets the grid give every chip an equal share of the row,
        // whatever its text.
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        if (shown != caption)
            chip->setToolTip(caption);
        chip->setAccessibleName(caption);
        chip->setObjectName(QStringLiteral("reportField_") + field.key);
        chip->setCheckable(true);
        chip->setAutoDefault(false);
        chip->setProperty("role", QStringLiteral("chip"));
        chip->setChecked(field.selected);
        // The lambda captures the index, not the field, so m_fields must keep its order and size
        // while the chips exist.
        connect(chip, &QPushButton::toggled, this, [this, i](bool on) {
            m_fields[i].selected = on;
            syncCount();
        });
        // Chip i sits at row i / perRow, column i % perRow; with three a row, chip 4 lands at row
        // 1, column 1.
        grid->addWidget(chip, i / perRow, i % perRow);
        m_chips.insert(field.key, chip);
    }
    // Stretching a row past the last one keeps the chips packed at the top when the area is taller
    // than they need.
    grid->setRowStretch(grid->rowCount(), 1);
    scroll->setWidget(chips);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Long definitions scroll inside the dialog instead of pushing its buttons off the screen.
    const int rows = (int(m_fields.size()) + perRow - 1) / perRow;
    const int rowHeight = ChipHeight + core::theme::SpaceSm;
    scroll->setFixedHeight(qMin(rows, 6) * rowHeight);
    layout->addWidget(scroll);
    return box;
}

void ReportDialog::syncFormats() {
    for (auto it = m_formatChecks.begin(); it != m_formatChecks.end(); ++it)
        it.value()->setVisible(it.key() == m_format);
}

void ReportDialog::syncCount() {
    if (!m_count)
        return;
    int chosen = 0;
    for (const ReportField &field : std::as_const(m_fields))
        chosen += field.selected ? 1 : 0;
    // Shows the chosen and total columns, for example "4 / 10".
    m_count->setText(QStringLiteral("%1 / %2").arg(chosen).arg(m_fields.size()));
}

void ReportDialog::setAllFields(bool selected) {
    for (int i = 0; i < m_fields.size(); ++i) {
        m_fields[i].selected = selected;
        // m_chips is keyed by field key, and a key with no chip yields null and is skipped.
        if (QPushButton *chip = m_chips.value(m_fields.at(i).key)) {
            // Blocking signals keeps each chip's toggle lambda from recounting once per chip; the
            // count is written once after the loop.
            const QSignalBlocker blocker(chip);
            chip->setChecked(selected);
        }
    }
    syncCount();
}

ReportDialogResult ReportDialog::currentResult() const {
    ReportDialogResult result;
    result.success = true;
    result.filters.period = m_period;
    result.filters.format = m_format;
    // Dates are copied only for a custom period, so leftover range values never leave the dialog
    // otherwise.
    if (m_period == QLatin1String("custom")) {
        result.filters.from = m_from->date();
        result.filters.to = m_to->date();
    }
    // Only selected fields are copied, in their offered order.
    for (const ReportField &field : m_fields) {
        if (field.selected)
            result.selectedFields.append(field);
    }
    return result;
}

QString ReportDialog::problemText() const {
    // isVisibleTo(this) asks whether the label would show along with the dialog, so it gives the
    // text even before the dialog is on screen.
    return m_problem->isVisibleTo(this) ? m_problem->text() : QString();
}

void ReportDialog::showProblem(const QString &text) {
    m_problem->setText(text);
    m_problem->show();
}

void ReportDialog::generate() {
    // A reversed range would ask the server for nothing; say so instead of sending it.
    if (m_period == QLatin1String("custom") && m_from->date() > m_to->date()) {
        showProblem(t("The From Date must not be after the To Date."));
        // The dialog stays open and focus goes back to From for correction.
        m_from->setFocus();
        return;
    }
    // Marks this accept as coming from Generate; done() builds a result only when this flag is
    // set.
    m_accepted = true;
    accept();
}

void ReportDialog::done(int result) {
    ReportDialogResult outcome;
    if (result == QDialog::Accepted && m_accepted)
        outcome = currentResult();
    outcome.success = result == QDialog::Accepted && m_accepted;
    // Cleared so a later close of the same dialog does not inherit this accept.
    m_accepted = false;
    // The dialog is already closed when closedWith reaches its listeners.
    QDialog::done(result);
    Q_EMIT closedWith(outcome);
}

} // namespace velmo::reporting
