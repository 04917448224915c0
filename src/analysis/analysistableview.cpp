/*
 * Shows a model read-only and copies its display texts to the clipboard. Both constructors end in
 * setup(), which makes the actions, the context menu connection and the bar delegate that the
 * colour accessors read and write without a check. Both copy methods fill one CopyTexts while they
 * walk the cells and hand it to the clipboard at the end. The size fitting measures the sections
 * of the model set by then, so showPanelGrid() has to come before fitSizeToContents().
 */
#include "analysistableview.h"

#include <algorithm>
#include <utility>

#include <QtCore/QMimeData>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>

#include "cellbytes.h"
#include "percentbardelegate.h"

namespace {

// The comma form (CSV cells) and the tab form (texts as they are), built
// side by side.
struct CopyTexts {
    QString csv;
    QString tabbed;

    void separators(int count)
    {
        for (int i = 0; i < count; ++i) {
            csv += QLatin1Char(',');
            tabbed += QLatin1Char('\t');
        }
    }
    void lineFeed()
    {
        csv += QLatin1Char('\n');
        tabbed += QLatin1Char('\n');
    }
    void cell(QString const& text)
    {
        // An empty text skips the CSV conversion and adds nothing; its place shows only through
        // the separators that the caller writes around it.
        if (text.isEmpty())
            return;
        csv += Utilities::convertStringToCsvCell(text);
        tabbed += text;
    }
    void toClipboard() const
    {
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/csv"), csv.toUtf8());
        mime->setText(tabbed);
        QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    }
};

} // namespace

AnalysisTableView::AnalysisTableView(QWidget* parent)
    : QTableView(parent)
{
    setup();
}

AnalysisTableView::AnalysisTableView(bool resize_to_contents, bool ignore_wheel, QWidget* parent)
    : QTableView(parent)
    , resize_to_contents(resize_to_contents)
    , ignore_wheel(ignore_wheel)
{
    setup();
}

void AnalysisTableView::setup()
{
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    horizontalHeader()->setMaximumSectionSize(800);
    // The member initialisers run before a constructor's body, so the flag already holds the
    // argument, or true from the one-argument constructor.
    if (resize_to_contents)
        horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(onCustomContextMenu(QPoint)));

    copy_action = new QAction(QStringLiteral("Copy"), this);
    select_all_action = new QAction(QStringLiteral("Select All"), this);
    addAction(copy_action);
    addAction(select_all_action);
    connect(copy_action, SIGNAL(triggered()), this, SLOT(onCopy()));
    connect(select_all_action, SIGNAL(triggered()), this, SLOT(onSelectAll()));

    // setItemDelegate() takes no ownership; the view as parent is what deletes the delegate.
    bar_delegate = new PercentBarDelegate(this);
    setItemDelegate(bar_delegate);
}

void AnalysisTableView::onCopy()
{
    copySelectedCellsToClipboard();
}

void AnalysisTableView::onSelectAll()
{
    selectAll();
}

void AnalysisTableView::copyTableToClipboard(bool with_row_labels)
{
    CopyTexts texts;
    QAbstractItemModel* grid = model();
    // Without a model, or with an empty one, the loops do nothing and the clipboard still receives
    // two empty texts.
    int const rows = grid ? grid->rowCount() : 0;
    int const columns = grid ? grid->columnCount() : 0;
    for (int row = 0; row < rows; ++row) {
        if (with_row_labels) {
            const QString label = grid->headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
            // The label's separator is written here because the loop below puts separators only
            // between cells. Row "r" with cells 1 and 2 becomes "r,1,2".
            texts.csv += Utilities::convertStringToCsvCell(label) + QLatin1Char(',');
            texts.tabbed += label + QLatin1Char('\t');
        }
        for (int column = 0; column < columns; ++column) {
            texts.cell(grid->index(row, column).data(Qt::DisplayRole).toString());
            if (column + 1 < columns)
                texts.separators(1);
        }
        if (row + 1 < rows)
            texts.lineFeed();
    }
    texts.toClipboard();
}

void AnalysisTableView::copySelectedCellsToClipboard()
{
    if (!selectionModel())
        return;
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    if (indexes.isEmpty())
        return;

    std::vector<std::pair<int, int>> cells;
    cells.reserve(std::size_t(indexes.size()));
    int first_column = indexes.front().column();
    int last_column = first_column;
    for (QModelIndex const& index : indexes) {
        cells.emplace_back(index.row(), index.column());
        first_column = std::min(first_column, index.column());
        last_column = std::max(last_column, index.column());
    }
    // By row, then by column. A cell listed twice (overlapping selection
    // ranges) is copied once.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());

    CopyTexts texts;
    QAbstractItemModel* grid = model();
    int previous_row = cells.front().first;
    // Starting at the leftmost selected column turns a gap before the first row's first cell into
    // separators.
    int previous_column = first_column;
    // Selected cells a at (0,1), b at (0,2) and c at (2,3) span columns 1 to 3. After b, row 0 is
    // padded with 3 - 2 = 1 separator, the skipped row 1 gets 3 - 1 = 2, and c is preceded by 3 -
    // 1 = 2, which gives "a,b,", ",," and ",,c".
    for (auto const& [row, column] : cells) {
        if (row != previous_row) {
            texts.separators(last_column - previous_column);
            texts.lineFeed();
            for (int between = previous_row + 1; between < row; ++between) {
                texts.separators(last_column - first_column);
                texts.lineFeed();
            }
            previous_column = first_column;
        }
        texts.separators(column - previous_column);
        texts.cell(grid->index(row, column).data(Qt::DisplayRole).toString());
        previous_row = row;
        previous_column = column;
    }
    texts.toClipboard();
}

