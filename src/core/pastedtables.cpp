#include "pastedtables.h"

#include "pastedcells.h"
#include "rangevector.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QStringView>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>

namespace {

// The white space of QByteArray::trimmed.
inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

QByteArrayView trimmedView(QByteArrayView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isSpace(line[begin]))
        ++begin;
    while (end > begin && isSpace(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

// Calls visit(line) for every piece of text between line feeds, as
// QByteArray::split('\n') would give them, without copying.
template <typename Visit> void forEachLine(QByteArrayView text, Visit visit)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            visit(text.sliced(start));
            return;
        }
        visit(text.sliced(start, end - start));
        start = end + 1;
    }
}

void appendCell(RangeVector& out, int row, int col, QVariant value)
{
    Range cell(row, col, RangeIndexType::RAW);
    cell.value = std::move(value);
    out.push_back(std::move(cell));
}

// --- Delimited text ---------------------------------------------------------

// Where the parser's fields go: a cell range per field, or compact cells.
void addField(RangeVector& out, int row, int col, QByteArrayView field, bool unquote)
{
    QByteArray bytes = field.toByteArray();
    if (unquote && bytes.contains("\"\""))
        bytes.replace("\"\"", "\"");
    appendCell(out, row, col, QVariant(std::move(bytes)));
}

void addField(PastedCells& out, int row, int col, QByteArrayView field, bool unquote)
{
    if (unquote)
        out.appendUnquoted(row, col, field);
    else
        out.append(row, col, field);
}

// A quoted field's inside takes at most its own bytes once unquoted.
void addField(PastedCells::Tally& out, int row, int col, QByteArrayView field, bool)
{
    out.add(row, col, field.size());
}

