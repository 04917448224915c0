// Reading the cells of a ReadOnlyDataContainer from its file, view orders and
// saving.

#include "readonlydatacontainer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include "cellquoting.h"
#include "fieldscanner.h"
#include "legacycharset.h"

namespace {

// Strips for runs of wanted cells grow to about this many bytes, so that a
// whole column is read in large sequential pieces instead of one small read
// per cell.
constexpr qint64 kWindowBytes = 1024 * 1024;
constexpr std::size_t kWriteBlock = 4 * 1024 * 1024;
// Cells read at a time by a save or a column read.
constexpr std::size_t kBatchCells = 1 << 16;

} // namespace

// Copies the text of the wanted fields out of a strip as the scanner passes
// them, and stops after the last one.
class StripSink {
public:
    StripSink(char const* strip, std::size_t stripBytes, qint64 base, int width, std::pair<int, int> const* wanted,
              std::size_t count, std::vector<char>* results)
        : m_strip(strip)
        , m_stripBytes(stripBytes)
        , m_base(base)
        , m_width(width)
        , m_wanted(wanted)
        , m_count(count)
        , m_results(results)
    {
    }

    bool rowStart(qint64) { return true; }

    void fieldStart(int row, int col, qint64 pos)
    {
        if (m_cursor < m_count && m_wanted[m_cursor] == std::make_pair(row, col))
            m_start = pos;
    }

    bool fieldEnd(int row, int col, qint64 end)
    {
        if (m_cursor < m_count && m_wanted[m_cursor] == std::make_pair(row, col)) {
            // The last unit of a file may be cut short.
            std::size_t const first = std::size_t((m_start - m_base) * m_width);
            std::size_t const last = std::min(std::size_t((end - m_base) * m_width), m_stripBytes);
            m_results[m_cursor].assign(m_strip + first, m_strip + std::max(first, last));
            ++m_cursor;
        }
        return m_cursor < m_count;
    }

    bool rowEnd(int row, int, qint64)
    {
        // Wanted cells beyond the row's last field are missing cells: empty.
        while (m_cursor < m_count && m_wanted[m_cursor].first <= row)
            m_results[m_cursor++].clear();
        return m_cursor < m_count;
    }

private:
    char const* m_strip;
    std::size_t m_stripBytes;
    qint64 m_base;
    qint64 m_width;
    std::pair<int, int> const* m_wanted;
    std::size_t m_count;
    std::vector<char>* m_results;
    std::size_t m_cursor = 0;
    qint64 m_start = 0;
};

namespace {

// partialUnit: at the end of the file, part of a code unit follows the units.
template <typename Unit>
void scanUnits(FieldScanKeys const& keys, std::vector<char> const& strip, qint64 units, bool toEnd, bool partialUnit,
               CheckpointIndex::Checkpoint const& from, StripSink& sink)
{
    FieldScanner<Unit, StripSink> scanner(keys, sink);
    scanner.startAtField(from.row, from.col);
    if (scanner.run(strip.data(), std::size_t(units), std::size_t(units), from.offset) < 0 || !toEnd)
        return;
    if (partialUnit)
        scanner.finishAfterPartialUnit(from.offset + units);
    else
        scanner.finish(from.offset + units);
}

} // namespace

