#pragma once

#include <QtCore/QString>

// What the window needs to know about a path before it opens it as a table:
// whether it can be read, and whether it can be written. Both only ask; they
// never write, create or block. A path that is not a regular file is never
// opened: reading a named pipe or a device could wait forever or never end.
// Any thread.
namespace FileAccess {

// Why the path cannot be read as a table, as a sentence; empty when it can.
QString readProblem(QString const& filepath);

// Why the existing file cannot be written, as a sentence; empty when it can.
// Opening for appending changes neither the bytes nor the modification time.
QString writeProblem(QString const& filepath);

} // namespace FileAccess
