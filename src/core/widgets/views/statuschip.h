#pragma once

#include <QLabel>

namespace velmo::widgets {

// A small coloured pill telling a record's state. Its colour comes from the module's status table
// (core/widgets/statustones.h), so "Paid" has one colour wherever sales shows it.
class StatusChip : public QLabel {
    Q_OBJECT
public:
    // `table` names the module's status table ("sales.invoice").
    explicit StatusChip(const QString &table, QWidget *parent = nullptr);

    // Shows `status`: coloured by the table, captioned by `captionKey` (a translation key; empty:
    // the status itself), following the language.
    void setStatus(const QString &status, const QString &captionKey = {});
    QString status() const { return m_status; }
    QString tone() const { return m_tone; }

private:
    QString m_table;
    QString m_status;
    QString m_tone;
};

} // namespace velmo::widgets