void ReadOnlyDataContainer::readRawCells(std::vector<std::pair<int, int>> const& wanted,
                                         std::vector<std::vector<char>>& results) const
{
    if (wanted.empty() || m_index.empty() || !m_file || !m_file->isOpen() || fileChangedSinceIndexed())
        return;
    int const width = numBytesPerChar;
    qint64 const fileUnits = m_fileSize / width;
    qint64 const partialBytes = m_fileSize % width;
    FieldScanKeys const keys = scanKeys(grammar());
    std::vector<char> strip;
    std::size_t const n = wanted.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t const k = m_index.lastAtOrBefore(wanted[i].first, wanted[i].second);
        if (k == CheckpointIndex::npos) {
            ++i;
            continue;
        }
        PointerStruct const from = m_index.at(k);
        std::size_t endK = k + 1;
        std::size_t j = i + 1;
        if (j < n) {
            // Take the following wanted cells that lie within a window's
            // reach, then end the strip right after the last of them.
            std::size_t const limitK =
                std::max(k + 1, m_index.firstAtOrAfterOffset(from.offset + kWindowBytes / width));
            if (limitK < m_index.size()) {
                PointerStruct const limit = m_index.at(limitK);
                while (j < n && wanted[j] < std::make_pair(limit.row, limit.col))
                    ++j;
            } else {
                j = n;
            }
            if (j > i + 1)
                endK = m_index.lastAtOrBefore(wanted[j - 1].first, wanted[j - 1].second) + 1;
        }
        bool const toEnd = endK >= m_index.size();
        qint64 const endUnit = toEnd ? fileUnits : m_index.at(endK).offset;
        qint64 const units = std::max<qint64>(0, endUnit - from.offset);
        // A file of an odd length ends in part of a code unit, which belongs
        // to the last cell.
        qint64 const tail = toEnd ? partialBytes : 0;
        strip.resize(std::size_t(units * width + tail));
        qint64 const gotBytes = readAt(strip.data(), from.offset * width, units * width + tail);
        qint64 const got = std::min(gotBytes / width, units);
        StripSink sink(strip.data(), std::size_t(std::max<qint64>(0, gotBytes)), from.offset, width, wanted.data() + i,
                       j - i, results.data() + i);
        // A strip cut short by a file that shrank is scanned only as far as
        // it was read, and its last field is not taken as whole.
        bool const whole = gotBytes == units * width + tail;
        bool const partial = tail > 0;
        switch (width) {
        case 2:
            scanUnits<std::uint16_t>(keys, strip, got, toEnd && whole, partial, from, sink);
            break;
        case 4:
            scanUnits<std::uint32_t>(keys, strip, got, toEnd && whole, partial, from, sink);
            break;
        default:
            scanUnits<std::uint8_t>(keys, strip, got, toEnd && whole, partial, from, sink);
            break;
        }
        i = j;
    }
}

// Hands the values of the fields of rows first to last to a visitor as the
// scanner passes them, and stops after the last row's end.
class OrderedCellSink {
public:
    OrderedCellSink(ReadOnlyDataContainer const& c, int first, int last, ReadOnlyDataContainer::CellVisitor& visitor)
        : m_container(c)
        , m_width(c.numBytesPerChar)
        , m_quote(c.quoteBytes())
        , m_first(first)
        , m_last(last)
        , m_visitor(visitor)
    {
    }

    void setStrip(char const* strip, qint64 base)
    {
        m_strip = strip;
        m_base = base;
    }

    bool rowStart(qint64) { return true; }

    void fieldStart(int, int, qint64 pos) { m_start = pos; }

    bool fieldEnd(int row, int col, qint64 end)
    {
        if (row < m_first)
            return true;
        char const* from = m_strip + (m_start - m_base) * m_width;
        std::size_t const size = std::size_t((end - m_start) * m_width);
        std::string_view value(from, size);
        // Only a field that opens with a quote reads as other bytes than it
        // holds; the others are taken where they lie.
        if (size >= m_quote.size() && from[0] == m_quote[0] && std::memcmp(from, m_quote.data(), m_quote.size()) == 0) {
            m_scratch = m_container.valueOf(std::vector<char>(from, from + size));
            value = std::string_view(m_scratch.data(), m_scratch.size());
        }
        if (m_visitor.cell(row, col, value))
            return true;
        m_stopped = true;
        return false;
    }

    bool rowEnd(int row, int fields, qint64)
    {
        if (row < m_first)
            return true;
        if (!m_visitor.rowEnd(row, fields)) {
            m_stopped = true;
            return false;
        }
        m_done = row >= m_last;
        return !m_done;
    }

    bool stopped() const { return m_stopped; }
    bool done() const { return m_done; }

private:
    ReadOnlyDataContainer const& m_container;
    qint64 m_width;
    std::vector<char> m_quote;
    int m_first;
    int m_last;
    ReadOnlyDataContainer::CellVisitor& m_visitor;
    char const* m_strip = nullptr;
    qint64 m_base = 0;
    qint64 m_start = 0;
    std::vector<char> m_scratch;
    bool m_stopped = false;
    bool m_done = false;
};

