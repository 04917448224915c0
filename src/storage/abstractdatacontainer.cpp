/*
 * Holds the state and helpers that table containers share: file path, delimiters, encoding,
 * byte-order mark, the report of the last save, and byte-level search and replace. Row and column
 * operations have default bodies that do nothing or report failure, while the list forms split
 * their positions into runs for the range operations. A save goes from saveCSV through writeCSV to
 * writeFile, and a successful one makes its path the container's own. File identities noted at
 * reads and writes let a later save detect a change by another program.
 */
#include "abstractdatacontainer.h"

#include <grp.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore5Compat/QTextCodec>

namespace {

// The code unit of an ASCII character c in a 2- or 4-byte encoding; empty for
// the single-byte encodings.
std::vector<char> unitOf(EncodingType type, char c)
{
    // For 0x0D this gives {0x0D, 0} in UTF-16LE and {0, 0, 0, 0x0D} in UTF-32BE. UTF_16 and UTF_32
    // without a stated byte order count as little-endian, the same choice encodeDelimiter makes,
    // so that delimiters, quotes and line ends agree.
    switch (type) {
    case EncodingType::UTF_16BE:
    case EncodingType::UTF_16_DETECTED_BE:
        return {0, c};
    case EncodingType::UTF_16:
    case EncodingType::UTF_16LE:
    case EncodingType::UTF_16_DETECTED_LE:
        return {c, 0};
    case EncodingType::UTF_32BE:
    case EncodingType::UTF_32_DETECTED_BE:
        return {0, 0, 0, c};
    case EncodingType::UTF_32:
    case EncodingType::UTF_32LE:
    case EncodingType::UTF_32_DETECTED_LE:
        return {c, 0, 0, 0};
    default:
        return {};
    }
}

bool startsWith(char const* data, std::size_t size, std::vector<char> const& prefix)
{
    // An empty prefix counts as no match, so an encoding without a mark yields offset 0. The size
    // test comes before memcmp, which would otherwise read past the end of short data.
    return !prefix.empty() && size >= prefix.size() && std::memcmp(data, prefix.data(), prefix.size()) == 0;
}

} // namespace

namespace {

// Tables of millions of cells allocate and free memory in large amounts:
// whole-column reads make and drop hundreds of thousands of cells at a time,
// with arrays of megabytes beside them. The C library's allocator gives
// freed memory back to the system in small pieces and maps arrays of a few
// hundred kilobytes on their own, so each round faults in, clears and maps
// again what the round before gave back, at a cost that depends on what
// the process happened to free before. Fixed limits make it the same every
// time: up to 64 MiB of freed memory is kept for reuse, and only arrays of
// 32 MiB or more get mappings of their own (the limits the allocator moves
// to by itself once it sees frees that large). Set once, by the first
// container.
void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // The initialiser of a local static runs once, even when several threads build their first
    // container together.
    static bool const done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(done);
#endif
}

} // namespace

AbstractDataContainer::AbstractDataContainer(QObject* parent)
    : QObject(parent)
{
    keepFreedMemoryForReuse();
}

AbstractDataContainer::~AbstractDataContainer() = default;

// The defaults from here on serve a container that does not support an operation: they change
// nothing, and those with a result answer with an empty list, -1 or false.
std::vector<int> AbstractDataContainer::emptyRows(int, GetRowColMaskType, std::vector<int> const&)
{
    return {};
}

std::vector<int> AbstractDataContainer::emptyCols(int, GetRowColMaskType, std::vector<int> const&)
{
    return {};
}

// -1 cannot be mistaken for a count, whereas 0 would say that the last row is not empty.
int AbstractDataContainer::numEmptyRowsAtEnd()
{
    return -1;
}

int AbstractDataContainer::numEmptyColsAtEnd()
{
    return -1;
}

bool AbstractDataContainer::setValue(int const&, int const&, std::vector<char> const&)
{
    return false;
}

bool AbstractDataContainer::resizeRows(int)
{
    return false;
}

bool AbstractDataContainer::resizeCols(int)
{
    return false;
}

