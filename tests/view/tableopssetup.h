#pragma once

#include <vector>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtTest/QTest>

#include "tableopsfixture.h"

// Prepares a fixture's table before an operation is checked, from a short
// text of steps separated by ";":
//   headerRows:n  headerCols:n     header lines
//   hideRows:a+b  hideCols:a+b     raw lines hidden straight in the model
//   filter:c=text                  raw column c must pass text
// Steps go straight to the model and the view, with no undo step.
namespace TableOpsSetup {

inline std::vector<int> numbers(QString const& list)
{
    std::vector<int> out;
    for (QString const& n : list.split(QLatin1Char('+'), Qt::SkipEmptyParts))
        out.push_back(n.toInt());
    return out;
}

// False, with the test failed, for a step it does not know.
inline bool apply(TableOpsFixture& fx, QString const& setup)
{
    for (QString const& step : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (name == QLatin1String("headerRows")) {
            fx.view().setNumberOfHeaderRows(arg.toInt(), false);
        } else if (name == QLatin1String("headerCols")) {
            fx.view().setNumberOfHeaderColumns(arg.toInt(), false);
        } else if (name == QLatin1String("hideRows")) {
            fx.model().setAndApplyHiddenRowsList(numbers(arg));
        } else if (name == QLatin1String("hideCols")) {
            fx.model().setAndApplyHiddenColsList(numbers(arg));
        } else if (name == QLatin1String("filter")) {
            fx.filterColumn(arg.section(QLatin1Char('='), 0, 0).toInt(), arg.section(QLatin1Char('='), 1));
        } else {
            QTest::qFail(qPrintable(QStringLiteral("unknown setup step ") + step), __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

// A list of numbers as the tests write them: "1 4 7".
inline QString format(std::vector<int> const& list)
{
    QStringList out;
    for (int n : list)
        out << QString::number(n);
    return out.join(QLatin1Char(' '));
}

} // namespace TableOpsSetup
