#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include "pastedcells.h"

class RangeVector;

// Parsers that turn pasted text (delimited, Markdown or HTML tables) into one
// RAW cell range per cell, row by row, in reading order; rows are not padded.
// Every parser empties its output first. Pure functions; any thread may call
// them.
namespace Utilities {

// Delimited text: quoted fields (when quoting is set) may hold delimiters,
// line ends and doubled quotes. Cell values are QByteArray. A zero byte ends
// the input; a final record separator byte (0x1E) only ends the last record,
// and line ends and blank lines at the end of the text add no row. Empty
// fields inside a record are cells ("a,," gives three).
void parseCsvByteArray(QByteArray const& text, RangeVector& out, char delimiter, bool quoting);
// The same with a delimiter of several bytes (the UTF-8 sequence of one
// character): fields split only where the whole sequence stands.
void parseCsvByteArray(QByteArray const& text, RangeVector& out, QByteArrayView delimiter, bool quoting);
// The same into compact cells, whose texts are the fields' bytes: what a
// paste of a large table reads.
void parseCsvByteArray(QByteArrayView text, PastedCells& out, char delimiter, bool quoting);
void parseCsvByteArray(QByteArrayView text, PastedCells& out, QByteArrayView delimiter, bool quoting);

// What reading the text into compact cells would hold, counted without
// holding any of it: what the readers above weigh (PastedCells::reserve)
// and size their lists by before they read.
PastedCells::Size measureCsvByteArray(QByteArrayView text, QByteArrayView delimiter, bool quoting);

// Guesses the delimiter of pasted text: tab, comma, semicolon or vertical bar
// by how consistently each occurs per line; tab when none qualifies.
char detectDelimiterInByteArray(QByteArray const& text);

// Whether a line of vertical bars and hyphens separates a header line with a
// vertical bar from the rows below it.
bool containsMarkdownTable(QByteArray const& text);

// Markdown table rows become one cell per bar-separated piece (trimmed); any
// other line becomes one cell in column 0. Cell values are QByteArray.
void parseMarkdownTableByteArray(QByteArray const& text, RangeVector& out);
// The same into compact cells, their texts the pieces' bytes. The cells are
// counted first, and the lists sized (and weighed, see PastedCells::reserve)
// once.
void parseMarkdownTableByteArray(QByteArrayView text, PastedCells& out);
PastedCells::Size measureMarkdownTableByteArray(QByteArrayView text);

// Whether the text, letter case ignored, holds "<table" and "</table>".
bool containsHtmlTable(QByteArrayView text);

// UTF-8 HTML: the cells of each table row; text outside tables becomes one
// cell per non-blank line in column 0. Cell values are QString.
void parseHtmlTableByteArray(QByteArray const& text, RangeVector& out);
// The same into compact cells, their texts in UTF-8; counted, sized and
// weighed first as the Markdown reader's.
void parseHtmlTableByteArray(QByteArrayView text, PastedCells& out);
// What it takes beside the cells is the decoding of a cell's text or of
// the text outside tables on its own, where that is large.
PastedCells::Size measureHtmlTableByteArray(QByteArrayView text);

} // namespace Utilities

// Line-breaking tags (</p>, </div>, </li>, <br>) become line feeds; every
// other tag is removed.
QString stripHtmlTags(QString const& html);

// Decodes &lt; &gt; &quot; &apos; &nbsp; &amp; and numeric references,
// decimal (&#39;) and hexadecimal (&#x27;, &#X27;), each only once. A
// numeric reference without its semicolon, or naming no character that a
// cell can hold (nothing, a surrogate, a control character other than a tab
// or a line end, or past the last code point), stays as text.
QString decodeHtmlEntities(QString const& html);
