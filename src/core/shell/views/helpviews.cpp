#include "core/shell/views/helpviews.h"

#include "core/i18n/languageservice.h"
#include "core/notificationcenter.h"
#include "core/shell/routes.h"
#include "core/shell/views/icons.h"
#include "core/updatecommand.h"
#include "core/views/theme.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace velmo::core {

namespace {

struct Faq {
    const char *question;
    const char *answer;
    bool supportLink;
};

const Faq kFaqs[] = {
    {"How do I reset my password?", "Go to My Profile → Change Password.", false},
    {"How to contact support?", "Use the Contact Support tab and submit a ticket.", true},
    {"Where can I find product documentation?", "Browse Knowledge Base → Documentation.", false},
};

struct Article {
    const char *title;
    const char *text;
    const char *icon;
};

const Article kArticles[] = {
    {"Reset Password Guide", "Go to My Profile → Change Password.", "lock_reset"},
    {"Billing Setup", "To configure billing, go to Settings → Billing...", "receipt_long"},
    {"Pharmacy Settings Guide", "Pharmacy settings include stock, suppliers, etc.", "local_pharmacy"},
};

// A clickable block whose caption wraps (a push button would not, and would force the page wider
// than the window in Tamil at large font sizes). Enter or Space activates it from the keyboard.
class ClickableBlock : public QFrame {
public:
    ClickableBlock(const QString &iconName, const QString &text, const char *role, QWidget *parent)
        : QFrame(parent) {
        setProperty("role", QString::fromLatin1(role));
        setAttribute(Qt::WA_StyledBackground);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(theme::SpaceMd, theme::SpaceMd, theme::SpaceMd, theme::SpaceMd);
        row->setSpacing(theme::SpaceMd);
        m_icon = new QLabel(this);
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_text = new QLabel(text, this);
        m_text->setWordWrap(true);
        m_text->setStyleSheet(QStringLiteral("font-weight: 600;"));
        m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_icon, 0, Qt::AlignTop);
        row->addWidget(m_text, 1);
        setIconName(iconName);
        setAccessibleName(text);
    }

    void setIconName(const QString &name) {
        const int side = QFontMetrics(font()).height() + 6;
        m_icon->setPixmap(velmo::core::icon(name, theme::Primary).pixmap(side, side));
    }
    QString text() const { return m_text->text(); }
    std::function<void()> activated;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && activated)
            activated();
    }
    void keyPressEvent(QKeyEvent *event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
             event->key() == Qt::Key_Space) &&
            activated) {
            activated();
            return;
        }
        QFrame::keyPressEvent(event);
    }

private:
    QLabel *m_icon;
    QLabel *m_text;
};

QLabel *heading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("heading"));
    label->setWordWrap(true);
    return label;
}

} // namespace

HelpCenterView::HelpCenterView(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("app-help-center"));
    new QVBoxLayout(this);
    build();
    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, [this] { build(); });
}

// The host's manual update check, with its answer and the download progress beside the button.
void HelpCenterView::addUpdateCheck(QVBoxLayout *layout) {
    UpdateCommand *command = UpdateCommand::instance();
    if (!command)
        return;
    // One widget, so that rebuilding the page on a language change removes it whole.
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(t("Check for Updates"), box);
    button->setObjectName(QStringLiteral("checkForUpdates"));
    auto *status = new QLabel(box);
    status->setObjectName(QStringLiteral("updateStatus"));
    status->setProperty("role", QStringLiteral("muted"));
    row->addWidget(button);
    row->addWidget(status, 1);
    layout->addWidget(box);
    connect(button, &QPushButton::clicked, this, [button, status, command] {
        button->setEnabled(false);
        status->setText(t("Checking for updates..."));
        command->run();
    });
    connect(command, &UpdateCommand::progress, status, [status](qint64 received, qint64 total) {
        if (total > 0)
            status->setText(t("Downloading update... {{percent}}%",
                              {{QStringLiteral("percent"), QString::number(received * 100 / total)}}));
    });
    connect(command, &UpdateCommand::answered, status, [button, status](const QString &text, bool) {
        status->setText(text);
        button->setEnabled(true);
    });
}

