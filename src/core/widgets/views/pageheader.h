#pragma once

#include <QString>
#include <QVariantMap>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmo::widgets {

// One button of a page header. Texts are translation keys.
struct PageAction {
    QString caption;
    QString objectName;
    QString role;                          // a theme role: "primary", "danger", …; empty: plain
    QString shortcut;                      // "Alt+Z": the hint after the tool tip; the page binds the key
    QString toolTip;                       // empty: the caption
    QString format = QStringLiteral("%1"); // where the caption goes ("+ %1")
};

// The head of a page: a small area line ("STOCK HUB"), the title, a subtitle or breadcrumb line,
// and the page's action buttons on the right. Every text follows a language switch.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool upperEyebrow = true; // the area line in capitals
        int textSpacing = 2;      // between the lines on the left; -1: as far apart as the buttons
        Qt::Alignment actionAlignment = Qt::AlignBottom;
        bool wrapSubtitle = false;
    };

    explicit PageHeader(QWidget *parent = nullptr);
    PageHeader(const Options &options, QWidget *parent);

    void setEyebrow(const QString &key);
    void setTitle(const QString &key, const QVariantMap &params = {});
    // A title that is not a caption (a product's name): shown as it is.
    void setTitleText(const QString &text);
    void setSubtitle(const QString &key, const QVariantMap &params = {});
    // A subtitle that is not a caption (a record's description); empty hides the line.
    void setSubtitleText(const QString &text);

    // Adds a button after those already there; the page connects its click.
    QPushButton *addAction(const PageAction &action);
    // Adds any widget (a menu button, a spinner) to the row of actions.
    void addWidget(QWidget *widget);

    QLabel *eyebrow() const { return m_eyebrow; }
    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }
    // The column of texts on the left, for a line under the title (a number and its state chip).
    QVBoxLayout *texts() const { return m_texts; }

private:
    void applyHints();

    Options m_options;
    QHBoxLayout *m_row;
    QVBoxLayout *m_texts;
    QLabel *m_eyebrow;
    QLabel *m_title;
    QLabel *m_subtitle;
    QList<QPair<QPushButton *, PageAction>> m_actions;
};

} // namespace velmo::widgets
