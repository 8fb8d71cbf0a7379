/*
 * Builds a help center page and a contact-support form. HelpCenterView fills one vertical layout
 * with a heading, an optional update-check row and three tabs: questions with fold-out answers,
 * article cards with a detail panel, and keyboard references read from JSON resources. It rebuilds
 * all of this when the language changes, keeping the open tab and the chosen article.
 * ContactSupportView checks its four fields in order, turns them into a mailto URL, hands that URL
 * to the desktop and reports the outcome through NotificationCenter. ClickableBlock is the
 * wrapping, keyboard-usable control behind both the questions and the cards.
 */
#include "core/shell/views/helpviews.h"

#include "core/i18n/languageservice.h"
#include "core/notificationcenter.h"
#include "core/shell/routes.h"
#include "core/shell/views/icons.h"
#include "core/updatecommand.h"
#include "core/views/theme.h"

#include <QDesktopServices>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>

namespace velmo::core {

namespace {

// Source texts pass through t() only when the page is built, so a rebuild after a language change
// shows them translated; supportLink adds a button under the answer that leads to the contact
// page.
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

// A card's position in this array is its value in m_chosenCard and in the kbCard object names;
// icon is a name for the icon helper.
const Article kArticles[] = {
    {"Reset Password Guide", "Go to My Profile → Change Password.", "lock_reset"},
    {"Billing Setup", "To configure billing, go to Settings → Billing...", "receipt_long"},
    {"Pharmacy Settings Guide", "Pharmacy settings include stock, suppliers, etc.", "local_pharmacy"},
};

// The keys of one shipped keyboard reference, in the order the document lists them (a JSON object
// forgets its order, so the raw text gives it back).
QStringList keysInOrder(const QJsonObject &object, const QString &raw, qsizetype from) {
    // position() is where the quoted key first appears at or after from, or the end of the text
    // when absent, so unmatched keys sort last; the stable sort keeps the object's own sorted
    // order among equal positions. Example: text listing "F2" before "Ctrl+S" turns the keys()
    // order Ctrl+S, F2 into F2, Ctrl+S.
    QStringList keys = object.keys();
    auto position = [&raw, from](const QString &key) {
        const qsizetype at = raw.indexOf(QString(u'"' + key + u'"'), from);
        return at < 0 ? raw.size() : at;
    };
    std::stable_sort(keys.begin(), keys.end(),
                     [&position](const QString &a, const QString &b) { return position(a) < position(b); });
    return keys;
}

// A string value is one translated action; an array lists several, each translated and joined with
// "; ".
QString actionText(const QJsonValue &value) {
    if (!value.isArray())
        return t(value.toString());
    QStringList texts;
    for (const QJsonValue &item : value.toArray())
        texts << t(item.toString());
    return texts.join(QStringLiteral("; "));
}

// Key captions on the left, what they do on the right, two pairs to a line.
void addKeyRows(QVBoxLayout *layout, QWidget *parent, const QJsonObject &keys, const QString &raw,
                qsizetype from) {
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(theme::SpaceLg);
    grid->setVerticalSpacing(4);
    int index = 0;
    for (const QString &key : keysInOrder(keys, raw, from)) {
        auto *keyLabel = new QLabel(key, parent);
        keyLabel->setObjectName(QStringLiteral("shortcutKey"));
        keyLabel->setStyleSheet(QStringLiteral("font-family: monospace; font-weight: 600; color: %1;")
                                    .arg(theme::PrimaryDark.name()));
        auto *action = new QLabel(actionText(keys.value(key)), parent);
        action->setObjectName(QStringLiteral("shortcutAction"));
        action->setWordWrap(true);
        // Two pairs per row: entry 0 fills columns 0 and 1 of row 0, entry 1 fills columns 2 and 3
        // of row 0, and entry 2 starts row 1 at columns 0 and 1.
        grid->addWidget(keyLabel, index / 2, (index % 2) * 2, Qt::AlignTop);
        grid->addWidget(action, index / 2, (index % 2) * 2 + 1, Qt::AlignTop);
        ++index;
    }
    // Only the action columns stretch, so key captions keep their natural width while the actions
    // take the spare space and wrap.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
}

// Bold, wrapping heading for a key group or dialog; heading() below is the page title, styled
// through its role instead.
QLabel *groupHeading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    label->setWordWrap(true);
    return label;
}

// One shipped keyboard reference (/assets/<file>) as a card: its groups of keys, then its dialogs.
QWidget *shortcutReference(const QString &file, const QString &name, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("shortcutReference_") + name);
    card->setProperty("role", QStringLiteral("card"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(theme::SpaceLg, theme::SpaceLg, theme::SpaceLg, theme::SpaceLg);
    layout->setSpacing(theme::SpaceSm);
    // An unreadable resource gives empty text, which, like a broken file, a non-object root or an
    // empty object, yields an empty object, so each of these cases ends in the error label.
    QFile source(QStringLiteral(":/assets/") + file);
    const QString raw = source.open(QIODevice::ReadOnly) ? QString::fromUtf8(source.readAll()) : QString();
    const QJsonObject document = QJsonDocument::fromJson(raw.toUtf8()).object();
    if (document.isEmpty()) {
        auto *missing = new QLabel(t("The keyboard reference could not be read."), card);
        missing->setProperty("role", QStringLiteral("error"));
        layout->addWidget(missing);
        return card;
    }
    auto *title = new QLabel(t(document.value(QStringLiteral("module")).toString()), card);
    title->setProperty("role", QStringLiteral("subheading"));
    layout->addWidget(title);
    const QJsonObject groups = document.value(QStringLiteral("shortcuts")).toObject();
    // The groups come after the dialogs, which carry "shortcuts" of their own.
    const qsizetype groupsAt = raw.lastIndexOf(QStringLiteral("\"shortcuts\""));
    // Groups are ordered from groupsAt on, so a same-named key inside a dialog earlier in the text
    // does not decide their order.
    for (const QString &group : keysInOrder(groups, raw, groupsAt)) {
        layout->addSpacing(theme::SpaceSm);
        layout->addWidget(groupHeading(t(group), card));
        const QJsonValue keys = groups.value(group);
        // A group is either an array of free-text lines, shown as translated bullets, or an object
        // mapping key captions to actions, laid out in two-column rows.
        if (keys.isArray()) {
            for (const QJsonValue &line : keys.toArray()) {
                auto *item = new QLabel(QStringLiteral("• ") + t(line.toString()), card);
                item->setWordWrap(true);
                layout->addWidget(item);
            }
            continue;
        }
        // The key search starts at the group's own quoted name after groupsAt, so its keys are
        // placed by where they appear inside that group.
        addKeyRows(layout, card, keys.toObject(), raw, raw.indexOf(QString(u'"' + group + u'"'), groupsAt));
    }
    const QJsonArray modals = document.value(QStringLiteral("modals")).toArray();
    if (!modals.isEmpty()) {
        layout->addSpacing(theme::SpaceMd);
        auto *dialogs = new QLabel(t("Dialogs"), card);
        dialogs->setProperty("role", QStringLiteral("subheading"));
        layout->addWidget(dialogs);
    }
    // Each dialog is headed by its translated name, plus an em dash and its translated description
    // when it has one, and its keys are ordered from the first place its quoted name appears in
    // the text.
    for (const QJsonValue &value : modals) {
        const QJsonObject modal = value.toObject();
        const QString modalName = modal.value(QStringLiteral("name")).toString();
        QString heading = t(modalName);
        const QString description = modal.value(QStringLiteral("description")).toString();
        if (!description.isEmpty())
            heading += QStringLiteral(" — ") + t(description);
        layout->addSpacing(theme::SpaceSm);
        layout->addWidget(groupHeading(heading, card));
        addKeyRows(layout, card, modal.value(QStringLiteral("shortcuts")).toObject(), raw,
                   raw.indexOf(QString(u'"' + modalName + u'"')));
    }
    return card;
}

// A clickable block whose caption wraps (a push button would not, and would force the page wider
// than the window in Tamil at large font sizes). Enter or Space activates it from the keyboard.
class ClickableBlock : public QFrame {
public:
    // The role property picks the stylesheet rule, and WA_StyledBackground lets that rule paint
    // the frame. StrongFocus lets Tab and clicks focus it, so keyPressEvent receives Enter and
    // Space. Both labels pass mouse events through, so every click inside lands on the frame.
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

    // The icon is a square one text line plus six pixels high, so it follows the chosen font size:
    // a 17-pixel line gives a 23-pixel icon. Calling this again swaps the icon, as the FAQ does
    // when folding.
    void setIconName(const QString &name) {
        const int side = QFontMetrics(font()).height() + 6;
        m_icon->setPixmap(velmo::core::icon(name, theme::Primary).pixmap(side, side));
    }
    QString text() const { return m_text->text(); }
    // The callback run on activation; while it is unset, clicks are ignored and keys go on to
    // QFrame.
    std::function<void()> activated;

protected:
    // Acts only on a left-button release while the pointer is still inside, so pressing and then
    // dragging out cancels the activation.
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
        // Other keys, or these keys with no callback set, get QFrame's default handling.
        QFrame::keyPressEvent(event);
    }

private:
    QLabel *m_icon;
    QLabel *m_text;
};

// Page title with the "heading" role; it wraps so that long translations fit the width.
QLabel *heading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("heading"));
    label->setWordWrap(true);
    return label;
}

} // namespace