// The state machine of parseCsvByteArray. A field's bytes are always exactly
// the input from its first byte on (opening quote and doubled quotes
// included), so fields are cut out of the input instead of being collected
// byte by byte.
template <typename Output> class CsvParser {
public:
    // The delimiter is one byte or the whole UTF-8 sequence of one
    // character, so that a character beyond ASCII never splits another
    // character's bytes.
    CsvParser(char const* data, qsizetype size, QByteArrayView delimiter, bool quoting, Output* out)
        : data_(data)
        , size_(size)
        , delimiter_(delimiter.isEmpty() ? '\0' : delimiter.front())
        , delimiter_rest_(delimiter.isEmpty() ? QByteArrayView() : delimiter.sliced(1))
        , quoting_(quoting)
        , out_(out)
    {
    }

    // Without an output the parser only counts the cells.
    std::size_t cellCount() const { return count_; }

    void run()
    {
        for (qsizetype i = 0; i < size_; ++i) {
            char const c = data_[i];
            bool const is_delimiter = c == delimiter_ && restOfDelimiterAt(i + 1);
            bool const is_line_end = c == '\n' || c == '\r';
            switch (state_) {
            case State::FieldStart:
                start_ = i;
                if (is_delimiter) {
                    emitField(i, false);
                    endField(i);
                } else if (is_line_end) {
                    emitField(i, false);
                    endRecord(i);
                } else if (c == '"' && quoting_) {
                    state_ = State::Quoted;
                } else {
                    state_ = State::Unquoted;
                }
                break;
            case State::Unquoted:
                if (is_delimiter) {
                    emitField(i, false);
                    endField(i);
                } else if (is_line_end) {
                    emitField(i, false);
                    endRecord(i);
                }
                break;
            case State::Quoted:
                if (c == '"' && !is_delimiter)
                    state_ = State::QuoteInQuoted;
                break;
            case State::QuoteInQuoted:
                if (is_delimiter) {
                    emitField(i, true);
                    endField(i);
                } else if (is_line_end) {
                    emitField(i, true);
                    endRecord(i);
                } else if (c == '"') {
                    state_ = State::Quoted;
                } else {
                    // Text after the closing quote: the field is kept as read,
                    // quotes and all.
                    state_ = State::Unquoted;
                }
                break;
            }
        }
        finish();
    }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    void emitField(qsizetype end, bool unquote)
    {
        ++count_;
        if (!out_)
            return;
        if (unquote)
            addField(*out_, row_, col_, QByteArrayView(data_ + start_ + 1, end - start_ - 2), true);
        else
            addField(*out_, row_, col_, QByteArrayView(data_ + start_, end - start_), false);
    }

    bool restOfDelimiterAt(qsizetype i) const
    {
        if (delimiter_rest_.isEmpty())
            return true;
        return size_ - i >= delimiter_rest_.size()
            && std::memcmp(data_ + i, delimiter_rest_.data(), std::size_t(delimiter_rest_.size())) == 0;
    }

    void endField(qsizetype& i)
    {
        i += delimiter_rest_.size();
        ++col_;
        after_delimiter_ = true;
        state_ = State::FieldStart;
    }

    void endRecord(qsizetype& i)
    {
        if (data_[i] == '\r' && i + 1 < size_ && data_[i + 1] == '\n'
            && !(delimiter_ == '\n' && delimiter_rest_.isEmpty()))
            ++i;
        ++row_;
        col_ = 0;
        after_delimiter_ = false;
        state_ = State::FieldStart;
    }

    // Every field of the last record is emitted, the empty ones after a final
    // delimiter included ("a,," gives three cells, as it does when another
    // line follows); a final line end only ends the record.
    void finish()
    {
        switch (state_) {
        case State::FieldStart:
            if (after_delimiter_) {
                start_ = size_;
                emitField(size_, false);
            }
            break;
        case State::Unquoted:
            emitField(size_, false);
            break;
        case State::QuoteInQuoted:
            emitField(size_, true);
            break;
        case State::Quoted: {
            // Never closed: kept as read, opening quote included, but a final
            // line end is not part of it. A lone opening quote gives no cell.
            if (size_ - start_ == 1)
                break;
            qsizetype end = size_;
            if (data_[end - 1] == '\n') {
                --end;
                if (end - start_ > 1 && data_[end - 1] == '\r')
                    --end;
            } else if (data_[end - 1] == '\r') {
                --end;
            }
            emitField(end, false);
            break;
        }
        }
    }

    char const* data_;
    qsizetype size_;
    char delimiter_;
    QByteArrayView delimiter_rest_;
    bool quoting_;
    Output* out_;
    std::size_t count_ = 0;
    State state_ = State::FieldStart;
    qsizetype start_ = 0;
    int row_ = 0;
    int col_ = 0;
    bool after_delimiter_ = false;
};

// --- Markdown ---------------------------------------------------------------

bool isMarkdownSeparator(QByteArrayView trimmed, bool allow_carriage_return)
{
    if (trimmed.isEmpty())
        return false;
    bool hyphen = false;
    bool bar = false;
    for (char const c : trimmed) {
        if (c == '-')
            hyphen = true;
        else if (c == '|')
            bar = true;
        else if (c != ':' && c != ' ' && !(allow_carriage_return && c == '\r'))
            return false;
    }
    return hyphen && bar;
}

// --- HTML -------------------------------------------------------------------

// Finds a tag in a text again and again from start positions that never
// decrease, remembering the last answer so that the whole text is scanned at
// most once per needle; searching every row and cell afresh would be
// quadratic in the size of the table. ASCII letters match in either case;
// the needle is given in lower case and starts with its only non-letter
// byte that may open it ('<' or '>'), so that a byte search finds its
// candidates.
class ForwardFinder {
public:
    ForwardFinder(QByteArrayView haystack, QLatin1String needle)
        : haystack_(haystack)
        , needle_(needle)
    {
    }

    // The first occurrence at or after from that ends by limit, or -1.
    qsizetype find(qsizetype from, qsizetype limit)
    {
        if (!exhausted_ && (found_ < from)) {
            found_ = search(from);
            exhausted_ = found_ < 0;
        }
        if (exhausted_ || found_ + needle_.size() > limit)
            return -1;
        return found_;
    }

