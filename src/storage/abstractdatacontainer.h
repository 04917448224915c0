#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include "encodings.h"
#include "fileformats.h"
#include "fileidentity.h"

class QMutex;
class QSaveFile;
class QWaitCondition;
namespace MemoryGuard {
class Claim;
}

// Which indexes of a row or column take part in an operation, given a list.
enum class GetRowColMaskType : std::int32_t {
    ONLY_LISTED = 0,       // the listed indexes, in list order
    ALL_EXCEPT_LISTED = 1, // every index except the listed (ascending) ones
    ALL = 2,               // every index; the list is ignored
    ALL_EXCEPT_CONCEALED = 3,
};

// The base of the two cell containers: the whole table in memory
// (EditableDataContainer) or an index over a large file read on demand.
//
// Holds the file settings that reading and writing share, the delimiter bytes
// in the file's encoding, the byte-order mark found at load, the progress
// handshake pointers, the quit flag and the reason of the last failed save;
// supplies the byte-vector helpers the parsers and writers use.
//
// Owned by TableData, which builds a new container for every load. During a
// threaded load it lives on the load thread; setQuit may then be called from
// the owner's thread. Everything else runs on the thread that owns the table.
class AbstractDataContainer : public QObject {
    Q_OBJECT

public:
    explicit AbstractDataContainer(QObject* parent = nullptr);
    ~AbstractDataContainer() override;

    AbstractDataContainer(AbstractDataContainer const&) = delete;
    AbstractDataContainer& operator=(AbstractDataContainer const&) = delete;

    virtual std::vector<char> getValue(int row, int col, bool flag) const = 0;
    virtual int numRows() const = 0;
    virtual int numCols() const = 0;
    virtual int numColsInRow(int row) const = 0;
    virtual std::vector<int> emptyRows(int start, GetRowColMaskType mask, std::vector<int> const& cols);
    virtual std::vector<int> emptyCols(int start, GetRowColMaskType mask, std::vector<int> const& rows);
    virtual int numEmptyRowsAtEnd();
    virtual int numEmptyColsAtEnd();
    virtual bool setValue(int const& row, int const& col, std::vector<char> const& bytes);
    virtual bool resizeRows(int n);
    virtual bool resizeCols(int n);
    virtual bool clear();
    virtual void getRow(std::vector<std::vector<char>>& out, int row, bool flag, GetRowColMaskType mask,
                        std::vector<int> const& cols) const;
    virtual void getCol(std::vector<std::vector<char>>& out, int col, bool flag, GetRowColMaskType mask,
                        std::vector<int> const& rows) const;
    virtual void setRow(int row, std::vector<std::vector<char>> cells);
    virtual void setCol(int col, std::vector<std::vector<char>> cells);
    virtual void insertRow(int row, std::vector<std::vector<char>> cells);
    virtual void insertCol(int col, std::vector<std::vector<char>> cells);
    virtual void insertRows(int row, std::vector<std::vector<std::vector<char>>>& rows);
    virtual void insertCols(int col, std::vector<std::vector<std::vector<char>>>& cols);
    virtual bool insertEmptyRows(int at, int count);
    virtual bool insertEmptyCols(int at, int count);
    virtual bool removeRows(int start, int count);
    virtual bool removeCols(int start, int count);
    // Remove the listed rows (columns): ascending, distinct, each one present.
    // The base removes each run from the last to the first; containers that
    // can, compact in one pass instead.
    virtual bool removeRowList(std::vector<int> const& rows);
    virtual bool removeColList(std::vector<int> const& cols);
    // Put lines back so that line i lands at index at[i] of the grown table
    // (at ascending and distinct): what removeRowList took out comes back in
    // place. The base inserts run by run; containers that can, merge in one
    // pass instead.
    virtual void insertRowList(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& rows);
    virtual void insertColList(std::vector<int> const& at, std::vector<std::vector<std::vector<char>>>& cols);
    // insertRowList with every line empty, without a list of empty lines.
    virtual void insertEmptyRowList(std::vector<int> const& at);
    // Blocks of count empty columns before each of the columns points
    // (ascending, distinct, none past numCols()), all in one pass over the
    // stored rows, with the results of inserting them block by block, the
    // last first: a row gains the blocks that fall within its cells. With
    // sources (one per point), block i holds copies of column sources[i]
    // and every stored row reaches the last new column, as copying a column
    // into each new one does. False, nothing changed, where the container
    // has no such pass.
    virtual bool insertColBlocks(std::vector<int> const& points, int count, std::vector<int> const& sources);
    virtual void copyRowContentsToAnotherRow(int from, int to);
    virtual void copyColContentsToAnotherCol(int from, int to);
    // Writes the table to the container's own file, or to path, which then
    // becomes its own file. False, with the reason in lastSaveError, when
    // nothing was written; the container's file is then unchanged.
    bool saveCSV(bool flag, bool transposed, std::vector<int> const& rows, std::vector<int> const& cols);
    bool saveCSV(QString path, bool flag, bool transposed, std::vector<int> const& rows, std::vector<int> const& cols);
    // The two halves of a save, for a write that runs on another thread than
    // the one reading the container's path and file meanwhile. writeCSV
    // writes the table to path and changes neither; after a write that
    // succeeded, adoptWrittenFile makes path the container's file and
    // remembers it as written. A write that the system refuses memory
    // (std::bad_alloc) is a failure like any other, its temporary file
    // removed (lastSaveRanOutOfMemory tells).
    bool writeCSV(QString const& path, bool flag, bool transposed, std::vector<int> const& rows,
                  std::vector<int> const& cols);
    void adoptWrittenFile(QString const& path);
    virtual void setFilepath(QString path);
    virtual QString getFilepath();
    virtual void setDelimiter(QString delimiter, QString saveDelimiter);
    virtual void setLineEnding(LineEndingType lineEnding);
    virtual void setEncoding(EncodingType encoding);
    virtual void setParsingStandard(ParsingStandard standard);
    virtual void setSaveWithTrailingDelimiters(bool save);
    virtual void setQuit(bool quit);
    virtual void getRowCSVString(std::vector<char>& out, int row, GetRowColMaskType mask,
                                 std::vector<int> const& cols) const = 0;
    virtual void getRowCSVStringMultiByte(std::vector<char>& out, int row, GetRowColMaskType mask,
                                          std::vector<int> const& cols) const = 0;
    virtual void getColCSVString(std::vector<char>& out, int col, GetRowColMaskType mask,
                                 std::vector<int> const& rows) const = 0;
    virtual void getColCSVStringMultiByte(std::vector<char>& out, int col, GetRowColMaskType mask,
                                          std::vector<int> const& rows) const = 0;