// The layout is created empty and looked up by build(), which fills it now and again on every
// language change.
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
    // Without an update command there is no row at all.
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
    // The button stays disabled from the click until the command answers, so it cannot be clicked
    // again while a check is pending.
    connect(button, &QPushButton::clicked, this, [button, status, command] {
        button->setEnabled(false);
        status->setText(t("Checking for updates..."));
        command->run();
    });
    // A total of 0 or less leaves the text as it is; otherwise 512 of 2048 shows 25. With status
    // as the context object, these handlers stop once a rebuild deletes the row.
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
    // This is the QVBoxLayout made in the constructor. The current tab is read before the old tab
    // widget goes away, so the rebuilt page reopens on it; the first build, with no tabs yet,
    // opens the first tab.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    const int tab = m_tabs ? m_tabs->currentIndex() : 0;
    // Every old item is detached now, but its widget is only scheduled for deletion, so the old
    // widgets live on until control returns to the event loop while the new ones are added.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    layout->setContentsMargins(theme::SpaceXl, theme::SpaceXl, theme::SpaceXl, theme::SpaceXl);
    layout->setSpacing(theme::SpaceLg);
    layout->addWidget(heading(t("Help Center"), this));
    addUpdateCheck(layout);

    // A new tab widget is made on each build, and m_tabs always points at the newest one.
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
        // Answers start folded, also after a rebuild, since their open state is not kept.
        answerBox->hide();
        // The callback holds a QPointer to the answer box, so it does nothing once the box is
        // gone; each activation flips the box and swaps the arrow icon to match.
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
    // Records the chosen card in m_chosenCard so it survives rebuilds; a negative card hides the
    // panel, and any other fills it with that article in the current language.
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
        // An ignored horizontal size hint plus equal column stretches split the row evenly between
        // the cards, however long their captions are; the captions wrap instead of widening the
        // page.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // show and index are captured by copy, so each card keeps its own number after the loop
        // moves on.
        card->activated = [show, index] { show(index); };
        cards->addWidget(card, 0, index);
        cards->setColumnStretch(index, 1);
        ++index;
    }
    kbLayout->addLayout(cards);
    kbLayout->addWidget(chosen);
    kbLayout->addStretch();
    // Restores the article chosen before the rebuild, or hides the panel while m_chosenCard is
    // negative.
    show(m_chosenCard);
    m_tabs->addTab(kbPage, t("Knowledge Base"));

    // The references are long: they scroll inside their tab instead of being squeezed into it.
    auto *keysScroll = new QScrollArea;
    keysScroll->setObjectName(QStringLiteral("keyboardReference"));
    // The page is resized to the viewport, so its labels wrap to the visible width.
    keysScroll->setWidgetResizable(true);
    keysScroll->setFrameShape(QFrame::NoFrame);
    auto *keysPage = new QWidget;
    auto *keysLayout = new QVBoxLayout(keysPage);
    keysLayout->setContentsMargins(0, theme::SpaceLg, 0, 0);
    keysLayout->setSpacing(theme::SpaceLg);
    keysLayout->addWidget(
        shortcutReference(QStringLiteral("dashboard-shortcuts.json"), QStringLiteral("dashboard"), keysPage));
    keysLayout->addWidget(
        shortcutReference(QStringLiteral("pos-shortcuts.json"), QStringLiteral("pos"), keysPage));
    keysLayout->addStretch();
    keysScroll->setWidget(keysPage);
    m_tabs->addTab(keysScroll, t("Keyboard Shortcuts"));
    // Reopens the tab saved at the start of the build; the tab widget then takes the layout's
    // stretch and fills the remaining height.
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
    // The form is capped at 720 pixels wide and kept centred at the top, with the stretch below it
    // taking the spare height.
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

    // Puts a caption above its input and makes the input the caption's buddy; the caption's text
    // is filled in later by retranslate().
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
    // Tab leaves the message box instead of typing a tab character, so keyboard order runs through
    // the whole form.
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
    // Enter in a single-line field moves focus to the next field rather than submitting the form.
    for (QLineEdit *edit : {m_name, m_email, m_subject})
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    outer->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch();
    setFocusProxy(m_name);

    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, &ContactSupportView::retranslate);
    // Called once here because every caption and placeholder starts out empty.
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

