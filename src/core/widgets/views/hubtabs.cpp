/*
 * Builds a tab bar from a list of hub tabs, selects the tab whose path matches the current page,
 * and emits navigateRequested with a tab's path when the selection moves to a different page.
 * Captions are translation keys read through core::t; retranslate sets them again by index, so the
 * bar's tab order must stay the same as m_tabs.
 */
#include "core/widgets/views/hubtabs.h"

#include "core/i18n/languageservice.h"
#include "core/widgets/views/retranslate.h"

#include <QHBoxLayout>
#include <QTabBar>

namespace velmo::widgets {

HubTabs::HubTabs(const QList<HubTab> &tabs, const QString &currentPath, QWidget *parent)
    : QWidget(parent)
    , m_tabs(tabs)
    , m_current(currentPath)
    , m_bar(new QTabBar(this)) {
    setObjectName(QStringLiteral("hubTabs"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar->setObjectName(QStringLiteral("hubTabBar"));
    // Stays -1 when no tab path equals currentPath, leaving the bar's own selection; with
    // duplicate paths the last match wins.
    int current = -1;
    for (int i = 0; i < tabs.size(); ++i) {
        m_bar->addTab(core::t(tabs.at(i).caption));
        if (tabs.at(i).path == currentPath)
            current = i;
    }
    if (current >= 0)
        m_bar->setCurrentIndex(current);
    m_bar->setDrawBase(false);
    layout->addWidget(m_bar);
    layout->addStretch();
    // Connected only after the first selection is made, so building the bar never emits
    // navigateRequested. Choosing the tab of the page already shown is ignored.
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        if (index < 0 || index >= m_tabs.size() || m_tabs.at(index).path == m_current)
            return;
        Q_EMIT navigateRequested(m_tabs.at(index).path);
    });
    // Each language change runs retranslate again.
    tr::follow(this, [this] { retranslate(); });
}

void HubTabs::retranslate() {
    for (int i = 0; i < m_tabs.size(); ++i)
        m_bar->setTabText(i, core::t(m_tabs.at(i).caption));
}

} // namespace velmo::widgets
