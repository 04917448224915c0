// What the view shows for a cell or a header: texts, fonts, colours, header
// numbers and the column labels of the header row.

#include "tablemodel.h"

#include <algorithm>
#include <climits>

#include <QtGui/QBrush>

#include "locations.h"

namespace {

// Longer texts are cut for display so that the view never lays out a huge cell.
constexpr int max_display_length = 4096;
// Three below the maximum, to leave room for the three dots: a text of 4097 characters becomes
// 4093 plus "...", exactly 4096, while one of 4096 is shown whole.
constexpr int cut_display_length = 4093;

// The user-space marker of a raw index that has none.
constexpr int no_user_index = INT_MIN;

QString cutForDisplay(QString text)
{
    if (text.size() > max_display_length) {
        text.truncate(cut_display_length);
        text += QStringLiteral("...");
    }
    return text;
}

// bands: 0 unbanded, 1 banded along rows or columns, 2 along both.
QColor bandedColor(int bands, QColor const& plain, QColor const& shade1, QColor const& shade2)
{
    switch (bands) {
    case 1:
        return shade1;
    case 2:
        return shade2;
    default:
        return plain;
    }
}

// The chosen colour with the main cell's colour laid over it at the theme's
// weight. An invalid colour has nothing to blend with, so the translucent
// colour stands alone.
QColor tinted(QColor const& chosen, QColor const& tint, float factor)
{
    if (!chosen.isValid())
        return tint;
    // Truncates towards zero: 200 under 100 at factor 0.25 gives 150 + 25 = 175. A factor outside
    // 0 to 1 can push a channel out of range, and the result is then an invalid colour rather than
    // a clamped one.
    auto channel = [factor](int under, int over) { return int(float(under) * (1.0f - factor) + float(over) * factor); };
    int const r = channel(chosen.red(), tint.red());
    int const g = channel(chosen.green(), tint.green());
    int const b = channel(chosen.blue(), tint.blue());
    auto out_of_range = [](int c) { return c < 0 || c > 255; };
    if (out_of_range(r) || out_of_range(g) || out_of_range(b))
        return QColor();
    return QColor(r, g, b);
}

bool isCorner(Range const& corner, int row, int col)
{
    return corner.row == row && corner.col == col;
}

// One coordinate other than -1 is enough, so a corner counts as unset only when both are -1.
bool isCornerSet(Range const& corner)
{
    return corner.row != -1 || corner.col != -1;
}

QString withSortArrow(QString const& number, SortData const& sort, int raw)
{
    // Compared by raw index, so the arrow stays with its line when concealed lines change the
    // model positions.
    if (raw != sort.index)
        return number;
    if (sort.type == SortType::ASCENDING)
        return number + QLatin1Char(' ') + QChar(0x2191);
    if (sort.type == SortType::DESCENDING)
        return number + QLatin1Char(' ') + QChar(0x2193);
    return number;
}

} // namespace

QVariant TableModel::data(QModelIndex const& index, int role) const
{
    // An index of another model, such as a proxy, would carry row and column numbers that mean
    // something else here.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0)
        return QVariant();
    int const row = index.row();
    int const col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // A worker job is moving the stored rows: nothing is read from them
        // until it ends and the view is refreshed.
        if (workerJobsReorderingRows.load() > 0)
            return QVariant();
        return cutForDisplay(shownValue(row, col).toString());
    case Qt::EditRole:
        if (workerJobsReorderingRows.load() > 0)
            return QVariant();
        // Not cut, unlike the display text: an editor fed the shortened form could write the dots
        // back into the cell.
        return shownValue(row, col);
    case Qt::FontRole:
        return isHeaderCell(row, col) ? headerFont : font;
    case Qt::ForegroundRole:
        if (cellInHighlightedRange(Range(row, col, RangeIndexType::MODEL)))
            return theme.highlightedCellTextColor;
        return QBrush(theme.textColor);
    case Qt::BackgroundRole:
        return backgroundColor(row, col);
    default:
        return QVariant();
    }
}

