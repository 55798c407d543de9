/*
 * Chooses the glyph's colours by searching an ordered table of status rows. The settings select a
 * mode, the first row of that mode that holds and names the wanted part supplies a tone and
 * opacity, and the tone is then turned into a concrete colour for the current ink and colour
 * scheme. The same search tells whether the glyph is free of hues and can be tinted as a template.
 * A compile-time check on the table guarantees that every search finds a row.
 */
#include "ui/menubar/BatteryIconPalette.h"

#include "ui/kit/SystemColor.h"

#include <iterator>

using namespace kit;

namespace menubar {

namespace {

// The lookup relies on it: every mode's last row holds always and colours every part.
constexpr bool everyModeEndsInAFullRow()
{
    // This list is written by hand: a mode added to the table is only checked once it is added
    // here too.
    for (const StatusColorMode mode : {StatusColorMode::battery, StatusColorMode::batteryWithStatusColors,
                                       StatusColorMode::minimal, StatusColorMode::minimalWithStatusColors}) {
        // An index, not a pointer: GCC's UBSan instrumentation makes pointer tests non-constant.
        std::size_t last = std::size(kBatteryStatusColors);
        for (std::size_t i = 0; i < std::size(kBatteryStatusColors); ++i) {
            if (kBatteryStatusColors[i].mode == mode) {
                last = i;
            }
        }
        // The table's size stands for "no row found", so a mode without rows fails the check as
        // well.
        if (last == std::size(kBatteryStatusColors)) {
            return false;
        }
        const StatusColorRow& row = kBatteryStatusColors[last];
        if (row.when != StatusCondition::always || !row.outline || !row.track || !row.fill || !row.text) {
            return false;
        }
    }
    return true;
}
static_assert(everyModeEndsInAFullRow());

// Every style but minimal, the logo included, uses the battery modes.
StatusColorMode modeOf(const BatteryIconSettings& s)
{
    if (s.style == MenuBarIconType::minimal) {
        return s.useStatusColors ? StatusColorMode::minimalWithStatusColors : StatusColorMode::minimal;
    }
    return s.useStatusColors ? StatusColorMode::batteryWithStatusColors : StatusColorMode::battery;
}

// Conditions overlap, so the order of the table's rows decides between them: at level 5 with
// thresholds 10 and 20, both the critical and the warning condition hold. Limits are inclusive, so
// level 20 still meets a warning threshold of 20 and 21 does not.
bool holds(const StatusColorRow& row, const BatteryIconSettings& s)
{
    switch (row.when) {
    case StatusCondition::discharging:
        return s.isDischarging;
    case StatusCondition::lowPowerMode:
        return s.isLowPowerMode;
    case StatusCondition::charging:
        return s.isCharging;
    case StatusCondition::atOrBelowCritical:
        return s.batteryLevel <= s.criticalThreshold;
    case StatusCondition::atOrBelowWarning:
        return s.batteryLevel <= s.warningThreshold;
    case StatusCondition::atOrBelow:
        return s.batteryLevel <= row.upTo;
    case StatusCondition::always:
        return true;
    }
    return false;
}

// Hues the menu bar cannot tint away; ink and white are neutral.
bool isHue(StatusTone tone)
{
    switch (tone) {
    case StatusTone::ink:
    case StatusTone::inverseInk:
    case StatusTone::white:
        return false;
    case StatusTone::red:
    case StatusTone::orange:
    case StatusTone::yellow:
    case StatusTone::purple:
    case StatusTone::green:
    case StatusTone::mutedGreen:
        return true;
    }
    // A tone outside the enumerators counts as a hue, which keeps the glyph from being tinted as a
    // template.
    return true;
}

} // namespace

BatteryIconPalette::BatteryIconPalette(const BatteryIconSettings& settings) : settings_(settings) {}

QColor BatteryIconPalette::greenColor()
{
    return colorFromHex(u"04BB66");
}

// The result names the ink, not the background: a dark colour scheme gives light ink. Template
// rendering is tested first, so it overrides even an explicitly chosen appearance.
BatteryIconAppearance BatteryIconPalette::resolvedAppearance() const
{
    if (settings_.renderForTemplate) {
        return BatteryIconAppearance::dark;
    }
    if (settings_.appearance == BatteryIconAppearance::automatic) {
        return settings_.colorScheme == ColorScheme::dark ? BatteryIconAppearance::light : BatteryIconAppearance::dark;
    }
    return settings_.appearance;
}

bool BatteryIconPalette::usesDarkInk() const
{
    // The logo style takes light ink whatever the appearance, template rendering included.
    if (settings_.style == MenuBarIconType::staticLogo) {
        return false;
    }
    return resolvedAppearance() == BatteryIconAppearance::dark;
}

// Each part is searched on its own. A row that leaves the part empty is passed over even when its
// condition holds, so one state can recolour the fill alone while the outline comes from a later
// row.
StatusColor BatteryIconPalette::lookUp(std::optional<StatusColor> StatusColorRow::*part) const
{
    const StatusColorMode mode = modeOf(settings_);
    for (const StatusColorRow& row : kBatteryStatusColors) {
        if (row.mode == mode && (row.*part).has_value() && holds(row, settings_)) {
            return *(row.*part);
        }
    }
    return {}; // unreachable, see everyModeEndsInAFullRow
}

QColor BatteryIconPalette::resolved(const StatusColor& color) const
{
    const bool dark = usesDarkInk();
    const auto inked = [&](bool darkInk) {
        // A negative darkInkOpacity means the plain opacity serves both inks. With opacity 0.4 and
        // darkInkOpacity 0.6, black ink gets 0.6 and white 0.4. Inverse ink is flipped before this
        // choice, so the opacity goes with the ink really drawn.
        const double opacity = darkInk && color.darkInkOpacity >= 0 ? color.darkInkOpacity : color.opacity;
        return withOpacity(darkInk ? QColor(Qt::black) : QColor(Qt::white), opacity);
    };
    // System colours follow the colour scheme, not the chosen appearance; the two greens below are
    // fixed in both schemes.
    const auto named = [&](SystemColor c) { return withOpacity(systemColor(c, settings_.colorScheme), color.opacity); };
    switch (color.tone) {
    case StatusTone::ink:
        return inked(dark);
    case StatusTone::inverseInk:
        return inked(!dark);
    case StatusTone::white:
        return withOpacity(Qt::white, color.opacity);
    case StatusTone::red:
        return named(SystemColor::red);
    case StatusTone::orange:
        return named(SystemColor::orange);
    case StatusTone::yellow:
        return named(SystemColor::yellow);
    case StatusTone::purple:
        return named(SystemColor::purple);
    case StatusTone::green:
        return withOpacity(greenColor(), color.opacity);
    case StatusTone::mutedGreen:
        return withOpacity(colorFromHex(u"597F64"), color.opacity);
    }
    return {};
}

QColor BatteryIconPalette::outlineColor() const
{
    return resolved(lookUp(&StatusColorRow::outline));
}

QColor BatteryIconPalette::trackColor() const
{
    // A template's track is half ink in every state, so the cut-out text shows against it however the
    // menu bar tints the image.
    if (settings_.renderForTemplate) {
        return withOpacity(Qt::black, 0.5);
    }
    return resolved(lookUp(&StatusColorRow::track));
}

QColor BatteryIconPalette::fillColor() const
{
    return resolved(lookUp(&StatusColorRow::fill));
}

QColor BatteryIconPalette::textColor() const
{
    return resolved(lookUp(&StatusColorRow::text));
}

BatteryIconColors BatteryIconPalette::colors() const
{
    // The order must match the fields of BatteryIconColors; all four are QColor, so a swap would
    // still compile.
    return {outlineColor(), trackColor(), fillColor(), textColor()};
}

bool BatteryIconPalette::canUseTemplateImage() const
{
    // The status item shows the logo itself for the logo style, never this glyph.
    if (settings_.style == MenuBarIconType::staticLogo) {
        return true;
    }
    // The answer holds for the current state only and can change with the level or charging. It
    // looks at tones alone, so a hue counts at any opacity.
    for (const auto part :
         {&StatusColorRow::outline, &StatusColorRow::track, &StatusColorRow::fill, &StatusColorRow::text}) {
        if (isHue(lookUp(part).tone)) {
            return false;
        }
    }
    return true;
}

} // namespace menubar
