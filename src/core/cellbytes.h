#pragma once

#include <string_view>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include "encodings.h"

class QTextCodec;

// Crossing between cell bytes and text, and the quoting of a text as one cell
// of comma-separated clipboard text.
//
// Cell bytes are one cell's bytes in the file's encoding: no byte-order mark,
// no terminating zero, none of the file format's quoting. Fewer than 2^31 bytes.
//
// Stateless and safe on any thread: the codecs are shared, process-wide objects
// and only their stateless conversions are used.
namespace Utilities {

// The cell's text. UTF-8 and ISO 8859-1 are decoded directly whatever codec is
// given; other encodings use the given codec, else the one their codec name
// finds, else UTF-8. The caller picks the byte order of UTF-16 and UTF-32 by
// the codec it passes. An empty cell gives a null QString.
QString charVecToQString(std::vector<char> const& bytes, EncodingType type, QTextCodec* codec);
// The same for bytes held elsewhere (a stored row's cell), without a copy.
QString cellBytesToQString(std::string_view bytes, EncodingType type, QTextCodec* codec);
std::vector<char> qByteArrayToCharVec(QByteArray const& bytes);
QByteArray charVecToQByteArray(std::vector<char> const& bytes);
// The text's UTF-8 bytes.
std::vector<char> qStringToCharVec(QString const& text);
// Re-encode cell bytes in place, from the codec's encoding to UTF-8 and back.
// A null codec stands for UTF-8, so the bytes stay as they are.
void convertEncodingToUtf8(std::vector<char>& bytes, QTextCodec* codec);
void convertUtf8ToEncoding(std::vector<char>& bytes, QTextCodec* codec);

// Quoting for the comma-separated clipboard text of the table: a text holding a
// comma, a double quote or a line break is wrapped in double quotes, inner
// double quotes doubled. The empty text stays empty.
void convertCellValueRawToQuotes(QString& text);
// The same quoting for UTF-8 bytes, appended to out. Every character that
// decides it is ASCII, so the bytes are never decoded.
void appendCellValueRawQuoted(QByteArray& out, QByteArrayView utf8);
// The same quoting, for the pivot and analysis tables' copies.
void convertStringToCsvCellByRef(QString& text);
QString convertStringToCsvCell(QString const& text);

} // namespace Utilities