qsizetype TableModel::shownLengthAtLeast(int row, int col) const
{
    // Zero means that no length can be promised. A previewed replacement may be shorter than the
    // stored bytes, and ISO-2022-JP spends bytes on escape sequences that yield no characters.
    if (row < 0 || col < 0 || find_replace_query.preview_replace
        || tableData.getEncoding() == EncodingType::ISO_2022_JP)
        return 0;
    std::int64_t const bytes = tableData.storedBytesModel(row, col);
    if (bytes <= 0)
        return 0;
    // The display cuts a longer text to max_display_length characters.
    constexpr std::int64_t most_bytes_per_unit = 4;
    // A lower bound, rounded down: 10 bytes promise 2 characters, and 100000 bytes promise 25000,
    // which is capped at 4096.
    return qsizetype(std::min<std::int64_t>(bytes / most_bytes_per_unit, max_display_length));
}

QVariant TableModel::shownValue(int row, int col) const
{
    if (find_replace_query.preview_replace) {
        for (Range const& range : highlighted_ranges) {
            // The highlighted ranges hold raw indexes while row and col are model ones, so each
            // range is translated before it is compared.
            if (tableData.getModelFromRawRow(range.row, false, false) == row
                && tableData.getModelFromRawCol(range.col, false, false) == col) {
                if (range.value.isValid())
                    return range.value;
                // The first range on the cell decides; without a replacement value the stored text
                // is shown.
                break;
            }
        }
    }
    return tableData.getValueModel(row, col);
}

bool TableModel::isHeaderCell(int row, int col) const
{
    return (highlightHeaderRows && row < numVisibleHeaderRows) || (highlightHeaderColumns && col < numHeaderCols);
}

QColor TableModel::backgroundColor(int row, int col) const
{
    // Counts the shaded directions that meet in this cell. With both options on, row 3 column 5
    // gives 2, row 3 column 4 gives 1, and row 0 column 0 gives 0.
    int const bands = int(shadeEveryOtherRow && row % 2 == 1) + int(shadeEveryOtherColumn && col % 2 == 1);

    bool const on_main_line =
        (highlightMainCellRow && row == mainCell.row) || (highlightMainCellColumn && col == mainCell.col);
    bool const single_cell = selection.size() == 1 && selection.front().type == RangeType::CELL;
    // A press that has not left the main cell does not count as a drag, so the tint along its row
    // and column survives a plain click.
    bool const no_drag = !isCornerSet(pendingAnchorCorner)
        || (isCorner(pendingAnchorCorner, mainCell.row, mainCell.col)
            && (!isCornerSet(pendingMovingCorner) || isCorner(pendingMovingCorner, mainCell.row, mainCell.col)));
    bool const tint = on_main_line && single_cell && no_drag;

    // The order of the tests is the priority: main cell, selection, pending drag, and only then
    // highlight, header and plain colours. The early returns also keep the tint off the first
    // three.
    if (mainCell.type == RangeType::CELL && isCorner(mainCell, row, col))
        return theme.mainCellColor;
    if (isCellSelected(row, col))
        return theme.selectedCellColor;
    if (isCornerSet(pendingAnchorCorner)) {
        if (pendingAnchorCorner.has_main_cell && isCorner(pendingAnchorCorner, row, col))
            return theme.mainCellColor;
        if (isCornerSet(pendingMovingCorner)) {
            // The drag may run in either direction: from row 7 up to row 2 gives top 2 and bottom
            // 7. minmax returns references, which stay valid because they refer to members and not
            // to temporaries.
            auto const [top, bottom] = std::minmax(pendingAnchorCorner.row, pendingMovingCorner.row);
            auto const [left, right] = std::minmax(pendingAnchorCorner.col, pendingMovingCorner.col);
            if (top <= row && row <= bottom && left <= col && col <= right)
                return theme.selectedCellColor;
        } else if (isCorner(pendingAnchorCorner, row, col)) {
            return theme.selectedCellColor;
        }
    }

    QColor chosen;
    if (cellInHighlightedRange(Range(row, col, RangeIndexType::MODEL)))
        chosen = bandedColor(bands, theme.highlightedCellColor, theme.highlightedCellShade1Color,
                             theme.highlightedCellShade2Color);
    else if (isHeaderCell(row, col))
        chosen = bandedColor(bands, theme.headerCellColor, theme.headerCellShade1Color, theme.headerCellShade2Color);
    else
        chosen = bandedColor(bands, theme.cellColor, theme.cellShade1Color, theme.cellShade2Color);

    if (tint)
        return tinted(chosen, theme.translucentMainCellColor, theme.mainCellBlendFactor);
    return chosen;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Built from headerFontPointSize, so setFont and setTextSize do not affect it; they change the
    // fonts of the cells.
    if (role == Qt::FontRole)
        return QFont(QStringLiteral("Lucida Sans Unicode"), headerFontPointSize);
    if (role != Qt::DisplayRole)
        return QVariant();

    if (orientation == Qt::Vertical) {
        // Headers show raw positions, so concealed rows leave gaps in the numbering. With
        // firstRowIndex 1, raw row 4 is shown as 5 wherever it stands in the view.
        int const raw = tableData.getRawFromModelRow(section, false);
        int const number = raw == -1 ? no_user_index : raw + firstRowIndex;
        // The sort data are crossed: the row header takes col_sort_data, and the column header
        // below takes row_sort_data, since rows are sorted by a column and columns by a row.
        return withSortArrow(QString::number(number), col_sort_data, raw);
    }
    int const raw = tableData.getRawFromModelCol(section, false);
    QString text;
    if (representColumnsAsLetters)
        text = Utilities::convertNumberToLetters(raw);
    else
        text = QString::number(raw == -1 ? no_user_index : raw + firstColIndex);
    return withSortArrow(text, row_sort_data, raw);
}