    qsizetype size() const { return needle_.size(); }

private:
    qsizetype search(qsizetype from) const
    {
        char const* data = haystack_.data();
        qsizetype const size = haystack_.size();
        qsizetype const length = needle_.size();
        char const first = needle_.front().toLatin1();
        for (qsizetype at = from; at + length <= size;) {
            void const* hit = std::memchr(data + at, first, std::size_t(size - at));
            if (!hit)
                return -1;
            at = static_cast<char const*>(hit) - data;
            if (at + length > size)
                return -1;
            if (qstrnicmp(data + at + 1, needle_.data() + 1, std::size_t(length - 1)) == 0)
                return at;
            ++at;
        }
        return -1;
    }

    QByteArrayView haystack_;
    QLatin1String needle_;
    qsizetype found_ = -1;
    bool exhausted_ = false;
};

qsizetype earlier(qsizetype a, qsizetype b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

// Runs of tabs, line ends and spaces become one space; the ends are trimmed.
QString normaliseCellText(QString const& text)
{
    QString result;
    result.reserve(text.size());
    bool in_run = false;
    for (const QChar c : text) {
        char16_t const u = c.unicode();
        if (u == u' ' || u == u'\t' || u == u'\r' || u == u'\n') {
            if (!in_run)
                result += u' ';
            in_run = true;
        } else {
            result += c;
            in_run = false;
        }
    }
    return result.trimmed();
}

QString htmlText(QByteArrayView html)
{
    return decodeHtmlEntities(stripHtmlTags(QString::fromUtf8(html)));
}

// A piece of HTML up to this size is decoded in the count as it is in the
// reading: what that holds meanwhile is small. A larger one is bounded.
constexpr qsizetype decoded_in_count = qsizetype(64) << 10;

// What decoding a piece of HTML of `bytes` bytes on its own holds at most
// while it runs: the UTF-16 text and the copies that the tags' removal and
// the entities' decoding make of it (three at once, two bytes a unit each),
// or the decoded text, its normalised copy and that copy's UTF-8 (three
// bytes a unit at most); with the allocator's rounding.
constexpr std::int64_t decodingBytes(qsizetype bytes)
{
    return 8 * std::int64_t(bytes);
}

// The UTF-8 bytes that decoding a piece of HTML gives at most: as many as
// its own, for valid UTF-8 (tags and entities only shrink), and three for
// each byte otherwise (an invalid byte becomes a replacement character).
qsizetype decodedBytesAtMost(QByteArrayView bytes)
{
    return bytes.isValidUtf8() ? bytes.size() : 3 * bytes.size();
}

// The lines that the text outside tables gives at most: they end at line
// feeds and at the tags that become line feeds.
qsizetype looseLinesAtMost(QByteArrayView html)
{
    qsizetype lines = html.count('\n') + 1;
    for (qsizetype at = html.indexOf('<'); at >= 0; at = html.indexOf('<', at + 1)) {
        QByteArrayView const tag = html.sliced(at, std::min<qsizetype>(html.size() - at, 6));
        for (char const* breaking : {"</p>", "</div>", "</li>", "<br"}) {
            qsizetype const length = qsizetype(std::strlen(breaking));
            if (tag.size() >= length && qstrnicmp(tag.data(), breaking, std::size_t(length)) == 0) {
                ++lines;
                break;
            }
        }
    }
    return lines;
}

// The bytes of UTF-8 that toUtf8 makes of text (a lone surrogate counted as
// a replacement character).
qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t const u = text[i].unicode();
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// Whether the bytes are ASCII without markup (no tag, no entity): their text
// is then themselves, and only the white space needs normalising.
bool isPlainAscii(QByteArrayView bytes)
{
    for (char const c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '<' || c == '>' || c == '&')
            return false;
    }
    return true;
}

