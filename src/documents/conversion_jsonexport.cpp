// The JSON export: the header paths of a table rebuilt as nested objects and
// arrays, written as the document is built.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion.h"
#include "conversion_p.h"
#include "memoryguard.h"
#include "tablemodel.h"

using namespace ConversionDetail;

namespace {

// What the export builds beside the table, per record: the record's part of
// the paths (its place, its segment and the segment's text), and its group
// in the list of records with the number the check for an array takes from
// it, with the old copy of each list while it grows (about 90 to 100 bytes
// a record measured in all, with or without a structure column).
constexpr std::int64_t kJsonEntryBytesPerRecord = 40;
constexpr std::int64_t kJsonGroupBytes = 56;

// The entries of the export, one per exported cell, in table order, made on
// demand from the table: each is a path of segments and a cell. A path is
// three parts: a prefix shared by all records, a part of the row (its
// number, or its id below the structure path) and a part of the column (its
// header split at "/").
class JsonEntries {
public:
    explicit JsonEntries(TableReader& table)
        : m_table(table)
    {
    }

    // Weighs the growth of the list as build makes it: asked with the
    // records done, the bytes held and the bytes about to be added at once;
    // false stops the build.
    std::function<bool(qint64 done, std::int64_t held, std::int64_t coming)> mayGrow;

    // False when mayGrow stopped it; what it built is then held until the
    // entries go.
    bool build();

    qint64 count() const { return m_count; }
    // About the bytes the row parts of the paths hold.
    std::int64_t heldBytes() const
    {
        return std::int64_t(m_rowPool.capacity() + m_rowSegments.capacity() * sizeof(m_rowSegments[0])
                            + m_rowSegmentBegin.capacity() * sizeof(m_rowSegmentBegin[0]));
    }
    int segmentCount(qint64 i) const
    {
        Where const w = locate(i);
        return w.prefix + rowPartSize(w) + int(m_columnSegments[w.part].size());
    }
    // Segments at this level or above are all present and none is empty.
    bool member(qint64 i, int level) const
    {
        Where const w = locate(i);
        int const count = w.prefix + rowPartSize(w) + int(m_columnSegments[w.part].size());
        if (count < level)
            return false;
        // Only the column part can hold empty segments.
        return w.prefix + rowPartSize(w) + m_columnFirstEmpty[w.part] >= level;
    }
    std::string_view segment(qint64 i, int level) const
    {
        Where const w = locate(i);
        if (level < w.prefix)
            return m_prefix[std::size_t(level)];
        level -= w.prefix;
        int const rowSize = rowPartSize(w);
        if (level < rowSize) {
            auto const [offset, length] = m_rowSegments[std::size_t(m_rowSegmentBegin[w.record] + level)];
            return std::string_view(m_rowPool).substr(offset, length);
        }
        return m_columnSegments[w.part][std::size_t(level - rowSize)];
    }
    std::string_view value(qint64 i) const
    {
        Where const w = locate(i);
        return m_table.cell(w.row, w.column);
    }

private:
    struct Where {
        int row;
        int column;
        std::size_t part;   // index into the column parts
        std::size_t record; // index into the row parts; unused for ancestors
        int prefix;         // segments of the shared prefix
        bool ancestor;
    };
    Where locate(qint64 i) const
    {
        if (i < qint64(m_ancestorColumns.size())) {
            auto const a = std::size_t(i);
            return {1, m_ancestorColumns[a], a, 0, 0, true};
        }
        qint64 const j = i - qint64(m_ancestorColumns.size());
        qint64 const record = j / m_perRow;
        auto const slot = std::size_t(j % m_perRow);
        return {m_firstRecordRow + int(record),
                m_firstColumn + int(slot),
                m_ancestorColumns.size() + slot,
                std::size_t(record),
                int(m_prefix.size()),
                false};
    }
    int rowPartSize(Where const& w) const
    {
        if (w.ancestor)
            return 0;
        return int(m_rowSegmentBegin[w.record + 1] - m_rowSegmentBegin[w.record]);
    }
    void addRowSegment(std::string_view text)
    {
        m_rowSegments.emplace_back(m_rowPool.size(), text.size());
        m_rowPool.append(text);
    }
    // Whether the record after `done` may be added, its id of idBytes
    // bytes: weighed every few records, after every few megabytes, and
    // before a long id, whose segments could take many times its size.
    bool weigh(qint64 done, std::size_t idBytes)
    {
        if (!mayGrow)
            return true;
        std::int64_t const held = heldBytes();
        constexpr std::size_t long_id = 64 * 1024;
        // Every other byte a "/": a segment each, in the list and in the
        // split that makes it, and the bytes in the pool.
        std::int64_t const coming = idBytes > long_id ? std::int64_t(idBytes) / 2 * 32 + std::int64_t(idBytes) : 0;
        if (coming == 0 && done < m_nextWeighing && held < m_nextWeighedBytes)
            return true;
        m_nextWeighing = done + 1024;
        m_nextWeighedBytes = held + (std::int64_t(4) << 20);
        return mayGrow(done, held, coming);
    }