bool AbstractDataContainer::clear()
{
    return false;
}

// The output vector is left as the caller passed it, not cleared, so earlier contents stay in it
// when this default runs.
void AbstractDataContainer::getRow(std::vector<std::vector<char>>&, int, bool, GetRowColMaskType,
                                   std::vector<int> const&) const
{
}

void AbstractDataContainer::getCol(std::vector<std::vector<char>>&, int, bool, GetRowColMaskType,
                                   std::vector<int> const&) const
{
}

void AbstractDataContainer::setRow(int, std::vector<std::vector<char>>)
{
}
void AbstractDataContainer::setCol(int, std::vector<std::vector<char>>)
{
}
void AbstractDataContainer::insertRow(int, std::vector<std::vector<char>>)
{
}
void AbstractDataContainer::insertCol(int, std::vector<std::vector<char>>)
{
}
void AbstractDataContainer::insertRows(int, std::vector<std::vector<std::vector<char>>>&)
{
}
void AbstractDataContainer::insertCols(int, std::vector<std::vector<std::vector<char>>>&)
{
}

bool AbstractDataContainer::insertEmptyRows(int, int)
{
    return false;
}

bool AbstractDataContainer::insertEmptyCols(int, int)
{
    return false;
}

bool AbstractDataContainer::removeRows(int, int)
{
    return false;
}

bool AbstractDataContainer::removeCols(int, int)
{
    return false;
}

namespace {

// Calls remove(first, length) for each run of consecutive indexes, the last
// run first, so that the earlier positions stay valid.
template <typename Remove> bool removeRuns(std::vector<int> const& sorted, Remove remove)
{
    std::size_t end = sorted.size();
    while (end > 0) {
        std::size_t begin = end - 1;
        while (begin > 0 && sorted[begin - 1] == sorted[begin] - 1)
            --begin;
        remove(sorted[begin], int(end - begin));
        end = begin;
    }
    return true;
}

} // namespace

bool AbstractDataContainer::removeRowList(std::vector<int> const& rows)
{
    return removeRuns(rows, [this](int start, int count) { removeRows(start, count); });
}

bool AbstractDataContainer::removeColList(std::vector<int> const& cols)
{
    return removeRuns(cols, [this](int start, int count) { removeCols(start, count); });
}

namespace {

// Calls insert(first, lines) for each run of consecutive positions, lowest
// first, so that every earlier run is in place when a later one goes in.
template <typename Insert>
void insertRuns(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& lines, Insert insert)
{
    // Positions count the lines as they stand after the whole insertion. For {2, 3, 7}, two lines
    // go in at 2 and one at 7, where 7 already counts those two; this is the reverse of removing
    // the same list. What exceeds the shorter of the two lists is ignored.
    std::size_t begin = 0;
    while (begin < at.size() && begin < lines.size()) {
        std::size_t end = begin + 1;
        while (end < at.size() && end < lines.size() && at[end] == at[end - 1] + 1)
            ++end;
        // Moving the lines avoids copying their cells, but the caller's vector is left with
        // moved-from entries that must not be read as the old contents.
        std::vector<std::vector<std::vector<char>>> run(std::make_move_iterator(lines.begin() + std::ptrdiff_t(begin)),
                                                        std::make_move_iterator(lines.begin() + std::ptrdiff_t(end)));
        insert(at[begin], run);
        begin = end;
    }
}

} // namespace

void AbstractDataContainer::insertRowList(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& rows)
{
    insertRuns(at, rows,
               [this](int first, std::vector<std::vector<std::vector<char>>>& run) { insertRows(first, run); });
}

void AbstractDataContainer::insertEmptyRowList(std::vector<int> const& at)
{
    // One row without cells for each position, so that both lists have the same length and
    // insertRuns handles every position.
    std::vector<std::vector<std::vector<char>>> rows(at.size());
    insertRowList(at, rows);
}

void AbstractDataContainer::insertColList(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& cols)
{
    insertRuns(at, cols,
               [this](int first, std::vector<std::vector<std::vector<char>>>& run) { insertCols(first, run); });
}

