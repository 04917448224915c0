/*
 * Wraps the conversions between tables and JSON or XML documents, and holds the pieces they share.
 * Each public conversion runs inside one guard that turns a refused allocation into a result, so
 * callers get a ConversionResult instead of that exception. The shared pieces cover both
 * directions: memory estimates, setting up and saving an imported table, reading a table under its
 * lock, and buffered document output. Escaped text goes through DocumentOutput, which remembers a
 * failed write and reports it at commit(), so writers need not test each append.
 */
#include "conversion.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "conversion_p.h"
#include "tabledata.h"
#include "tablemodel.h"

using namespace ConversionDetail;

// ---- Front -------------------------------------------------------------------------

namespace {

// Runs a conversion. One that the system refuses memory (std::bad_alloc, or
// std::length_error where a size overflows) ends here, its document or table
// and its temporary file gone with its frames: on a worker thread the
// exception would end the process.
template <typename Convert> ConversionResult unlessOutOfMemory(Convert&& convert)
{
    // Only the two memory exceptions are caught; any other leaves the function. The result is made
    // after the try block, when the conversion's own objects have been destroyed and their memory
    // is free again.
    try {
        return convert();
    } catch (std::bad_alloc const&) {
    } catch (std::length_error const&) {
    }
    return ConversionResult::outOfMemory();
}

} // namespace

ConversionResult Conversion::convertJsonToTable(NonTableFile const& source, QString const& path,
                                                ExtensionData const& params, bool preserve_structure,
                                                ConversionProgress const& progress) const
{
    return unlessOutOfMemory([&] { return jsonToTable(source, path, params, preserve_structure, progress); });
}

ConversionResult Conversion::convertXmlToTable(NonTableFile const& source, QString const& path,
                                               ExtensionData const& params, bool preserve_structure,
                                               ConversionProgress const& progress) const
{
    return unlessOutOfMemory([&] { return xmlToTable(source, path, params, preserve_structure, progress); });
}

ConversionResult Conversion::convertTableToJson(TableModel const& model, LineEndingType line_ending,
                                                QString const& path, ConversionProgress const& progress) const
{
    return unlessOutOfMemory([&] { return tableToJson(model, line_ending, path, progress); });
}

ConversionResult Conversion::convertTableToXml(TableModel const& model, LineEndingType line_ending, QString const& path,
                                               ConversionProgress const& progress) const
{
    return unlessOutOfMemory([&] { return tableToXml(model, line_ending, path, progress); });
}

ConversionResult Conversion::convertToTable(NonTableFile const& source, QString const& path,
                                            ExtensionData const& params, bool preserve_structure,
                                            ConversionProgress const& progress) const
{
    switch (source.file_type) {
    case FileType::JSON:
        return convertJsonToTable(source, path, params, preserve_structure, progress);
    case FileType::XML:
        return convertXmlToTable(source, path, params, preserve_structure, progress);
    case FileType::NONE:
        break;
    }
    return ConversionResult::failure(tr("The source is neither a JSON nor an XML document."));
}

ConversionResult Conversion::convertFromTable(FileType type, TableModel const& model, LineEndingType line_ending,
                                              QString const& path, ConversionProgress const& progress) const
{
    // Every type but JSON takes the XML branch, FileType::NONE included, unlike convertToTable,
    // which answers NONE with a failure.
    if (type == FileType::JSON)
        return convertTableToJson(model, line_ending, path, progress);
    return convertTableToXml(model, line_ending, path, progress);
}

// ---- Shared pieces ------------------------------------------------------------------

