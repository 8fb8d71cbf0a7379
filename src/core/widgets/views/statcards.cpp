/*
 * Builds a row of figure cards, each with a caption label, a value label that starts at "-", and
 * an optional note, plus a hidden failure line under the row. m_values maps each card's name to
 * its value label, so setValue, setValueCaption and setTone address a card by name. Captions,
 * notes and caption values are kept as translation keys and refreshed on a language switch by
 * tr::follow. Plain figures are shown as given and are left alone by that switch.
 */
#include "core/widgets/views/statcards.h"

#include "core/views/theme.h"
#include "core/widgets/views/modalalert.h"
#include "core/widgets/views/retranslate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmo::widgets {

namespace {
// Shown for every figure the page has not set yet.
const QString kNone = QStringLiteral("-");
} // namespace

StatCards::StatCards(const QList<StatCard> &cards, QWidget *parent)
    : QWidget(parent)
    , m_failure(new QLabel(this)) {
    setObjectName(QStringLiteral("statCards"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(core::theme::SpaceSm);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(core::theme::SpaceMd);
    for (const StatCard &card : cards) {
        auto *frame = new QFrame(this);
        frame->setProperty("role", QStringLiteral("card"));
        auto *box = new QVBoxLayout(frame);
        box->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceMd, core::theme::SpaceLg,
                                core::theme::SpaceMd);
        auto *caption = new QLabel(frame);
        tr::text(caption, card.caption);
        caption->setProperty("role", QStringLiteral("statLabel"));
        caption->setWordWrap(true);
        // Value labels start with no kept key, so a language switch leaves the "-" in place.
        auto *value = new QLabel(kNone, frame);
        value->setObjectName(card.name);
        value->setProperty("role", QStringLiteral("statValue"));
        box->addWidget(caption);
        box->addWidget(value);
        if (!card.note.isEmpty()) {
            auto *note = new QLabel(frame);
            tr::text(note, card.note);
            note->setProperty("role", QStringLiteral("muted"));
            note->setWordWrap(true);
            box->addWidget(note);
        }
        row->addWidget(frame);
        // QHash::insert replaces an earlier entry, so if two cards share a name, only the last one
        // can be addressed.
        m_values.insert(card.name, value);
        // setTone looks the label up by name, so it must run after the insert above.
        setTone(card.name, card.tone);
    }
    column->addLayout(row);
    m_failure->setObjectName(QStringLiteral("statCardsFailure"));
    m_failure->setProperty("role", QStringLiteral("error"));
    m_failure->setWordWrap(true);
    m_failure->hide();
    column->addWidget(m_failure);
    // Refreshes, on every language switch, every caption, note and caption value kept under this
    // widget.
    tr::follow(this);
}

void StatCards::setValue(const QString &name, const QString &value) {
    if (QLabel *label = m_values.value(name))
        tr::plain(label, value.isEmpty() ? kNone : value);
}

void StatCards::setValueCaption(const QString &name, const QString &key) {
    if (QLabel *label = m_values.value(name))
        tr::text(label, key);
}

void StatCards::setTone(const QString &name, const QString &tone) {
    QLabel *label = m_values.value(name);
    if (!label)
        return;
    // An empty tone clears the style sheet; any other tone sets only the text colour, from
    // statusColour.
    label->setStyleSheet(
        tone.isEmpty() ? QString() : QStringLiteral("QLabel { color: %1; }").arg(statusColour(tone).name()));
}

void StatCards::clear() {
    for (QLabel *label : std::as_const(m_values))
        tr::plain(label, kNone);
    m_failure->hide();
}

void StatCards::showFailure(const QString &text) {
    // Every figure goes back to "-" and the line is hidden first; it is shown again only for a
    // non-empty text.
    clear();
    m_failure->setText(text);
    m_failure->setVisible(!text.isEmpty());
}

} // namespace velmo::widgets