void TableModel::setFont(QFont f)
{
    font = f;
    // The header font is derived afresh, so anything set on it separately is lost.
    headerFont = f;
    headerFont.setWeight(QFont::Bold);
}

void TableModel::setTextSize(int pixels)
{
    // In QFont a pixel size replaces a point size set earlier. Both fonts get the same size, so
    // header cells differ in weight only.
    font.setPixelSize(pixels);
    headerFont.setPixelSize(pixels);
}

int TableModel::columnLabelRow() const
{
    // The last visible header row carries the labels: with 3 of them it is model row 2, with none
    // it is row 0. A table too short for that row gives -1, which the callers below take as having
    // no labels.
    int const label_row = numVisibleHeaderRows > 0 ? numVisibleHeaderRows - 1 : 0;
    return rowCountModel() > label_row ? label_row : -1;
}

void TableModel::getAllColumnLabels(QList<QString>& labels) const
{
    int const label_row = columnLabelRow();
    if (label_row < 0)
        return;
    int const n = columnCountModel();
    // Labels are appended after whatever the list already holds, so the caller clears it if
    // needed.
    labels.reserve(labels.size() + n);
    for (int col = 0; col < n; ++col)
        labels.append(tableData.getValueModel(label_row, col).toString());
}

QList<QString> TableModel::getAllColumnLabels() const
{
    QList<QString> labels;
    getAllColumnLabels(labels);
    return labels;
}

void TableModel::getColumnLabels(QList<QString>& labels, std::vector<int> cols) const
{
    int const label_row = columnLabelRow();
    if (label_row < 0)
        return;
    labels.reserve(labels.size() + qsizetype(cols.size()));
    // Labels follow the order of cols, repeats included, and the columns must be model indexes.
    for (int col : cols)
        labels.append(tableData.getValueModel(label_row, col).toString());
}

QList<QString> TableModel::getColumnLabels(std::vector<int> cols) const
{
    QList<QString> labels;
    getColumnLabels(labels, std::move(cols));
    return labels;
}

void TableModel::getSelectedColumnLabels(QList<QString>& labels) const
{
    std::vector<int> cols;
    // Model indexes are requested because getColumnLabels reads the cells by model position.
    getOrderedSetOfSelectedCols(cols, RangeIndexType::MODEL, false);
    getColumnLabels(labels, std::move(cols));
}

void TableModel::getColumnLabel(QString& label, int col) const
{
    if (col < -1)
        return;
    int const label_row = columnLabelRow();
    if (label_row < 0)
        return;
    // Column -1 gives an empty label, but only once a label row exists. A column below -1 or a
    // missing label row leaves the caller's text untouched.
    label = col == -1 ? QString() : tableData.getValueModel(label_row, col).toString();
}