namespace {

template <typename Unit>
bool readRowsWith(CheckpointIndex const& index, FieldScanKeys const& keys, qint64 blockBytes, qint64 fileUnits,
                  std::size_t firstK, OrderedCellSink& sink, ReadOnlyDataContainer::CellVisitor& visitor,
                  std::function<qint64(char*, qint64, qint64)> const& readAt)
{
    qint64 const width = qint64(sizeof(Unit));
    FieldScanner<Unit, OrderedCellSink> scanner(keys, sink);
    std::vector<char> block;
    std::size_t k = firstK;
    qint64 lastBytes = 0;
    while (k < index.size()) {
        // Asked before each block, the first too: a read stopped before it
        // began reads nothing.
        if (!visitor.keepGoing(lastBytes))
            return false;
        CheckpointIndex::Checkpoint const from = index.at(k);
        std::size_t const endK = std::max(k + 1, index.firstAtOrAfterOffset(from.offset + blockBytes / width));
        bool const toEnd = endK >= index.size();
        qint64 const endUnit = toEnd ? fileUnits : index.at(endK).offset;
        qint64 const units = std::max<qint64>(0, endUnit - from.offset);
        block.resize(std::size_t(units * width));
        qint64 const got = readAt(block.data(), from.offset * width, units * width) / width;
        sink.setStrip(block.data(), from.offset);
        scanner.startAtField(from.row, from.col);
        // A block cut short by a file that shrank is scanned as far as it was
        // read, and the read ends there.
        bool const whole = got == units;
        if (scanner.run(block.data(), std::size_t(got), std::size_t(got), from.offset) < 0 || sink.done())
            return !sink.stopped();
        if (!whole)
            return false;
        if (toEnd) {
            scanner.finish(from.offset + units);
            return !sink.stopped();
        }
        lastBytes = got * width;
        k = endK;
    }
    return true;
}

} // namespace

bool ReadOnlyDataContainer::readRowsInOrder(int first, int last, CellVisitor& visitor) const
{
    first = std::max(first, 0);
    last = std::min(last, m_numRows - 1);
    if (first > last || m_index.empty() || !m_file || !m_file->isOpen() || fileChangedSinceIndexed())
        return first > last;
    std::size_t const k = m_index.lastAtOrBefore(first, 0);
    if (k == CheckpointIndex::npos)
        return false;
    FieldScanKeys const keys = scanKeys(grammar());
    qint64 const fileUnits = m_fileSize / numBytesPerChar;
    OrderedCellSink sink(*this, first, last, visitor);
    auto const read = [this](char* buffer, qint64 at, qint64 length) { return readAt(buffer, at, length); };
    switch (numBytesPerChar) {
    case 2:
        return readRowsWith<std::uint16_t>(m_index, keys, m_readChunkSize, fileUnits, k, sink, visitor, read);
    case 4:
        return readRowsWith<std::uint32_t>(m_index, keys, m_readChunkSize, fileUnits, k, sink, visitor, read);
    default:
        return readRowsWith<std::uint8_t>(m_index, keys, m_readChunkSize, fileUnits, k, sink, visitor, read);
    }
}

void ReadOnlyDataContainer::getRawCell(int row, int col, std::vector<char>& out) const
{
    if (row < 0 || col < 0 || row >= m_numRows || col >= m_numCols || m_index.empty() || !m_file)
        return;
    std::vector<std::vector<char>> result(1);
    readRawCells({{row, col}}, result);
    out = std::move(result[0]);
}

namespace {

// How a raw field text uses quotes.
enum class QuotedForm {
    NONE,             // it does not begin with a quote
    WHOLE,            // one quoted field: opening quote, text, closing quote
    CLOSED_THEN_TEXT, // a quoted part that closes, then more text
    UNCLOSED,         // a quoted part that runs to the end
};

// Walks whole characters: code units in UTF-16 and UTF-32, and in the legacy
// multi-byte encodings whole characters, whose bytes are never quotes. For a
// WHOLE field, value (when given) receives the text inside the quotes with
// the doubled quotes undoubled.
QuotedForm quotedForm(std::vector<char> const& raw, std::vector<char> const& quote, EncodingType encoding,
                      std::vector<char>* value)
{
    std::size_t const w = quote.size();
    if (w == 0 || raw.size() < w || raw.size() % w != 0)
        return QuotedForm::NONE;
    auto isQuote = [&](std::size_t i) { return std::memcmp(raw.data() + i, quote.data(), w) == 0; };
    if (!isQuote(0))
        return QuotedForm::NONE;
    LegacyCharset charset(w == 1 ? encoding : EncodingType::UTF_8);
    auto const* bytes = reinterpret_cast<unsigned char const*>(raw.data());
    if (value) {
        value->clear();
        value->reserve(raw.size());
    }
    std::size_t i = w;
    while (i < raw.size()) {
        std::size_t length = w;
        if (w == 1 && charset.isShifted() && bytes[i] >= 0x21 && bytes[i] <= 0x7E) {
            length = 1;
        } else if (w == 1 && charset.opensSequence(bytes[i])) {
            length = std::size_t(std::max(1, charset.sequenceLength(bytes + i, raw.size() - i)));
        } else if (isQuote(i)) {
            if (i + w == raw.size())
                return QuotedForm::WHOLE;
            if (!isQuote(i + w))
                return QuotedForm::CLOSED_THEN_TEXT;
            length = 2 * w;
            if (value)
                value->insert(value->end(), quote.begin(), quote.end());
            i += length;
            continue;
        }
        if (value)
            value->insert(value->end(), raw.data() + i, raw.data() + i + length);
        i += length;
    }
    return QuotedForm::UNCLOSED;
}

} // namespace

