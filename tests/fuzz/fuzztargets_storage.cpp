// The storage targets: the editable loader, the read-only index with its cell
// reads and save, and the two containers compared on the same file.

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore5Compat/QTextCodec>

#include "editabledatacontainer.h"
#include "encodings.h"
#include "fuzztargets.h"
#include "legacycharset.h"
#include "readonlydatacontainer.h"

namespace FuzzTargets {

namespace {

using Bytes = std::vector<char>;
// Each row's values, with the empty cells after its last value left out.
using Table = std::vector<std::vector<Bytes>>;

// Rows beyond the columns of a wide row would make a full read quadratic in
// the input; past this many cells only every n-th row is read whole.
constexpr std::int64_t kCellBudget = 1 << 21;

struct Setup {
    QString delimiter;
    EncodingType encoding = EncodingType::UTF_8;
    ParsingStandard standard = ParsingStandard::RFC_4180;
    LineEndingType lineEnding = LineEndingType::UNIX;
    bool trailing = true;
    qint64 chunk = 0; // 0: the default block size
    QByteArray file;
};

Setup readSetup(QByteArray const& input)
{
    static QString const delimiters[] = {
        QStringLiteral(","),  QStringLiteral(";"), QStringLiteral("\t"),   QStringLiteral("|"),  QStringLiteral("||"),
        QStringLiteral("::"), QString(),           QStringLiteral("\x1f"), QStringLiteral("\""), QStringLiteral("ab"),
        QStringLiteral(","),  QStringLiteral(" "), QStringLiteral("\r"),   QStringLiteral("a"),  QStringLiteral("<->"),
        QString(QChar(0xE9)),
    };
    static EncodingType const encodings[] = {
        EncodingType::UTF_8,        EncodingType::UTF_16LE,  EncodingType::UTF_16BE,    EncodingType::UTF_32LE,
        EncodingType::UTF_32BE,     EncodingType::UTF_16,    EncodingType::UTF_32,      EncodingType::ISO_8859_1,
        EncodingType::WINDOWS_1252, EncodingType::SHIFT_JIS, EncodingType::BIG5,        EncodingType::GB18030,
        EncodingType::EUC_JP,       EncodingType::EUC_KR,    EncodingType::ISO_2022_JP, EncodingType::UTF_8,
    };
    static qint64 const chunks[] = {0, 1, 2, 3, 4, 5, 7, 8, 13, 16, 31, 64, 100, 255, 4096, 0};
    auto byteAt = [&](int i) { return i < input.size() ? static_cast<unsigned char>(input[i]) : 0u; };
    Setup s;
    s.delimiter = delimiters[byteAt(0) % 16];
    s.encoding = encodings[byteAt(1) % 16];
    unsigned const flags = byteAt(2);
    s.standard = ParsingStandard(flags % 5);
    static LineEndingType const endings[] = {LineEndingType::UNIX, LineEndingType::WINDOWS,
                                             LineEndingType::RECORD_SEPARATOR, LineEndingType::UNIX};
    s.lineEnding = endings[(flags >> 3) & 3];
    s.trailing = !(flags & 0x20);
    s.chunk = chunks[byteAt(3) % 16];
    s.file = input.mid(4, kMaxInput);
    return s;
}

QString describe(Setup const& s)
{
    // One pass of arg(), so that a percent sign in the delimiter stays text.
    return QStringLiteral("[delimiter %1, encoding %2, standard %3, line ending %4, trailing %5, chunk %6] ")
        .arg(QString::fromLatin1(s.delimiter.toUtf8().toPercentEncoding()), QString::number(int(s.encoding)),
             QString::number(int(s.standard)), QString::number(int(s.lineEnding)), QString::number(int(s.trailing)),
             QString::number(s.chunk));
}

QString printable(Bytes const& b)
{
    return QString::fromLatin1(QByteArray(b.data(), qsizetype(b.size())).toPercentEncoding());
}

// One scratch folder for the whole run; every target reuses its file names.
// In memory where the system offers it: every save syncs its file to disk,
// which would otherwise cost more than the rest of a run.
QString scratchPath(QString const& name)
{
    static QTemporaryDir const dir = [] {
        QTemporaryDir inMemory(QStringLiteral("/dev/shm/gridlark-fuzz-XXXXXX"));
        return inMemory.isValid() ? std::move(inMemory) : QTemporaryDir();
    }();
    return dir.filePath(name);
}

bool writeFile(QString const& path, QByteArray const& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

template <typename Container>
std::unique_ptr<Container> configure(Setup const& s, QString const& path, bool smallChunks)
{
    // The order in which the table's owner sets a new container up.
    auto c = std::make_unique<Container>();
    c->setFilepath(path);
    c->setDelimiter(s.delimiter, s.delimiter);
    c->setLineEnding(s.lineEnding);
    c->setEncoding(s.encoding);
    c->setParsingStandard(s.standard);
    c->setSaveWithTrailingDelimiters(s.trailing);
    if (smallChunks && s.chunk > 0)
        c->setReadChunkSize(s.chunk);
    return c;
}

void trimRow(std::vector<Bytes>& row)
{
    while (!row.empty() && row.back().empty())
        row.pop_back();
}

Table snapshot(EditableDataContainer const& c)
{
    Table table(std::size_t(c.numRows()));
    for (int r = 0; r < c.numRows(); ++r) {
        int const n = c.numColsInRow(r);
        for (int col = 0; col < n; ++col)
            table[std::size_t(r)].push_back(c.getValue(r, col, false));
        trimRow(table[std::size_t(r)]);
    }
    return table;
}

// The rows a bounded read looks at: all of them, or every n-th and the last.
std::vector<int> rowsToRead(int rows, int cols)
{
    std::int64_t const cells = std::int64_t(rows) * std::max(1, cols);
    int const step = int(std::max<std::int64_t>(1, cells / kCellBudget + (cells % kCellBudget ? 1 : 0)));
    std::vector<int> chosen;
    for (int r = 0; r < rows; r += step)
        chosen.push_back(r);
    if (rows > 0 && chosen.back() != rows - 1)
        chosen.push_back(rows - 1);
    return chosen;
}

Table snapshot(ReadOnlyDataContainer const& c, std::vector<int> const& rows)
{
    Table table;
    for (int r : rows) {
        std::vector<Bytes> row;
        c.getRow(row, r, true, GetRowColMaskType::ALL, {});
        trimRow(row);
        table.push_back(std::move(row));
    }
    return table;
}

Table pick(Table const& table, std::vector<int> const& rows)
{
    Table picked;
    for (int r : rows)
        picked.push_back(r < int(table.size()) ? table[std::size_t(r)] : std::vector<Bytes>());
    return picked;
}

// The first cell where two tables differ, or an empty text.
QString compareTables(Table const& expected, Table const& got, QString const& what)
{
    if (expected.size() != got.size())
        return QStringLiteral("%1: %2 rows instead of %3").arg(what).arg(got.size()).arg(expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        std::size_t const n = std::max(expected[r].size(), got[r].size());
        for (std::size_t col = 0; col < n; ++col) {
            Bytes const none;
            Bytes const& e = col < expected[r].size() ? expected[r][col] : none;
            Bytes const& g = col < got[r].size() ? got[r][col] : none;
            if (e != g)
                return QStringLiteral("%1: cell (%2, %3) is \"%4\" instead of \"%5\"")
                    .arg(what)
                    .arg(r)
                    .arg(col)
                    .arg(printable(g), printable(e));
        }
    }
    return {};
}

// Whether the cell ends inside a character of a legacy multi-byte encoding
// (a file cut off in the middle of one, or a stray lead byte): a byte that
// may follow it in a file can join that character, so it cannot always be
// saved as it is. 0xA1 is a trail byte in every one of them.
bool endsInsideCharacter(Bytes cell, EncodingType encoding)
{
    LegacyCharset charset(encoding);
    if (!charset.isActive() || cell.empty())
        return false;
    std::size_t const size = cell.size();
    cell.push_back('\xA1');
    auto const* bytes = reinterpret_cast<unsigned char const*>(cell.data());
    std::size_t i = 0;
    while (i < size)
        i += charset.opensSequence(bytes[i])
            ? std::size_t(std::max(1, charset.sequenceLength(bytes + i, cell.size() - i)))
            : 1;
    return i > size;
}

bool anyEndsInsideCharacter(Table const& table, EncodingType encoding)
{
    for (auto const& row : table) {
        for (auto const& cell : row) {
            if (endsInsideCharacter(cell, encoding))
                return true;
        }
    }
    return false;
}

// Whether a cell of a UTF-16 or UTF-32 file ends in part of a code unit (the
// last cell of a file of an odd length): a save writes that part as a whole
// replacement character where anything follows it in the file or it is
// quoted, so the cell reads back as the text it showed, not as its bytes.
bool anyEndsInsideUnit(Table const& table, int width)
{
    for (auto const& row : table) {
        for (auto const& cell : row) {
            if (cell.size() % std::size_t(width) != 0)
                return true;
        }
    }
    return false;
}

// In the legacy multi-byte encodings the reader finds a one-byte ASCII
// character (a delimiter, a quote, a line end) exactly where the decoder
// does: neither takes a byte the other leaves alone into a character. Only
// the characters that can end or quote a field are compared; some decoders
// map other control characters to one another.
bool mayEndField(unsigned c)
{
    return (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r' || c == 0x1E || c == 0x1F;
}

QString walkAgreesWithDecoder(QByteArray const& file, EncodingType encoding)
{
    LegacyCharset charset(encoding);
    if (!charset.isActive() || charset.isIso2022())
        return {};
    QByteArray walked;
    auto const* bytes = reinterpret_cast<unsigned char const*>(file.constData());
    std::size_t const n = std::size_t(file.size());
    for (std::size_t i = 0; i < n;) {
        if (charset.opensSequence(bytes[i])) {
            i += std::size_t(std::max(1, charset.sequenceLength(bytes + i, n - i)));
        } else {
            if (mayEndField(bytes[i]))
                walked += char(bytes[i]);
            ++i;
        }
    }
    QTextCodec* codec = QTextCodec::codecForName(Utilities::convertEncodingTypeToCodecName(encoding).toUtf8());
    if (!codec)
        return {};
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString const text = codec->toUnicode(file.constData(), int(file.size()), &state);
    QByteArray decoded;
    for (QChar ch : text) {
        if (mayEndField(ch.unicode()))
            decoded += char(ch.unicode());
    }
    if (walked != decoded)
        return QStringLiteral("the reader finds the ASCII characters %1, the decoder %2")
            .arg(QString::fromLatin1(walked.toPercentEncoding()), QString::fromLatin1(decoded.toPercentEncoding()));
    return {};
}

// An ISO 2022-JP cell that ends with a double-byte set shifted in is saved
// with the escape back to ASCII after it, so that the delimiter that follows
// reads as one; the escape then belongs to the cell. Its text is the same.
void dropAsciiResets(Table& table, EncodingType encoding)
{
    if (encoding != EncodingType::ISO_2022_JP)
        return;
    Bytes const reset(std::begin(LegacyCharset::kAsciiReset), std::end(LegacyCharset::kAsciiReset));
    for (auto& row : table) {
        for (auto& cell : row) {
            if (cell.size() >= reset.size() && std::equal(reset.begin(), reset.end(), cell.end() - 3))
                cell.resize(cell.size() - reset.size());
        }
        trimRow(row);
    }
}

bool contains(Bytes const& cell, Bytes const& unit)
{
    return !unit.empty() && std::search(cell.begin(), cell.end(), unit.begin(), unit.end()) != cell.end();
}

// Whether the delimiter is found inside the cell or starting inside it when
// the delimiter is written after it ("a|" before "||").
bool holdsDelimiter(Bytes cell, Bytes const& delimiter)
{
    std::size_t const size = cell.size();
    cell.insert(cell.end(), delimiter.begin(), delimiter.end());
    return !delimiter.empty()
        && std::size_t(std::search(cell.begin(), cell.end(), delimiter.begin(), delimiter.end()) - cell.begin()) < size;
}

// Whether saving under the table's own standard must give back the same
// cells. "Delimiter Only" and "ASCII Separated Values" leave a delimiter or a
// line break in a cell unquoted, so such a cell reads back differently by
// design; under "Delimiter Only", which reads no quotes, so does a cell whose
// end runs into the delimiter written after it. With the quote as delimiter
// nothing is quoted. The check is made on bytes, so it errs towards skipping.
bool roundTripExpected(AbstractDataContainer const& c, Table const& table, ParsingStandard standard)
{
    if (anyEndsInsideCharacter(table, c.getEncoding()) || anyEndsInsideUnit(table, c.getNumBytesPerChar()))
        return false;
    // setKeyCharVecs fills these only for UTF-16 and UTF-32.
    Bytes d, s, cr {'\r'}, lf {'\n'}, rs {'\x1e'}, quote {'"'}, doubled;
    c.setKeyCharVecs(d, s, cr, lf, rs, quote, doubled);
    bool const readsNoQuotes = standard == ParsingStandard::DELIMITER_ONLY || c.getSaveDelimiterBytes() == quote;
    bool const neverQuoted = readsNoQuotes || standard == ParsingStandard::ASCII_SEPARATED_VALUES;
    if (!neverQuoted || c.getDelimiterBytes().empty())
        return true;
    bool const singleByte = c.getNumBytesPerChar() == 1;
    Bytes const& delimiter = c.getSaveDelimiterBytes();
    for (auto const& row : table) {
        for (auto const& cell : row) {
            bool const delimiterInside = readsNoQuotes ? holdsDelimiter(cell, delimiter) : contains(cell, delimiter);
            if (delimiterInside || contains(cell, cr) || contains(cell, lf) || (singleByte && contains(cell, rs)))
                return false;
        }
    }
    return true;
}

// Removes the enclosing quotes of a whole quoted field and undoubles the
// quotes inside, walking code units of the quote's width (in the legacy
// multi-byte encodings whole characters); other texts come back unchanged.
Bytes unquoted(Bytes const& text, Bytes const& quote, EncodingType encoding)
{
    std::size_t const w = quote.size();
    if (w == 0 || text.size() < 2 * w || text.size() % w != 0)
        return text;
    auto isQuote = [&](std::size_t i) { return std::memcmp(text.data() + i, quote.data(), w) == 0; };
    if (!isQuote(0))
        return text;
    LegacyCharset charset(w == 1 ? encoding : EncodingType::UTF_8);
    auto const* bytes = reinterpret_cast<unsigned char const*>(text.data());
    Bytes inner;
    std::size_t i = w;
    while (i < text.size()) {
        std::size_t length = w;
        if (w == 1 && charset.isShifted() && bytes[i] >= 0x21 && bytes[i] <= 0x7E) {
            length = 1;
        } else if (w == 1 && charset.opensSequence(bytes[i])) {
            length = std::size_t(std::max(1, charset.sequenceLength(bytes + i, text.size() - i)));
        } else if (isQuote(i)) {
            if (i + w == text.size())
                return inner;
            if (!isQuote(i + w))
                return text;
            i += w;
        }
        inner.insert(inner.end(), text.data() + i, text.data() + i + length);
        i += length;
    }
    return text;
}

void unquoteAll(Table& table, Bytes const& quote, EncodingType encoding)
{
    for (auto& row : table) {
        for (auto& cell : row)
            cell = unquoted(cell, quote, encoding);
        trimRow(row);
    }
}

Bytes quoteUnit(AbstractDataContainer const& c)
{
    Bytes d, s, cr, lf, rs, doubled;
    Bytes quote {'"'};
    if (c.getNumBytesPerChar() > 1)
        c.setKeyCharVecs(d, s, cr, lf, rs, quote, doubled);
    return quote;
}

} // namespace

// Loads the file, checks the table's shape, that neither the size of the read
// blocks nor the byte-at-a-time scan changes a cell, and that a save reads
// back as the same cells.
QString editableLoad(QByteArray const& input)
{
    Setup const s = readSetup(input);
    QString const why = describe(s);
    QString const path = scratchPath(QStringLiteral("editable.csv"));
    if (!writeFile(path, s.file))
        return QStringLiteral("cannot write the scratch file");
    auto c = configure<EditableDataContainer>(s, path, true);
    if (!c->loadCSV())
        return why + QStringLiteral("loadCSV failed");
    if (c->numRows() < 0 || c->numCols() < 0 || c->numStoredRows() > c->numRows())
        return why + QStringLiteral("impossible size %1 x %2").arg(c->numRows()).arg(c->numCols());
    if (s.file.isEmpty() != (c->numRows() == 0))
        return why + QStringLiteral("%1 rows from %2 bytes").arg(c->numRows()).arg(s.file.size());
    for (int r = 0; r < c->numStoredRows(); ++r) {
        if (c->numColsInRow(r) > c->numCols())
            return why + QStringLiteral("row %1 is wider than the table").arg(r);
    }
    if (!c->getValue(c->numRows(), 0, false).empty() || !c->getValue(0, c->numCols(), false).empty()
        || !c->getValue(-1, -1, false).empty())
        return why + QStringLiteral("a cell outside the table has a value");
    Table const table = snapshot(*c);
    if (QString const diff = walkAgreesWithDecoder(s.file, s.encoding); !diff.isEmpty())
        return why + diff;

    if (s.chunk > 0) {
        auto whole = configure<EditableDataContainer>(s, path, false);
        whole->loadCSV();
        if (QString const diff = compareTables(snapshot(*whole), table, QStringLiteral("small blocks"));
            !diff.isEmpty())
            return why + diff;
        if (whole->numCols() != c->numCols())
            return why
                + QStringLiteral("small blocks give %1 columns instead of %2").arg(c->numCols()).arg(whole->numCols());
    }

    // Looking at a byte at a time reads the same cells as looking at sixteen.
    auto portable = configure<EditableDataContainer>(s, path, true);
    portable->setVectorScan(false);
    portable->loadCSV();
    if (QString const diff = compareTables(table, snapshot(*portable), QStringLiteral("byte-at-a-time scan"));
        !diff.isEmpty())
        return why + diff;
    if (portable->numCols() != c->numCols())
        return why
            + QStringLiteral("the byte-at-a-time scan gives %1 columns instead of %2")
                  .arg(portable->numCols())
                  .arg(c->numCols());

    // Sixteen bytes at a time reads the same cells as thirty-two.
    auto narrow = configure<EditableDataContainer>(s, path, true);
    narrow->setWideVectorScan(false);
    narrow->loadCSV();
    if (QString const diff = compareTables(table, snapshot(*narrow), QStringLiteral("sixteen-byte scan"));
        !diff.isEmpty())
        return why + diff;
    if (narrow->numCols() != c->numCols())
        return why
            + QStringLiteral("the sixteen-byte scan gives %1 columns instead of %2")
                  .arg(narrow->numCols())
                  .arg(c->numCols());

    QString const saved = scratchPath(QStringLiteral("editable-saved.csv"));
    if (!c->saveCSV(saved, false, false, {}, {}))
        return why + QStringLiteral("save failed: ") + c->getLastSaveError();
    if (!roundTripExpected(*c, table, s.standard))
        return {};
    auto again = configure<EditableDataContainer>(s, saved, true);
    if (!again->loadCSV())
        return why + QStringLiteral("loading the saved file failed");
    Table expected = table;
    Table got = snapshot(*again);
    dropAsciiResets(expected, s.encoding);
    dropAsciiResets(got, s.encoding);
    if (QString const diff = compareTables(expected, got, QStringLiteral("saved and loaded again")); !diff.isEmpty())
        return why + diff;
    return {};
}

// Indexes the file and reads cells every way the container offers: single
// values, whole rows, whole columns, through a view order, and by a save that
// is indexed again. Reading in small blocks, or a byte at a time, gives the
// same index.
QString readOnlyRead(QByteArray const& input)
{
    Setup const s = readSetup(input);
    QString const why = describe(s);
    QString const path = scratchPath(QStringLiteral("readonly.csv"));
    if (!writeFile(path, s.file))
        return QStringLiteral("cannot write the scratch file");
    auto c = configure<ReadOnlyDataContainer>(s, path, true);
    c->loadCSV();
    int const rows = c->numRows();
    int const cols = c->numCols();
    if (rows < 0 || cols < 0 || (rows > 0) != (cols > 0))
        return why + QStringLiteral("impossible size %1 x %2").arg(rows).arg(cols);
    auto const points = c->checkpoints();
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i].offset < points[i - 1].offset
            || std::make_pair(points[i].row, points[i].col) <= std::make_pair(points[i - 1].row, points[i - 1].col))
            return why + QStringLiteral("checkpoint %1 is out of order").arg(i);
    }
    if (!points.empty() && points.back().offset * c->getNumBytesPerChar() > c->fileSize())
        return why + QStringLiteral("a checkpoint lies past the end of the file");

