// The clipboard target: clipboard data read back as cells.

#include <algorithm>
#include <climits>

#include <QtCore/QMimeData>

#include "fuzztargets.h"
#include "rangevector.h"
#include "tablemodel.h"

namespace FuzzTargets {

namespace {

QString const kItemList = QStringLiteral("application/x-qabstractitemmodeldatalist");
QString const kCsv = QStringLiteral("text/csv");
QString const kPlain = QStringLiteral("text/plain");
QString const kPlainUtf8 = QStringLiteral("text/plain;charset=utf-8");
QString const kHtml = QStringLiteral("text/html");

} // namespace

// The first byte chooses the formats the data is offered in (an item-model
// list alone or beside a text, comma text, "Csv"-marked text, plain text of
// either type, plain text beside HTML); the rest is the data. The cells must
// be raw cells shifted to (0, 0), no more of them than the data could hold,
// and, from the texts, holding no more characters than the data.
QString clipboardCells(QByteArray const& input)
{
    unsigned const options = input.isEmpty() ? 0u : static_cast<unsigned char>(input[0]);
    QByteArray const data = input.mid(1, kMaxInput);
    QMimeData mime;
    bool fromList = false;
    switch (options & 7) {
    case 0:
        mime.setData(kItemList, data);
        fromList = true;
        break;
    case 1: // a list that gives nothing leaves the text to be read
        mime.setData(kItemList, data);
        mime.setData(kPlain, "x");
        fromList = true;
        break;
    case 2:
        mime.setData(kCsv, data);
        break;
    case 3:
        mime.setData(QStringLiteral("Csv"), QByteArray());
        mime.setData(kPlain, data);
        break;
    case 4:
        mime.setData(kPlain, data);
        break;
    case 5:
        mime.setData(kPlain, QByteArray());
        mime.setData(kPlainUtf8, data);
        break;
    case 6: // blank plain text: the HTML is read
        mime.setData(kPlain, QByteArray("\r\n\t\n").left(options >> 6));
        mime.setData(kHtml, data);
        break;
    default: {
        qsizetype const half = data.size() / 2;
        mime.setData(kPlain, data.left(half));
        mime.setData(kHtml, data.mid(half));
        break;
    }
    }

    RangeVector cells;
    TableModel::convertMimeToCellData(&mime, cells);
    if (qint64(cells.size()) > qint64(data.size()) + 1)
        return QStringLiteral("%1 cells from %2 bytes").arg(cells.size()).arg(data.size());
    int minRow = INT_MAX;
    int minCol = INT_MAX;
    qsizetype total = 0;
    for (Range const& cell : cells) {
        if (cell.type != RangeType::CELL || cell.index_type != RangeIndexType::RAW || cell.row < 0 || cell.col < 0)
            return QStringLiteral("a cell that is not a raw cell: (%1, %2)").arg(cell.row).arg(cell.col);
        minRow = std::min(minRow, cell.row);
        minCol = std::min(minCol, cell.col);
        if (!fromList)
            total += cell.value.typeId() == QMetaType::QByteArray ? cell.value.toByteArray().size()
                                                                  : cell.value.toString().size();
    }
    if (!cells.empty() && (minRow != 0 || minCol != 0))
        return QStringLiteral("the block starts at (%1, %2)").arg(minRow).arg(minCol);
    if (total > data.size())
        return QStringLiteral("%1 characters of cells from %2 bytes").arg(total).arg(data.size());
    return {};
}

} // namespace FuzzTargets
