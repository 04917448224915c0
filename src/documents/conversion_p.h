#pragma once

// Pieces shared by the conversion files: the hash of column names, progress
// reports, the temporary table of an import, and the byte output of the
// exports. Internal to the import library.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QtCore/QHashFunctions>
#include <QtCore/QReadLocker>
#include <QtCore/QSaveFile>
#include <QtCore/QString>

#include "conversion.h"

class TableData;

namespace ConversionDetail {

struct QStringHasher {
    std::size_t operator()(QString const& text) const noexcept { return qHash(text); }
};

// Calls the progress callback once per `every` steps. step() is false once
// the callback asked to stop.
class ProgressTicker {
public:
    ProgressTicker(ConversionProgress const& progress, double total, int every = 4096)
        : m_progress(progress)
        , m_total(total > 0 ? total : 1)
        , m_every(every)
        , m_countdown(every)
    {
    }
    bool step(double done)
    {
        if (--m_countdown > 0)
            return true;
        m_countdown = m_every;
        return report(done);
    }
    bool report(double done)
    {
        if (!m_progress)
            return true;
        m_last = float(qBound(0.0, done / m_total, 1.0));
        return m_progress(m_last);
    }
    // Whether the work may go on, for a pass that does not move the
    // progress on (a list made before it is written): asked every `every`
    // calls, with the fraction last reported.
    bool mayGoOn()
    {
        if (--m_countdown > 0)
            return true;
        m_countdown = m_every;
        return !m_progress || m_progress(m_last);
    }

private:
    ConversionProgress const& m_progress;
    float m_last = 0;
    double m_total;
    int m_every;
    int m_countdown;
};

// An import weighs what it holds against the memory the program can be
// given when it begins (MemoryGuard): its document's tree or tokens as they
// are read, projected over the rest of the text, and then the table it is to
// fill, before it makes the table's rows. One that would not fit ends as
// ConversionResult::outOfMemory(), as one the system refuses memory does: in
// a memory cgroup the system would end the program instead of refusing.
//
// `part` of a whole, measured on `done` of `all` (of its text, its rows).
std::int64_t projectedBytes(std::int64_t part, qint64 done, qint64 all);
// What an export takes at its height while its lists of records hold
// `lists` bytes (the lists' capacities): those, half as much again (a list
// that doubles holds its old copy, half the new one, beside it while it
// moves), and what writing takes beside them whatever the table's size
// (the output's buffer of a mebibyte and a little more, and the file's
// own): measured 1.1 to 1.4 MiB over the lists.
std::int64_t exportHeldBytes(std::int64_t lists);
// About what the table of an import holds once filled: its rows and cells,
// and the characters of its cells, as stored and as written in (two bytes a
// character, for text beyond ASCII and the cell's text on its way in).
std::int64_t importTableBytes(qint64 rows, qint64 columns, qint64 chars);
// An export weighs the same way the list of groups it builds before it
// writes them (a record's, an element's): asked every this many groups.
constexpr std::size_t kExportGroupsBetweenWeighings = 4096;

// Gives the temporary table of an import the save format of params, but
// for the encoding, which saveImportModel sets.
void setUpImportModel(TableModel& model, ExtensionData const& params);
// Gives the filled table the encoding of params and saves it; the reason on
// failure (a cell the encoding cannot hold, or the save's error), with
// nothing written.
ConversionResult saveImportModel(TableModel& model, ExtensionData const& params, QString const& path);

// The cells of a table's model space, read as UTF-8 under the table's read
// lock, which the reader holds while it lives. The texts are full, never cut
// for display.
class TableReader {
public:
    explicit TableReader(TableData const& data);
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    // Valid until the next call.
    std::string_view cell(int row, int column);
    std::string cellCopy(int row, int column) { return std::string(cell(row, column)); }

private:
    TableData const& m_data;
    QReadLocker m_lock;
    int m_rows = 0;
    int m_columns = 0;
    std::string m_scratch;
};

// The bytes of an exported document, handed to a QSaveFile in large pieces
// as they are made, so that no document buffer grows with the table.
class DocumentOutput {
public:
    explicit DocumentOutput(QString const& path);
    // Whether the file could be opened; error() tells why not.
    bool isOpen() const { return m_open; }
    void append(char c) { m_buffer.push_back(c); }
    void append(std::string_view bytes) { m_buffer.append(bytes); }
    void appendRepeated(char c, std::size_t n) { m_buffer.append(n, c); }
    void appendLineEnding() { m_buffer.append(m_lineEnding); }
    void setLineEnding(LineEndingType line_ending);
    // Hands the buffer to the file once it is large.
    void flushIfLarge()
    {
        if (m_buffer.size() >= kFlushSize)
            flush();
    }
    // Writes what is left and commits the file; false with error() set when
    // any write failed.
    bool commit();
    QString error() const { return m_error; }

private:
    static constexpr std::size_t kFlushSize = std::size_t(1) << 20;
    void flush();

    QSaveFile m_file;
    std::string m_buffer;
    std::string_view m_lineEnding = "\n";
    QString m_error;
    bool m_open = false;
    bool m_failed = false;
};

// Appends UTF-8 text escaped for a JSON string (without the quotes). Bytes
// that are not valid UTF-8 become U+FFFD.
void appendJsonEscaped(DocumentOutput& out, std::string_view utf8);
// Appends UTF-8 text escaped for XML element content, or for a double-quoted
// attribute value; characters XML does not allow become U+FFFD.
void appendXmlEscaped(DocumentOutput& out, std::string_view utf8, bool attribute);
// Whether the text is a number as JSON writes one.
bool isJsonNumber(std::string_view text);
// Whether the text is an integer: an optional sign and ASCII digits.
bool readsAsInteger(std::string_view text, long long* value = nullptr);
// The parts of a path between its "/" characters, as views into the path.
std::vector<std::string_view> splitPath(std::string_view path, bool keep_empty);

} // namespace ConversionDetail