std::vector<char> ReadOnlyDataContainer::quoteBytes() const
{
    std::vector<char> quote {'"'};
    if (numBytesPerChar > 1) {
        std::vector<char> d, s, cr, lf, rs, doubled;
        setKeyCharVecs(d, s, cr, lf, rs, quote, doubled);
    }
    return quote;
}

std::vector<char> ReadOnlyDataContainer::withoutEnclosingQuotes(std::vector<char> raw) const
{
    std::vector<char> value;
    // Two returns rather than one conditional, so that neither is copied.
    if (quotedForm(raw, quoteBytes(), encoding, &value) == QuotedForm::WHOLE)
        return value;
    return raw;
}

bool ReadOnlyDataContainer::isQuotedRaw(std::vector<char> const& raw) const
{
    return quotedForm(raw, quoteBytes(), encoding, nullptr) == QuotedForm::WHOLE;
}

std::vector<char> ReadOnlyDataContainer::valueOf(std::vector<char> raw) const
{
    // Without a delimiter a single-byte file has no quoting: its quotes are
    // text, as the editable loader reads them.
    if (numBytesPerChar == 1
        && ((parsingStandard != ParsingStandard::RFC_4180 && parsingStandard != ParsingStandard::ALL_QUOTES)
            || delimiterBytes.empty()))
        return raw;
    return withoutEnclosingQuotes(std::move(raw));
}

int ReadOnlyDataContainer::mapRow(int row, bool ignoreViewOrder) const
{
    if (!ignoreViewOrder && m_rowViewOrderSet && row >= 0 && row < int(m_rowViewOrder.size()))
        return m_rowViewOrder[std::size_t(row)];
    return row;
}

int ReadOnlyDataContainer::mapCol(int col, bool ignoreViewOrder) const
{
    if (!ignoreViewOrder && m_colViewOrderSet && col >= 0 && col < int(m_colViewOrder.size()))
        return m_colViewOrder[std::size_t(col)];
    return col;
}

std::vector<char> ReadOnlyDataContainer::getValue(int row, int col, bool ignoreViewOrder) const
{
    if (row < 0 || col < 0 || row >= m_numRows || col >= m_numCols)
        return {};
    row = mapRow(row, ignoreViewOrder);
    col = mapCol(col, ignoreViewOrder);
    if (numBytesPerChar > 1)
        return getValueMultiByte(row, col);
    std::vector<char> raw;
    getRawCell(row, col, raw);
    return valueOf(std::move(raw));
}

std::vector<char> ReadOnlyDataContainer::getValueMultiByte(int row, int col) const
{
    if (row < 0 || col < 0 || row >= m_numRows || col >= m_numCols)
        return {};
    std::vector<char> raw;
    getRawCell(row, col, raw);
    return valueOf(std::move(raw));
}

std::vector<int> ReadOnlyDataContainer::chosenIndexes(int count, GetRowColMaskType mask,
                                                      std::vector<int> const& list) const
{
    std::vector<int> chosen;
    if (mask == GetRowColMaskType::ONLY_LISTED) {
        for (int i : list) {
            if (i >= 0 && i < count)
                chosen.push_back(i);
        }
    } else if (mask == GetRowColMaskType::ALL || mask == GetRowColMaskType::ALL_EXCEPT_LISTED) {
        bool const skipListed = mask == GetRowColMaskType::ALL_EXCEPT_LISTED;
        std::size_t cursor = 0;
        chosen.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            while (skipListed && cursor < list.size() && list[cursor] < i)
                ++cursor;
            if (skipListed && cursor < list.size() && list[cursor] == i)
                continue;
            chosen.push_back(i);
        }
    }
    return chosen;
}

