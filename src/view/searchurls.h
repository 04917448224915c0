#pragma once

#include <QtCore/QString>

class QUrl;

// The addresses of web and map searches, and which links a table hands to
// the desktop without asking. Plain functions; any thread.
namespace SearchUrls {

enum class SearchKind { WEB, MAP };

// The address that a search text is appended to, from the user's "Search
// Engine" or "Online Map" text: a complete custom prefix (any text with
// "?"), a known service named anywhere in the text (with its regional
// ending, if one follows the service's name), a custom domain, or a name
// that becomes a ".com" domain.
QString prefix(QString const& setting, SearchKind kind);

// The search address for one text: the text percent-encoded (spaces as "+")
// after the prefix, so that it lands in the query (or the last path segment)
// whatever it holds: it cannot change the host, the path or the fragment.
QString searchAddress(QString const& prefix, QString const& text);
// The same for the texts of one row of a map search, joined with "+".
QString searchAddress(QString const& prefix, QStringList const& texts);

// Web and FTP links, and e-mail links that hold nothing but addresses, open
// without a question; an e-mail link with headers (attachments, copies, a
// body), any other scheme, a file or a local path may open or run something
// on this machine.
bool opensWithoutAsking(QUrl const& url);

// More hand-offs than this at once are asked about first.
constexpr int kMaxPagesWithoutAsking = 10;

} // namespace SearchUrls