inline bool isRunSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// normaliseCellText of plain ASCII, in bytes: the ends trimmed of white
// space, and each run of spaces, tabs and line ends inside become one space.
// The result's bytes, written to out when it is given (room for as many
// bytes as the input's).
qsizetype normaliseAscii(QByteArrayView bytes, char* out)
{
    QByteArrayView const trimmed = trimmedView(bytes);
    qsizetype size = 0;
    bool in_run = false;
    for (char const c : trimmed) {
        if (isRunSpace(c)) {
            if (!in_run && out)
                out[size] = ' ';
            if (!in_run)
                ++size;
            in_run = true;
        } else {
            if (out)
                out[size] = c;
            ++size;
            in_run = false;
        }
    }
    return size;
}

// Whether the bytes of plain ASCII are already normalised.
bool isNormalAscii(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    if (isSpace(bytes.front()) || isSpace(bytes.back()))
        return false;
    bool space = false;
    for (char const c : bytes) {
        if (c == '\t' || c == '\r' || c == '\n' || (c == ' ' && space))
            return false;
        space = c == ' ';
    }
    return true;
}

// Where the table readers' cells go: a cell range per cell, compact cells,
// or nowhere, only counted (a first pass sizes the compact cells' lists
// once, so that they are not moved as they grow, and weighs them first).
void putCell(RangeVector& out, int row, int col, QByteArrayView bytes)
{
    appendCell(out, row, col, QVariant(bytes.toByteArray()));
}
void putCell(RangeVector& out, int row, int col, QString const& text)
{
    appendCell(out, row, col, QVariant(text));
}
void putCell(PastedCells& out, int row, int col, QByteArrayView bytes)
{
    out.append(row, col, bytes);
}
void putCell(PastedCells& out, int row, int col, QString const& text)
{
    out.append(row, col, text);
}
void putCell(PastedCells::Tally& out, int row, int col, QByteArrayView bytes)
{
    out.add(row, col, bytes.size());
}
void putCell(PastedCells::Tally& out, int row, int col, QString const& text)
{
    out.add(row, col, utf8Size(text));
}

// An HTML table cell from its content's bytes: its text with tags removed,
// entities decoded and white space normalised. Plain ASCII is normalised in
// its bytes (into scratch where it changes); anything else is decoded.
void putHtmlCell(RangeVector& out, int row, int col, QByteArrayView content, QByteArray&)
{
    putCell(out, row, col, normaliseCellText(htmlText(content)));
}
void putHtmlCell(PastedCells& out, int row, int col, QByteArrayView content, QByteArray& scratch)
{
    if (!isPlainAscii(content)) {
        putCell(out, row, col, normaliseCellText(htmlText(content)));
    } else if (isNormalAscii(content)) {
        putCell(out, row, col, content);
    } else {
        if (scratch.size() < content.size())
            scratch.resize(content.size());
        putCell(out, row, col, QByteArrayView(scratch.constData(), normaliseAscii(content, scratch.data())));
    }
}
void putHtmlCell(PastedCells::Tally& out, int row, int col, QByteArrayView content, QByteArray&)
{
    if (isPlainAscii(content)) {
        out.add(row, col, normaliseAscii(content, nullptr));
        // The reading's scratch for the normalised bytes.
        if (!isNormalAscii(content))
            out.keepBeside(content.size());
    } else if (content.size() <= decoded_in_count) {
        putCell(out, row, col, normaliseCellText(htmlText(content)));
    } else {
        out.add(row, col, decodedBytesAtMost(content));
        out.holdBeside(decodingBytes(content.size()));
    }
}

// Calls visit(line) with each line of text (split at line feeds) trimmed of
// white space that is not empty.
template <typename Visit> void forEachFilledLine(QStringView text, Visit visit)
{
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView const line = text.sliced(start, end - start).trimmed();
        if (!line.isEmpty())
            visit(line);
        start = end + 1;
    }
}

// Text outside tables: a cell in column 0 for every line that is not blank.
template <typename Output> void appendLooseText(Output& out, int& row, QByteArrayView html)
{
    if (html.isEmpty())
        return;
    const QString text = htmlText(html);
    forEachFilledLine(text, [&](QStringView line) { putCell(out, row++, 0, line.toString()); });
}