// The page is small and static: it is simply built again in the new language.
void HelpCenterView::build() {
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    const int tab = m_tabs ? m_tabs->currentIndex() : 0;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    layout->setContentsMargins(theme::SpaceXl, theme::SpaceXl, theme::SpaceXl, theme::SpaceXl);
    layout->setSpacing(theme::SpaceLg);
    layout->addWidget(heading(t("Help Center"), this));
    addUpdateCheck(layout);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("helpTabs"));
    m_tabs->setDocumentMode(true);

    auto *faqPage = new QWidget;
    auto *faqLayout = new QVBoxLayout(faqPage);
    faqLayout->setContentsMargins(0, theme::SpaceLg, 0, 0);
    faqLayout->setSpacing(theme::SpaceSm);
    int index = 0;
    for (const Faq &faq : kFaqs) {
        auto *item = new QFrame(faqPage);
        item->setProperty("role", QStringLiteral("faqItem"));
        auto *itemLayout = new QVBoxLayout(item);
        itemLayout->setContentsMargins(0, 0, 0, 0);
        itemLayout->setSpacing(0);
        auto *question =
            new ClickableBlock(QStringLiteral("expand_more"), t(faq.question), "faqQuestion", item);
        question->setObjectName(QStringLiteral("faq%1").arg(index));
        auto *answerBox = new QWidget(item);
        auto *answerLayout = new QVBoxLayout(answerBox);
        answerLayout->setContentsMargins(theme::SpaceXl + theme::SpaceSm, 0, theme::SpaceLg, theme::SpaceMd);
        auto *answer = new QLabel(t(faq.answer), answerBox);
        answer->setObjectName(QStringLiteral("faqAnswer%1").arg(index));
        answer->setWordWrap(true);
        answer->setProperty("role", QStringLiteral("muted"));
        answerLayout->addWidget(answer);
        if (faq.supportLink) {
            auto *link = new QPushButton(t("Go to Support"), answerBox);
            link->setObjectName(QStringLiteral("goToSupport"));
            link->setProperty("role", QStringLiteral("link"));
            link->setCursor(Qt::PointingHandCursor);
            connect(link, &QPushButton::clicked, this,
                    [this] { Q_EMIT navigateRequested(DASHBOARD_ROUTES::SUPPORT::CONTACT); });
            answerLayout->addWidget(link, 0, Qt::AlignLeft);
        }
        answerBox->hide();
        QPointer<QWidget> box(answerBox);
        question->activated = [box, question] {
            if (!box)
                return;
            box->setVisible(!box->isVisible());
            question->setIconName(box->isVisible() ? QStringLiteral("expand_less")
                                                   : QStringLiteral("expand_more"));
        };
        itemLayout->addWidget(question);
        itemLayout->addWidget(answerBox);
        faqLayout->addWidget(item);
        ++index;
    }
    faqLayout->addStretch();
    m_tabs->addTab(faqPage, t("FAQ"));

    auto *kbPage = new QWidget;
    auto *kbLayout = new QVBoxLayout(kbPage);
    kbLayout->setContentsMargins(0, theme::SpaceLg, 0, 0);
    auto *cards = new QGridLayout;
    cards->setSpacing(theme::SpaceMd);
    auto *chosen = new QFrame(kbPage);
    chosen->setObjectName(QStringLiteral("kbChosen"));
    chosen->setProperty("role", QStringLiteral("card"));
    auto *chosenLayout = new QVBoxLayout(chosen);
    auto *chosenTitle = new QLabel(chosen);
    chosenTitle->setObjectName(QStringLiteral("kbChosenTitle"));
    chosenTitle->setProperty("role", QStringLiteral("subheading"));
    chosenTitle->setWordWrap(true);
    auto *chosenText = new QLabel(chosen);
    chosenText->setObjectName(QStringLiteral("kbChosenText"));
    chosenText->setWordWrap(true);
    chosenLayout->addWidget(chosenTitle);
    chosenLayout->addWidget(chosenText);
    auto show = [this, chosen, chosenTitle, chosenText](int card) {
        m_chosenCard = card;
        chosen->setVisible(card >= 0);
        if (card >= 0) {
            chosenTitle->setText(t(kArticles[card].title));
            chosenText->setText(t(kArticles[card].text));
        }
    };
    index = 0;
    for (const Article &article : kArticles) {
        auto *card =
            new ClickableBlock(QString::fromLatin1(article.icon), t(article.title), "kbCard", kbPage);
        card->setObjectName(QStringLiteral("kbCard%1").arg(index));
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        card->activated = [show, index] { show(index); };
        cards->addWidget(card, 0, index);
        cards->setColumnStretch(index, 1);
        ++index;
    }
    kbLayout->addLayout(cards);
    kbLayout->addWidget(chosen);
    kbLayout->addStretch();
    show(m_chosenCard);
    m_tabs->addTab(kbPage, t("Knowledge Base"));
    m_tabs->setCurrentIndex(tab);
    layout->addWidget(m_tabs, 1);
}