    // The owner's progress handshake; not owned. Both may stay null.
    void setProgressMutex(QMutex* mutex) { progressMutex = mutex; }
    void setProgressWaitCondition(QWaitCondition* condition) { progressWaitCondition = condition; }

    bool isReadOnly() const { return readOnly; }
    QString getLastSaveError() const { return lastSaveError; }
    // What the last save that succeeded could not keep of the file it
    // replaced (its group); empty when it kept everything.
    QString getLastSaveWarning() const { return lastSaveWarning; }

    // Whether a save over the container's own file is refused while another
    // program has changed that file since the container last read or wrote
    // it. Off unless the owner turns it on (TableData does for every table).
    void setGuardsOutsideChanges(bool guard) { guardsOutsideChanges = guard; }
    // The share of the memory that the next load holds while it reads (the
    // owner claims it before the load begins, so that a load started next
    // counts it at once): the load weighs itself with it and tells it what
    // it holds. The load lets go of it as it ends.
    void setMemoryClaim(std::shared_ptr<MemoryGuard::Claim> claim) { memoryClaim = std::move(claim); }
    // Whether the file now at the container's path is another one than it
    // last read or wrote there, or holds other bytes. False when the path
    // names no file, or one the container never read or wrote.
    bool fileChangedOnDisk() const;
    // The settings a file is read with.
    struct ReadSettings {
        QString delimiter;
        EncodingType encoding = EncodingType::UTF_8;
        ParsingStandard parsingStandard = ParsingStandard::RFC_4180;
    };
    // Whether the file at path is the one the container's load read, and
    // unchanged since (as far as its identity tells), and settings the ones
    // it read it with: false when the load read another path, or none, or
    // the file's identity could not be taken.
    bool holdsFileAsRead(QString const& path, ReadSettings const& settings) const;
    // Takes the file now at the path for the one last read: a save may then
    // write over it.
    void acceptFileOnDisk();
    // Whether the last save was refused for a change made by another program.
    bool lastSaveMetOutsideChange() const { return saveMetOutsideChange; }
    // Whether the last save stopped because the system refused it memory;
    // the file on disk is then as it was.
    bool lastSaveRanOutOfMemory() const { return saveRanOutOfMemory; }
    bool getHasBom() const { return hasBom; }
    std::vector<char> getBom() const { return bom; }
    std::vector<char> getDelimiterBytes() const { return delimiterBytes; }
    std::vector<char> getSaveDelimiterBytes() const { return saveDelimiterBytes; }
    char getDelimiterChar() const { return delimiterChar; }
    char getSaveDelimiterChar() const { return saveDelimiterChar; }
    EncodingType getEncoding() const { return encoding; }
    int getNumBytesPerChar() const { return numBytesPerChar; }