    TableReader& m_table;
    std::vector<std::string> m_headers;
    std::vector<std::string_view> m_prefix;
    // Column parts: the ancestor columns first, then one per column a record
    // row exports.
    std::vector<std::vector<std::string_view>> m_columnSegments;
    std::vector<int> m_columnFirstEmpty;
    std::vector<int> m_ancestorColumns;
    std::string m_rowPool;
    std::vector<std::pair<std::size_t, std::size_t>> m_rowSegments;
    std::vector<std::size_t> m_rowSegmentBegin;
    std::string m_structureHeader;
    int m_firstRecordRow = 1;
    int m_firstColumn = 0;
    qint64 m_perRow = 1;
    qint64 m_count = 0;
    qint64 m_nextWeighing = 0;
    std::int64_t m_nextWeighedBytes = 0;
};

bool JsonEntries::build()
{
    int const columns = m_table.rows() > 0 ? m_table.columns() : 0;
    m_headers.reserve(std::size_t(columns));
    for (int c = 0; c < columns; ++c)
        m_headers.push_back(m_table.cellCopy(0, c));

    // The structure column is recognised only while every non-empty header
    // before it names an ancestor attribute.
    int structure = -1;
    std::vector<int> ancestors;
    for (int c = 0; c < columns; ++c) {
        std::string_view const header = m_headers[std::size_t(c)];
        if (header.empty() || header == "/")
            continue;
        if (header.back() == '_') {
            ancestors.push_back(c);
            continue;
        }
        if (header.size() >= 2 && header.back() == '/')
            structure = c;
        break;
    }

    auto addColumnPart = [&](std::vector<std::string_view> segments) {
        int firstEmpty = int(segments.size());
        for (std::size_t k = 0; k < segments.size(); ++k) {
            if (segments[k].empty()) {
                firstEmpty = int(k);
                break;
            }
        }
        m_columnSegments.push_back(std::move(segments));
        m_columnFirstEmpty.push_back(firstEmpty);
    };

    int const rows = m_table.rows();
    if (structure < 0) {
        m_firstRecordRow = 1;
        m_firstColumn = 0;
        m_perRow = qMax(columns, 1);
        for (int c = 0; c < columns; ++c)
            addColumnPart(splitPath(m_headers[std::size_t(c)], true));
        m_rowSegmentBegin.push_back(0);
        for (int r = 1; r < rows; ++r) {
            if (!weigh(r - 1, 0))
                return false;
            addRowSegment(std::to_string(r - 1));
            m_rowSegmentBegin.push_back(m_rowSegments.size());
        }
        m_count = columns > 0 ? qint64(qMax(rows - 1, 0)) * columns : 0;
        return true;
    }

    bool const ancestorRow = !ancestors.empty() && rows > 1;
    if (ancestorRow) {
        m_ancestorColumns = ancestors;
        for (int c : ancestors) {
            std::string_view header = m_headers[std::size_t(c)];
            header.remove_suffix(1);
            addColumnPart(splitPath(header, true));
        }
    }
    m_structureHeader = m_headers[std::size_t(structure)];
    m_prefix = splitPath(m_structureHeader, false);
    m_firstRecordRow = ancestorRow ? 2 : 1;
    m_firstColumn = structure + 1;
    m_perRow = columns - structure - 1;
    for (int c = m_firstColumn; c < columns; ++c)
        addColumnPart(splitPath(m_headers[std::size_t(c)], false));

    // Record ids: an empty cell takes the counter, an integer moves it on.
    long long counter = 0;
    m_rowSegmentBegin.push_back(0);
    for (int r = m_firstRecordRow; r < rows; ++r) {
        std::string id(m_table.cell(r, structure));
        if (!weigh(r - m_firstRecordRow, id.size()))
            return false;
        long long number = 0;
        if (id.empty()) {
            id = std::to_string(counter++);
        } else if (readsAsInteger(id, &number)) {
            counter = number + 1;
        }
        for (std::string_view const part : splitPath(id, false))
            addRowSegment(part);
        m_rowSegmentBegin.push_back(m_rowSegments.size());
    }
    qint64 const records = qMax(rows - m_firstRecordRow, 0);
    m_count = qint64(m_ancestorColumns.size()) + (m_perRow > 0 ? records * m_perRow : 0);
    if (m_perRow <= 0)
        m_perRow = 1;
    return true;
}

// Writes the tree of the entries: one container per group of adjacent
// entries with the same segment, as a pretty-printed document.
class JsonTreeWriter {
public:
    JsonTreeWriter(JsonEntries const& entries, DocumentOutput& out, ProgressTicker& ticker)
        : m_entries(entries)
        , m_out(out)
        , m_ticker(ticker)
    {
    }

