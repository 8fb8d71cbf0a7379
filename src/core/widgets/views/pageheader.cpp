/*
 * Lays out a page header: eyebrow, title and subtitle labels stacked on the left and taking the
 * spare width, followed in order by action buttons and other widgets. The key setters pass
 * translation keys to tr::text, while the *Text setters pass finished text to tr::plain. Each
 * PageAction is kept with its button so that applyHints can rebuild the tooltips, both when an
 * action is added and after each language change.
 */
#include "core/widgets/views/pageheader.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "core/widgets/views/retranslate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::widgets {

// Delegates with default Options.
PageHeader::PageHeader(QWidget *parent)
    : PageHeader(Options{}, parent) {}

PageHeader::PageHeader(const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_row(new QHBoxLayout(this))
    , m_texts(new QVBoxLayout)
    , m_eyebrow(new QLabel(this))
    , m_title(new QLabel(this))
    , m_subtitle(new QLabel(this)) {
    setObjectName(QStringLiteral("pageHeader"));
    m_row->setContentsMargins(0, 0, 0, 0);
    // The buttons stand as far apart as the parts of a page do.
    m_row->setSpacing(core::theme::SpaceMd);
    // A negative textSpacing keeps the layout's default spacing.
    if (options.textSpacing >= 0)
        m_texts->setSpacing(options.textSpacing);
    m_eyebrow->setObjectName(QStringLiteral("pageEyebrow"));
    m_eyebrow->setProperty("role", QStringLiteral("eyebrow"));
    // The eyebrow and subtitle stay hidden until they are given non-empty text.
    m_eyebrow->hide();
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setProperty("role", QStringLiteral("heading"));
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setProperty("role", QStringLiteral("muted"));
    m_subtitle->setWordWrap(options.wrapSubtitle);
    m_subtitle->hide();
    m_texts->addWidget(m_eyebrow);
    m_texts->addWidget(m_title);
    m_texts->addWidget(m_subtitle);
    // Stretch factor 1 gives the text column all spare width, which pushes the buttons and widgets
    // to the right.
    m_row->addLayout(m_texts, 1);
    // Captions follow the language through their kept keys; the shortcut hints are put back after.
    tr::follow(this, [this] { applyHints(); });
}

void PageHeader::setEyebrow(const QString &key) {
    tr::text(m_eyebrow, key, {}, QStringLiteral("%1"), m_options.upperEyebrow);
    // An empty key hides the eyebrow again.
    m_eyebrow->setVisible(!key.isEmpty());
}

void PageHeader::setTitle(const QString &key, const QVariantMap &params) {
    tr::text(m_title, key, params);
}

// For text that is already final; it is not looked up as a key.
void PageHeader::setTitleText(const QString &text) {
    tr::plain(m_title, text);
}

void PageHeader::setSubtitle(const QString &key, const QVariantMap &params) {
    tr::text(m_subtitle, key, params);
    m_subtitle->setVisible(!key.isEmpty());
}

void PageHeader::setSubtitleText(const QString &text) {
    tr::plain(m_subtitle, text);
    m_subtitle->setVisible(!text.isEmpty());
}

QPushButton *PageHeader::addAction(const PageAction &action) {
    auto *button = new QPushButton(this);
    tr::text(button, action.caption, {}, action.format);
    button->setObjectName(action.objectName);
    // Keeps a focused header button from becoming the Enter default when the header sits inside a
    // dialog.
    button->setAutoDefault(false);
    if (!action.role.isEmpty())
        button->setProperty("role", action.role);
    m_row->addWidget(button, 0, m_options.actionAlignment);
    m_actions.append({button, action});
    // Rebuilds the tooltips of every kept action, not only the new one.
    applyHints();
    return button;
}

void PageHeader::addWidget(QWidget *widget) {
    // The header becomes the widget's parent. Unlike addAction, nothing is kept for applyHints.
    widget->setParent(this);
    m_row->addWidget(widget, 0, m_options.actionAlignment);
}

void PageHeader::applyHints() {
    for (const auto &[button, action] : std::as_const(m_actions)) {
        // Actions with neither a tooltip nor a shortcut keep whatever tooltip their button has.
        if (action.toolTip.isEmpty() && action.shortcut.isEmpty())
            continue;
        // The caption stands in for a missing tooltip and is translated on each call. For example,
        // a caption key with shortcut "Ctrl+S" gives "<translated caption> (Ctrl+S)".
        const QString tip = core::t(action.toolTip.isEmpty() ? action.caption : action.toolTip);
        button->setToolTip(action.shortcut.isEmpty() ? tip
                                                     : QStringLiteral("%1 (%2)").arg(tip, action.shortcut));
    }
}

} // namespace velmo::widgets
