#include "core/views/simpleviews.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::core {

MessagePage::MessagePage(const QString &code, const QString &titleKey, const QString &messageKey,
                         const QString &buttonKey, const QString &target, QWidget *parent)
    : QWidget(parent)
    , m_titleKey(titleKey)
    , m_messageKey(messageKey)
    , m_buttonKey(buttonKey)
    , m_target(target)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    m_code = new QLabel(code, this);
    m_code->setAlignment(Qt::AlignHCenter);
    m_code->setStyleSheet(QStringLiteral("font-size: 56px; font-weight: 700; color: %1;").arg(theme::Primary.name()));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setProperty("role", QStringLiteral("heading"));
    m_title->setAlignment(Qt::AlignHCenter);
    m_message = new QLabel(this);
    m_message->setProperty("role", QStringLiteral("muted"));
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    m_button = new QPushButton(this);
    m_button->setProperty("role", QStringLiteral("primary"));
    connect(m_button, &QPushButton::clicked, this, [this] { Q_EMIT navigateRequested(m_target); });
    layout->addWidget(m_code);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addSpacing(theme::SpaceLg);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_button);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, &MessagePage::retranslate);
    retranslate();
}

void MessagePage::retranslate()
{
    m_title->setText(t(m_titleKey));
    m_message->setText(t(m_messageKey));
    m_button->setText(t(m_buttonKey));
    m_button->setVisible(!m_buttonKey.isEmpty());
}

MessagePage *makePageNotFound(QWidget *parent)
{
    auto *page = new MessagePage(QStringLiteral("404"), QStringLiteral("Page Not Found"),
                                 QStringLiteral("Oops! The page you're looking for doesn't exist."),
                                 QStringLiteral("Go to Homepage"), QStringLiteral("/"), parent);
    page->setObjectName(QStringLiteral("app-page-not-found"));
    return page;
}

MessagePage *makeUnauthorized(QWidget *parent)
{
    auto *page = new MessagePage(QStringLiteral("403"), QStringLiteral("Unauthorized"),
                                 QStringLiteral("You do not have permission to access this page."),
                                 QStringLiteral("Go to Dashboard"), QStringLiteral("/"), parent);
    page->setObjectName(QStringLiteral("app-unauthorized"));
    return page;
}

} // namespace velmo::core