void appendLooseText(PastedCells::Tally& out, int& row, QByteArrayView html)
{
    if (html.isEmpty())
        return;
    if (html.size() <= decoded_in_count) {
        const QString text = htmlText(html);
        forEachFilledLine(text, [&](QStringView line) { out.add(row++, 0, utf8Size(line)); });
        return;
    }
    qsizetype const lines = looseLinesAtMost(html);
    out.addBound(row, lines, decodedBytesAtMost(html));
    out.holdBeside(decodingBytes(html.size()));
    row += int(std::min<qsizetype>(lines, INT_MAX - row));
}

// How a line of a Markdown text reads.
enum class MarkdownLine : char { Text, Separator, TableRow };

// Calls visit(line, kind) for every line of a Markdown text (trailing
// carriage returns removed), in order, without listing them: a line is a
// table row when it holds a bar and a separator line follows it, or when it
// follows a separator through lines that all hold bars.
template <typename Visit> void forEachMarkdownLine(QByteArrayView text, Visit visit)
{
    // A final line feed ends the last line; it does not start an empty one
    // (which would paste an empty cell below the table).
    if (text.endsWith('\n'))
        text.chop(1);
    bool have = false;
    QByteArrayView line;
    bool separator = false;
    bool in_table = false;
    auto const settle = [&](bool next_is_separator) {
        MarkdownLine kind = MarkdownLine::Text;
        if (separator)
            kind = MarkdownLine::Separator;
        else if ((in_table || next_is_separator) && line.contains('|'))
            kind = MarkdownLine::TableRow;
        // A separator opens a table; a line without a bar closes it.
        in_table = separator || (in_table && kind == MarkdownLine::TableRow);
        visit(line, kind);
    };
    forEachLine(text, [&](QByteArrayView next) {
        while (next.endsWith('\r'))
            next.chop(1);
        bool const next_separator = isMarkdownSeparator(trimmedView(next), false);
        if (have)
            settle(next_separator);
        line = next;
        separator = next_separator;
        have = true;
    });
    if (have)
        settle(false);
}

template <typename Output> void readMarkdownTable(QByteArrayView text, Output& out)
{
    if (text.isEmpty())
        return;
    int row = 0;
    forEachMarkdownLine(text, [&](QByteArrayView line, MarkdownLine kind) {
        if (kind == MarkdownLine::Separator)
            return;
        if (kind == MarkdownLine::Text) {
            putCell(out, row++, 0, line);
            return;
        }
        QByteArrayView cells = trimmedView(line);
        if (cells.startsWith('|'))
            cells = cells.sliced(1);
        if (!cells.isEmpty() && cells.endsWith('|'))
            cells.chop(1);
        int col = 0;
        qsizetype start = 0;
        while (true) {
            const qsizetype bar = cells.indexOf('|', start);
            const qsizetype end = bar < 0 ? cells.size() : bar;
            putCell(out, row, col++, trimmedView(cells.sliced(start, end - start)));
            if (bar < 0)
                break;
            start = bar + 1;
        }
        ++row;
    });
}