namespace ConversionDetail {

namespace {

// A keyword such as "tab" names its delimiter; "(auto)" has nothing to
// detect in a table made here and keeps the comma.
QString actualDelimiter(QString const& text)
{
    QString out = QStringLiteral(",");
    Utilities::convertDelimiterFromShortReadableToActual(text, out);
    return out;
}

} // namespace

// Scales what a part has used up to the whole: 1000 bytes after 250 of 1000 units gives 4000. With
// nothing done yet there is no ratio to scale by, and with everything done the part is already the
// whole. The product is formed in double because it could overflow 64 bits.
std::int64_t projectedBytes(std::int64_t part, qint64 done, qint64 all)
{
    if (done <= 0 || all <= done)
        return part;
    return std::int64_t(double(part) * double(all) / double(done));
}

// Adds half of the lists' size and a fixed 1.5 MiB: 1,000,000 bytes of lists give 3,072,864. A
// negative size counts as zero, which leaves the fixed part.
std::int64_t exportHeldBytes(std::int64_t lists)
{
    constexpr std::int64_t writing = std::int64_t(3) << 19;
    std::int64_t const held = std::max<std::int64_t>(lists, 0);
    return held + held / 2 + writing;
}

// For 1000 rows, 10 columns and 50,000 chars this is 32,000 + 40,000 + 100,000 = 172,000 bytes.
// Negative counts are taken as zero, so that one unknown count cannot lower the rest of the sum.
std::int64_t importTableBytes(qint64 rows, qint64 columns, qint64 chars)
{
    // A row's block with its header and its place in the row list, and each
    // cell's end offset, with the room they keep to grow as cells are
    // written one by one.
    constexpr std::int64_t row_bytes = 32;
    constexpr std::int64_t cell_bytes = 4;
    return std::max<qint64>(rows, 0) * row_bytes + std::max<qint64>(rows, 0) * std::max<qint64>(columns, 0) * cell_bytes
        + 2 * std::max<qint64>(chars, 0);
}

// The table is filled in UTF-8 and takes the save encoding only when full:
// the change of encoding refuses a cell the encoding cannot hold, which a
// cell written straight in that encoding would lose without a word.
void setUpImportModel(TableModel& model, ExtensionData const& params)
{
    model.setDelimiter(actualDelimiter(params.delimiter), actualDelimiter(params.save_delimiter));
    model.setLineEnding(params.line_ending);
    model.setParsingStandard(params.parsing_standard);
}

// The encoding is changed before the save, and a refusal ends the import with nothing written to
// path by this function. UTF-8 needs no change, as the table is filled in it.
ConversionResult saveImportModel(TableModel& model, ExtensionData const& params, QString const& path)
{
    if (params.encoding != EncodingType::UTF_8 && !model.setEncoding(params.encoding))
        return ConversionResult::failure(model.tableData.getLastEncodingError());
    if (model.saveCSV(path, false, false))
        return {};
    // Asked before the error text, so that a lack of memory keeps its own kind of result instead
    // of becoming an ordinary failure message.
    if (model.tableData.lastSaveRanOutOfMemory())
        return ConversionResult::outOfMemory();
    QString reason = model.tableData.getLastSaveError();
    if (reason.isEmpty())
        reason = Conversion::tr("The table could not be saved to %1.").arg(path);
    return ConversionResult::failure(reason);
}

// The lock is taken in the initializer list, before the body reads the sizes, because the methods
// ending in Locked leave the locking to their caller. The sizes are read once and kept beside the
// lock.
TableReader::TableReader(TableData const& data)
    : m_data(data)
    , m_lock(&data.tableLock())
{
    m_rows = m_data.numModelRowsLocked();
    m_columns = m_data.numModelColsLocked();
}

// The lookup is given m_scratch to work in, and the next call hands over the same buffer, so use
// or copy the view before asking for another cell.
std::string_view TableReader::cell(int row, int column)
{
    return m_data.getValueModelUtf8Locked(row, column, m_scratch);
}

DocumentOutput::DocumentOutput(QString const& path)
    : m_file(path)
{
    m_open = m_file.open(QIODevice::WriteOnly);
    if (!m_open)
        m_error = m_file.errorString();
    m_buffer.reserve(kFlushSize + 65536);
}

void DocumentOutput::setLineEnding(LineEndingType line_ending)
{
    m_lineEnding = line_ending == LineEndingType::WINDOWS ? std::string_view("\r\n") : std::string_view("\n");
}

// After a failed or short write nothing more is written and the first error text stays. The buffer
// is emptied even then, so a writer that carries on does not pile up the rest of the document in
// memory.
void DocumentOutput::flush()
{
    if (!m_failed && !m_buffer.empty()) {
        if (m_file.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size())) {
            m_failed = true;
            m_error = m_file.errorString();
        }
    }
    m_buffer.clear();
}

// The last step of a document: what is still buffered is written first, since that write can fail
// too. Only if all writes succeeded does the file get committed; otherwise it is cancelled, so
// that a cut-off document never takes the place of an existing file.
bool DocumentOutput::commit()
{
    if (!m_open)
        return false;
    flush();
    if (m_failed) {
        m_file.cancelWriting();
        return false;
    }
    if (!m_file.commit()) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

namespace {

// The length of the valid UTF-8 sequence at p (at most n bytes left), or 0.
int validUtf8Length(unsigned char const* p, std::size_t n)
{
    // Needs at least one byte at p, as the first is read without a check. E2 82 AC gives 3, but E2
    // 82 at the end of the text gives 0.
    unsigned char const c = p[0];
    if (c < 0x80)
        return 1;
    // Tests the bound before it reads, so a sequence cut off by the end of the text counts as
    // invalid and nothing past it is touched.
    auto cont = [&](std::size_t i) { return i < n && (p[i] & 0xC0) == 0x80; };
    // Starts at C2 because C0 and C1 could only begin overlong forms of ASCII characters. Stray
    // continuation bytes, 80 to BF, match no branch and end at the final 0.
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        // Below A0 the character would fit in two bytes, so this is an overlong form; the F0 test
        // below does the same for four bytes.
        if (c == 0xE0 && p[1] < 0xA0)
            return 0;
        if (c == 0xED && p[1] >= 0xA0) // a surrogate
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        if (c == 0xF0 && p[1] < 0x90)
            return 0;
        // F4 90 would start at U+110000, beyond the last Unicode character, U+10FFFF.
        if (c == 0xF4 && p[1] >= 0x90)
            return 0;
        return 4;
    }
    return 0;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

} // namespace

// Writes only the inside of a JSON string; the caller adds the quotes. Text that needs no change
// is copied in whole runs: for a"b the run a goes out at the quote, then the escape, and the run b
// after the loop.
void appendJsonEscaped(DocumentOutput& out, std::string_view utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    auto const* p = reinterpret_cast<unsigned char const*>(utf8.data());
    std::size_t const n = utf8.size();
    std::size_t plain = 0; // start of the run not yet appended
    std::size_t i = 0;
    while (i < n) {
        unsigned char const c = p[i];
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            // A valid sequence stays in the current run unchanged. An invalid byte falls through
            // to the switch, where the default case replaces it, one replacement character for
            // each such byte.
            int const length = validUtf8Length(p + i, n - i);
            if (length > 0) {
                i += std::size_t(length);
                continue;
            }
        }
        out.append(utf8.substr(plain, i - plain));
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (c < 0x20) {
                char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out.append(std::string_view(escape, 6));
            } else {
                out.append(kReplacement);
            }
        }
        ++i;
        plain = i;
    }
    // Appends the last run. When the text is empty or ended with an escape, plain equals n and
    // substr gives an empty view.
    out.append(utf8.substr(plain));
}

