#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace velmo::core {

// An icon from the embedded Material Icons font, by its name ("inventory_2", "notifications").
// It is drawn at whatever size the widget asks for, in `color` (and muted when disabled). Every
// view takes its icons from here, so the product keeps one consistent set.
QIcon icon(const QString &name, const QColor &color = QColor());

// The font's character for a name, or an empty string when the name is unknown.
QString iconGlyph(const QString &name);
// The icon font's family ("Material Icons"); loads the embedded font on first use.
QString iconFontFamily();

} // namespace velmo::core