bool AbstractDataContainer::insertColBlocks(std::vector<int> const&, int, std::vector<int> const&)
{
    return false;
}

void AbstractDataContainer::copyRowContentsToAnotherRow(int, int)
{
}
void AbstractDataContainer::copyColContentsToAnotherCol(int, int)
{
}

void AbstractDataContainer::setFilepath(QString path)
{
    // A file renamed or moved along with the table is still the one it read
    // or wrote.
    if (guardsOutsideChanges && path != filepath && !path.isEmpty()) {
        auto const known = filesOnDisk.constFind(filepath);
        if (known != filesOnDisk.cend()) {
            // Copied out, because the insert below changes the container that known points into.
            FileIdentity const identity = *known;
            std::optional<FileIdentity> const there = FileIdentity::statOf(path);
            // The remembered identity goes under the new path, not the one just taken there, so
            // that a change made by another program since the last read or save is still noticed.
            if (there && there->isSameFile(identity))
                filesOnDisk.insert(path, identity);
        }
    }
    filepath = std::move(path);
}

bool AbstractDataContainer::saveCSV(bool flag, bool transposed, std::vector<int> const& rows,
                                    std::vector<int> const& cols)
{
    return saveCSV(filepath, flag, transposed, rows, cols);
}

bool AbstractDataContainer::saveCSV(QString path, bool flag, bool transposed, std::vector<int> const& rows,
                                    std::vector<int> const& cols)
{
    // A failed write returns before adoptWrittenFile, so the container stays with its former path
    // and a retry is compared with the same remembered identity.
    if (!writeCSV(path, flag, transposed, rows, cols))
        return false;
    adoptWrittenFile(path);
    return true;
}

bool AbstractDataContainer::writeCSV(QString const& path, bool flag, bool transposed, std::vector<int> const& rows,
                                     std::vector<int> const& cols)
{
    // Cleared before the first return, so that a message from an earlier save is not taken for
    // this one's.
    startSaveReport();
    if (path.isEmpty()) {
        lastSaveError = QStringLiteral("No file path was specified.");
        return false;
    }
    // The file chosen for a write elsewhere was asked for: only a save over
    // the own file is checked for changes made by other programs.
    savingElsewhere = path != filepath;
    bool ok = false;
    // The write's own blocks go with its frames, and its temporary file
    // with its QSaveFile: the file at path is as it was.
    try {
        ok = writeFile(path, flag, transposed, rows, cols);
    } catch (std::bad_alloc const&) {
        saveRanOutOfMemory = true;
    } catch (std::length_error const&) {
        // A container asked for more elements than it can ever hold throws length_error instead of
        // bad_alloc; for the user both come down to too little memory.
        saveRanOutOfMemory = true;
    }
    // This replaces a reason that was noted before memory ran out. After an exception ok is still
    // false, because its assignment was skipped.
    if (saveRanOutOfMemory)
        lastSaveError = QStringLiteral("Not enough memory: the save needs more memory than the system can give the "
                                       "program.");
    savingElsewhere = false;
    return ok;
}

void AbstractDataContainer::adoptWrittenFile(QString const& path)
{
    // The path has to be set first, since rememberFileWritten looks the file up under filepath.
    filepath = path;
    rememberFileWritten();
}

bool AbstractDataContainer::fileChangedOnDisk() const
{
    if (!guardsOutsideChanges || filepath.isEmpty())
        return false;
    auto const known = filesOnDisk.constFind(filepath);
    // Without a remembered identity there is nothing to compare with, and the file counts as
    // unchanged.
    return known != filesOnDisk.cend() && known->differsFromFileAt(filepath);
}

void AbstractDataContainer::acceptFileOnDisk()
{
    if (filepath.isEmpty())
        return;
    // When no identity can be taken, for instance because the file is gone, the old entry is
    // dropped. fileChangedOnDisk then reports no change instead of comparing with outdated data.
    if (std::optional<FileIdentity> const identity = FileIdentity::ofPath(filepath))
        filesOnDisk.insert(filepath, *identity);
    else
        filesOnDisk.remove(filepath);
}

