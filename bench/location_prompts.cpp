// Times the live rectangle of "Select to Cell:" on a table of 1,000,000 rows
// with the main cell in row 1, for each keystroke of "r999999": the
// feedback slot that each edit of the prompt runs. Prints one line:
//   rows=… keystrokes=… max_ms=… mean_ms=… highlighted_ranges=…
// highlighted_ranges is the number of ranges the rectangle was handed over
// as (1: one block, whatever its cell count).
// usage: location_prompts

#include <algorithm>
#include <cstdio>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include "../tests/common/modeltestaccess.h"
#include "benchwindow.h"
#include "mainwindow.h"
#include "paneview.h"
#include "tabbar.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"

int main(int argc, char** argv)
{
    // Never the user's own application-data folder.
    QTemporaryDir home;
    Bench::usePrivateHome(home);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gridlark"));

    constexpr int rows = 1000000;
    auto* model = new TableModel(true);
    for (int row = 0; row < rows; ++row) {
        model->tableData.setValueRaw(row, 0, QStringLiteral("a"), false);
        model->tableData.setValueRaw(row, 1, QStringLiteral("b"), false);
    }
    model->enforceTableSize();
    MainWindow window;
    Bench::addTableToWindow(window, model);
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();

    Range main_cell(1, 0, RangeIndexType::MODEL);
    model->setSelection(main_cell);
    window.onSelectFromMainCellToPrompt();

    QString const answer = QStringLiteral("r999999");
    qint64 slowest_ns = 0;
    qint64 total_ns = 0;
    for (int i = 1; i <= answer.size(); ++i) {
        QElapsedTimer one;
        one.start();
        window.highlightFromMainCellToUserResponse(answer.left(i));
        qint64 const elapsed = one.nsecsElapsed();
        slowest_ns = std::max(slowest_ns, elapsed);
        total_ns += elapsed;
    }
    std::printf("rows=%d keystrokes=%lld max_ms=%.3f mean_ms=%.3f highlighted_ranges=%zu\n", rows,
                (long long)answer.size(), double(slowest_ns) / 1e6, double(total_ns) / 1e6 / double(answer.size()),
                access(*model).highlighted_ranges().size());
    return 0;
}
