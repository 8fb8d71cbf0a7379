/*
 * Builds the shared pieces of the sign-in screens: a page that centres a width-limited card, a
 * painted mark of a white cross on a rounded primary-colour square, and a label, edit and error
 * trio. makeFieldRow creates the three widgets, and addTo stacks them in a layout. setError shows
 * or hides the error line and flags the edit as invalid for the stylesheet.
 */
#include "core/views/authwidgets.h"

#include "core/views/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace velmo::core {

AuthPage::AuthPage(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("authPage"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(theme::SpaceLg, theme::SpaceLg, theme::SpaceLg, theme::SpaceLg);
    auto *row = new QHBoxLayout;
    auto *card = new QFrame(this);
    card->setProperty("role", QStringLiteral("card"));
    card->setMinimumWidth(380);
    card->setMaximumWidth(440);
    m_cardLayout = new QVBoxLayout(card);
    m_cardLayout->setContentsMargins(32, 28, 32, 28);
    m_cardLayout->setSpacing(theme::SpaceSm);
    // Stretches on both sides, and above and below, keep the card centred both ways at any window
    // size. Its width stays between 380 and 440.
    row->addStretch();
    row->addWidget(card);
    row->addStretch();
    outer->addStretch();
    outer->addLayout(row);
    outer->addStretch();
}

BrandMark::BrandMark(int size, QWidget *parent)
    : QWidget(parent) {
    setFixedSize(size, size);
}

void BrandMark::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect().adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::Primary);
    // The corner radius is 24% of the width. A 48-pixel mark, 46 after the 1-pixel inset, gets a
    // radius of about 11.
    p.drawRoundedRect(r, r.width() * 0.24, r.width() * 0.24);
    // A pharmacy cross in white.
    const double w = r.width();
    const double arm = w * 0.18;
    QPainterPath cross;
    // Each bar is 18% of the width thick and 60% long, starting 20% in from the edge, so both are
    // centred and cross in the middle.
    cross.addRoundedRect(QRectF(r.center().x() - arm / 2, r.top() + w * 0.2, arm, w * 0.6), 3, 3);
    cross.addRoundedRect(QRectF(r.left() + w * 0.2, r.center().y() - arm / 2, w * 0.6, arm), 3, 3);
    // Winding fill plus simplified() merge the two overlapping bars into one outline before
    // filling.
    cross.setFillRule(Qt::WindingFill);
    p.setBrush(Qt::white);
    p.drawPath(cross.simplified());
}

void FieldRow::addTo(QVBoxLayout *layout) {
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(error);
}

void FieldRow::setError(const QString &text) {
    error->setText(text);
    error->setVisible(!text.isEmpty());
    edit->setProperty("invalid", !text.isEmpty());
    // The style reads the "invalid" property only when polishing, so unpolish and polish make the
    // new value take effect.
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
}

FieldRow makeFieldRow(QWidget *parent) {
    FieldRow row;
    row.label = new QLabel(parent);
    row.label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    row.edit = new QLineEdit(parent);
    row.error = new QLabel(parent);
    row.error->setProperty("role", QStringLiteral("fieldError"));
    row.error->setWordWrap(true);
    // Stays hidden until setError receives non-empty text.
    row.error->hide();
    // The label's mnemonic moves focus to the edit.
    row.label->setBuddy(row.edit);
    return row;
}

} // namespace velmo::core
