#pragma once

#include <QtCore/QtGlobal>

// Where a piece of a JSON or XML document stands in its source text: the
// line (from 0), the column (the position minus the position of the line's
// first character), the position (an index into the document's QString, in
// UTF-16 units) and the length of the piece. Every field is -1 until set.
struct DocumentLocation {
    qint32 line = -1;
    qint32 column = -1;
    qint32 position = -1;
    qint32 length = -1;

    friend bool operator==(DocumentLocation const&, DocumentLocation const&) = default;
};
