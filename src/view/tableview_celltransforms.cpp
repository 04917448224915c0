// The cell transforms: case changes, trimming, keeping a part of each cell,
// number and date texts. Each is one frame around one text function: the
// selection is copied, every covered cell's stored text is read into the
// copy before anything is written (so a cell that two ranges cover ends as
// f(old) once), the new texts go into the copy's write stores, and the copy
// moves into one SetModelDataCommand.

#include "tableview.h"

#include <functional>

#include "numbertext.h"
#include "rangestores.h"
#include "rewriterowscommand.h"
#include "setmodeldatacommand.h"
#include "tablemodel.h"
#include "textcase.h"

namespace {

using TextFunction = std::function<QString(QString const&)>;

// The upper or lower case of a cell of plain ASCII bytes, made from its bytes:
// what the text's own case change gives for such text, without decoding and
// encoding it. Any other cell is left to the text function.
CellRewrite::MakeBytes asciiCase(bool upper)
{
    return [upper](std::string_view in, std::string& out) {
        for (char const ch : in) {
            if (static_cast<unsigned char>(ch) >= 0x80)
                return false;
        }
        char const from = upper ? 'a' : 'A';
        std::size_t const start = out.size();
        out.append(in);
        for (std::size_t i = start; i < out.size(); ++i) {
            if (static_cast<unsigned char>(out[i] - from) < 26)
                out[i] = char(out[i] ^ 0x20);
        }
        return true;
    };
}

// keep_when_empty: an empty result means the text could not be read, and the
// cell keeps its text. Many cells, or the whole table, are rewritten row by
// row instead (TableView::rewriteManyCells), to the same texts; bytes, when
// given, makes the new bytes of a cell without its text where it can.
void transformSelection(TableView& view, TextFunction const& f, bool keep_when_empty, CellRewrite::MakeBytes bytes = {})
{
    TableModel* model = view.getModel();
    if (!model)
        return;
    // Many cells go row by row: a value per cell would cost many times the
    // cells' size.
    CellRewrite rewrite;
    rewrite.make = [&](std::int64_t, QString const& text) {
        const QString result = f(text);
        return (keep_when_empty && result.isEmpty()) ? text : result;
    };
    rewrite.makeBytes = std::move(bytes);
    if (view.rewriteManyCells(model->selection, rewrite, StoredTextCells::Reach::Displayed, true))
        return;
    view.runUnlessOutOfMemory(QStringLiteral("change these cells"), [&] {
        // Fewer cells than go row by row still hold a value or two each
        // until the step is built: weighed before any is read.
        TableView::weighCellStep(model->numSelectedCells(), TableView::kCellByCellEditBytes);
        RangeVector cells = model->selection;
        // The old values are read once, into the stores that undo writes
        // back; the command is told not to read them again.
        model->populateCellDataValues(cells, false, true);
        auto const map = [&](QVariant const& old) -> QVariant {
            const QString text = old.toString();
            const QString result = f(text);
            // An unchanged text shares the old one's storage.
            if ((keep_when_empty && result.isEmpty()) || result == text)
                return old;
            return result;
        };
        for (Range& range : cells)
            RangeStores::mapFirstStore(range, map);
        view.pushUndoCommand(new SetModelDataCommand(model, std::move(cells), true, false));
    });
}

} // namespace

void TableView::upperCase()
{
    transformSelection(
        *this, [](QString const& text) { return text.toUpper(); }, false, asciiCase(true));
}

void TableView::lowerCase()
{
    transformSelection(
        *this, [](QString const& text) { return text.toLower(); }, false, asciiCase(false));
}

void TableView::titleCase()
{
    transformSelection(*this, Utilities::convertToTitleCase, false);
}

void TableView::upperCamelCase()
{
    transformSelection(*this, Utilities::convertToUpperCamelCase, false);
}

void TableView::lowerCamelCase()
{
    transformSelection(*this, Utilities::convertToLowerCamelCase, false);
}

void TableView::upperSnakeCase()
{
    transformSelection(*this, Utilities::convertToUpperSnakeCase, false);
}

void TableView::lowerSnakeCase()
{
    transformSelection(*this, Utilities::convertToLowerSnakeCase, false);
}

void TableView::convertToAcronym()
{
    transformSelection(*this, Utilities::convertToAcronym, false);
}

void TableView::trimSelectedCells()
{
    transformSelection(
        *this, [](QString const& text) { return text.trimmed(); }, false);
}

void TableView::removeLeadingZeros()
{
    transformSelection(*this, Utilities::removeLeadingZeros, false);
}

void TableView::keepOnlyLeftPartOfCells(int n)
{
    transformSelection(
        *this, [n](QString const& text) { return Utilities::keepLeftPart(text, n); }, false);
}

void TableView::keepOnlyRightPartOfCells(int n)
{
    transformSelection(
        *this, [n](QString const& text) { return Utilities::keepRightPart(text, n); }, false);
}

void TableView::keepOnlyMiddlePartOfCells(int index, int count)
{
    transformSelection(
        *this, [index, count](QString const& text) { return Utilities::keepMiddlePart(text, index, count); }, false);
}

void TableView::setNumDigitsForZeroFill(int digits)
{
    transformSelection(
        *this, [digits](QString const& text) { return Utilities::zeroFillWholeNumbers(text, digits); }, false);
}

void TableView::setNumDecimals(int decimals)
{
    transformSelection(
        *this, [decimals](QString const& text) { return Utilities::setNumDecimals(text, decimals); }, false);
}

void TableView::convertNumberFormat(NumberFormatType from, NumberFormatType to)
{
    transformSelection(
        *this, [from, to](QString const& text) { return Utilities::convertNumberFormat(text, from, to); }, true);
}

void TableView::convertDateTimeFormat(DateTimeFormatType from, DateTimeFormatType to, QString custom_from,
                                      QString custom_to)
{
    transformSelection(
        *this,
        [&](QString const& text) { return Utilities::convertDateTimeFormat(text, from, to, custom_from, custom_to); },
        true);
}
