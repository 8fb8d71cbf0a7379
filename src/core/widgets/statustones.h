#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The colour of a state, by table: each module registers its states once ("Paid" -> success,
// "Expired" -> danger) and every chip of that module reads the same table, so one state has one
// colour on every screen.
namespace velmo::widgets::statustones {

// A tone is a name of the shared palette: success, warning, info, danger, primary or secondary.
using Tones = QList<QPair<QString, QString>>;

// Adds `tones` to `table` (a module's name with a subject, "sales.invoice"); states compare
// case-insensitively and "_default" answers a state the table does not know. Registering a state
// again replaces its tone.
void add(const QString &table, const Tones &tones);

// The tone of `status` in `table`; the table's "_default", else "secondary".
QString tone(const QString &table, const QString &status);

} // namespace velmo::widgets::statustones