namespace {

// Reads cells given in any order, duplicates allowed, through a reader that
// wants them in file order without duplicates.
template <typename Read>
std::vector<std::vector<char>> readInAnyOrder(std::vector<std::pair<int, int>> const& cells, Read read)
{
    std::vector<std::vector<char>> results(cells.size());
    bool const ordered =
        std::adjacent_find(cells.begin(), cells.end(), [](auto const& a, auto const& b) { return !(a < b); })
        == cells.end();
    if (ordered) {
        read(cells, results);
        return results;
    }
    std::vector<std::size_t> order(cells.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cells[a] < cells[b]; });
    std::vector<std::pair<int, int>> unique;
    std::vector<std::size_t> slot(cells.size());
    for (std::size_t i : order) {
        if (unique.empty() || unique.back() != cells[i])
            unique.push_back(cells[i]);
        slot[i] = unique.size() - 1;
    }
    std::vector<std::vector<char>> uniqueResults(unique.size());
    read(unique, uniqueResults);
    for (std::size_t i = 0; i < cells.size(); ++i)
        results[i] = uniqueResults[slot[i]];
    return results;
}

} // namespace

void ReadOnlyDataContainer::rawCellsOfRows(std::vector<int> const& storedRows, std::vector<int> const& cols,
                                           std::vector<std::vector<char>>& results) const
{
    std::vector<std::pair<int, int>> cells;
    cells.reserve(storedRows.size() * cols.size());
    for (int r : storedRows) {
        for (int c : cols)
            cells.emplace_back(r, c);
    }
    results = readInAnyOrder(cells, [this](auto const& wanted, auto& out) { readRawCells(wanted, out); });
}

void ReadOnlyDataContainer::getRow(std::vector<std::vector<char>>& out, int row, bool ignoreViewOrder,
                                   GetRowColMaskType mask, std::vector<int> const& cols) const
{
    if (row < 0 || row >= m_numRows)
        return;
    // Cells come in stored column order: the column view order is not
    // applied to a row.
    std::vector<int> const chosen = chosenIndexes(m_numCols, mask, cols);
    rawCellsOfRows({mapRow(row, ignoreViewOrder)}, chosen, out);
    for (auto& cell : out)
        cell = valueOf(std::move(cell));
}

void ReadOnlyDataContainer::rawCellsOfCol(int col, bool ignoreViewOrder, std::vector<int> const& rowPositions,
                                          std::vector<std::vector<char>>& results) const
{
    int const stored = mapCol(col, ignoreViewOrder);
    std::vector<std::pair<int, int>> cells;
    cells.reserve(rowPositions.size());
    for (int r : rowPositions)
        cells.emplace_back(mapRow(r, ignoreViewOrder), stored);
    results = readInAnyOrder(cells, [this](auto const& wanted, auto& out) { readRawCells(wanted, out); });
}

void ReadOnlyDataContainer::getCol(std::vector<std::vector<char>>& out, int col, bool ignoreViewOrder,
                                   GetRowColMaskType mask, std::vector<int> const& rows) const
{
    if (col < 0 || col >= m_numCols)
        return;
    std::vector<std::vector<char>> values;
    rawCellsOfCol(col, ignoreViewOrder, chosenIndexes(m_numRows, mask, rows), values);
    out.reserve(out.size() + values.size());
    for (auto& cell : values)
        out.push_back(valueOf(std::move(cell)));
}

bool ReadOnlyDataContainer::setRowViewOrder(std::vector<int> order)
{
    if (order.size() != std::size_t(m_numRows))
        return false;
    std::vector<bool> seen(order.size(), false);
    for (int r : order) {
        if (r < 0 || r >= m_numRows || seen[std::size_t(r)])
            return false;
        seen[std::size_t(r)] = true;
    }
    m_rowViewOrder = std::move(order);
    m_rowViewOrderSet = true;
    return true;
}

void ReadOnlyDataContainer::clearRowViewOrder()
{
    m_rowViewOrder.clear();
    m_rowViewOrderSet = false;
}