void AbstractDataContainer::rememberFileRead(int fd)
{
    // Reset before the early return, so that holdsFileAsRead answers no after a read that was not
    // recorded.
    readIdentity.reset();
    if (!guardsOutsideChanges || filepath.isEmpty())
        return;
    readPath = filepath;
    readSettings = {delimiter, encoding, parsingStandard};
    // Taken from the open handle, not from the path: if another program puts a new file at the
    // path during the read, this is still the identity of the file whose bytes were read.
    readIdentity = FileIdentity::ofHandle(fd);
    if (readIdentity)
        filesOnDisk.insert(filepath, *readIdentity);
    else
        filesOnDisk.remove(filepath);
}

bool AbstractDataContainer::holdsFileAsRead(QString const& path, ReadSettings const& settings) const
{
    // The settings that shape how bytes turn into cells must match too: the same bytes split at
    // ';' instead of ',' give another table. Edits made to the cells since the read are not
    // considered here.
    if (!readIdentity || path.isEmpty() || path != readPath || settings.delimiter != readSettings.delimiter
        || settings.encoding != readSettings.encoding || settings.parsingStandard != readSettings.parsingStandard)
        return false;
    // A file that is gone counts as changed here: there is nothing to read.
    return FileIdentity::statOf(path).has_value() && !readIdentity->differsFromFileAt(path);
}

void AbstractDataContainer::rememberFileWritten()
{
    if (guardsOutsideChanges)
        acceptFileOnDisk();
}

bool AbstractDataContainer::checkNoOutsideChange()
{
    // A write to another path passes at once. On a change, the flag lets a caller tell this
    // refusal from other errors without comparing the message text.
    if (savingElsewhere || !fileChangedOnDisk())
        return true;
    saveMetOutsideChange = true;
    lastSaveError = QStringLiteral("Another program changed the file after it was last read or saved.");
    return false;
}

void AbstractDataContainer::startSaveReport()
{
    lastSaveError.clear();
    lastSaveWarning.clear();
    saveMetOutsideChange = false;
    saveRanOutOfMemory = false;
}

