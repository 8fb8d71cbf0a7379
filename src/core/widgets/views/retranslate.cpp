/*
 * Keeps translation keys as dynamic properties on widgets, so that their texts can be looked up
 * again when the language changes. The setters store a key and apply its translation at once.
 * plain() drops the text key, so later passes leave that text alone. retranslate() walks a widget
 * and every widget under it and applies each kept key again. follow() ties that walk to the
 * language service's change signal.
 */
#include "core/widgets/views/retranslate.h"

#include "core/i18n/languageservice.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace velmo::widgets::tr {

namespace {

// Dynamic property names. A property that was never set reads back as an invalid QVariant, and
// that is how each apply step tells that no key is kept.
constexpr const char *TextKey = "velmoTrText";
constexpr const char *TextParams = "velmoTrParams";
constexpr const char *TextFormat = "velmoTrFormat";
constexpr const char *TextUpper = "velmoTrUpper";
constexpr const char *PlaceholderKey = "velmoTrPlaceholder";
constexpr const char *ToolTipKey = "velmoTrToolTip";
constexpr const char *TitleKey = "velmoTrTitle";

// Order matters: translate with params, then upper-case, then wrap in the format, so the format's
// own text keeps its case. For example, with a key that translates to "Add", format "+ %1" and
// upper set, the widget shows "+ ADD". Only labels and buttons receive the text; other widgets
// keep the properties but nothing is shown.
void applyText(QWidget *widget) {
    const QVariant key = widget->property(TextKey);
    if (!key.isValid())
        return;
    QString shown = core::t(key.toString(), widget->property(TextParams).toMap());
    if (widget->property(TextUpper).toBool())
        shown = shown.toUpper();
    const QString format = widget->property(TextFormat).toString();
    // An empty format leaves the text bare, and every "%1" in the format is replaced, not only the
    // first.
    if (!format.isEmpty())
        shown = QString(format).replace(QLatin1String("%1"), shown);
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(shown);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(shown);
}

void applyAll(QWidget *widget) {
    applyText(widget);
    // A placeholder key is applied only when the widget is a QLineEdit.
    if (const QVariant key = widget->property(PlaceholderKey); key.isValid()) {
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setPlaceholderText(core::t(key.toString()));
    }
    if (const QVariant key = widget->property(ToolTipKey); key.isValid())
        widget->setToolTip(core::t(key.toString()));
    if (const QVariant key = widget->property(TitleKey); key.isValid())
        widget->setWindowTitle(core::t(key.toString()));
}

} // namespace

// All four properties are rewritten, so params, format or upper from an earlier call never carry
// over to the new key.
void text(QWidget *widget, const QString &key, const QVariantMap &params, const QString &format, bool upper) {
    widget->setProperty(TextKey, key);
    widget->setProperty(TextParams, params);
    widget->setProperty(TextFormat, format);
    widget->setProperty(TextUpper, upper);
    applyText(widget);
}

void plain(QWidget *widget, const QString &shown) {
    // An invalid QVariant makes applyText return early, so a later retranslate keeps `shown`.
    widget->setProperty(TextKey, QVariant());
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(shown);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(shown);
}

void placeholder(QLineEdit *edit, const QString &key) {
    edit->setProperty(PlaceholderKey, key);
    edit->setPlaceholderText(core::t(key));
}

void toolTip(QWidget *widget, const QString &key) {
    widget->setProperty(ToolTipKey, key);
    widget->setToolTip(core::t(key));
}

void windowTitle(QWidget *widget, const QString &key) {
    widget->setProperty(TitleKey, key);
    widget->setWindowTitle(core::t(key));
}

void retranslate(QWidget *root) {
    applyAll(root);
    // findChildren searches recursively by default, so grandchildren are covered too; a widget
    // moved out of root's tree is no longer reached.
    const QList<QWidget *> children = root->findChildren<QWidget *>();
    for (QWidget *child : children)
        applyAll(child);
}

void follow(QWidget *root, std::function<void()> also) {
    core::LanguageService *language = core::LanguageService::instance();
    // Without a language service nothing is connected, and the widget keeps its current texts.
    if (!language)
        return;
    // root is the connection's context, so the connection ends when root is destroyed and the
    // lambda never runs on a dead widget.
    QObject::connect(language, &core::LanguageService::languageChanged, root, [root, also = std::move(also)] {
        retranslate(root);
        if (also)
            also();
    });
}

} // namespace velmo::widgets::tr