    // Looking at a byte at a time finds the same index as looking at sixteen.
    auto portable = configure<ReadOnlyDataContainer>(s, path, true);
    portable->setVectorScan(false);
    portable->loadCSV();
    auto const portablePoints = portable->checkpoints();
    bool samePortable =
        portable->numRows() == rows && portable->numCols() == cols && portablePoints.size() == points.size();
    for (std::size_t i = 0; samePortable && i < points.size(); ++i)
        samePortable = points[i].row == portablePoints[i].row && points[i].col == portablePoints[i].col
            && points[i].offset == portablePoints[i].offset;
    if (!samePortable)
        return why + QStringLiteral("the byte-at-a-time scan gives another index");

    if (s.chunk > 0) {
        auto whole = configure<ReadOnlyDataContainer>(s, path, false);
        whole->loadCSV();
        auto const wholePoints = whole->checkpoints();
        bool same = whole->numRows() == rows && whole->numCols() == cols && wholePoints.size() == points.size();
        for (std::size_t i = 0; same && i < points.size(); ++i)
            same = points[i].row == wholePoints[i].row && points[i].col == wholePoints[i].col
                && points[i].offset == wholePoints[i].offset;
        if (!same)
            return why + QStringLiteral("small blocks give another index");
    }

    std::vector<int> const chosen = rowsToRead(rows, cols);
    Table const table = snapshot(*c, chosen);
    std::mt19937 rng(std::uint32_t(qHashBits(input.constData(), std::size_t(input.size()))));
    auto randomIndex = [&](int n) { return n > 0 ? int(rng() % unsigned(n)) : 0; };
    for (int i = 0; i < 64 && rows > 0; ++i) {
        std::size_t const k = std::size_t(randomIndex(int(chosen.size())));
        int const r = chosen[k];
        int const col = randomIndex(cols);
        Bytes const value = c->getValue(r, col, false);
        Bytes const expected = col < int(table[k].size()) ? table[k][std::size_t(col)] : Bytes();
        if (value != expected)
            return why + QStringLiteral("getValue(%1, %2) disagrees with getRow").arg(r).arg(col);
    }
    if (!c->getValue(rows, 0, false).empty() || !c->getValue(0, cols, false).empty()
        || !c->getValue(-1, 0, false).empty())
        return why + QStringLiteral("a cell outside the table has a value");
    if (rows > 0 && std::int64_t(rows) <= kCellBudget) {
        int const col = randomIndex(cols);
        std::vector<Bytes> column;
        c->getCol(column, col, true, GetRowColMaskType::ALL, {});
        if (int(column.size()) != rows)
            return why + QStringLiteral("getCol gave %1 cells for %2 rows").arg(column.size()).arg(rows);
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            auto const& row = table[k];
            Bytes const expected = col < int(row.size()) ? row[std::size_t(col)] : Bytes();
            if (column[std::size_t(chosen[k])] != expected)
                return why + QStringLiteral("getCol(%1) disagrees with getRow at row %2").arg(col).arg(chosen[k]);
        }
    }
    if (rows > 1) {
        std::vector<int> order(static_cast<std::size_t>(rows));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        c->setRowViewOrder(order);
        for (int i = 0; i < 16; ++i) {
            int const pos = randomIndex(rows);
            int const col = randomIndex(cols);
            if (c->getValue(pos, col, false) != c->getValue(order[std::size_t(pos)], col, true))
                return why + QStringLiteral("the row view order misplaces row position %1").arg(pos);
        }
        c->clearRowViewOrder();
    }

    // A save keeps every field's text, so the saved file indexes to the same
    // values.
    QString const saved = scratchPath(QStringLiteral("readonly-saved.csv"));
    if (!c->saveCSV(saved, false, false, {}, {}))
        return why + QStringLiteral("save failed: ") + c->getLastSaveError();
    auto again = configure<ReadOnlyDataContainer>(s, saved, true);
    again->loadCSV();
    if (again->numRows() != rows)
        return why + QStringLiteral("the saved file has %1 rows instead of %2").arg(again->numRows()).arg(rows);
    if (!roundTripExpected(*c, table, s.standard))
        return {};
    // A quote left open at the end of the file cannot be written back as it
    // stands, since whatever follows joins the field; quoting it shows as
    // other text where the values are raw texts (single-byte Sparse Quotes
    // and ASCII Separated Values).
    bool const openQuoteLost = c->getNumBytesPerChar() == 1
        && (s.standard == ParsingStandard::SPARSE_QUOTES || s.standard == ParsingStandard::ASCII_SEPARATED_VALUES);
    Bytes const quote = quoteUnit(*c);
    // Where values are raw texts, one that ends in the start of a delimiter
    // (it stood before a line end) must be quoted before a delimiter, and so
    // shows as other text.
    Bytes const& delimiter = c->getSaveDelimiterBytes();
    if (c->getNumBytesPerChar() == 1 && openQuoteLost && delimiter.size() > 1) {
        for (auto const& row : table) {
            for (auto const& cell : row) {
                Bytes const tail(cell.end() - std::ptrdiff_t(std::min(cell.size(), delimiter.size() - 1)), cell.end());
                if (holdsDelimiter(tail, delimiter))
                    return {};
            }
        }
    }
    if (openQuoteLost && !table.empty() && !table.back().empty()
        && std::equal(quote.begin(), quote.end(), table.back().back().begin(),
                      table.back().back().begin() + std::ptrdiff_t(std::min(quote.size(), table.back().back().size()))))
        return {};
    Table expected = table;
    Table got = snapshot(*again, chosen);
    dropAsciiResets(expected, s.encoding);
    dropAsciiResets(got, s.encoding);
    if (QString const diff = compareTables(expected, got, QStringLiteral("saved and indexed again")); !diff.isEmpty())
        return why + diff;
    return {};
}

