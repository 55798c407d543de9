/*
 * Gathers the About page's decisions as functions that keep no state: the tap count lives in the
 * caller's struct, and time, bundle and language are passed in. The page's addresses, names and
 * code are fixed at compile time.
 */
#include "ui/settings/AboutSettingsRules.h"

#include "foundation/Localized.h"
#include "platform/BundleInfo.h"

#include <QtCore/QUrl>

using namespace foundation;

#ifndef AMBREL_DEVELOPER_ACCESS_CODE
// The default applies unless the build defines the macro; a replacement must be a string literal,
// as QStringLiteral needs one. The same holds for the macros below.
#define AMBREL_DEVELOPER_ACCESS_CODE "qirvak"
#endif
#ifndef AMBREL_ABOUT_WEBSITE
#define AMBREL_ABOUT_WEBSITE "https://tarnwick.io"
#endif
#ifndef AMBREL_ABOUT_AUTHOR
#define AMBREL_ABOUT_AUTHOR "Tarnwick"
#endif
#ifndef AMBREL_ABOUT_AUTHOR_PROFILE
#define AMBREL_ABOUT_AUTHOR_PROFILE "https://tarnwick.io/about"
#endif
#ifndef AMBREL_ABOUT_MAKER
#define AMBREL_ABOUT_MAKER "Tarnwick Software"
#endif

namespace settings {

IconTapResult tapIcon(IconTapState& state, const QDateTime& now, bool developerModeVisible)
{
    // With no earlier tap the gap is 0, so the first tap counts as 1. The gap runs from the
    // previous tap: taps at 0, 1.5 and 3.5 s have gaps of 1.5 and 2.0 and fire on the third.
    const double gap =
        state.lastClickTime.isValid() ? static_cast<double>(state.lastClickTime.msecsTo(now)) / 1000.0 : 0.0;
    state.clickCount = gap > kTapGapSeconds ? 1 : state.clickCount + 1;
    state.lastClickTime = now;
    if (state.clickCount < 3) return IconTapResult::none;
    state.clickCount = 0;
    return developerModeVisible ? IconTapResult::hideDeveloperMode : IconTapResult::promptForDeveloperCode;
}

QString versionLine(const platform::BundleInfo& bundle)
{
    const QString version =
        bundle.infoString(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("1.0"));
    const QString build = bundle.infoString(QStringLiteral("CFBundleVersion")).value_or(QStringLiteral("1"));
    return formatLocalized(
        localized(QStringLiteral("v%@* (%@)"), "About page: version line; the version, then the build number"),
        {version, build});
}

QString copyrightLine(const QDateTime& now, const QString& maker)
{
    return QStringLiteral("© ") + QString::number(now.date().year()) + QLatin1Char(' ') + maker;
}

bool unlocksDeveloperMode(const QString& typed, const QString& accessCode)
{
    // An empty access code turns the gesture off; without that test an empty entry would match it.
    return !accessCode.isEmpty() && typed == accessCode;
}

bool contactNeedsLanguageNotice(const QString& effectiveLanguageCode)
{
    // The match is on the bare code, so a value such as "en-GB" gets the notice.
    return effectiveLanguageCode != QLatin1String("en");
}

QString developerAccessCode()
{
    return QStringLiteral(AMBREL_DEVELOPER_ACCESS_CODE);
}

QString websiteAddress()
{
    return QStringLiteral(AMBREL_ABOUT_WEBSITE);
}

QString authorName()
{
    return QStringLiteral(AMBREL_ABOUT_AUTHOR);
}

QString authorProfileAddress()
{
    return QStringLiteral(AMBREL_ABOUT_AUTHOR_PROFILE);
}

QString makerName()
{
    return QStringLiteral(AMBREL_ABOUT_MAKER);
}

std::optional<QUrl> linkUrl(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // An address without a scheme is relative, and a mailto one has no host; both give none.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return std::nullopt;
    return url;
}

} // namespace settings