// The tags are found in the UTF-8 bytes themselves (they are ASCII, which no
// other character's bytes contain): a text of hundreds of megabytes is not
// held again as UTF-16, nor once more in lower case. Each cell's bytes are
// decoded on their own.
template <typename Output> void readHtmlTable(QByteArrayView html, Output& out)
{
    const qsizetype size = html.size();
    if (size == 0)
        return;

    ForwardFinder table_open(html, QLatin1String("<table"));
    ForwardFinder table_close(html, QLatin1String("</table>"));
    ForwardFinder row_open(html, QLatin1String("<tr"));
    ForwardFinder row_close(html, QLatin1String("</tr>"));
    ForwardFinder td_open(html, QLatin1String("<td"));
    ForwardFinder th_open(html, QLatin1String("<th"));
    ForwardFinder tag_end(html, QLatin1String(">"));
    ForwardFinder td_close(html, QLatin1String("</td>"));
    ForwardFinder th_close(html, QLatin1String("</th>"));

    // The normalised bytes of a cell whose white space changes.
    QByteArray scratch;
    int row = 0;
    qsizetype position = 0;
    while (true) {
        const qsizetype table = table_open.find(position, size);
        appendLooseText(out, row, html.sliced(position, (table < 0 ? size : table) - position));
        if (table < 0)
            break;
        const qsizetype close = table_close.find(table, size);
        const qsizetype table_end = close < 0 ? size : close + table_close.size();
        position = table_end;

        qsizetype row_search = table;
        while (true) {
            const qsizetype row_start = row_open.find(row_search, table_end);
            if (row_start < 0)
                break;
            const qsizetype row_stop = row_close.find(row_start, table_end);
            const qsizetype row_end = row_stop < 0 ? table_end : row_stop + row_close.size();
            row_search = row_end;

            int col = 0;
            qsizetype cell_search = row_start;
            while (cell_search < row_end) {
                const qsizetype cell = earlier(td_open.find(cell_search, row_end), th_open.find(cell_search, row_end));
                if (cell < 0)
                    break;
                const qsizetype gt = tag_end.find(cell, row_end);
                if (gt < 0)
                    break;
                const qsizetype content = gt + 1;
                const qsizetype end = earlier(td_close.find(content, row_end), th_close.find(content, row_end));
                if (end < 0)
                    break;
                putHtmlCell(out, row, col++, html.sliced(content, end - content), scratch);
                cell_search = end + 5;
            }
            if (col > 0)
                ++row;
        }
    }
}

// The input's end, with what adds no row cut off: a zero byte ends the
// input, a final record separator ends the last record only, and line ends
// or blank lines at the end are no rows.
qsizetype csvInputSize(QByteArrayView text, QByteArrayView delimiter)
{
    char const* data = text.data();
    qsizetype size = text.size();
    if (size == 0)
        return 0;
    if (void const* zero = std::memchr(data, 0, std::size_t(size)))
        size = static_cast<char const*>(zero) - data;
    if (size > 0 && data[size - 1] == '\x1e')
        --size;
    // Text copied from other programs mostly ends with a line end, and may
    // end with blank lines: neither is a row of the table. A line end that
    // is itself the delimiter separates fields and stays.
    if (!delimiter.contains('\n') && !delimiter.contains('\r')) {
        while (size > 0 && (data[size - 1] == '\n' || data[size - 1] == '\r'))
            --size;
    }
    return size;
}

} // namespace

