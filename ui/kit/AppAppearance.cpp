/*
 * Turns the appearance choice into its stored text, its display name and the palette it gives the
 * application. One table of cases serves both directions of the text conversion, and reading from
 * the settings goes through it. Applying a choice goes through colorScheme(), where an empty
 * result stands for the platform's palette.
 */
#include "ui/kit/AppAppearance.h"

#include "foundation/Localized.h"
#include "ui/kit/RawEnum.h"

#include <QtWidgets/QApplication>

using namespace foundation;

namespace kit {

namespace {

// A new case needs an entry here, one in allAppAppearances() and a branch in the switches below;
// both arrays state their size, so that changes too.
constexpr std::array<RawCase<AppAppearance>, 3> kCases{{
    {AppAppearance::automatic, "auto"},
    {AppAppearance::light, "light"},
    {AppAppearance::dark, "dark"},
}};

} // namespace

const std::array<AppAppearance, 3>& allAppAppearances()
{
    static constexpr std::array<AppAppearance, 3> all{AppAppearance::automatic, AppAppearance::light,
                                                      AppAppearance::dark};
    return all;
}

QString rawValue(AppAppearance appearance)
{
    return rawOfCase(kCases, appearance);
}

AppAppearance storedAppAppearance(const platform::UserDefaults& defaults)
{
    const std::optional<QString> raw = kAppAppearanceSetting.storedIn(defaults);
    return (raw ? appAppearanceFromRaw(*raw) : std::nullopt).value_or(kDefaultAppAppearance);
}

std::optional<AppAppearance> appAppearanceFromRaw(QStringView raw)
{
    return caseFromRaw(kCases, raw);
}

QString displayName(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::automatic:
        return localized(QStringLiteral("Auto"), "Battery icon appearance option — follows system Light/Dark mode");
    case AppAppearance::light:
        return localized(QStringLiteral("Light"), "Battery icon appearance option");
    case AppAppearance::dark:
        return localized(QStringLiteral("Dark"), "Battery icon appearance option");
    }
    return {};
}

std::optional<ColorScheme> colorScheme(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::light:
        return ColorScheme::light;
    case AppAppearance::dark:
        return ColorScheme::dark;
    case AppAppearance::automatic:
        break;
    }
    return std::nullopt;
}

void applyAppAppearance(AppAppearance appearance)
{
    // Returning here also leaves the static below uninitialized, so a call made before the
    // application exists does not fix the wrong palette as the platform's; the first call with an
    // application captures it.
    if (qApp == nullptr) {
        return;
    }
    // The platform's own palette is kept the first time the choice is applied, so "auto" can go back to it.
    static const QPalette platformPalette = QApplication::palette();
    const std::optional<ColorScheme> scheme = colorScheme(appearance);
    QApplication::setPalette(scheme ? paletteFor(*scheme) : platformPalette);
}

} // namespace kit
