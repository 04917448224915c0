// The JSON import: a document becomes a table of one row per record.

#include <unordered_map>
#include <vector>

#include "conversion.h"
#include "conversion_p.h"
#include "jsoncontainer.h"
#include "jsonitem.h"
#include "memoryguard.h"
#include "tablemodel.h"

using namespace ConversionDetail;

namespace {

int jsonHexDigit(QChar c)
{
    ushort const u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The character that a backslash and this letter stand for ("n": a line
// feed), or 0 for a letter that makes no such escape.
char16_t singleCharacterEscape(char16_t letter)
{
    switch (letter) {
    case u'"':
    case u'\\':
    case u'/':
        return letter;
    case u'b':
        return u'\b';
    case u'f':
        return u'\f';
    case u'n':
        return u'\n';
    case u'r':
        return u'\r';
    case u't':
        return u'\t';
    default:
        return 0;
    }
}

// The four hex digits after "\u" at i, or -1.
int unicodeEscapeAt(QString const& text, qsizetype i)
{
    if (i + 6 > text.size() || text[i] != u'\\' || text[i + 1] != u'u')
        return -1;
    int value = 0;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        int const digit = jsonHexDigit(text[k]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The text of a JSON string with its escapes decoded; a pair of "\u"
// escapes for a surrogate pair becomes one character, a lone surrogate
// U+FFFD. An escape the grammar does not know stays as written.
QString decodeJsonString(QString const& raw)
{
    if (!raw.contains(u'\\'))
        return raw;
    QString out;
    out.reserve(raw.size());
    qsizetype i = 0;
    qsizetype const n = raw.size();
    while (i < n) {
        QChar const c = raw[i];
        if (c != u'\\' || i + 1 >= n) {
            out.append(c);
            ++i;
            continue;
        }
        QChar const e = raw[i + 1];
        if (char16_t const plain = singleCharacterEscape(e.unicode())) {
            out.append(QChar(plain));
            i += 2;
            continue;
        }
        switch (e.unicode()) {
        case 'u': {
            int const unit = unicodeEscapeAt(raw, i);
            if (unit < 0)
                break;
            if (QChar::isHighSurrogate(char32_t(unit))) {
                int const low = unicodeEscapeAt(raw, i + 6);
                if (low >= 0 && QChar::isLowSurrogate(char32_t(low))) {
                    out.append(QChar(char16_t(unit)));
                    out.append(QChar(char16_t(low)));
                    i += 12;
                    continue;
                }
                out.append(QChar::ReplacementCharacter);
            } else if (QChar::isLowSurrogate(char32_t(unit))) {
                out.append(QChar::ReplacementCharacter);
            } else {
                out.append(QChar(char16_t(unit)));
            }
            i += 6;
            continue;
        }
        default:
            break;
        }
        out.append(c);
        ++i;
    }
    return out;
}

// The text a cell receives from an item: strings decoded, numbers as
// written, true and false; empty for null, objects and arrays.
QString cellTextOfItem(JsonItem const* item)
{
    switch (item->type) {
    case JsonItem::STRING:
        return decodeJsonString(item->valueText());
    case JsonItem::NUMBER:
    case JsonItem::BOOL:
        return item->valueText();
    default:
        return {};
    }
}

bool isJsonContainer(JsonItem const* item)
{
    return item->type == JsonItem::OBJECT || item->type == JsonItem::ARRAY;
}

// The path of the base's descendant relative to the base.
QString pathBelow(QString const& path, QString const& base)
{
    if (base.isEmpty())
        return path;
    if (path.size() > base.size() && path.startsWith(base) && path[base.size()] == u'/')
        return path.mid(base.size() + 1);
    return path;
}

// Walks the items in document order and keeps, per depth, the path of the
// item last met there: absolute paths down to the record depth, paths
// relative to the record below it. Each item's own segment comes from its
// parent's kind and a child counter per depth, not from the item's cached
// path.
class JsonPathStack {
public:
    explicit JsonPathStack(int record_depth)
        : m_recordDepth(record_depth)
    {
    }

    // Takes the next item; its depth must be at most one more than the last.
    void enter(JsonItem const* item)
    {
        int const depth = item->indent;
        if (std::size_t(depth) + 2 > m_paths.size()) {
            m_paths.resize(std::size_t(depth) + 2);
            m_counters.resize(std::size_t(depth) + 2, 0);
        }
        m_counters[std::size_t(depth) + 1] = 0;
        QString segment;
        if (depth > 0) {
            int const position = m_counters[std::size_t(depth)]++;
            segment = item->parent && item->parent->type == JsonItem::OBJECT ? decodeJsonString(item->key())
                                                                             : QString::number(position);
        }
        QString& path = m_paths[std::size_t(depth)];
        if (depth == 0 || depth == m_recordDepth + 1) {
            path = segment;
        } else {
            QString const& above = m_paths[std::size_t(depth) - 1];
            path = above.isEmpty() ? segment : above + u'/' + segment;
        }
        m_depth = depth;
    }
    // The path of the item last entered: absolute at or above the record
    // depth, relative to its record below it.
    QString const& path() const { return m_paths[std::size_t(m_depth)]; }

private:
    int m_recordDepth;
    int m_depth = 0;
    std::vector<QString> m_paths;
    std::vector<int> m_counters;
};

} // namespace

ConversionResult Conversion::jsonToTable(NonTableFile const& source, QString const& path, ExtensionData const& params,
                                         bool preserve_structure, ConversionProgress const& progress) const
{
    std::int64_t const available = MemoryGuard::availableBytes();
    JsonContainer container(source.contents);
    qsizetype const text_size = source.contents.size();
    container.mayGrow = [available, text_size](qsizetype read, std::int64_t held) {
        return MemoryGuard::fits(projectedBytes(held, read, text_size), available);
    };
    bool const parsed = container.parse(-1);
    if (container.stoppedToFit())
        return ConversionResult::outOfMemory();
    if (!parsed) {
        DocumentLocation const where = container.failureLocation();
        if (container.failedTooDeep())
            return ConversionResult::failure(
                tr("The JSON document is nested too deeply at line %1, column %2: objects and arrays may be nested "
                   "at most %3 deep.")
                    .arg(where.line + 1)
                    .arg(where.column + 1)
                    .arg(JsonContainer::kMaxDepth));
        return ConversionResult::failure(tr("The JSON document has a syntax error at line %1, column %2.")
                                             .arg(where.line + 1)
                                             .arg(where.column + 1));
    }

    TableModel model(false);
    setUpImportModel(model, params);
    QList<JsonItem*> const& items = container.items;
    if (items.isEmpty())
        return saveImportModel(model, params, path);

    // Record depth: the smallest depth held by two items or more, else the
    // largest depth.
    std::vector<qint64> histogram;
    for (JsonItem const* item : items) {
        auto const depth = std::size_t(item->indent);
        if (depth >= histogram.size())
            histogram.resize(depth + 1, 0);
        ++histogram[depth];
    }
    int recordDepth = int(histogram.size()) - 1;
    for (std::size_t depth = 0; depth < histogram.size(); ++depth) {
        if (histogram[depth] >= 2) {
            recordDepth = int(depth);
            break;
        }
    }

    double const total = 2.0 * double(items.size());
    ProgressTicker ticker(progress, total);
    if (!ticker.report(0))
        return ConversionResult::cancel();
    QString const valueKey = QStringLiteral("value");

    // Discovery: the columns in the order their keys are first met.
    QString parentPath;
    bool parentFound = false;
    std::unordered_map<QString, int, QStringHasher> columns;
    std::vector<QString> keys;
    int const firstColumn = preserve_structure ? 1 : 0;
    qint64 records = 0;
    // The characters the cells will hold, for the weighing of the table.
    qint64 cell_chars = 0;
    auto registerKey = [&](QString const& key) {
        if (columns.try_emplace(key, firstColumn + int(keys.size())).second)
            keys.push_back(key);
    };
    {
        JsonPathStack paths(recordDepth);
        for (qsizetype i = 0; i < items.size(); ++i) {
            JsonItem const* item = items[i];
            if (!ticker.step(double(i)))
                return ConversionResult::cancel();
            int const depth = item->indent;
            paths.enter(item);
            if (depth < recordDepth) {
                if (!parentFound && depth == recordDepth - 1) {
                    parentPath = paths.path();
                    parentFound = true;
                }
                continue;
            }
            if (depth == recordDepth) {
                ++records;
                // A record that is a value of its own fills the column
                // "value".
                if (!isJsonContainer(item) && !item->valueText().isEmpty())
                    registerKey(valueKey);
            } else if (depth > recordDepth && !isJsonContainer(item) && !item->valueText().isEmpty()) {
                registerKey(paths.path());
            }
            if (depth >= recordDepth && !isJsonContainer(item))
                cell_chars += item->valueText().size();
        }
    }

    // Size: the header row and one row per record; column 0 holds each
    // record's path with preserve structure. The tree stays while the table
    // is filled.
    qint64 const columnCount = firstColumn + qint64(keys.size());
    // With preserve structure, each record's place: its index, mostly.
    if (preserve_structure)
        cell_chars += records * 8;
    if (!MemoryGuard::fits(container.heldBytes() + importTableBytes(1 + records, columnCount, cell_chars), available))
        return ConversionResult::outOfMemory();
    model.suppressLayoutSignals = true;
    bool sized = model.insertRows(0, int(1 + records)) && model.insertColumns(0, firstColumn + int(keys.size()));
    if (preserve_structure)
        model.setDataDirectly(model.index(0, 0), parentPath + u'/');
    for (std::size_t k = 0; k < keys.size(); ++k)
        model.setDataDirectly(model.index(0, firstColumn + int(k)), keys[k]);

    // Fill.
    {
        JsonPathStack paths(recordDepth);
        int row = 0;
        for (qsizetype i = 0; i < items.size() && sized; ++i) {
            JsonItem const* item = items[i];
            if (!ticker.step(double(items.size() + i))) {
                model.suppressLayoutSignals = false;
                return ConversionResult::cancel();
            }
            int const depth = item->indent;
            paths.enter(item);
            if (depth == recordDepth) {
                ++row;
                if (preserve_structure)
                    model.setDataDirectly(model.index(row, 0), pathBelow(paths.path(), parentPath));
                if (!isJsonContainer(item)) {
                    QString const text = cellTextOfItem(item);
                    if (!text.isEmpty())
                        model.setDataDirectly(model.index(row, columns.at(valueKey)), text);
                }
            } else if (depth > recordDepth && row > 0 && !isJsonContainer(item)) {
                QString const text = cellTextOfItem(item);
                if (text.isEmpty())
                    continue;
                auto const found = columns.find(paths.path());
                if (found != columns.end())
                    model.setDataDirectly(model.index(row, found->second), text);
            }
        }
    }
    model.suppressLayoutSignals = false;
    emit model.layoutChanged();
    if (!sized)
        return ConversionResult::failure(tr("The table could not hold the document."));
    return saveImportModel(model, params, path);
}