bool ReadOnlyDataContainer::setColViewOrder(std::vector<int> order)
{
    if (order.size() != std::size_t(m_numCols))
        return false;
    std::vector<bool> seen(order.size(), false);
    for (int c : order) {
        if (c < 0 || c >= m_numCols || seen[std::size_t(c)])
            return false;
        seen[std::size_t(c)] = true;
    }
    m_colViewOrder = std::move(order);
    m_colViewOrderSet = true;
    return true;
}

void ReadOnlyDataContainer::clearColViewOrder()
{
    m_colViewOrder.clear();
    m_colViewOrderSet = false;
}

// Writes lines of a read-only table: each field quoted by the save standard,
// except raw texts that were quoted in the file, which stay as they are.
class ReadOnlyLineWriter {
public:
    explicit ReadOnlyLineWriter(ReadOnlyDataContainer const& c)
        : m_container(c)
        , m_keys(CellQuoting::keyUnitsOf(c))
        , m_scanner(c.getEncoding(), c.getNumBytesPerChar(), c.getSaveDelimiterBytes(), m_keys.quote, m_keys.cr,
                    m_keys.lf)
        , m_saveDelimiter(c.getSaveDelimiterBytes())
        , m_singleByte(c.getNumBytesPerChar() == 1)
        , m_iso2022(c.getEncoding() == EncodingType::ISO_2022_JP)
    {
    }

    void setLineEnding(LineEndingType lineEnding)
    {
        if (lineEnding == LineEndingType::WINDOWS)
            m_lineEnd = m_keys.cr;
        else
            m_lineEnd.clear();
        // A record separator ends a row only in single-byte encodings; in
        // UTF-16 and UTF-32 it would join the rows, so LF is written there.
        if (lineEnding == LineEndingType::RECORD_SEPARATOR && m_singleByte)
            m_lineEnd = m_keys.rs;
        else
            m_lineEnd.insert(m_lineEnd.end(), m_keys.lf.begin(), m_keys.lf.end());
    }

    void setStandard(ParsingStandard standard) { m_standard = standard; }

    // A cell and the save delimiter after it; a leading cell is the first of
    // the file (see CellQuoting::writeCell).
    void raw(std::vector<char>& out, std::vector<char> const& rawText, bool keepQuoted, bool leading = false) const
    {
        if (keepQuoted) {
            // Text after a closing quote may leave ISO 2022-JP in a double-byte
            // set, where the delimiter written next would read as half of a
            // character: it is shifted back first, as a written value is.
            if (m_iso2022 && !m_saveDelimiter.empty()
                && m_scanner.scan(std::string_view(rawText.data(), rawText.size())).endsShifted) {
                std::vector<char> text = rawText;
                text.insert(text.end(), std::begin(LegacyCharset::kAsciiReset), std::end(LegacyCharset::kAsciiReset));
                if (m_container.keepsQuotes(text, endsInDelimiterStart(text))) {
                    out.insert(out.end(), text.begin(), text.end());
                    out.insert(out.end(), m_saveDelimiter.begin(), m_saveDelimiter.end());
                    return;
                }
            } else if (m_container.keepsQuotes(rawText, endsInDelimiterStart(rawText))) {
                out.insert(out.end(), rawText.begin(), rawText.end());
                out.insert(out.end(), m_saveDelimiter.begin(), m_saveDelimiter.end());
                return;
            }
        }
        value(out, rawText, leading);
    }

    void value(std::vector<char>& out, std::vector<char> const& cell, bool leading = false) const
    {
        CellQuoting::writeCell(out, std::string_view(cell.data(), cell.size()), m_saveDelimiter, m_standard,
                               m_singleByte, m_scanner, m_keys, m_iso2022, leading);
    }

    // Ends a line: the delimiter after its last cell gives way to the line end.
    void endLine(std::vector<char>& out, bool anyCell) const
    {
        if (anyCell && out.size() >= m_saveDelimiter.size())
            out.resize(out.size() - m_saveDelimiter.size());
        out.insert(out.end(), m_lineEnd.begin(), m_lineEnd.end());
    }

    std::size_t delimiterSize() const { return m_saveDelimiter.size(); }

private:
    bool endsInDelimiterStart(std::vector<char> const& text) const
    {
        return m_scanner.endsInDelimiterStart(std::string_view(text.data(), text.size()));
    }

