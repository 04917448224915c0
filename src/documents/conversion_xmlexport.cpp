// The XML export: the header paths of a table rebuilt as nested elements,
// written as the document is built; and the text functions that make
// headers and cells fit for XML.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QtCore/QRegularExpression>

#include "conversion.h"
#include "conversion_p.h"
#include "memoryguard.h"
#include "tablemodel.h"

using namespace ConversionDetail;

namespace {

bool isAsciiLetterOrDigit(QChar c)
{
    ushort const u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

bool isAllDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A name may not begin with a digit or "."; such a name gets "_" in front.
void guardNameStart(QString& name)
{
    if (!name.isEmpty() && (name[0].isDigit() || name[0] == u'.'))
        name.prepend(u'_');
}

std::string_view guardedNameStart(std::string_view name, std::string& scratch)
{
    if (!name.empty() && ((name[0] >= '0' && name[0] <= '9') || name[0] == '.')) {
        scratch.assign("_");
        scratch.append(name);
        return scratch;
    }
    return name;
}

std::string toUtf8(QString const& text)
{
    QByteArray const bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Turns "/" into "&" where it follows a character and a digit follows it.
void markNumericalIndexes(std::string& path)
{
    for (std::size_t p = 1; p + 1 < path.size(); ++p) {
        if (path[p] == '/' && path[p + 1] >= '0' && path[p + 1] <= '9')
            path[p] = '&';
    }
}

} // namespace

void Conversion::sanitizeXmlHeader(QString& text)
{
    if (text.isEmpty())
        return;
    if (text.startsWith(u'/'))
        text.remove(0, 1);
    QStringList segments = text.trimmed().split(u'/', Qt::SkipEmptyParts);
    segments.removeIf([](QString const& segment) { return segment.trimmed().isEmpty(); });
    for (QString& segment : segments) {
        segment = segment.trimmed();
        for (QChar& c : segment) {
            bool const allowed = isAsciiLetterOrDigit(c) || c == u'-' || c == u'.' || c == u'_'
                || (c.unicode() >= 0x80 && (c.isLetter() || c.category() == QChar::Number_DecimalDigit));
            if (!allowed)
                c = u'-';
        }
        if (segment.startsWith(u'-'))
            segment[0] = u'_';
        // Digits alone number same-named elements; any other name must not
        // begin with a digit or ".".
        if (!isAllDigits(segment))
            guardNameStart(segment);
    }
    text = segments.join(u'/');
}

void Conversion::sanitizeXmlAttributeName(QString& text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return;
    for (QChar& c : text) {
        bool const allowed = isAsciiLetterOrDigit(c) || c == u'-' || c == u'.' || c == u':' || c == u'_'
            || (c.unicode() >= 0x80 && c.isLetterOrNumber());
        if (!allowed)
            c = u'-';
    }
    if (text.startsWith(u'-'))
        text[0] = u'_';
    guardNameStart(text);
}

namespace {

// Characters XML 1.0 does not allow become U+FFFD.
void replaceForbiddenXmlCharacters(QString& text)
{
    for (QChar& c : text) {
        ushort const u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            c = QChar::ReplacementCharacter;
    }
}

} // namespace

void Conversion::sanitizeXmlAttributeValue(QString& text)
{
    text.replace(u'&', QLatin1String("&amp;"));
    text.replace(u'"', QLatin1String("&quot;"));
    text.replace(u'\'', QLatin1String("&apos;"));
    text.replace(u'<', QLatin1String("&lt;"));
    text.replace(u'>', QLatin1String("&gt;"));
    replaceForbiddenXmlCharacters(text);
}

void Conversion::sanitizeXmlElementContents(QString& text)
{
    text.replace(u'&', QLatin1String("&amp;"));
    text.replace(u'<', QLatin1String("&lt;"));
    text.replace(u'>', QLatin1String("&gt;"));
    replaceForbiddenXmlCharacters(text);
}

QString Conversion::modifyHeaderNumericalIndexes(QString const& text)
{
    static QRegularExpression const pattern(QStringLiteral("(.+?)/(\\d+)"));
    QString result = text;
    while (pattern.match(result).hasMatch())
        result.replace(pattern, QStringLiteral("\\1&\\2"));
    return result;
}

namespace {

// What the export builds beside the table, per record: the record's id of
// a structure column, and its group in the list of elements with the name
// the group keeps (held apart from the row caches), with the old copy of
// each list while it grows (64 to 108 bytes a record measured, and 97 with
// short ids); a name or an id longer than a string holds in place takes its
// characters besides.
constexpr std::int64_t kXmlIdBytes = 40;
constexpr std::int64_t kXmlGroupBytes = 96;
constexpr std::size_t kXmlShortString = 15;

// What one column of the table gives each record row.
struct XmlSlot {
    int column = 0;
    bool attribute = false;
    // The sanitized header split at "/" (an attribute's without its last
    // segment), and the attribute's name.
    std::vector<std::string> segments;
    std::string attributeName;
};

// The entries of the export, one per exported cell and attribute, in table
// order, made on demand. An attribute entry carries its element's path and
// makes that element exist even when no text lies at or below it. The paths
// of a row are built together, for a few rows at a time.
class XmlEntries {
public:
    explicit XmlEntries(TableReader& table)
        : m_table(table)
    {
    }

    // Reads the header row: the columns' slots and the structure column.
    void readHeaders();
    // Weighs the growth of the record ids as build makes them: asked with
    // the records done, the bytes held and the bytes about to be taken at
    // once; false stops the build.
    std::function<bool(qint64 done, std::int64_t held, std::int64_t coming)> mayGrow;
    // Then the record ids and the paths that do not change from row to row.
    // False when mayGrow stopped it.
    bool build();

    qint64 count() const { return m_count; }
    // The record rows, once the headers are read, and whether each has an
    // id.
    qint64 records() const { return qMax(m_table.rows() - m_firstRecordRow, 0); }
    bool hasIds() const { return m_structure >= 0; }
    // About the bytes the record ids hold.
    std::int64_t heldBytes() const
    {
        return std::int64_t(m_ids.capacity() * sizeof(std::string) + m_integerIds.capacity() / 8) + m_idChars;
    }
    bool isAttribute(qint64 i) const { return slotOf(i).attribute; }
    std::string_view attributeName(qint64 i) const { return slotOf(i).attributeName; }
    int segmentCount(qint64 i) { return path(i).count; }
    bool member(qint64 i, int level)
    {
        Path const& p = path(i);
        return p.count >= level && p.firstEmpty >= level;
    }
    std::string_view segment(qint64 i, int level) { return path(i).at(level); }
    std::string_view value(qint64 i)
    {
        // A view stays valid until the next read of a cell, and only this
        // function reads cells while the document is written.
        if (i == m_lastValueEntry)
            return m_lastValue;
        int row = 0;
        XmlSlot const& slot = locate(i, row);
        m_lastValueEntry = i;
        m_lastValue = m_table.cell(row, slot.column);
        return m_lastValue;
    }

private:
    // The segments of an entry's path: the head segments of a table
    // without a structure column ("root" and "record&n", the same for a
    // whole row) followed by the tail, or the tail alone.
    struct Path {
        std::string text;
        std::vector<std::string_view> segments;
        std::vector<std::string_view> const* tail = &segments;
        std::string_view record;
        int head = 0;
        int count = 0;
        int firstEmpty = 0;

        std::string_view at(int level) const
        {
            if (level < head)
                return level == 0 ? std::string_view("root") : record;
            return (*tail)[std::size_t(level - head)];
        }
    };
    // The path after "root/record&n" of a column, the same in every row.
    struct SlotTail {
        std::string text;
        std::vector<std::string_view> segments;
        int firstEmpty = 0;
        bool whole = false;
    };
    struct RowPaths {
        int row = -1;
        std::vector<Path> paths;
    };

    XmlSlot const& locate(qint64 i, int& row) const
    {
        if (i < qint64(m_ancestorSlots.size())) {
            row = 1;
            return m_ancestorSlots[std::size_t(i)];
        }
        qint64 const j = i - qint64(m_ancestorSlots.size());
        row = m_firstRecordRow + int(j / qint64(m_slots.size()));
        return m_slots[std::size_t(j % qint64(m_slots.size()))];
    }
    XmlSlot const& slotOf(qint64 i) const
    {
        int row = 0;
        return locate(i, row);
    }
    Path const& path(qint64 i)
    {
        // The writer asks about one entry several times in a row.
        if (i == m_lastEntry)
            return *m_lastPath;
        return findPath(i);
    }
    Path const& findPath(qint64 i);
    void buildRow(RowPaths& cache, int row);
    void placeAttributesBeforeTheirElements();
    // Splits the text into the segment list, whose room is reused from row
    // to row.
    // Appends the "/"-separated segments of text from `start` on; answers
    // the index of the first empty segment (the count when none is).
    static int splitSegments(std::string_view text, std::size_t start, std::vector<std::string_view>& segments)
    {
        for (;;) {
            std::size_t const slash = text.find('/', start);
            segments.push_back(text.substr(start, slash == std::string_view::npos ? slash : slash - start));
            if (slash == std::string_view::npos)
                break;
            start = slash + 1;
        }
        auto const empty =
            std::find_if(segments.begin(), segments.end(), [](std::string_view segment) { return segment.empty(); });
        return int(empty - segments.begin());
    }

    static void finishPath(Path& path)
    {
        path.segments.clear();
        path.firstEmpty = splitSegments(path.text, 0, path.segments);
        path.tail = &path.segments;
        path.head = 0;
        path.count = int(path.segments.size());
    }
    void buildSlotTails();

    TableReader& m_table;
    std::vector<XmlSlot> m_slots;
    std::vector<XmlSlot> m_ancestorSlots;
    std::vector<Path> m_ancestorPaths;
    std::string m_structureHeader;
    int m_structure = -1;
    int m_firstRecordRow = 1;
    qint64 m_count = 0;
    // Record ids of the structure column, per record row, with whether each
    // counts as an integer.
    std::vector<std::string> m_ids;
    std::vector<bool> m_integerIds;
    std::int64_t m_idChars = 0;
    qint64 m_nextWeighing = 0;
    std::int64_t m_nextWeighedBytes = 0;

    // Whether the id after `done`, read as idBytes bytes, may be added:
    // weighed every few records, after every few megabytes, and before a
    // long id, which is made a name through a text of two bytes a
    // character and back.
    bool weigh(qint64 done, std::size_t idBytes)
    {
        if (!mayGrow)
            return true;
        std::int64_t const held = heldBytes();
        constexpr std::size_t long_id = 64 * 1024;
        std::int64_t const coming = idBytes > long_id ? 4 * std::int64_t(idBytes) : 0;
        if (coming == 0 && done < m_nextWeighing && held < m_nextWeighedBytes)
            return true;
        m_nextWeighing = done + 1024;
        m_nextWeighedBytes = held + (std::int64_t(4) << 20);
        return mayGrow(done, held, coming);
    }
    std::vector<XmlSlot> m_columnSlots;
    RowPaths m_cache[8];
    // Without a structure column: each column's path after the record, and
    // the record's segment of each cached row.
    std::vector<SlotTail> m_slotTails;
    std::string m_recordSegments[8];
    qint64 m_lastEntry = -1;
    qint64 m_lastValueEntry = -1;
    std::string_view m_lastValue;
    Path const* m_lastPath = nullptr;
};

void XmlEntries::readHeaders()
{
    int const rows = m_table.rows();
    int const columns = rows > 0 ? m_table.columns() : 0;
    std::vector<QString> headers;
    for (int c = 0; c < columns; ++c) {
        std::string_view const cell = m_table.cell(0, c);
        headers.push_back(QString::fromUtf8(cell.data(), qsizetype(cell.size())));
    }

    // The structure column counts only while every header before it names
    // an attribute; "/" alone is an element column that does not end that
    // leading part.
    bool leading = true;
    std::vector<XmlSlot> columnSlots;
    for (int c = 0; c < columns; ++c) {
        QString const& header = headers[std::size_t(c)];
        if (header.isEmpty())
            continue;
        if (leading && m_structure < 0 && header.size() >= 2 && header.endsWith(u'/')) {
            m_structure = c;
            QString structure = header;
            Conversion::sanitizeXmlHeader(structure);
            m_structureHeader = toUtf8(structure) + '/';
            continue;
        }
        XmlSlot slot;
        slot.column = c;
        slot.attribute = header.endsWith(u'_');
        QString sanitized = header;
        Conversion::sanitizeXmlHeader(sanitized);
        QStringList segments = sanitized.split(u'/', Qt::SkipEmptyParts);
        if (slot.attribute) {
            QString name = header.chopped(1).section(u'/', -1);
            Conversion::sanitizeXmlAttributeName(name);
            slot.attributeName = toUtf8(name);
            if (!segments.isEmpty())
                segments.removeLast();
            if (slot.attributeName.empty())
                continue;
        } else if (header != QLatin1String("/")) {
            leading = false;
        }
        for (QString const& segment : std::as_const(segments))
            slot.segments.push_back(toUtf8(segment));
        columnSlots.push_back(std::move(slot));
    }
    m_columnSlots = std::move(columnSlots);
    m_firstRecordRow = m_structure > 0 ? 2 : 1;
}

bool XmlEntries::build()
{
    int const rows = m_table.rows();
    std::vector<XmlSlot> columnSlots = std::move(m_columnSlots);
    if (m_structure < 0) {
        m_slots = std::move(columnSlots);
    } else {
        bool const ancestorRow = m_structure != 0;
        for (XmlSlot& slot : columnSlots) {
            if (slot.column < m_structure && slot.attribute) {
                if (ancestorRow && rows > 1)
                    m_ancestorSlots.push_back(slot);
            } else {
                m_slots.push_back(std::move(slot));
            }
        }
        long long counter = 0;
        for (int r = m_firstRecordRow; r < rows; ++r) {
            std::string id(m_table.cell(r, m_structure));
            if (!weigh(r - m_firstRecordRow, id.size()))
                return false;
            long long number = 0;
            bool integer = true;
            if (id.empty()) {
                id = std::to_string(counter++);
            } else if (readsAsInteger(id, &number)) {
                counter = number + 1;
            } else {
                integer = false;
                QString name = QString::fromUtf8(id.data(), qsizetype(id.size())).replace(u'/', u'-');
                Conversion::sanitizeXmlHeader(name);
                if (name.isEmpty() || isAllDigits(name))
                    name.prepend(u'_');
                id = toUtf8(name);
            }
            if (id.size() > kXmlShortString)
                m_idChars += std::int64_t(id.size()) + 1;
            m_ids.push_back(std::move(id));
            m_integerIds.push_back(integer);
        }
        for (XmlSlot const& slot : m_ancestorSlots) {
            Path path;
            for (std::size_t k = 0; k < slot.segments.size(); ++k) {
                if (k > 0)
                    path.text += '/';
                path.text += slot.segments[k];
            }
            m_ancestorPaths.push_back(std::move(path));
        }
        for (Path& path : m_ancestorPaths)
            finishPath(path);
    }
    placeAttributesBeforeTheirElements();
    if (m_structure < 0)
        buildSlotTails();
    qint64 const records = qMax(rows - m_firstRecordRow, 0);
    m_count = qint64(m_ancestorSlots.size()) + (m_slots.empty() ? 0 : records * qint64(m_slots.size()));
    return true;
}

// Elements are groups of adjacent entries, so an attribute column away from
// its element's columns would make a second element of the same name: each
// attribute goes just before the first element column at or below its
// element, which keeps every other group together. One without such a
// column stays where it is.
void XmlEntries::placeAttributesBeforeTheirElements()
{
    auto under = [&](XmlSlot const& element, XmlSlot const& attribute) {
        // With a structure column an empty attribute path takes the id first
        // and leads elsewhere.
        if (attribute.segments.empty() && m_structure >= 0)
            return false;
        return attribute.segments.size() <= element.segments.size()
            && std::equal(attribute.segments.begin(), attribute.segments.end(), element.segments.begin());
    };
    std::vector<int> target(m_slots.size(), -1);
    for (std::size_t a = 0; a < m_slots.size(); ++a) {
        if (!m_slots[a].attribute)
            continue;
        for (std::size_t e = 0; e < m_slots.size(); ++e) {
            if (!m_slots[e].attribute && under(m_slots[e], m_slots[a])) {
                target[a] = int(e);
                break;
            }
        }
    }
    std::vector<XmlSlot> ordered;
    ordered.reserve(m_slots.size());
    for (std::size_t e = 0; e < m_slots.size(); ++e) {
        if (m_slots[e].attribute) {
            if (target[e] < 0)
                ordered.push_back(m_slots[e]);
            continue;
        }
        // Shorter paths first: each then leads on into the next, and no
        // attribute of an outer element falls between an inner one and its
        // element.
        std::size_t const first = ordered.size();
        for (std::size_t a = 0; a < m_slots.size(); ++a) {
            if (target[a] == int(e))
                ordered.push_back(m_slots[a]);
        }
        std::stable_sort(ordered.begin() + qsizetype(first), ordered.end(),
                         [](XmlSlot const& x, XmlSlot const& y) { return x.segments.size() < y.segments.size(); });
        ordered.push_back(m_slots[e]);
    }
    m_slots = std::move(ordered);
}

// A path "root/record/n" + tail is marked and split as a whole would be: the
// record's part ends in a digit and its "/" before n always turns into "&",
// so the tail's marks and segments are the same in every row and are made
// once. A "/" at the tail's start follows that digit.
void XmlEntries::buildSlotTails()
{
    m_slotTails.resize(m_slots.size());
    for (std::size_t s = 0; s < m_slots.size(); ++s) {
        XmlSlot const& slot = m_slots[s];
        SlotTail& tail = m_slotTails[s];
        std::string& text = tail.text;
        if (!slot.attribute)
            text += '/';
        for (std::size_t k = 0; k < slot.segments.size(); ++k) {
            if (k > 0 || slot.attribute)
                text += '/';
            text += slot.segments[k];
        }
        for (std::size_t p = 0; p + 1 < text.size(); ++p) {
            if (text[p] == '/' && text[p + 1] >= '0' && text[p + 1] <= '9')
                text[p] = '&';
        }
    }
    // The texts are complete before any view into them is taken.
    for (SlotTail& tail : m_slotTails) {
        std::string_view const text = tail.text;
        // A tail that starts with "&" (a first segment of digits) runs on
        // into the record's segment, which differs from row to row: such a
        // column's paths are made whole in each row.
        tail.whole = !text.empty() && text[0] != '/';
        tail.firstEmpty =
            !text.empty() && text[0] == '/' ? splitSegments(text, 1, tail.segments) : int(tail.segments.size());
    }
}

XmlEntries::Path const& XmlEntries::findPath(qint64 i)
{
    if (i < qint64(m_ancestorSlots.size()))
        return m_ancestorPaths[std::size_t(i)];
    qint64 const j = i - qint64(m_ancestorSlots.size());
    int const row = m_firstRecordRow + int(j / qint64(m_slots.size()));
    RowPaths& cache = m_cache[row % 8];
    if (cache.row != row)
        buildRow(cache, row);
    m_lastEntry = i;
    m_lastPath = &cache.paths[std::size_t(j - qint64(row - m_firstRecordRow) * qint64(m_slots.size()))];
    return *m_lastPath;
}

void XmlEntries::buildRow(RowPaths& cache, int row)
{
    // The remembered entry may lie in the paths about to be replaced.
    m_lastEntry = -1;
    cache.row = row;
    cache.paths.resize(m_slots.size());
    std::string const* id = nullptr;
    bool integer = true;
    std::string number;
    if (m_structure >= 0) {
        auto const record = std::size_t(row - m_firstRecordRow);
        id = &m_ids[record];
        integer = m_integerIds[record];
    } else {
        number = std::to_string(row - 1);
        std::string& record = m_recordSegments[row % 8];
        record = "record&";
        record += number;
    }
    for (std::size_t s = 0; s < m_slots.size(); ++s) {
        XmlSlot const& slot = m_slots[s];
        if (m_structure < 0 && !m_slotTails[s].whole) {
            SlotTail const& tail = m_slotTails[s];
            Path& path = cache.paths[s];
            path.head = 2;
            path.record = m_recordSegments[row % 8];
            path.tail = &tail.segments;
            path.count = 2 + int(tail.segments.size());
            path.firstEmpty = 2 + tail.firstEmpty;
            continue;
        }
        std::string& text = cache.paths[s].text;
        text.clear();
        if (m_structure < 0) {
            // root/record/n, then the header's segments: an element's path
            // ends in "/" and its header, even an empty one.
            text = "root/record/";
            text += number;
            if (!slot.attribute)
                text += '/';
            for (std::size_t k = 0; k < slot.segments.size(); ++k) {
                if (k > 0 || slot.attribute)
                    text += '/';
                text += slot.segments[k];
            }
        } else {
            // The structure path, then the header's segments with the id
            // after the first (an integer id) or before them.
            text = m_structureHeader;
            bool const after = integer && !slot.segments.empty();
            if (!after)
                text += *id;
            for (std::size_t k = 0; k < slot.segments.size(); ++k) {
                if (k > 0 || !after)
                    text += '/';
                text += slot.segments[k];
                if (k == 0 && after) {
                    text += '/';
                    text += *id;
                }
            }
        }
        markNumericalIndexes(text);
        finishPath(cache.paths[s]);
    }
}

// Writes the elements of the entries: one element per group of adjacent
// entries with the same segment, as a pretty-printed document.
class XmlTreeWriter {
public:
    XmlTreeWriter(XmlEntries& entries, DocumentOutput& out, ProgressTicker& ticker)
        : m_entries(entries)
        , m_out(out)
        , m_ticker(ticker)
    {
    }

    bool stopped() const { return m_stopped; }

    // Asked every few thousand groups while a list of groups is made: with
    // the entries looked at so far and about the bytes the list and its
    // names hold then, whether it may go on. One it stops ends the writing,
    // with stopped() and stoppedToFit() set. Empty: never asked.
    std::function<bool(qint64 done, std::int64_t held)> mayGrow;
    bool stoppedToFit() const { return m_stoppedToFit; }

    // The elements of the entries [begin, end) at this level, `depth` levels
    // deep.
    void addContainer(int level, qint64 begin, qint64 end, int depth)
    {
        std::size_t const mark = m_names.size();
        writeGroups(level, groupsAt(level, begin, end), depth);
        m_names.resize(mark);
    }

private:
    struct Group {
        std::string_view name;
        qint64 begin;
        qint64 end;
    };

    void writeGroups(int level, std::vector<Group> const& groups, int depth)
    {
        for (Group const& group : groups) {
            if (m_stopped)
                return;
            Plan const plan = planOf(group, level);
            if (plan.skip)
                continue;
            std::string scratch;
            std::string_view name = group.name.substr(0, group.name.find('&'));
            name = guardedNameStart(name, scratch);
            indent(depth);
            m_out.append('<');
            m_out.append(name);
            for (qint64 i = group.begin; i < group.end; ++i) {
                if (m_entries.isAttribute(i) && m_entries.member(i, level + 1) && m_entries.segmentCount(i) == level + 1
                    && !m_entries.value(i).empty()) {
                    m_out.append(' ');
                    m_out.append(m_entries.attributeName(i));
                    m_out.append("=\"");
                    appendXmlEscaped(m_out, m_entries.value(i), true);
                    m_out.append('"');
                }
            }
            m_out.append('>');
            if (plan.leaf >= 0) {
                appendXmlEscaped(m_out, m_entries.value(plan.leaf), false);
            } else {
                std::size_t const mark = m_names.size();
                std::vector<Group> const children = groupsAt(level + 1, group.begin, group.end);
                bool const any = std::any_of(children.begin(), children.end(),
                                             [&](Group const& child) { return !planOf(child, level + 1).skip; });
                if (any) {
                    m_out.appendLineEnding();
                    writeGroups(level + 1, children, depth + 1);
                    indent(depth);
                }
                m_names.resize(mark);
            }
            m_out.append("</");
            m_out.append(name);
            m_out.append('>');
            m_out.appendLineEnding();
            m_out.flushIfLarge();
            if (!m_ticker.step(double(group.begin)))
                m_stopped = true;
        }
    }
    struct Plan {
        bool skip = true;
        qint64 leaf = -1; // the entry whose text the element takes
    };

    std::vector<Group> groupsAt(int level, qint64 begin, qint64 end)
    {
        std::vector<Group> groups;
        std::int64_t nameChars = 0;
        bool open = false;
        for (qint64 i = begin; i < end; ++i) {
            // The list of the whole table's records is made before anything
            // is written: a stop is heard while it is made.
            if (!m_ticker.mayGoOn()) {
                m_names.resize(m_names.size() - groups.size());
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
            if (open && segment == m_names.back()) {
                groups.back().end = i + 1;
            } else {
                // The segments point into row caches that later rows
                // replace: the names are copied.
                m_names.emplace_back(segment);
                groups.push_back({{}, i, i + 1});
                open = true;
                if (segment.size() > kXmlShortString)
                    nameChars += std::int64_t(segment.size()) + 1;
                if (groups.size() % kExportGroupsBetweenWeighings == 0 && mayGrow
                    && !mayGrow(i + 1, std::int64_t(groups.size()) * kXmlGroupBytes + nameChars)) {
                    m_names.resize(m_names.size() - groups.size());
                    m_stopped = m_stoppedToFit = true;
                    return {};
                }
            }
        }
        // Names are held apart, as the caches change under them.
        std::size_t const first = m_names.size() - groups.size();
        for (std::size_t g = 0; g < groups.size(); ++g)
            groups[g].name = m_names[first + g];
        return groups;
    }

    // An element is made when some text lies at or below it, or an
    // attribute belongs to it or to an element below it. Its text is the
    // first text entry's when that entry ends here.
    Plan planOf(Group const& group, int level)
    {
        Plan plan;
        bool content = false;
        bool ownAttributes = false;
        qint64 first = -1;
        for (qint64 i = group.begin; i < group.end; ++i) {
            if (!m_entries.member(i, level + 1))
                continue;
            // An entry with an empty segment is passed over where it stands:
            // it makes nothing exist.
            if (!m_entries.member(i, m_entries.segmentCount(i)))
                continue;
            bool const attribute = m_entries.isAttribute(i);
            if (attribute) {
                if (m_entries.value(i).empty())
                    continue;
                content = true;
                if (m_entries.segmentCount(i) == level + 1)
                    ownAttributes = true;
            } else {
                if (first < 0)
                    first = i;
                if (!m_entries.value(i).empty())
                    content = true;
            }
            // Enough is known once the first text entry is found and either
            // it goes deeper and there is content, or it ends here and has a
            // text or the element has attributes of its own.
            if (first >= 0 && content) {
                bool const leaf = m_entries.segmentCount(first) == level + 1;
                if (!leaf || ownAttributes || !m_entries.value(first).empty())
                    break;
            }
        }
        if (!content)
            return plan;
        if (first >= 0 && m_entries.segmentCount(first) == level + 1) {
            if (m_entries.value(first).empty() && !ownAttributes)
                return plan;
            plan.leaf = first;
        }
        plan.skip = false;
        return plan;
    }

    void indent(int depth) { m_out.appendRepeated(' ', std::size_t(depth) * 4); }

    XmlEntries& m_entries;
    DocumentOutput& m_out;
    ProgressTicker& m_ticker;
    std::deque<std::string> m_names;
    bool m_stopped = false;
    bool m_stoppedToFit = false;
};

} // namespace

ConversionResult Conversion::tableToXml(TableModel const& model, LineEndingType line_ending, QString const& path,
                                        ConversionProgress const& progress) const
{
    // The record ids and the list of elements are weighed against the
    // memory the program can be given before they are built and as the list
    // grows, as the JSON export weighs its list.
    // Less what other running steps take meanwhile: its claim tells them
    // what the export expects.
    MemoryGuard::Claim claim;
    claim.availableBytes();
    DocumentOutput out(path);
    if (!out.isOpen())
        return ConversionResult::failure(tr("%1 could not be written: %2").arg(path, out.error()));
    out.setLineEnding(line_ending);
    out.append(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    out.appendLineEnding();
    {
        TableReader table(model.tableData);
        XmlEntries entries(table);
        entries.readHeaders();
        qint64 const records = entries.records();
        if (!claim.fits(exportHeldBytes(records * ((entries.hasIds() ? kXmlIdBytes : 0) + kXmlGroupBytes))))
            return ConversionResult::outOfMemory();
        // The ids of the records done, projected over the rest.
        // Asked every few records: a stop is heard there too.
        bool stopped = false;
        entries.mayGrow = [&](qint64 done, std::int64_t held, std::int64_t coming) {
            if (progress && !progress(0)) {
                stopped = true;
                return false;
            }
            return claim.fits(exportHeldBytes(projectedBytes(held, done, records) + coming + records * kXmlGroupBytes));
        };
        if (!entries.build())
            return stopped ? ConversionResult::cancel() : ConversionResult::outOfMemory();
        std::int64_t const built = entries.heldBytes();
        if (!claim.fits(exportHeldBytes(built + records * kXmlGroupBytes)))
            return ConversionResult::outOfMemory();
        ProgressTicker ticker(progress, double(qMax<qint64>(entries.count(), 1)), 1024);
        if (!ticker.report(0))
            return ConversionResult::cancel();
        XmlTreeWriter writer(entries, out, ticker);
        writer.mayGrow = [&claim, built, all = entries.count()](qint64 done, std::int64_t held) {
            return claim.fits(exportHeldBytes(built + projectedBytes(held, done, all)));
        };
        writer.addContainer(0, 0, entries.count(), 0);
        if (writer.stoppedToFit())
            return ConversionResult::outOfMemory();
        if (writer.stopped())
            return ConversionResult::cancel();
    }
    if (!out.commit())
        return ConversionResult::failure(tr("%1 could not be written: %2").arg(path, out.error()));
    return {};
}