namespace {

QString groupName(gid_t gid)
{
    // getgrgid returns static storage that a later call may overwrite, so the name is copied into
    // a QString at once; keepOwnershipOf puts two names into one message. A group without an entry
    // is shown by its number.
    group const* entry = ::getgrgid(gid);
    return entry && entry->gr_name ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

} // namespace

void AbstractDataContainer::keepOwnershipOf(QSaveFile& file)
{
    // QSaveFile writes to a temporary file that takes the target's place on commit, and that file
    // starts out with the owner and group given to new files. This works on the open handle, so it
    // has to run before the commit.
    struct stat replaced { };
    struct stat written { };
    int const fd = file.handle();
    // Nothing is carried over when there is no file to replace, where stat fails, or when the
    // target is not a regular file.
    if (::stat(QFile::encodeName(file.fileName()).constData(), &replaced) != 0 || !S_ISREG(replaced.st_mode) || fd < 0
        || ::fstat(fd, &written) != 0)
        return;
    // Only root may give a file away; anyone may give it a group of their own.
    uid_t const owner = ::geteuid() == 0 && written.st_uid != replaced.st_uid ? replaced.st_uid : uid_t(-1);
    // An id of -1 tells fchown to leave that part as it is.
    gid_t const group = written.st_gid != replaced.st_gid ? replaced.st_gid : gid_t(-1);
    if (owner != uid_t(-1) || group != gid_t(-1)) {
        // A group that cannot be kept gives a warning, not an error, so the save can go on.
        if (::fchown(fd, owner, group) != 0 && group != gid_t(-1)) {
            lastSaveWarning =
                QStringLiteral("The file could not keep its group \"%1\" and now belongs to the group \"%2\".")
                    .arg(groupName(replaced.st_gid), groupName(written.st_gid));
        }
    }
    // A change of owner or group clears the set-user-ID and set-group-ID
    // bits: the replaced file's bits are put back after it.
    if ((written.st_mode & 07777) != (replaced.st_mode & 07777) || owner != uid_t(-1) || group != gid_t(-1))
        ::fchmod(fd, replaced.st_mode & 07777);
}

QString AbstractDataContainer::getFilepath()
{
    return filepath;
}

void AbstractDataContainer::setDelimiter(QString newDelimiter, QString newSaveDelimiter)
{
    delimiter = std::move(newDelimiter);
    saveDelimiter = std::move(newSaveDelimiter);
    updateDelimiterBytes();
}

void AbstractDataContainer::setLineEnding(LineEndingType type)
{
    lineEnding = type;
}

void AbstractDataContainer::setEncoding(EncodingType type)
{
    encoding = type;
    numBytesPerChar = Utilities::numBytesPerChar(type);
    // The encoding has to be stored before this call, because encodeDelimiter reads the member. A
    // ';' is one byte in UTF-8 but two in UTF-16, so the bytes from before the change would no
    // longer match the data.
    updateDelimiterBytes();
}

void AbstractDataContainer::setParsingStandard(ParsingStandard standard)
{
    parsingStandard = standard;
}

void AbstractDataContainer::setSaveWithTrailingDelimiters(bool save)
{
    saveWithTrailingDelimiters = save;
}

void AbstractDataContainer::setQuit(bool value)
{
    // Being atomic, the flag can be set from another thread. Relaxed order covers the flag alone:
    // a reader that sees it must not conclude that other writes are visible as well.
    quit.store(value, std::memory_order_relaxed);
}

int AbstractDataContainer::findChars(std::vector<char> const& data, std::vector<char> const& pattern, int start) const
{
    // An empty pattern counts as not found, unlike in std::search, which would match it at start.
    // The size test keeps the unsigned subtraction below from wrapping round.
    if (pattern.empty() || start < 0 || pattern.size() > data.size())
        return -1;
    std::size_t const last = data.size() - pattern.size();
    // With 5 bytes and a pattern of 2, last is 3, so a start of 4 leaves too little room. The test
    // also keeps data.begin() + start inside the vector.
    if (std::size_t(start) > last)
        return -1;
    auto const it = std::search(data.begin() + start, data.end(), pattern.begin(), pattern.end());
    return it == data.end() ? -1 : static_cast<int>(it - data.begin());
}

int AbstractDataContainer::findChars(std::vector<char> const& data, std::string const& pattern, int start) const
{
    return findChars(data, stdStringToCharVec(pattern), start);
}

bool AbstractDataContainer::areCharVecsEqual(std::vector<char> const& a, std::vector<char> const& b) const
{
    return a == b;
}

std::vector<char> AbstractDataContainer::stdStringToCharVec(std::string const& text) const
{
    return std::vector<char>(text.begin(), text.end());
}

std::string AbstractDataContainer::charVecToStdString(std::vector<char> const& data) const
{
    return std::string(data.begin(), data.end());
}

void AbstractDataContainer::stringReplace(std::vector<char>& data, std::vector<char> const& from,
                                          std::vector<char> const& to) const
{
    if (from.empty())
        return;
    std::vector<int> matches;
    int start = 0;
    // Matches are gathered from left to right without overlap: "aa" in "aaaa" is found at 0 and 2.
    // As from is not empty, start grows on every round and the loop ends. Inserted text is not
    // searched again.
    while (std::size_t(start) < data.size()) {
        int const at = findChars(data, from, start);
        if (at < 0)
            break;
        matches.push_back(at);
        start = at + static_cast<int>(from.size());
    }
    if (matches.empty())
        return;
    // One pass into a new vector gives the same result as replacing the
    // matches from the last to the first, without moving the tail each time.
    std::vector<char> out;
    // This is the final size: 10 bytes with 2 matches of 2 bytes, each replaced by 3 bytes, need
    // 10 + 6 - 4 = 12. Adding first and limiting the subtracted part keep the unsigned result from
    // wrapping.
    out.reserve(data.size() + matches.size() * to.size() - std::min(data.size(), matches.size() * from.size()));
    std::size_t pos = 0;
    for (int at : matches) {
        out.insert(out.end(), data.begin() + pos, data.begin() + at);
        out.insert(out.end(), to.begin(), to.end());
        pos = std::size_t(at) + from.size();
    }
    out.insert(out.end(), data.begin() + pos, data.end());
    data.swap(out);
}

void AbstractDataContainer::stringReplace(std::vector<char>& data, std::string const& from, std::string const& to) const
{
    stringReplace(data, stdStringToCharVec(from), stdStringToCharVec(to));
}

void AbstractDataContainer::stringReplace(std::vector<char>& data, char from, char to) const
{
    stringReplace(data, std::vector<char> {from}, std::vector<char> {to});
}

void AbstractDataContainer::replaceChars(std::vector<char>& data, int start, int length,
                                         std::vector<char> const& replacement) const
{
    // A start equal to the size is allowed and appends the replacement; one outside the data
    // leaves it unchanged.
    if (start < 0 || std::size_t(start) > data.size())
        return;
    // The length is cut to the bytes that remain: in 5 bytes, start 3 with length 10 erases 2. A
    // negative length counts as 0, which makes the call a plain insertion.
    std::size_t const n = std::min<std::size_t>(std::max(length, 0), data.size() - start);
    data.erase(data.begin() + start, data.begin() + start + n);
    data.insert(data.begin() + start, replacement.begin(), replacement.end());
}

void AbstractDataContainer::replaceChars(std::vector<char>& data, int start, int length,
                                         std::string const& replacement) const
{
    replaceChars(data, start, length, stdStringToCharVec(replacement));
}

std::vector<char> AbstractDataContainer::encodeDelimiter(QString text) const
{
    if (text.isEmpty())
        return {};
    // For ';' (0x003B) the little-endian result is {3B, 00}, or {3B, 00, 00, 00} when wide; the
    // big-endian one has the zero bytes in front.
    auto unitsOf = [&text](bool bigEndian, bool wide) {
        std::vector<char> out;
        out.reserve(text.size() * (wide ? 4 : 2));
        for (QChar ch : text) {
            char const hi = static_cast<char>(ch.unicode() >> 8);
            char const lo = static_cast<char>(ch.unicode() & 0xFF);
            if (bigEndian) {
                if (wide)
                    out.insert(out.end(), {0, 0});
                out.insert(out.end(), {hi, lo});
            } else {
                out.insert(out.end(), {lo, hi});
                if (wide)
                    out.insert(out.end(), {0, 0});
            }
        }
        return out;
    };
    switch (encoding) {
    case EncodingType::UTF_8: {
        QByteArray const bytes = text.toUtf8();
        return std::vector<char>(bytes.begin(), bytes.end());
    }
    case EncodingType::UTF_16BE:
    case EncodingType::UTF_16_DETECTED_BE:
        return unitsOf(true, false);
    case EncodingType::UTF_16:
    case EncodingType::UTF_16LE:
    case EncodingType::UTF_16_DETECTED_LE:
        return unitsOf(false, false);
    case EncodingType::UTF_32BE:
    case EncodingType::UTF_32_DETECTED_BE:
        return unitsOf(true, true);
    case EncodingType::UTF_32:
    case EncodingType::UTF_32LE:
    case EncodingType::UTF_32_DETECTED_LE:
        return unitsOf(false, true);
    case EncodingType::ISO_8859_1: {
        QByteArray const bytes = text.toLatin1();
        return std::vector<char>(bytes.begin(), bytes.end());
    }
    default:
        break;
    }
    // Other encodings go through their codec. When none is found under the name, the UTF-8 bytes
    // are used, so the delimiter does not end up empty.
    QTextCodec* codec = QTextCodec::codecForName(Utilities::convertEncodingTypeToCodecName(encoding).toUtf8());
    QByteArray const bytes = codec ? codec->fromUnicode(text) : text.toUtf8();
    return std::vector<char>(bytes.begin(), bytes.end());
}

void AbstractDataContainer::updateDelimiterBytes()
{
    delimiterBytes = encodeDelimiter(delimiter);
    saveDelimiterBytes = encodeDelimiter(saveDelimiter);
    // 0 stands for a delimiter that is empty or longer than one byte, so code that uses the single
    // char must check for 0 and turn to the byte vector. A ',' gives 0x2C in UTF-8 but 0 in
    // UTF-16.
    delimiterChar = delimiterBytes.size() == 1 ? delimiterBytes[0] : 0;
    saveDelimiterChar = saveDelimiterBytes.size() == 1 ? saveDelimiterBytes[0] : 0;
}

std::vector<char> AbstractDataContainer::getEncodingBom(EncodingType type) const
{
    auto const b = [](int v) { return static_cast<char>(v); };
    switch (type) {
    case EncodingType::UTF_8:
        return {b(0xEF), b(0xBB), b(0xBF)};
    case EncodingType::UTF_16BE:
    case EncodingType::UTF_16_DETECTED_BE:
        return {b(0xFE), b(0xFF)};
    case EncodingType::UTF_16LE:
    case EncodingType::UTF_16_DETECTED_LE:
        return {b(0xFF), b(0xFE)};
    case EncodingType::UTF_32BE:
    case EncodingType::UTF_32_DETECTED_BE:
        return {0, 0, b(0xFE), b(0xFF)};
    case EncodingType::UTF_32LE:
    case EncodingType::UTF_32_DETECTED_LE:
        return {b(0xFF), b(0xFE), 0, 0};
    // UTF_16 and UTF_32 end up here too: their byte order is open, so they have no single mark,
    // and computeTableBomOffset tries both orders instead.
    default:
        return {};
    }
}

bool AbstractDataContainer::isBomConsistentWithEncoding(std::vector<char> const& mark, EncodingType type) const
{
    // An empty mark passes for an encoding that has none of its own, which includes UTF_16 and
    // UTF_32, but not for UTF_8.
    if (mark == getEncodingBom(type))
        return true;
    if (type == EncodingType::UTF_16)
        return mark == getEncodingBom(EncodingType::UTF_16LE) || mark == getEncodingBom(EncodingType::UTF_16BE);
    if (type == EncodingType::UTF_32)
        return mark == getEncodingBom(EncodingType::UTF_32LE) || mark == getEncodingBom(EncodingType::UTF_32BE);
    return false;
}

int AbstractDataContainer::computeBomOffset(std::vector<char> const& data, EncodingType type) const
{
    // Unlike computeTableBomOffset, this changes no state, and it gives 0 for UTF_16 and UTF_32,
    // whose byte order is open.
    std::vector<char> const mark = getEncodingBom(type);
    return startsWith(data.data(), data.size(), mark) ? static_cast<int>(mark.size()) : 0;
}

int AbstractDataContainer::computeTableBomOffset(std::vector<char> const& data, bool keep)
{
    return computeTableBomOffset(data.data(), data.size(), keep);
}

int AbstractDataContainer::computeTableBomOffset(char const* data, std::size_t size, bool keep)
{
    auto offsetFor = [&](EncodingType type) {
        std::vector<char> const mark = getEncodingBom(type);
        return startsWith(data, size, mark) ? static_cast<int>(mark.size()) : 0;
    };
    auto pickByteOrder = [&](EncodingType big, EncodingType little) {
        int const a = offsetFor(big);
        int const b = offsetFor(little);
        // The two marks differ but have the same length, so equal offsets mean that neither was
        // found. Data starting with FF FE under UTF_16 gives a = 0 and b = 2: the little-endian
        // mark is stored and 2 is returned.
        if (a == b)
            return 0;
        // The open byte order is settled by the mark found, whatever keep says.
        hasBom = true;
        bom = getEncodingBom(a > b ? big : little);
        return std::max(a, b);
    };
    if (encoding == EncodingType::UTF_16)
        return pickByteOrder(EncodingType::UTF_16BE, EncodingType::UTF_16LE);
    if (encoding == EncodingType::UTF_32)
        return pickByteOrder(EncodingType::UTF_32BE, EncodingType::UTF_32LE);
    int const n = offsetFor(encoding);
    // Here keep decides only whether the mark is remembered. The returned offset covers it either
    // way, so that a reader can skip it and not take it for part of the first cell.
    if (n >= 1 && keep) {
        hasBom = true;
        bom = getEncodingBom(encoding);
    }
    return n;
}

std::vector<std::vector<char>> AbstractDataContainer::marksReadAtStart() const
{
    // These are the marks computeTableBomOffset can recognise under the current encoding: two
    // where the byte order is open, otherwise the encoding's own mark, or an empty list if it has
    // none.
    if (encoding == EncodingType::UTF_16)
        return {getEncodingBom(EncodingType::UTF_16BE), getEncodingBom(EncodingType::UTF_16LE)};
    if (encoding == EncodingType::UTF_32)
        return {getEncodingBom(EncodingType::UTF_32BE), getEncodingBom(EncodingType::UTF_32LE)};
    std::vector<char> mark = getEncodingBom(encoding);
    if (mark.empty())
        return {};
    return {std::move(mark)};
}

void AbstractDataContainer::setKeyCharVecs(std::vector<char>& delimiterOut, std::vector<char>& saveDelimiterOut,
                                           std::vector<char>& cr, std::vector<char>& lf,
                                           std::vector<char>& recordSeparator, std::vector<char>& quote,
                                           std::vector<char>& doubledQuote) const
{
    delimiterOut = delimiterBytes;
    saveDelimiterOut = saveDelimiterBytes;
    // With one byte per character the five other outputs keep what the caller put into them, so
    // they must hold the single-byte values before the call.
    if (numBytesPerChar < 2)
        return;
    cr = unitOf(encoding, 0x0D);
    lf = unitOf(encoding, 0x0A);
    recordSeparator = unitOf(encoding, 0x1E);
    quote = unitOf(encoding, 0x22);
    doubledQuote = quote;
    doubledQuote.insert(doubledQuote.end(), quote.begin(), quote.end());
}

QString AbstractDataContainer::formatSaveErrorReason(QString reason, QString const& fallback) const
{
    if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
        reason = fallback;
    auto stripPath = [&reason](QString const& path) {
        // The quoted forms go first, since removing the bare path would leave an empty pair of
        // quotes behind.
        reason.remove(QLatin1Char('"') + path + QLatin1Char('"'));
        reason.remove(QLatin1Char('\'') + path + QLatin1Char('\''));
        reason.remove(path);
    };
    if (!filepath.isEmpty()) {
        stripPath(filepath);
        // Where '/' is the native separator both forms are equal, and the second pass is skipped.
        QString const native = QDir::toNativeSeparators(filepath);
        if (native != filepath && !native.isEmpty())
            stripPath(native);
    }
    // Removing a path leaves gaps. Cannot write "/t/a.csv": disk full has become Cannot write :
    // disk full, and the steps below turn it into Cannot write: disk full.
    reason = reason.simplified();
    reason.replace(QLatin1String(" ,"), QLatin1String(","));
    reason.replace(QLatin1String(" ."), QLatin1String("."));
    reason.replace(QLatin1String(" :"), QLatin1String(":"));
    reason.replace(QLatin1String(" ;"), QLatin1String(";"));
    // A reason that consisted of nothing but the path is empty by now, so the fallback takes its
    // place.
    if (reason.isEmpty())
        reason = fallback.simplified();
    // Closing marks are dropped so that the sentence ends in a single full stop: Disk full!!
    // becomes Disk full. If nothing is left, the result stays empty and gets no full stop.
    while (reason.endsWith(QLatin1Char('.')) || reason.endsWith(QLatin1Char('!')) || reason.endsWith(QLatin1Char('?')))
        reason.chop(1);
    reason = reason.trimmed();
    if (!reason.isEmpty())
        reason += QLatin1Char('.');
    return reason;
}
