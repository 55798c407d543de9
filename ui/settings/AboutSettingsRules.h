#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace platform {
class BundleInfo;
}

namespace settings {

// The About page's rules, as plain functions.

// The gap between two taps on the icon that still counts towards the developer gesture (a gap of exactly this
// counts).
inline constexpr double kTapGapSeconds = 2.0;

// The icon's tap count and the time of the last tap; a new page starts with no taps at the moment it is built.
struct IconTapState {
    int clickCount = 0;
    QDateTime lastClickTime;
};

enum class IconTapResult {
    none,
    hideDeveloperMode,      // a third quick tap while developer mode shows
    promptForDeveloperCode, // a third quick tap while it is hidden
};

// One tap at `now`: a gap over 2.0 s starts the count again at 1, else it grows by one; at 3 it goes back to 0 and
// the gesture fires.
IconTapResult tapIcon(IconTapState& state, const QDateTime& now, bool developerModeVisible);

// "v" + version + "* (" + build + ")": the information dictionary's CFBundleShortVersionString (else "1.0") and
// CFBundleVersion (else "1"), each only when it is a string.
QString versionLine(const platform::BundleInfo& bundle);

// "© <year> <maker>", the year of `now` in plain digits.
QString copyrightLine(const QDateTime& now, const QString& maker);

// The access code is an unlock gesture and no secret: compared exactly, case and spaces included.
bool unlocksDeveloperMode(const QString& typed, const QString& accessCode);

// Only English speakers go straight to the mail; everyone else first reads that support answers in English.
bool contactNeedsLanguageNotice(const QString& effectiveLanguageCode);

// The build's settings of the page: the access code, the maker's site, the author and the maker (see the
// AMBREL_ABOUT_* cache variables of ui/settings/CMakeLists.txt).
QString developerAccessCode();
QString websiteAddress();
QString authorName();
QString authorProfileAddress();
QString makerName();

// The address as a URL when it parses as an absolute one; none otherwise, and the link then does nothing.
std::optional<QUrl> linkUrl(const QString& address);

} // namespace settings