// Copies runs as appendJsonEscaped does, but quotes are escaped only when attribute is set, since
// in element text they delimit nothing.
void appendXmlEscaped(DocumentOutput& out, std::string_view utf8, bool attribute)
{
    auto const* p = reinterpret_cast<unsigned char const*>(utf8.data());
    std::size_t const n = utf8.size();
    std::size_t plain = 0;
    std::size_t i = 0;
    while (i < n) {
        unsigned char const c = p[i];
        bool special = c == '&' || c == '<' || c == '>' || (attribute && (c == '"' || c == '\''));
        // XML 1.0 has no way to write these control characters, not even as a character reference,
        // so they are replaced instead of escaped and the original byte is lost.
        bool const forbidden = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
        if (!special && !forbidden) {
            if (c < 0x80) {
                ++i;
                continue;
            }
            int const length = validUtf8Length(p + i, n - i);
            // U+FFFE and U+FFFF are not characters XML allows either.
            bool const nonCharacter = length == 3 && c == 0xEF && p[i + 1] == 0xBF && p[i + 2] >= 0xBE;
            if (length > 0 && !nonCharacter) {
                i += std::size_t(length);
                continue;
            }
            out.append(utf8.substr(plain, i - plain));
            out.append(kReplacement);
            // A well-formed U+FFFE or U+FFFF is skipped whole and gives one replacement. An
            // invalid byte is skipped alone, so that a valid character right after it is still
            // recognised.
            i += length > 0 ? std::size_t(length) : 1;
            plain = i;
            continue;
        }
        out.append(utf8.substr(plain, i - plain));
        switch (c) {
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        case '"':
            out.append("&quot;");
            break;
        case '\'':
            out.append("&apos;");
            break;
        default:
            out.append(kReplacement);
        }
        ++i;
        plain = i;
    }
    out.append(utf8.substr(plain));
}

// Follows the JSON grammar from left to right: -0.5e+3 passes, while +1, .5 and 1. fail for a sign
// or a missing digit. Surrounding spaces fail as well.
bool isJsonNumber(std::string_view text)
{
    std::size_t i = 0;
    std::size_t const n = text.size();
    auto digit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
    if (i < n && text[i] == '-')
        ++i;
    if (!digit(i))
        return false;
    // A leading zero must stand alone before the point or exponent. For 007 the scan stops after
    // the first 0, and the comparison with n at the end refuses the rest.
    if (text[i] == '0') {
        ++i;
    } else {
        while (digit(i))
            ++i;
    }
    if (i < n && text[i] == '.') {
        ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == n;
}

// Looser than isJsonNumber: a plus sign and leading zeros are allowed, so +007 gives 7. An empty
// text or a sign alone fails. The result is stored only on success, and value may be null when
// just the answer matters.
bool readsAsInteger(std::string_view text, long long* value)
{
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i >= text.size())
        return false;
    unsigned long long magnitude = 0;
    for (; i < text.size(); ++i) {
        char const c = text[i];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + unsigned(c - '0');
        // Beyond any table's row count; a bound keeps the value exact.
        if (magnitude > (1ULL << 62))
            return false;
    }
    if (value)
        *value = negative ? -(long long)magnitude : (long long)magnitude;
    return true;
}

// The parts are views into path, so its characters must outlive them. With keep_empty, a//b gives
// a, an empty part and b, and an empty path gives one empty part; without it they give a and b,
// and no parts at all.
std::vector<std::string_view> splitPath(std::string_view path, bool keep_empty)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t const slash = path.find('/', start);
        // Without a further slash the length is npos, which substr takes as up to the end. After a
        // trailing slash start equals the size, which still gives a valid empty part.
        std::string_view const part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (keep_empty || !part.empty())
            parts.push_back(part);
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

} // namespace ConversionDetail