    ReadOnlyDataContainer const& m_container;
    CellQuoting::KeyUnits m_keys;
    CellQuoting::CellScanner m_scanner;
    std::vector<char> m_saveDelimiter;
    bool m_singleByte;
    bool m_iso2022;
    ParsingStandard m_standard = ParsingStandard::RFC_4180;
    std::vector<char> m_lineEnd {'\n'};
};

std::vector<char> ReadOnlyDataContainer::unquotedValueOf(std::vector<char> raw) const
{
    bool const quotesRead =
        numBytesPerChar > 1 || (!delimiterBytes.empty() && parsingStandard != ParsingStandard::DELIMITER_ONLY);
    if (!quotesRead)
        return raw;
    return withoutEnclosingQuotes(std::move(raw));
}

bool ReadOnlyDataContainer::keepsQuotes(std::vector<char> const& raw, bool endsInDelimiterStart) const
{
    // In a single-byte file the quotes of a field are its own only where the
    // file was read with quoting; UTF-16 and UTF-32 values always lose them.
    bool const quotesRead =
        numBytesPerChar > 1 || (!delimiterBytes.empty() && parsingStandard != ParsingStandard::DELIMITER_ONLY);
    if (!quotesRead)
        return false;
    std::vector<char> const quote = quoteBytes();
    QuotedForm const form = quotedForm(raw, quote, encoding, nullptr);
    // A quoted part followed by more text reads back as the same field when
    // written as it stands, unless the text after the quotes holds a new save
    // delimiter or ends where the delimiter after it would begin; quoting it
    // would change the value shown under the standards that show raw texts.
    return form == QuotedForm::WHOLE
        || (form == QuotedForm::CLOSED_THEN_TEXT && saveDelimiterBytes == delimiterBytes && !endsInDelimiterStart);
}

void ReadOnlyDataContainer::getRowCSVString(std::vector<char>& out, int row, GetRowColMaskType mask,
                                            std::vector<int> const& cols) const
{
    getRowCSVString(out, row, false, mask, cols);
}

void ReadOnlyDataContainer::getRowCSVString(std::vector<char>& out, int row, bool ignoreViewOrder,
                                            GetRowColMaskType mask, std::vector<int> const& cols) const
{
    if (row < 0 || row >= m_numRows)
        return;
    ReadOnlyLineWriter writer(*this);
    writer.setLineEnding(lineEnding);
    writer.setStandard(parsingStandard);
    std::vector<int> const chosen = chosenIndexes(m_numCols, mask, cols);
    std::vector<std::vector<char>> raws;
    rawCellsOfRows({mapRow(row, ignoreViewOrder)}, chosen, raws);
    for (auto const& raw : raws)
        writer.raw(out, raw, true);
    writer.endLine(out, !raws.empty());
}

void ReadOnlyDataContainer::getRowCSVStringMultiByte(std::vector<char>&, int, GetRowColMaskType,
                                                     std::vector<int> const&) const
{
    // getRowCSVString writes every encoding.
}

void ReadOnlyDataContainer::getColCSVString(std::vector<char>& out, int col, GetRowColMaskType mask,
                                            std::vector<int> const& rows) const
{
    getColCSVString(out, col, false, mask, rows);
}

void ReadOnlyDataContainer::getColCSVString(std::vector<char>& out, int col, bool ignoreViewOrder,
                                            GetRowColMaskType mask, std::vector<int> const& rows) const
{
    if (col < 0 || col >= m_numCols)
        return;
    ReadOnlyLineWriter writer(*this);
    writer.setLineEnding(lineEnding);
    writer.setStandard(parsingStandard);
    std::vector<std::vector<char>> raws;
    rawCellsOfCol(col, ignoreViewOrder, chosenIndexes(m_numRows, mask, rows), raws);
    for (auto& raw : raws)
        writer.value(out, unquotedValueOf(std::move(raw)));
    writer.endLine(out, !raws.empty());
}

void ReadOnlyDataContainer::getColCSVStringMultiByte(std::vector<char>&, int, GetRowColMaskType,
                                                     std::vector<int> const&) const
{
    // getColCSVString writes every encoding.
}

