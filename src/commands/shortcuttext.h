#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QKeySequence>

// The key sequences of a shortcut text: alternatives separated by "|", each a
// key sequence in Qt's text form, case and surrounding blanks ignored. A piece
// that names no key (an empty piece, "(none)") is left out, and "enter" and
// "return" each bring the other key along. Stateless; GUI thread.
QList<QKeySequence> getKeySequenceList(QString const& text);