// Both containers read the same file: the same rows and the same values,
// apart from the differences the two are meant to have.
QString containersAgree(QByteArray const& input)
{
    Setup const s = readSetup(input);
    QString const why = describe(s);
    QString const path = scratchPath(QStringLiteral("both.csv"));
    if (!writeFile(path, s.file))
        return QStringLiteral("cannot write the scratch file");
    auto editable = configure<EditableDataContainer>(s, path, true);
    editable->loadCSV();
    auto readOnly = configure<ReadOnlyDataContainer>(s, path, true);
    readOnly->loadCSV();

    // A file of nothing but a byte-order mark: the editable table has one
    // empty cell, the read-only one nothing.
    if (readOnly->numRows() == 0 && editable->numRows() == 1 && editable->numColsInRow(0) == 0)
        return {};
    if (readOnly->numRows() != editable->numRows() || readOnly->numCols() != editable->numCols())
        return why
            + QStringLiteral("read-only %1 x %2, editable %3 x %4")
                  .arg(readOnly->numRows())
                  .arg(readOnly->numCols())
                  .arg(editable->numRows())
                  .arg(editable->numCols());

    std::vector<int> const chosen = rowsToRead(readOnly->numRows(), readOnly->numCols());
    Table expected = pick(snapshot(*editable), chosen);
    Table got = snapshot(*readOnly, chosen);
    bool const singleByte = editable->getNumBytesPerChar() == 1;
    bool const delimited = !editable->getDelimiterBytes().empty();
    Bytes const quote = quoteUnit(*editable);
    // In a single-byte file the read-only values keep their enclosing quotes
    // under the standards other than RFC 4180 and All Quotes; in UTF-16 and
    // UTF-32 files they lose them also where the editable loader reads no
    // quoting (Delimiter Only, no delimiter).
    if (singleByte && delimited && s.standard != ParsingStandard::RFC_4180 && s.standard != ParsingStandard::ALL_QUOTES
        && s.standard != ParsingStandard::DELIMITER_ONLY)
        unquoteAll(got, quote, s.encoding);
    if (!singleByte && (s.standard == ParsingStandard::DELIMITER_ONLY || !delimited))
        unquoteAll(expected, quote, s.encoding);
    return compareTables(expected, got, why + QStringLiteral("read-only against editable"));
}