namespace Utilities {

void parseCsvByteArray(QByteArray const& text, RangeVector& out, char delimiter, bool quoting)
{
    parseCsvByteArray(text, out, QByteArrayView(&delimiter, 1), quoting);
}

void parseCsvByteArray(QByteArray const& text, RangeVector& out, QByteArrayView delimiter, bool quoting)
{
    out.clear();
    const qsizetype size = csvInputSize(text, delimiter);
    if (size == 0)
        return;
    // A cell range is large, so a first pass counts the cells: the list is
    // allocated once instead of being moved as it grows.
    CsvParser<RangeVector> counter(text.constData(), size, delimiter, quoting, nullptr);
    counter.run();
    out.reserve(counter.cellCount());
    CsvParser<RangeVector>(text.constData(), size, delimiter, quoting, &out).run();
}

void parseCsvByteArray(QByteArrayView text, PastedCells& out, char delimiter, bool quoting)
{
    parseCsvByteArray(text, out, QByteArrayView(&delimiter, 1), quoting);
}

void parseCsvByteArray(QByteArrayView text, PastedCells& out, QByteArrayView delimiter, bool quoting)
{
    out.clear();
    const qsizetype size = csvInputSize(text, delimiter);
    if (size == 0)
        return;
    // The count sizes the lists once, and weighs them before they are
    // made: growing them would hold the old and the new list at once.
    out.reserve(measureCsvByteArray(text, delimiter, quoting));
    CsvParser<PastedCells>(text.data(), size, delimiter, quoting, &out).run();
}

PastedCells::Size measureCsvByteArray(QByteArrayView text, QByteArrayView delimiter, bool quoting)
{
    PastedCells::Tally count;
    CsvParser<PastedCells::Tally>(text.data(), csvInputSize(text, delimiter), delimiter, quoting, &count).run();
    return count.size();
}

char detectDelimiterInByteArray(QByteArray const& text)
{
    static constexpr std::array<char, 4> candidates = {'\t', ',', ';', '|'};
    std::array<signed char, 256> slot;
    slot.fill(-1);
    for (std::size_t k = 0; k < candidates.size(); ++k)
        slot[static_cast<unsigned char>(candidates[k])] = static_cast<signed char>(k);

    // Per line, the count of each candidate; trailing blank lines are cut off.
    std::vector<std::array<int, 4>> counts;
    std::size_t kept_lines = 0;
    forEachLine(text, [&](QByteArrayView line) {
        std::array<int, 4> line_counts {};
        bool blank = true;
        for (const char c : line) {
            const signed char k = slot[static_cast<unsigned char>(c)];
            if (k >= 0)
                ++line_counts[std::size_t(k)];
            if (!isSpace(c))
                blank = false;
        }
        counts.push_back(line_counts);
        if (!blank)
            kept_lines = counts.size();
    });
    counts.resize(kept_lines);
    const std::size_t n = counts.size();
    if (n == 0)
        return '\t';

    char best = '\t';
    std::size_t best_score = 0;
    std::vector<int> present;
    present.reserve(n);
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        present.clear();
        for (auto const& line_counts : counts) {
            if (line_counts[k] > 0)
                present.push_back(line_counts[k]);
        }
        if (present.empty())
            continue;
        // The score is how many lines share the most common count.
        std::sort(present.begin(), present.end());
        std::size_t score = 0;
        for (std::size_t i = 0; i < present.size();) {
            std::size_t j = i;
            while (j < present.size() && present[j] == present[i])
                ++j;
            score = std::max(score, j - i);
            i = j;
        }
        if (2 * score >= n && score > best_score) {
            best = candidates[k];
            best_score = score;
        }
    }
    return best;
}

bool containsMarkdownTable(QByteArray const& text)
{
    bool found = false;
    bool first = true;
    QByteArrayView previous;
    forEachLine(text, [&](QByteArrayView line) {
        if (found)
            return;
        if (!first && isMarkdownSeparator(trimmedView(line), true) && trimmedView(previous).contains('|'))
            found = true;
        previous = line;
        first = false;
    });
    return found;
}

void parseMarkdownTableByteArray(QByteArray const& text, RangeVector& out)
{
    out.clear();
    readMarkdownTable(text, out);
}

void parseMarkdownTableByteArray(QByteArrayView text, PastedCells& out)
{
    out.clear();
    out.reserve(measureMarkdownTableByteArray(text));
    readMarkdownTable(text, out);
}

PastedCells::Size measureMarkdownTableByteArray(QByteArrayView text)
{
    PastedCells::Tally count;
    readMarkdownTable(text, count);
    return count.size();
}

bool containsHtmlTable(QByteArrayView text)
{
    auto const contains = [&text](char const* needle) {
        const qsizetype length = qsizetype(std::strlen(needle));
        for (qsizetype i = text.indexOf('<'); i >= 0 && i + length <= text.size(); i = text.indexOf('<', i + 1)) {
            if (qstrnicmp(text.data() + i, needle, std::size_t(length)) == 0)
                return true;
        }
        return false;
    };
    return contains("<table") && contains("</table>");
}

void parseHtmlTableByteArray(QByteArray const& text, RangeVector& out)
{
    out.clear();
    readHtmlTable(text, out);
}

void parseHtmlTableByteArray(QByteArrayView text, PastedCells& out)
{
    out.clear();
    out.reserve(measureHtmlTableByteArray(text));
    readHtmlTable(text, out);
}

PastedCells::Size measureHtmlTableByteArray(QByteArrayView text)
{
    PastedCells::Tally count;
    readHtmlTable(text, count);
    return count.size();
}

} // namespace Utilities