    bool stopped() const { return m_stopped; }

    // Asked every few thousand groups while a list of groups is made: with
    // the entries looked at so far and about the bytes the list holds then,
    // whether it may go on. One it stops ends the writing, with stopped()
    // and stoppedToFit() set. Empty: never asked.
    std::function<bool(qint64 done, std::int64_t held)> mayGrow;
    bool stoppedToFit() const { return m_stoppedToFit; }

    // The container of the entries [begin, end) at this level, `depth`
    // levels deep, under key (when the parent is an object).
    void addContainer(int level, qint64 begin, qint64 end, int depth, std::string_view const* key)
    {
        std::vector<Group> const groups = groupsAt(level, begin, end);
        if (m_stopped)
            return;
        bool const array = isArray(groups);
        indent(depth);
        writeKey(key);
        m_out.append(array ? '[' : '{');
        m_out.appendLineEnding();
        bool any = false;
        for (Group const& group : groups) {
            if (m_stopped)
                return;
            if (allEmpty(group, level))
                continue;
            if (any) {
                m_out.append(',');
                m_out.appendLineEnding();
            }
            any = true;
            std::string_view const* childKey = array ? nullptr : &group.name;
            if (m_entries.segmentCount(group.begin) == level + 1) {
                indent(depth + 1);
                writeKey(childKey);
                writeValue(m_entries.value(group.begin));
                m_out.flushIfLarge();
                if (!m_ticker.step(double(group.begin)))
                    m_stopped = true;
            } else {
                addContainer(level + 1, group.begin, group.end, depth + 1, childKey);
            }
        }
        if (any)
            m_out.appendLineEnding();
        indent(depth);
        m_out.append(array ? ']' : '}');
    }

private:
    struct Group {
        std::string_view name;
        qint64 begin;
        qint64 end;
    };

    std::vector<Group> groupsAt(int level, qint64 begin, qint64 end)
    {
        std::vector<Group> groups;
        bool open = false;
        for (qint64 i = begin; i < end; ++i) {
            // The list of the whole table's records is made before anything
            // is written: a stop is heard while it is made.
            if (!m_ticker.mayGoOn()) {
                m_stopped = true;
                return {};
            }
            if (!m_entries.member(i, level))
                continue;
            if (m_entries.segmentCount(i) <= level) {
                open = false;
                continue;
            }
            std::string_view const segment = m_entries.segment(i, level);
            if (segment.empty())
                continue;
            if (open && segment == groups.back().name) {
                groups.back().end = i + 1;
            } else {
                groups.push_back({segment, i, i + 1});
                open = true;
                if (groups.size() % kExportGroupsBetweenWeighings == 0 && mayGrow
                    && !mayGrow(i + 1, std::int64_t(groups.size()) * kJsonGroupBytes)) {
                    m_stopped = m_stoppedToFit = true;
                    return {};
                }
            }
        }
        return groups;
    }

