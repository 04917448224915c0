/*
 * Turns a user's search setting into an address prefix, puts encoded search text behind such a
 * prefix, and decides which links may open without a question. The result of prefix() is meant as
 * the first argument of searchAddress(), which encodes only the text and takes the prefix as it
 * is. The link test is independent of both.
 */
#include "searchurls.h"

#include <array>

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace SearchUrls {

namespace {

struct SearchService {
    char const* word;
    char const* host;
    char const* web_path;
    // Null: not a map service.
    char const* map_path;
};

// In the order in which a text naming several of them is resolved.
constexpr std::array<SearchService, 4> kSearchServices {{
    {"duckduckgo", "duckduckgo.com", "/?q=", "/?ia=maps&iaxm=maps&q="},
    {"bing", "www.bing.com", "/search?q=", "/maps?q="},
    {"google", "www.google.com", "/search?q=", "/maps/place/"},
    {"yahoo", "search.yahoo.com", "/search;?p=", nullptr},
}};

// "https://" before a domain that has no scheme of its own.
QString withScheme(QString const& domain)
{
    if (domain.startsWith(QLatin1String("www")))
        return QStringLiteral("https://") + domain;
    if (domain.startsWith(QLatin1String("http")))
        return domain;
    return QStringLiteral("https://www.") + domain;
}

// Spaces become "+", every other character that is not unreserved is
// percent-encoded ("+", "&", "#", "/", "?" included).
QString encodedSearchText(QString const& text)
{
    // The space is spared here so that the next line can turn it into "+". A typed "+" is already
    // "%2B" by then, so the two stay apart: "a+b c" gives "a%2Bb+c".
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray(" ")));
    encoded.replace(QLatin1Char(' '), QLatin1Char('+'));
    return encoded;
}

} // namespace

QString prefix(QString const& setting, SearchKind kind)
{
    // The service words in the table are lower case, so lowering the setting makes the lookup
    // ignore case.
    const QString value = setting.toLower().trimmed();
    // Tested before the service names, so that a custom address that happens to contain one keeps
    // its own path and query.
    if (value.contains(QLatin1Char('?')))
        return withScheme(value);
    for (SearchService const& service : kSearchServices) {
        char const* path = kind == SearchKind::WEB ? service.web_path : service.map_path;
        if (!path)
            continue;
        const QString word = QString::fromLatin1(service.word);
        const qsizetype at = value.indexOf(word);
        if (at < 0)
            continue;
        QString rest = value.mid(at + word.size());
        QString host;
        if (rest.isEmpty()) {
            host = QString::fromLatin1(service.host);
        } else {
            while (rest.endsWith(QLatin1Char('/')))
                rest.chop(1);
            host = QStringLiteral("www.") + word + rest;
        }
        return QStringLiteral("https://") + host + QString::fromLatin1(path);
    }
    const QString default_path = kind == SearchKind::WEB ? QStringLiteral("/search?q=") : QStringLiteral("/maps?q=");
    if (value.contains(QLatin1Char('.')))
        return withScheme(value) + default_path;
    return QStringLiteral("https://www.") + value + QStringLiteral(".com") + default_path;
}

QString searchAddress(QString const& prefix, QString const& text)
{
    return prefix + encodedSearchText(text);
}

QString searchAddress(QString const& prefix, QStringList const& texts)
{
    // Each text is encoded before the join, so the joining "+" stays a separator: "Main St" and
    // "Oslo" give "Main+St+Oslo".
    QStringList encoded;
    encoded.reserve(texts.size());
    for (QString const& text : texts)
        encoded << encodedSearchText(text);
    return prefix + encoded.join(QLatin1Char('+'));
}

bool opensWithoutAsking(QUrl const& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        // Addresses only: a query or anything else after an address may add
        // recipients, a body or attachments from this machine.
        static const QRegularExpression addresses(
            QStringLiteral("^[^\\s?&#,%]+@[^\\s?&#,%]+\\.[^\\s?&#,%]+(,[^\\s?&#,%]+@[^\\s?&#,%]+\\.[^\\s?&#,%]+)*$"));
        return !url.hasQuery() && !url.hasFragment() && addresses.match(url.path()).hasMatch();
    }
    // A text without a scheme has an empty one here and so answers false.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp");
}

} // namespace SearchUrls
