#pragma once

#include <QtCore/QString>

// Putting a file at a path without losing what is there: paths compared as
// the files they name, copies written under a temporary name beside the
// target and renamed over it, so that the target is replaced only by a
// complete file and never removed first. GUI or any thread; no widgets.
namespace FilePlacement {

// The canonical form of an existing path, else the cleaned absolute one.
QString comparablePath(QString const& path);

// Whether both paths name one existing file or folder, whatever their
// spelling (".", "//", a symbolic link, a relative path).
bool isSameFile(QString const& a, QString const& b);

// Renames `from` to `to`, replacing `to` in one step when it exists, so that
// no moment passes without a file at `to`. Empty on success, else the reason.
QString renameReplacing(QString const& from, QString const& to);

// Copies `source` to `target`: first to a temporary name in the target's
// folder, then renamed into place (over an existing target only when
// `replace`). Empty on success, else the reason; on failure the target is
// as it was and no temporary file is left behind.
QString copyIntoPlace(QString const& source, QString const& target, bool replace);

} // namespace FilePlacement
