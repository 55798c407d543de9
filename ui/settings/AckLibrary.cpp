/*
 * Holds the fixed credits as two lists, one of libraries and one of licence texts, for a view to
 * turn into rows and links.
 */
#include "ui/settings/AckLibrary.h"

namespace settings {

const std::vector<AckLibrary>& defaultAckLibraries()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Names must differ, because AcknowledgementsView finds its rows by them.
    static const std::vector<AckLibrary> libraries{
        {QStringLiteral("libimobiledevice"), QStringLiteral("1.4.0"), QStringLiteral("LGPL-2.1-or-later"),
         QStringLiteral("https://github.com/libimobiledevice/libimobiledevice")},
        {QStringLiteral("libimobiledevice-glue"), QStringLiteral("1.3.2"), QStringLiteral("LGPL-2.1-or-later"),
         QStringLiteral("https://github.com/libimobiledevice/libimobiledevice-glue")},
        {QStringLiteral("libplist"), QStringLiteral("2.7.0"), QStringLiteral("LGPL-2.1-or-later"),
         QStringLiteral("https://github.com/libimobiledevice/libplist")},
        {QStringLiteral("libusbmuxd"), QStringLiteral("2.1.1"), QStringLiteral("LGPL-2.1-or-later"),
         QStringLiteral("https://github.com/libimobiledevice/libusbmuxd")},
        {QStringLiteral("OpenSSL"), QStringLiteral("3.x"), QStringLiteral("Apache-2.0"),
         QStringLiteral("https://www.openssl.org")},
    };
    return libraries;
}

const std::vector<AckLicenseText>& ackLicenseTexts()
{
    // The titles must differ for the same reason: each becomes part of a link's object name.
    static const std::vector<AckLicenseText> texts{
        {QStringLiteral("GNU Lesser General Public License v2.1"),
         QStringLiteral("https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html")},
        {QStringLiteral("Apache License 2.0"), QStringLiteral("https://www.apache.org/licenses/LICENSE-2.0")},
    };
    return texts;
}

} // namespace settings