    // Integer names from 0 on, in steps of at most 1 once sorted, make an
    // array; so does the lack of any name.
    static bool isArray(std::vector<Group> const& groups)
    {
        std::vector<long long> numbers;
        numbers.reserve(groups.size());
        for (Group const& group : groups) {
            long long n = 0;
            if (!readsAsInteger(group.name, &n))
                return false;
            numbers.push_back(n);
        }
        if (numbers.empty())
            return true;
        std::sort(numbers.begin(), numbers.end());
        if (numbers.front() != 0)
            return false;
        for (std::size_t k = 1; k < numbers.size(); ++k) {
            if (numbers[k] - numbers[k - 1] > 1)
                return false;
        }
        return true;
    }

    bool allEmpty(Group const& group, int level) const
    {
        // An entry with an empty segment is passed over where it stands: it
        // makes nothing exist.
        for (qint64 i = group.begin; i < group.end; ++i) {
            if (m_entries.member(i, level + 1) && m_entries.member(i, m_entries.segmentCount(i))
                && !m_entries.value(i).empty())
                return false;
        }
        return true;
    }

    void indent(int depth) { m_out.appendRepeated(' ', std::size_t(depth) * 4); }

    void writeKey(std::string_view const* key)
    {
        if (!key)
            return;
        m_out.append('"');
        appendJsonEscaped(m_out, *key);
        m_out.append("\" : ");
    }

    // Numbers as JSON writes them, true, false and null stand bare; every
    // other text is a string.
    void writeValue(std::string_view text)
    {
        if (isJsonNumber(text) || text == "true" || text == "false" || text == "null") {
            m_out.append(text);
            return;
        }
        m_out.append('"');
        appendJsonEscaped(m_out, text);
        m_out.append('"');
    }

    JsonEntries const& m_entries;
    DocumentOutput& m_out;
    ProgressTicker& m_ticker;
    bool m_stopped = false;
    bool m_stoppedToFit = false;
};

} // namespace

ConversionResult Conversion::tableToJson(TableModel const& model, LineEndingType line_ending, QString const& path,
                                         ConversionProgress const& progress) const
{
    // The list of records is weighed against the memory the program can be
    // given before it is built and as it grows, as an import weighs what it
    // reads: in a memory cgroup the system would end the program instead of
    // refusing the memory.
    // Less what other running steps take meanwhile: its claim tells them
    // what the export expects.
    MemoryGuard::Claim claim;
    claim.availableBytes();
    DocumentOutput out(path);
    if (!out.isOpen())
        return ConversionResult::failure(tr("%1 could not be written: %2").arg(path, out.error()));
    out.setLineEnding(line_ending);
    {
        TableReader table(model.tableData);
        qint64 const records = qMax(table.rows() - 1, 0);
        if (!claim.fits(exportHeldBytes(records * (kJsonEntryBytesPerRecord + kJsonGroupBytes))))
            return ConversionResult::outOfMemory();
        JsonEntries entries(table);
        // The ids' segments of the records done, projected over the rest.
        // Asked every few records: a stop is heard there too.
        bool stopped = false;
        entries.mayGrow = [&](qint64 done, std::int64_t held, std::int64_t coming) {
            if (progress && !progress(0)) {
                stopped = true;
                return false;
            }
            return claim.fits(
                exportHeldBytes(projectedBytes(held, done, records) + coming + records * kJsonGroupBytes));
        };
        if (!entries.build())
            return stopped ? ConversionResult::cancel() : ConversionResult::outOfMemory();
        std::int64_t const built = entries.heldBytes();
        if (!claim.fits(exportHeldBytes(built + records * kJsonGroupBytes)))
            return ConversionResult::outOfMemory();
        ProgressTicker ticker(progress, double(qMax<qint64>(entries.count(), 1)), 1024);
        if (!ticker.report(0))
            return ConversionResult::cancel();
        JsonTreeWriter writer(entries, out, ticker);
        writer.mayGrow = [&claim, built, all = entries.count()](qint64 done, std::int64_t held) {
            return claim.fits(exportHeldBytes(built + projectedBytes(held, done, all)));
        };
        writer.addContainer(0, 0, entries.count(), 0, nullptr);
        if (writer.stoppedToFit())
            return ConversionResult::outOfMemory();
        if (writer.stopped())
            return ConversionResult::cancel();
    }
    if (!out.commit())
        return ConversionResult::failure(tr("%1 could not be written: %2").arg(path, out.error()));
    return {};
}