// The support address is the path of a mailto URL, and subject and body go in its query. The body
// is the trimmed message, a blank line, then the trimmed name followed by the trimmed e-mail in
// angle brackets.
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
    // The pattern needs text without @ or blanks before a single @, and after it text holding a
    // dot with something on both sides; a domain without a dot fails.
    static const QRegularExpression emailPattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    QString problem;
    QWidget *focus = nullptr;
    // Fields are checked top to bottom, and only the first problem is shown, prefixed with that
    // field's caption, with focus moved to its input.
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
    // mailRequested carries the URL and is emitted before any program is opened, also offscreen.
    Q_EMIT mailRequested(url);
    // Offscreen (tests, screenshots) there is no mail program to open.
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && !QDesktopServices::openUrl(url)) {
        // When no program opens, the error notice gives the support address to write to by hand,
        // and no success notice follows.
        if (NotificationCenter *notices = NotificationCenter::instance())
            notices->error(t("No e-mail program could be opened. Please write to {{address}}.",
                             {{QStringLiteral("address"), QString::fromLatin1(SupportAddress)}}));
        return;
    }
    if (NotificationCenter *notices = NotificationCenter::instance())
        notices->info(t("Your e-mail program has opened with this message; send it from there."));
}

} // namespace velmo::core