std::vector<int> AnalysisTableView::getSelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    for (QModelIndex const& index : indexes) {
        // Indexes in rows 3, 3, 5, 3 give 3, 5, 3, so a caller that needs distinct rows must still
        // remove repeats.
        if (rows.empty() || rows.back() != index.row())
            rows.push_back(index.row());
    }
    return rows;
}

void AnalysisTableView::resizeColumnsToContentsMod(float factor)
{
    if (!model())
        return;
    int const columns = model()->columnCount();
    // Only the cells' hints count here, not the header's, and the product is cut to whole pixels:
    // a hint of 85 with factor 1.5 gives 127.
    for (int column = 0; column < columns; ++column)
        setColumnWidth(column, static_cast<int>(float(sizeHintForColumn(column)) * factor));
}

void AnalysisTableView::letParentControlContextMenu()
{
    // This policy makes Qt hand the context menu event on to the parent widget.
    setContextMenuPolicy(Qt::NoContextMenu);
    disconnect(this, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(onCustomContextMenu(QPoint)));
}

QColor AnalysisTableView::percentBarColor() const
{
    return bar_delegate->bar_color;
}

QColor AnalysisTableView::percentBackgroundColor() const
{
    return bar_delegate->background_color;
}

void AnalysisTableView::setPercentBarColor(QColor const& color)
{
    // Setting the same colour again emits no change signal.
    if (bar_delegate->bar_color == color)
        return;
    bar_delegate->bar_color = color;
    emit percentBarColorChanged();
}

void AnalysisTableView::setPercentBackgroundColor(QColor const& color)
{
    if (bar_delegate->background_color == color)
        return;
    bar_delegate->background_color = color;
    emit percentBackgroundColorChanged();
}

void AnalysisTableView::onCustomContextMenu(QPoint const& pos)
{
    // The actions belong to the view, so they outlive this menu, which goes when exec() returns
    // after the choice.
    QMenu menu(this);
    menu.addAction(copy_action);
    menu.addAction(select_all_action);
    menu.exec(viewport()->mapToGlobal(pos));
}

void AnalysisTableView::mousePressEvent(QMouseEvent* event)
{
    // The comparison is exact, so Ctrl with Shift also emits. The signal goes out before the base
    // class changes this view's own selection.
    if (event->modifiers() != Qt::ControlModifier)
        emit clearHeaderSelectionSignal();
    QTableView::mousePressEvent(event);
}

void AnalysisTableView::wheelEvent(QWheelEvent* event)
{
    if (ignore_wheel) {
        // An ignored wheel event travels on to the parent widget.
        event->ignore();
        return;
    }
    QTableView::wheelEvent(event);
}

void AnalysisTableView::showPanelGrid(QAbstractItemModel* model)
{
    setModel(model);
    setFocusPolicy(Qt::NoFocus);
    // Replaces the ResizeToContents mode that setup() may have set. Fixed sections can't be
    // dragged by the user, but code can still resize them.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void AnalysisTableView::fitSizeToContents()
{
    resizeColumnsToContents();
    QHeaderView* top = horizontalHeader();
    QHeaderView* side = verticalHeader();
    int const rows = model() ? model()->rowCount() : 0;
    int const columns = model() ? model()->columnCount() : 0;
    // The headers' own sizes are only laid out once the view is shown, so
    // their size hints stand in for them.
    int const top_height = top->isHidden() ? 0 : std::max(top->height(), top->sizeHint().height());
    int const side_width = side->isHidden() ? 0 : std::max(side->width(), side->sizeHint().width());

    // The end of the last section gives the extent of all, as long as the sections stand in their
    // logical order. Eight rows of 20 pixels give 140 + 20 + 1 = 161; with a 25 pixel header the
    // height is 25 + 161 + 9 = 195.
    int const rows_height = rows > 0 ? side->sectionPosition(rows - 1) + side->sectionSize(rows - 1) + 1 : 0;
    int const height = top_height + rows_height + 9;
    int width = side_width + (columns > 0 ? top->sectionPosition(columns - 1) + top->sectionSize(columns - 1) + 1 : 0);
    if (columns == 0)
        width += 1;

    // A layout may narrow the view down to its row labels but not widen it past its last column,
    // while the height can't change until the next fit.
    setMinimumWidth(side_width);
    setMaximumWidth(width);
    setFixedHeight(height);
    resize(width, height);
}
