#pragma once

#include <memory>

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtTest/QTest>

#include "../model/filledmodel.h"
#include "tabledelegate.h"
#include "tablemodel.h"
#include "tableview.h"
#include "testutil.h"

// Reaches TableView state that only later steps of a table's life set
// (loading, read-only switches), and its connection helper.
class ViewTestAccess {
public:
    static void setReadOnly(TableView& view, bool read_only) { view.read_only = read_only; }
    static void setCharWidthEstimate(TableView& view, int width) { view.average_char_width = width; }
    static int charWidthEstimate(TableView const& view) { return view.average_char_width; }
    static int boldCharWidthEstimate(TableView const& view) { return view.max_char_width; }
    static void setColAutoFitCount(TableView& view, int count) { view.col_auto_fit_count = count; }
    static int colAutoFitCount(TableView const& view) { return view.col_auto_fit_count; }
    // The row-fitting flag alone, without the pass its setter runs.
    static void setAutoFitRowFlag(TableView& view, bool fit) { view.auto_fit_row_height = fit; }
    // Header counts and freezing without the strips' own setup.
    static void setHeaderCounts(TableView& view, int rows, int cols)
    {
        view.num_header_rows = rows;
        view.num_header_cols = cols;
    }
    static void setFreezeHeaders(TableView& view, bool rows, bool cols)
    {
        view.freeze_header_rows = rows;
        view.freeze_header_cols = cols;
    }
    static int columnResetStart(TableView const& view) { return view.column_reset_start_column; }
    // The hidden measuring tables, which the view makes at its first fit.
    static void makeMeasuringTables(TableView& view) { view.ensureMeasuringTables(); }
    // Every later random-value fill of the view draws from this seed.
    static void setRandomSeed(TableView& view, std::uint32_t seed) { view.random_values.setFixedSeed(seed); }
    // From how many selected cells on the many-cell writers go the compact way.
    static void setManyCellsThreshold(TableView& view, std::int64_t cells) { view.many_cells_threshold = cells; }
    static void setCellsMovedAsRows(TableView& view, bool as_rows) { view.cells_moved_as_rows = as_rows; }
    // Past how many cells a sort of selected cells selects them in few ranges.
    static void setMostSortedCellsSelectedSingly(TableView& view, std::int64_t cells)
    {
        view.most_sorted_cells_selected_singly = cells;
    }
    static void wire(TableView& view, QObject* sender, char const* signal, QObject* receiver, char const* method)
    {
        view.wire(sender, signal, receiver, method);
    }
};

namespace ViewTestUtil {

// A main view over a rows x cols table of "r<row>c<col>" cells, built the way
// the main window builds one (model, then delegate), at a fixed size so that
// geometry does not depend on the platform. Not shown.
inline std::unique_ptr<TableView> makeView(int rows = 20, int cols = 6, QSize size = QSize(640, 480))
{
    auto view = std::make_unique<TableView>();
    view->resize(size);
    view->setModel(FilledModel::grid(rows, cols).release());
    view->setItemDelegate(new TableDelegate);
    return view;
}

// makeView, shown and exposed; null when the window never got exposed.
inline std::unique_ptr<TableView> shownView(int rows = 20, int cols = 6, QSize size = QSize(640, 480))
{
    auto view = makeView(rows, cols, size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

// A 3 x 3 view that holds the file name in dir ("a,b,c" over "1,2,3",
// written unless it exists); with an empty name an untitled one. Null when
// the file cannot be written.
inline std::unique_ptr<TableView> fileView(QString const& dir, QString const& name)
{
    auto view = makeView(3, 3);
    if (!name.isEmpty()) {
        const QString path = dir + QLatin1Char('/') + name;
        if (!QFile::exists(path) && !TestUtil::writeFile(path, "a,b,c\n1,2,3\n"))
            return nullptr;
        view->loadCSV(path, false);
    }
    return view;
}

// The bytes a save of the model to path writes, read back; a marker text
// when the save or the read fails.
inline QByteArray savedBytes(TableModel& model, QString const& path)
{
    if (!model.saveCSV(path, false, false))
        return QByteArrayLiteral("<save failed>");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<read failed>");
    return file.readAll();
}

} // namespace ViewTestUtil

// A shown view of `rows` × `cols` named `name`, its model as `model`; the
// test ends when the window never got exposed.
#define SHOWN_VIEW(name, rows, cols)                                                                                   \
    auto name = ViewTestUtil::shownView(rows, cols);                                                                   \
    QVERIFY(name);                                                                                                     \
    [[maybe_unused]] TableModel& model = *name->getModel()
