#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The fuzz targets: each hands arbitrary bytes to one family of readers and
// checks what must hold for any input (beyond not crashing or hanging). A
// target returns an empty text when every check held, else what broke.
//
// The same functions run under libFuzzer (fuzzmain.cpp) and in the regression
// test over the committed inputs. Plain functions; one thread at a time (the
// storage targets share a scratch folder).
namespace FuzzTargets {

using Target = QString (*)(QByteArray const& input);

struct Entry {
    char const* name;
    Target run;
    char const* corpus; // folder of the seed inputs, shared by the storage targets
    bool writesFiles;   // each run writes and reads scratch files
};

// Longer inputs are cut to this size, so that a slow run means a hang and
// not a large input.
inline constexpr qsizetype kMaxInput = 1 << 20;

std::span<Entry const> all();
// Null for an unknown name.
Target find(QByteArrayView name);

// Storage readers. The first bytes of the input choose the delimiter, the
// encoding, the parsing standard and line ending, and the size of the blocks
// the file is read in; the rest is the file.
QString editableLoad(QByteArray const& input);
QString readOnlyRead(QByteArray const& input);
QString containersAgree(QByteArray const& input);
QString savesReadBack(QByteArray const& input);

// Text readers. The first byte chooses options; the rest is the text.
QString pastedTables(QByteArray const& input);
QString filterExpression(QByteArray const& input);
QString numberText(QByteArray const& input);
QString dateText(QByteArray const& input);
QString locationTexts(QByteArray const& input);
QString columnLists(QByteArray const& input);

// Clipboard data read as cells. The first byte chooses the formats offered.
QString clipboardCells(QByteArray const& input);

// Document readers. The first byte chooses how the bytes become text and
// the item limit; the rest is the document.
QString jsonReader(QByteArray const& input);
QString xmlReader(QByteArray const& input);

} // namespace FuzzTargets