bool ReadOnlyDataContainer::writeLines(QIODevice& device, bool transposed, std::vector<int> const& rows,
                                       std::vector<int> const& cols)
{
    // The index of a file rewritten in place would write other bytes than the
    // table shows.
    if (fileChangedSinceIndexed())
        return false;
    ReadOnlyLineWriter writer(*this);
    writer.setLineEnding(lineEnding);
    writer.setStandard(parsingStandard);
    std::vector<char> block;
    // Sized by the file read, so that saving a small table does not take a
    // whole block; the block grows when edits made the table larger.
    block.reserve(std::size_t(std::min<qint64>(kWriteBlock, m_fileSize)) + 64 * 1024);
    // Flushes all but the last `keep` bytes, which a line may still take back.
    auto flush = [&](std::size_t keep) {
        if (block.size() <= keep)
            return true;
        std::size_t const n = block.size() - keep;
        if (device.write(block.data(), qint64(n)) != qint64(n))
            return false;
        block.erase(block.begin(), block.begin() + std::ptrdiff_t(n));
        return true;
    };

    std::vector<int> const rowPositions = chosenIndexes(m_numRows, GetRowColMaskType::ALL_EXCEPT_LISTED, rows);
    std::vector<int> const colPositions = chosenIndexes(m_numCols, GetRowColMaskType::ALL_EXCEPT_LISTED, cols);
    std::vector<std::vector<char>> cells;
    // The first cell written starts the file (see CellQuoting::writeCell).
    bool leading = true;
    if (!transposed) {
        // Rows in their shown order; the excluded columns are stored columns.
        std::size_t const perBatch =
            std::max<std::size_t>(1, kBatchCells / std::max<std::size_t>(1, colPositions.size()));
        for (std::size_t first = 0; first < rowPositions.size(); first += perBatch) {
            std::size_t const last = std::min(rowPositions.size(), first + perBatch);
            std::vector<int> stored;
            stored.reserve(last - first);
            for (std::size_t i = first; i < last; ++i)
                stored.push_back(mapRow(rowPositions[i], false));
            rawCellsOfRows(stored, colPositions, cells);
            std::size_t cell = 0;
            for (std::size_t i = first; i < last; ++i) {
                for (std::size_t c = 0; c < colPositions.size(); ++c) {
                    writer.raw(block, cells[cell++], true, leading);
                    leading = false;
                }
                writer.endLine(block, !colPositions.empty());
            }
            if (block.size() >= kWriteBlock && !flush(0))
                return false;
        }
    } else {
        // One line per shown column; its cells are values, as the editable
        // table reads them from the file, quoted by the save standard as the
        // editable table writes them. (A value that kept the file's quotes,
        // as values do under the standards that show raw texts, would be
        // quoted once more and read back with its quotes doubled and kept.)
        // Long lines are written in pieces.
        for (int c : colPositions) {
            for (std::size_t first = 0; first < rowPositions.size(); first += kBatchCells) {
                std::size_t const last = std::min(rowPositions.size(), first + kBatchCells);
                std::vector<int> const batch(rowPositions.begin() + std::ptrdiff_t(first),
                                             rowPositions.begin() + std::ptrdiff_t(last));
                rawCellsOfCol(c, false, batch, cells);
                for (auto& raw : cells) {
                    writer.value(block, unquotedValueOf(std::move(raw)), leading);
                    leading = false;
                }
                if (block.size() >= kWriteBlock && !flush(writer.delimiterSize()))
                    return false;
            }
            writer.endLine(block, !rowPositions.empty());
        }
    }
    return flush(0);
}

bool ReadOnlyDataContainer::writeFile(QString const& path, bool, bool transposed, std::vector<int> const& rows,
                                      std::vector<int> const& cols)
{
    if (!checkNoOutsideChange())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        lastSaveError =
            formatSaveErrorReason(file.errorString(), QStringLiteral("The file could not be opened for writing."));
        return false;
    }
    keepOwnershipOf(file);
    auto failWrite = [&]() {
        lastSaveError =
            formatSaveErrorReason(file.errorString(), QStringLiteral("The file could not be written completely."));
        file.cancelWriting();
        return false;
    };
    if (hasBom && !bom.empty() && isBomConsistentWithEncoding(bom, encoding)) {
        if (file.write(bom.data(), qint64(bom.size())) != qint64(bom.size()))
            return failWrite();
    }
    if (!writeLines(file, transposed, rows, cols))
        return failWrite();
    // The last moment before the file is replaced: another program may have
    // written it while the lines were made.
    if (!checkNoOutsideChange()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        lastSaveError = formatSaveErrorReason(
            file.errorString(), QStringLiteral("The temporary save file could not replace the original file."));
        return false;
    }
    lastSaveError.clear();
    return true;
}
