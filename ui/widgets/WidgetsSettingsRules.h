#pragma once

#include "ui/kit/SymbolName.h"
#include "widgets/model/WidgetConfiguration.h"
#include "widgets/model/WidgetSnapshot.h"
#include "widgets/views/WidgetGallery.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <span>
#include <vector>

namespace widgetpages {

// The rules of the Widgets settings page, as plain functions: what each widget type offers, which snapshot the
// preview shows and when the page's last row appears. Texts come back in the language in effect.

enum class WidgetType { batteries, mac, device };
std::span<const WidgetType> allWidgetTypes();
QString rawValue(WidgetType type);

QString chipTitle(WidgetType type);
kit::SymbolName chipSymbol(WidgetType type);
QString description(WidgetType type);
// The sizes the page offers, in order; extra large is never offered.
const std::vector<widgetmodel::WidgetFamily>& families(WidgetType type);
// The preview size a selection of the type sets: medium for mac, small otherwise.
widgetmodel::WidgetFamily familyOnSelection(WidgetType type);
// The size the preview shows: `chosen` when the type offers it, else familyOnSelection.
widgetmodel::WidgetFamily effectiveFamily(WidgetType type, widgetmodel::WidgetFamily chosen);
// "Small", "Medium", and "Large" for any other family.
QString sizeChipLabel(widgetmodel::WidgetFamily family);
// Size chips appear only for a type that offers two sizes or more.
bool showsSizeChips(WidgetType type);
// The widget whose content view previews the type.
widgetviews::WidgetKind widgetKind(WidgetType type);

// One row under "What you can modify": a symbol, an optional title and its detail.
struct OptionRow {
    kit::SymbolName symbol;
    std::optional<QString> title;
    QString detail;

    bool operator==(const OptionRow&) const = default;
};
std::vector<OptionRow> optionRows(WidgetType type);

// The fixed configurations of the previews.
widgetmodel::WidgetBatteriesConfig previewBatteriesConfig();
widgetmodel::WidgetMacConfig previewMacConfig();
widgetmodel::WidgetDeviceConfig previewDeviceConfig();

// The bridge's last snapshot when it has at least one device, else the sample made at `now`.
widgetmodel::WidgetSnapshot previewSnapshot(const std::optional<widgetmodel::WidgetSnapshot>& lastSnapshot,
                                            const QDateTime& now);

// The last row (the sample-data warning and the playground button) shows in developer mode or while a feed is on;
// the warning only while a feed is on.
bool showsDeveloperRow(bool developerMode, const QString& fedScenario);
bool showsSampleWarning(const QString& fedScenario);

} // namespace widgetpages