// Both containers read the file; the save of each, made without an edit and
// read back by the same kind of container, gives the cells it read. Where a
// single-byte read-only table shows raw field texts (the standards that keep
// the enclosing quotes of a value), the texts are compared without their
// enclosing quotes, as the editable table shows them.
QString savesReadBack(QByteArray const& input)
{
    Setup const s = readSetup(input);
    QString const why = describe(s);
    QString const path = scratchPath(QStringLiteral("saves.csv"));
    if (!writeFile(path, s.file))
        return QStringLiteral("cannot write the scratch file");
    auto editable = configure<EditableDataContainer>(s, path, true);
    auto readOnly = configure<ReadOnlyDataContainer>(s, path, true);
    if (!editable->loadCSV() || !readOnly->loadCSV())
        return {};

    Table const table = snapshot(*editable);
    if (roundTripExpected(*editable, table, s.standard)) {
        QString const saved = scratchPath(QStringLiteral("saves-editable.csv"));
        if (!editable->saveCSV(saved, false, false, {}, {}))
            return why + QStringLiteral("editable save failed: ") + editable->getLastSaveError();
        auto again = configure<EditableDataContainer>(s, saved, true);
        if (!again->loadCSV())
            return why + QStringLiteral("loading the editable save failed");
        Table expected = table;
        Table got = snapshot(*again);
        dropAsciiResets(expected, s.encoding);
        dropAsciiResets(got, s.encoding);
        if (QString const diff = compareTables(expected, got, QStringLiteral("editable save read back"));
            !diff.isEmpty())
            return why + diff;
    }

    int const rows = readOnly->numRows();
    std::vector<int> const chosen = rowsToRead(rows, readOnly->numCols());
    Table values = snapshot(*readOnly, chosen);
    // The read-only save writes every field that was quoted in the file as it
    // stands, and quotes an open quote, so under "ASCII Separated Values" its
    // values read back too; only a standard that reads no quotes can lose one.
    ParsingStandard const lossy =
        s.standard == ParsingStandard::DELIMITER_ONLY ? s.standard : ParsingStandard::RFC_4180;
    if (!roundTripExpected(*readOnly, values, lossy))
        return {};
    QString const saved = scratchPath(QStringLiteral("saves-readonly.csv"));
    if (!readOnly->saveCSV(saved, false, false, {}, {}))
        return why + QStringLiteral("read-only save failed: ") + readOnly->getLastSaveError();
    auto again = configure<ReadOnlyDataContainer>(s, saved, true);
    if (!again->loadCSV())
        return why + QStringLiteral("indexing the read-only save failed");
    if (again->numRows() != rows)
        return why + QStringLiteral("the read-only save has %1 rows instead of %2").arg(again->numRows()).arg(rows);
    Table got = snapshot(*again, chosen);
    bool const rawTexts = readOnly->getNumBytesPerChar() == 1 && !readOnly->getDelimiterBytes().empty()
        && (s.standard == ParsingStandard::SPARSE_QUOTES || s.standard == ParsingStandard::ASCII_SEPARATED_VALUES);
    if (rawTexts) {
        Bytes const quote = quoteUnit(*readOnly);
        unquoteAll(values, quote, s.encoding);
        unquoteAll(got, quote, s.encoding);
    }
    dropAsciiResets(values, s.encoding);
    dropAsciiResets(got, s.encoding);
    return compareTables(values, got, why + QStringLiteral("read-only save read back"));
}

} // namespace FuzzTargets
