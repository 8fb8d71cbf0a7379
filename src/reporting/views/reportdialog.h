#pragma once

#include "reporting/reportrequest.h"

#include <QDialog>
#include <QHash>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QPushButton;
class QWidget;

namespace velmo::reporting {

// The report dialog of a list: the period, the output format and the columns. It is opened with
// open() and tells how it closed through closedWith (success false on Cancel or Escape).
class ReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportDialog(const ReportDefinition &definition, QWidget *parent = nullptr);

    const ReportDefinition &definition() const { return m_definition; }
    // The choice as it stands now (success true): what "Generate Report" hands on.
    ReportDialogResult currentResult() const;

    QPushButton *periodButton(const QString &period) const { return m_periods.value(period); }
    QPushButton *formatButton(const QString &format) const { return m_formats.value(format); }
    QPushButton *fieldChip(const QString &key) const { return m_chips.value(key); }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QWidget *customRange() const { return m_range; }
    QPushButton *generateButton() const { return m_generate; }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *deselectAllButton() const { return m_deselectAll; }
    QLabel *countLabel() const { return m_count; }
    QString problemText() const;

public Q_SLOTS:
    void generate();
    void setAllFields(bool selected);

Q_SIGNALS:
    void closedWith(const velmo::reporting::ReportDialogResult &result);

protected:
    void done(int result) override;

private:
    QWidget *buildPeriod();
    QWidget *buildFormats();
    QWidget *buildFields();
    void syncFormats();
    void syncCount();
    void showProblem(const QString &text);

    ReportDefinition m_definition;
    QVector<ReportField> m_fields; // the offered fields with their current choice
    QString m_period = QStringLiteral("daily");
    QString m_format = QStringLiteral("pdf");
    QHash<QString, QPushButton *> m_periods;
    QHash<QString, QPushButton *> m_formats;
    QHash<QString, QLabel *> m_formatChecks;
    QHash<QString, QPushButton *> m_chips;
    QWidget *m_range = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_selectAll = nullptr;
    QPushButton *m_deselectAll = nullptr;
    QPushButton *m_generate = nullptr;
    bool m_accepted = false;
};

} // namespace velmo::reporting
