#pragma once

#include <QtCore/QString>

// The web addresses the application shell hands to the desktop or talks to.
namespace WebAddresses {

// The project's web site: its pages "/download/" and "/documentation/", and,
// unless the INI file names another, the update server.
inline QString vendorSite()
{
    return QStringLiteral("https://gridlark.org");
}

// Where the toolkit's source code is published.
inline QString toolkitSource()
{
    return QStringLiteral("https://code.qt.io/cgit/");
}

} // namespace WebAddresses
