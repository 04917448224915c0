#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "rangevector.h"

class PastedCells;
class QMimeData;

// Reading table texts that the user hands over in a chosen format: the
// clipboard's text for a formatted paste, and the texts of selected cells
// parsed as a table. Plain functions; any thread.
namespace TableTexts {

// The bytes that separate fields for a typed delimiter: a tab for an empty
// text, otherwise the whole UTF-8 sequence of its first character.
QByteArray delimiterBytes(QString const& delimiter);

// The clipboard's text as bytes: "text/plain", else
// "text/plain;charset=utf-8", else the text encoded as UTF-8; empty without
// any of them.
QByteArray clipboardTextBytes(QMimeData const& mime);

// Reads delimited text with quoted fields, a Markdown table or an HTML table
// into raw cells counted from 0 ("Delimiter", "Markdown", "HTML"). Any
// other format gives no cells.
void parseAs(QString const& format, QByteArray const& text, QString const& delimiter, RangeVector& cells);

// The same into compact cells, as a formatted paste reads its text.
void parseAs(QString const& format, QByteArrayView text, QString const& delimiter, PastedCells& cells);

// Each line (split at LF, trailing CRs removed) becomes one cell of column 0.
void parseStraightText(QByteArrayView text, PastedCells& cells);

// Shifts the cells so that their smallest row and column are 0.
void makeRelative(RangeVector& cells);

} // namespace TableTexts