    // Byte-vector helpers.
    int findChars(std::vector<char> const& data, std::vector<char> const& pattern, int start) const;
    int findChars(std::vector<char> const& data, std::string const& pattern, int start) const;
    bool areCharVecsEqual(std::vector<char> const& a, std::vector<char> const& b) const;
    std::vector<char> stdStringToCharVec(std::string const& text) const;
    std::string charVecToStdString(std::vector<char> const& data) const;
    void stringReplace(std::vector<char>& data, std::vector<char> const& from, std::vector<char> const& to) const;
    void stringReplace(std::vector<char>& data, std::string const& from, std::string const& to) const;
    void stringReplace(std::vector<char>& data, char from, char to) const;
    void replaceChars(std::vector<char>& data, int start, int length, std::vector<char> const& replacement) const;
    void replaceChars(std::vector<char>& data, int start, int length, std::string const& replacement) const;

    // Delimiters and byte-order marks in the container's encoding.
    std::vector<char> encodeDelimiter(QString text) const;
    void updateDelimiterBytes();
    std::vector<char> getEncodingBom(EncodingType type) const;
    bool isBomConsistentWithEncoding(std::vector<char> const& mark, EncodingType type) const;
    int computeBomOffset(std::vector<char> const& data, EncodingType type) const;
    int computeTableBomOffset(std::vector<char> const& data, bool keep);
    // The same on raw bytes, so that a loader need not copy its buffer.
    int computeTableBomOffset(char const* data, std::size_t size, bool keep);
    // The byte sequences that computeTableBomOffset takes for a byte-order
    // mark at the start of a file in the container's encoding.
    std::vector<std::vector<char>> marksReadAtStart() const;
    void setKeyCharVecs(std::vector<char>& delimiter, std::vector<char>& saveDelimiter, std::vector<char>& cr,
                        std::vector<char>& lf, std::vector<char>& recordSeparator, std::vector<char>& quote,
                        std::vector<char>& doubledQuote) const;

    // A device's error text turned into one short sentence; the fallback
    // replaces an empty or unhelpful reason.
    QString formatSaveErrorReason(QString reason, QString const& fallback) const;

protected:
    // Writes the table to path, replacing the file there at the end, and
    // reports as writeCSV does.
    virtual bool writeFile(QString const& path, bool flag, bool transposed, std::vector<int> const& rows,
                           std::vector<int> const& cols) = 0;
    // The loaders call it with the handle they read the file from, before
    // they read.
    void rememberFileRead(int fd);
    // The file just committed at the path is the one the container wrote.
    void rememberFileWritten();
    // For a save over the container's own file, when guarded: false, with
    // the reason, when another program has changed the file meanwhile.
    bool checkNoOutsideChange();
    // Gives the save file just opened the group and permission bits of the
    // file it replaces; says in lastSaveWarning when the group cannot be kept.
    void keepOwnershipOf(QSaveFile& file);
    // Clears what the last save reported.
    void startSaveReport();

signals:
    void startProgressUpdateSignal();
    void loadProgressUpdateSignal(int curr_num_reports, int num_total_reports, int filesize_mb);
    void loadFinishedSignal();

public slots:
    virtual bool loadCSV() = 0;

protected:
    bool readOnly = false;
    // Written by the owner's thread while a loader on the load thread polls it.
    std::atomic<bool> quit {false};
    QString filepath;
    QString delimiter = QStringLiteral(",");
    QString saveDelimiter = QStringLiteral(",");
    std::vector<char> delimiterBytes {','};
    std::vector<char> saveDelimiterBytes {','};
    char delimiterChar = ',';
    char saveDelimiterChar = ',';
    LineEndingType lineEnding = LineEndingType::UNIX;
    EncodingType encoding = EncodingType::UTF_8;
    ParsingStandard parsingStandard = ParsingStandard::RFC_4180;
    int numBytesPerChar = 1;
    QMutex* progressMutex = nullptr;
    QWaitCondition* progressWaitCondition = nullptr;
    bool saveWithTrailingDelimiters = true;
    bool hasBom = false;
    std::vector<char> bom;
    QString lastSaveError;
    QString lastSaveWarning;
    // Set by writeCSV while it writes another file than the container's own.
    bool savingElsewhere = false;
    std::shared_ptr<MemoryGuard::Claim> memoryClaim;

private:
    bool guardsOutsideChanges = false;
    bool saveMetOutsideChange = false;
    bool saveRanOutOfMemory = false;
    // The files read or written, by path: the own file, and the one a table
    // goes back to after writing a copy elsewhere.
    QHash<QString, FileIdentity> filesOnDisk;
    // The file the load read, as it was then, its path and how it was read;
    // saves and the save settings leave them.
    QString readPath;
    std::optional<FileIdentity> readIdentity;
    ReadSettings readSettings;
};
