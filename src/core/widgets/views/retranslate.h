#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class QLineEdit;
class QWidget;

// Texts that follow the language: a widget keeps the translation key of what it shows, and a
// language switch looks every kept key up again, so an open screen changes at once.
namespace velmo::widgets::tr {

// Shows t(key, params) on a label or button now and after every switch. `format` places the text
// ("+ %1"); `upper` shows it in capitals.
void text(QWidget *widget, const QString &key, const QVariantMap &params = {},
          const QString &format = QStringLiteral("%1"), bool upper = false);
// Shows `shown` as it is (a name from the server): a switch leaves it, and any key the widget kept
// before is dropped.
void plain(QWidget *widget, const QString &shown);
void placeholder(QLineEdit *edit, const QString &key);
void toolTip(QWidget *widget, const QString &key);
void windowTitle(QWidget *widget, const QString &key);

// Looks up again every kept text of `root` and the widgets under it.
void retranslate(QWidget *root);
// Calls retranslate(root), then `also`, after every language switch while `root` lives.
void follow(QWidget *root, std::function<void()> also = {});

} // namespace velmo::widgets::tr