ContactSupportView::ContactSupportView(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("app-contact-support"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(theme::SpaceXl, theme::SpaceXl, theme::SpaceXl, theme::SpaceXl);
    auto *card = new QFrame(this);
    card->setProperty("role", QStringLiteral("card"));
    card->setMaximumWidth(720);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(theme::SpaceXl, theme::SpaceXl, theme::SpaceXl, theme::SpaceXl);
    layout->setSpacing(theme::SpaceSm);
    m_title = heading(QString(), card);
    m_intro = new QLabel(card);
    m_intro->setWordWrap(true);
    m_intro->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(m_title);
    layout->addWidget(m_intro);
    layout->addSpacing(theme::SpaceMd);

    auto field = [card, layout](QLabel *&label, QWidget *input) {
        label = new QLabel(card);
        label->setBuddy(input);
        layout->addWidget(label);
        layout->addWidget(input);
    };
    m_name = new QLineEdit(card);
    m_name->setObjectName(QStringLiteral("fullName"));
    m_email = new QLineEdit(card);
    m_email->setObjectName(QStringLiteral("email"));
    m_subject = new QLineEdit(card);
    m_subject->setObjectName(QStringLiteral("subject"));
    m_message = new QPlainTextEdit(card);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTabChangesFocus(true);
    m_message->setMinimumHeight(120);
    field(m_nameLabel, m_name);
    field(m_emailLabel, m_email);
    field(m_subjectLabel, m_subject);
    field(m_messageLabel, m_message);
    m_error = new QLabel(card);
    m_error->setObjectName(QStringLiteral("contactError"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);
    m_send = new QPushButton(card);
    m_send->setObjectName(QStringLiteral("sendMessage"));
    m_send->setProperty("role", QStringLiteral("primary"));
    m_send->setIcon(velmo::core::icon(QStringLiteral("send"), Qt::white));
    connect(m_send, &QPushButton::clicked, this, &ContactSupportView::send);
    layout->addSpacing(theme::SpaceSm);
    layout->addWidget(m_send, 0, Qt::AlignLeft);
    for (QLineEdit *edit : {m_name, m_email, m_subject})
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    outer->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch();
    setFocusProxy(m_name);

    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, &ContactSupportView::retranslate);
    retranslate();
}

void ContactSupportView::retranslate() {
    m_title->setText(t("Contact Support"));
    m_intro->setText(t("If you need assistance, please fill out the form below."));
    m_nameLabel->setText(t("Full Name"));
    m_name->setPlaceholderText(t("Enter your name"));
    m_emailLabel->setText(t("Email Address"));
    m_email->setPlaceholderText(t("Enter your email"));
    m_subjectLabel->setText(t("Subject"));
    m_subject->setPlaceholderText(t("Subject of your inquiry"));
    m_messageLabel->setText(t("Message"));
    m_message->setPlaceholderText(t("Write your message here..."));
    m_send->setText(t("Send Message"));
}

QUrl ContactSupportView::mailUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QString::fromLatin1(SupportAddress));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), m_subject->text().trimmed());
    query.addQueryItem(QStringLiteral("body"), m_message->toPlainText().trimmed() + QStringLiteral("\n\n") +
                                                   m_name->text().trimmed() + QStringLiteral(" <") +
                                                   m_email->text().trimmed() + QLatin1Char('>'));
    url.setQuery(query);
    return url;
}

void ContactSupportView::send() {
    static const QRegularExpression emailPattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    QString problem;
    QWidget *focus = nullptr;
    if (m_name->text().trimmed().isEmpty()) {
        problem = t("Full Name") + QStringLiteral(": ") + t("This field is required.");
        focus = m_name;
    } else if (!emailPattern.match(m_email->text().trimmed()).hasMatch()) {
        problem = t("Email Address") + QStringLiteral(": ") + t("Please enter a valid email address.");
        focus = m_email;
    } else if (m_subject->text().trimmed().isEmpty()) {
        problem = t("Subject") + QStringLiteral(": ") + t("This field is required.");
        focus = m_subject;
    } else if (m_message->toPlainText().trimmed().isEmpty()) {
        problem = t("Message") + QStringLiteral(": ") + t("This field is required.");
        focus = m_message;
    }
    m_error->setText(problem);
    m_error->setVisible(!problem.isEmpty());
    if (focus) {
        focus->setFocus();
        return;
    }
    const QUrl url = mailUrl();
    Q_EMIT mailRequested(url);
    // Offscreen (tests, screenshots) there is no mail program to open.
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && !QDesktopServices::openUrl(url)) {
        if (NotificationCenter *notices = NotificationCenter::instance())
            notices->error(t("No e-mail program could be opened. Please write to {{address}}.",
                             {{QStringLiteral("address"), QString::fromLatin1(SupportAddress)}}));
        return;
    }
    if (NotificationCenter *notices = NotificationCenter::instance())
        notices->info(t("Your e-mail program has opened with this message; send it from there."));
}

} // namespace velmo::core