QString stripHtmlTags(QString const& html)
{
    // Most cells hold no markup at all.
    if (!html.contains(u'<') && !html.contains(u'>'))
        return html;
    QString text = html;
    for (char const* tag : {"</p>", "</div>", "</li>", "<br>", "<br/>", "<br />"})
        text.replace(QLatin1String(tag), QLatin1String("\n"), Qt::CaseInsensitive);

    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype next_gt = -1;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == u'>')
            continue;
        if (c == u'<') {
            if (next_gt < i)
                next_gt = text.indexOf(u'>', i);
            if (next_gt < 0) {
                // No tag closes any more, and so no ">" is left to remove.
                result += QStringView(text).sliced(i);
                break;
            }
            i = next_gt;
            continue;
        }
        result += c;
    }
    return result;
}

namespace {

struct NamedReference {
    QLatin1String name; // between "&" and ";"
    char16_t character;
};

constexpr NamedReference named_references[] = {
    {QLatin1String("lt"), u'<'},    {QLatin1String("gt"), u'>'},   {QLatin1String("quot"), u'"'},
    {QLatin1String("apos"), u'\''}, {QLatin1String("nbsp"), u' '}, {QLatin1String("amp"), u'&'},
};

int digitValue(QChar c, int base)
{
    char16_t const u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Whether a cell takes the character of a numeric reference: not nothing
// (0), a surrogate, past the last code point, nor a control character other
// than a tab or a line end, which would come out as garbage.
bool isCellCharacter(char32_t code)
{
    if (code < 0x20)
        return code == u'\t' || code == u'\n' || code == u'\r';
    return !(code >= 0x7F && code < 0xA0) && !QChar::isSurrogate(code) && code <= 0x10FFFF;
}

// The character that the reference whose "&" stands at `at` names, with
// `end` set one past its ";"; 0 where no reference to decode stands there.
char32_t referenceAt(QStringView html, qsizetype at, qsizetype& end)
{
    QStringView const rest = html.sliced(at + 1);
    if (rest.startsWith(u'#')) {
        qsizetype i = 1;
        int base = 10;
        if (i < rest.size() && (rest[i] == u'x' || rest[i] == u'X')) {
            base = 16;
            ++i;
        }
        qsizetype const first = i;
        char32_t code = 0;
        for (; i < rest.size(); ++i) {
            int const digit = digitValue(rest[i], base);
            if (digit < 0)
                break;
            // Held at the first value past the last code point, so that
            // no count of digits wraps it back into range.
            if (code <= 0x10FFFF)
                code = code * char32_t(base) + char32_t(digit);
        }
        if (i == first || i == rest.size() || rest[i] != u';' || !isCellCharacter(code))
            return 0;
        end = at + 1 + i + 1;
        return code;
    }
    for (NamedReference const& reference : named_references) {
        qsizetype const length = reference.name.size();
        if (rest.size() > length && rest[length] == u';' && rest.startsWith(reference.name)) {
            end = at + 1 + length + 1;
            return reference.character;
        }
    }
    return 0;
}

} // namespace

QString decodeHtmlEntities(QString const& html)
{
    qsizetype at = html.indexOf(u'&');
    if (at < 0)
        return html;
    QString text;
    text.reserve(html.size());
    qsizetype copied = 0;
    // One pass from the left, going on after each reference decoded: what a
    // reference gives is never read again, so "&amp;lt;" becomes "&lt;".
    while (at >= 0) {
        qsizetype end = 0;
        char32_t const character = referenceAt(html, at, end);
        if (character == 0) {
            at = html.indexOf(u'&', at + 1);
            continue;
        }
        text += QStringView(html).sliced(copied, at - copied);
        if (QChar::requiresSurrogates(character)) {
            text += QChar(QChar::highSurrogate(character));
            text += QChar(QChar::lowSurrogate(character));
        } else {
            text += QChar(char16_t(character));
        }
        copied = end;
        at = html.indexOf(u'&', end);
    }
    text += QStringView(html).sliced(copied);
    return text;
}
