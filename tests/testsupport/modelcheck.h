#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>

namespace velmo::test {

// Watches `model` for as long as the model lives: every change it signals is checked for
// consistency (rows, columns, indexes, parents, data roles) and a broken one fails the running
// test. Returns the tester, owned by the model.
inline QAbstractItemModelTester *checkModel(QAbstractItemModel *model) {
    return new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

} // namespace velmo::test
