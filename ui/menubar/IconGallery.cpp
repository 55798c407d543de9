/*
 * Renders the menu-bar icons over a fixed grid of settings and saves one PNG per combination and
 * scale, then one sheet that shows them together. A combination becomes a configured view, the
 * view an icon image trimmed to its content and the icon a slot of bar colour; the slot is written
 * to disk and also kept in a cell for the sheet. Cells and column labels come from separate loops
 * over the same arrays, so their order has to match. The sheet comes last because it needs the
 * finished cells, and the first failed write ends the run.
 */
#include "ui/menubar/IconGallery.h"
#include "platform/qt/TemplateTint.h"

#include "ui/kit/Canvas.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/TemplateImage.h"
#include "ui/menubar/BatteryIconView.h"
#include "ui/menubar/MenuBarIconSize.h"
#include "ui/menubar/StaticLogoIconView.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kit;

namespace menubar {

namespace {

// The menu bar the icons sit on: 24 points high, light or dark.
constexpr double kBarHeight = 24;
constexpr double kSlotPadding = 4;
const QColor kLightBar(233, 233, 235);
const QColor kDarkBar(38, 38, 40);

enum class TextMode { percentage, time, timeAndPercentage };
enum class Power { onBattery, charging, pluggedIn };
enum class Rendering { templateImage, statusColors };

// One icon to render. Together with the scale these fields form the file name, so a field added
// here has to go into fileName too, or two variants would write to the same path.
struct Variant {
    MenuBarIconType style;
    MenuBarIconSize size;
    TextMode text;
    Rendering rendering;
    Power power;
    int level;
    ColorScheme bar;
};

// The arrays span the grid: 2 styles, 2 sizes, 3 texts, 2 renderings, 3 power states, 4 levels and
// 2 bars make 576 variants, or 1152 files at two scales. One more entry multiplies the work, not
// just adds to it.
constexpr std::array kStyles{MenuBarIconType::batteryIndicator, MenuBarIconType::minimal};
constexpr std::array kSizes{MenuBarIconSize::standard, MenuBarIconSize::large};
constexpr std::array kTextModes{TextMode::percentage, TextMode::time, TextMode::timeAndPercentage};
constexpr std::array kRenderings{Rendering::templateImage, Rendering::statusColors};
constexpr std::array kPowers{Power::onBattery, Power::charging, Power::pluggedIn};
constexpr std::array kLevels{5, 15, 50, 100};
constexpr std::array kBars{ColorScheme::light, ColorScheme::dark};
// File names carry the scale as an integer, so 1.5 would be named like 1 and overwrite it. A sheet
// cell has room for one scale above 1 and one at 1.
constexpr std::array kScales{1.0, 2.0};

// These words end up in file names, so they hold no spaces and must differ from one another. The
// return after the switch is reached only by a value outside the enum.
QString textName(TextMode mode)
{
    switch (mode) {
    case TextMode::percentage:
        return QStringLiteral("percent");
    case TextMode::time:
        return QStringLiteral("time");
    case TextMode::timeAndPercentage:
        return QStringLiteral("time-percent");
    }
    return {};
}

QString textLabel(TextMode mode)
{
    switch (mode) {
    case TextMode::percentage:
        return QStringLiteral("Percentage");
    case TextMode::time:
        return QStringLiteral("Time (2h 5m)");
    case TextMode::timeAndPercentage:
        return QStringLiteral("Time and percentage");
    }
    return {};
}

QString powerName(Power power)
{
    switch (power) {
    case Power::onBattery:
        return QStringLiteral("battery");
    case Power::charging:
        return QStringLiteral("charging");
    case Power::pluggedIn:
        return QStringLiteral("plugged");
    }
    return {};
}

QString powerLabel(Power power)
{
    switch (power) {
    case Power::onBattery:
        return QStringLiteral("Battery");
    case Power::charging:
        return QStringLiteral("Charging");
    case Power::pluggedIn:
        return QStringLiteral("Plugged, not charging");
    }
    return {};
}

// The first call fills places 1 to 7 in one pass and the second puts the scale into the one left,
// so 2.0 ends as @2x. The level is padded to three digits, 5 becoming 005, so that names sorted as
// text also sort by level.
QString fileName(const Variant& v, double scale)
{
    return QStringLiteral("%1-%2-%3-%4-%5-%6-%7@%8x.png")
        .arg(rawValue(v.style), rawValue(v.size), textName(v.text),
             v.rendering == Rendering::templateImage ? QStringLiteral("plain") : QStringLiteral("status"),
             powerName(v.power), QStringLiteral("%1").arg(v.level, 3, 10, QLatin1Char('0')),
             v.bar == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"))
        .arg(static_cast<int>(scale));
}

// The status item's layout size for a style: its base width (76 with time and percentage, else 44)
// scaled and rounded up, and the style's icon height.
QSizeF layoutSize(MenuBarIconType style, MenuBarIconSize size, bool timeAndPercentage)
{
    // The width is rounded up after scaling: at a factor of 1.1, 44 gives 48.4 and so 49 points,
    // and 76 gives 84. The height is taken as it comes.
    return {std::ceil(scaleFactor(size, style) * (timeAndPercentage ? 76 : 44)), iconHeight(size, style)};
}

BatteryIconView viewFor(const Variant& v)
{
    BatteryIconView view;
    view.colorScheme = v.bar;
    view.batteryLevel = v.level;
    // Plugged in sets both flags. The colour table lists its discharging rows ahead of the
    // charging ones, so with status colours this state comes out purple rather than green.
    view.isCharging = v.power == Power::charging || v.power == Power::pluggedIn;
    view.isDischarging = v.power == Power::pluggedIn;
    view.style = v.style;
    // A dark bar gets light ink, a light bar dark ink, as the automatic appearance resolves there.
    view.appearance = v.bar == ColorScheme::dark ? BatteryIconAppearance::light : BatteryIconAppearance::dark;
    // A fixed sample, set whatever the text mode; textLabel spells out the same value, so change
    // both together.
    view.timeRemaining = QStringLiteral("2h 5m");
    view.showTimeInsteadOfPercentage = v.text == TextMode::time;
    view.showTimeAndPercentage = v.text == TextMode::timeAndPercentage;
    view.useStatusColors = v.rendering == Rendering::statusColors;
    view.scale = scaleFactor(v.size, v.style);
    view.heightScale = heightScale(v.size, v.style);
    return view;
}

// The icon as the status item shows it: rendered at the layout size, trimmed to 1 point left of its
// content, and for a template tinted by the bar as the menu bar tints template images.
QImage statusItemImage(const Variant& v, double scale)
{
    BatteryIconView view = viewFor(v);
    const QSizeF layout = layoutSize(v.style, v.size, v.text == TextMode::timeAndPercentage);
    // As the status item does: a template only while the icon shows no colour, baked otherwise.
    const bool asTemplate = v.rendering == Rendering::templateImage && view.canUseTemplateImage();
    if (asTemplate) {
        view.renderForTemplate = true;
        view.templateRasterSize = layout;
    }
    const TemplateImage trimmed = trimmedToContent({view.render(layout, scale), false}, 1, 0);
    // A baked icon already has its final colours for this bar and must not be tinted, which would
    // flatten it to one colour.
    if (!asTemplate) {
        return trimmed.image;
    }
    return platform::tintedTemplateImage(makeTemplateImage(trimmed).image,
                                         v.bar == ColorScheme::dark ? Qt::white : Qt::black);
}

// A menu-bar slot holding `icon`, centred on whole pixels.
QImage inSlot(const QImage& icon, ColorScheme bar, double scale)
{
    const QSizeF iconSize = icon.deviceIndependentSize();
    // Rounding the width up keeps the slot in whole points: an icon 30.5 points wide gets 31 + 8 =
    // 39.
    QImage slot = makeCanvas(QSizeF(std::ceil(iconSize.width()) + 2 * kSlotPadding, kBarHeight), scale);
    slot.fill(bar == ColorScheme::dark ? kDarkBar : kLightBar);
    QPainter painter(&slot);
    const QSizeF slotSize = slot.deviceIndependentSize();
    // The offset is cut to whole device pixels, as a fraction would blur the icon. For that icon
    // at scale 2, half the free space is 4.25 points or 8.5 pixels, which becomes 8 pixels or 4
    // points.
    const double x = std::floor((slotSize.width() - iconSize.width()) / 2 * scale) / scale;
    const double y = std::floor((slotSize.height() - iconSize.height()) / 2 * scale) / scale;
    painter.drawImage(QPointF(x, y), icon);
    return slot;
}

struct Cell {
    QImage retina;   // at 2×
    QImage standard; // at 1×
};

// The cells follow the order of the section's column labels; position is the only link between
// them.
struct SheetRow {
    QString label;
    ColorScheme bar;
    std::vector<Cell> cells;
};

struct SheetSection {
    QString title;
    QStringList columnLabels;
    std::vector<SheetRow> rows;
};

// Works in two passes: the first finds the sheet size, the second draws. The steps of y in the
// second have to add up to the height summed in the first, so a change in spacing belongs in both.
QImage drawContactSheet(const std::vector<SheetSection>& sections)
{
    constexpr int margin = 24;
    constexpr int kLabelWidth = 330;
    constexpr int kTitleHeight = 40;
    constexpr int kHeaderHeight = 22;
    constexpr int gap = 6;

    int cellWidth = 0;
    int cellHeight = 0;
    for (const SheetSection& section : sections) {
        for (const SheetRow& row : section.rows) {
            for (const Cell& cell : row.cells) {
                // QImage sizes count device pixels, which is how the images are drawn here. One
                // cell size serves all sections, so columns line up down the sheet.
                cellWidth = std::max({cellWidth, cell.retina.width(), cell.standard.width()});
                cellHeight = std::max(cellHeight, cell.retina.height() + gap + cell.standard.height());
            }
        }
    }
    cellWidth += 2 * gap;
    // With slots 48 and 24 pixels high the cell takes 48 + 6 + 24 = 78 and the row 90.
    const int rowHeight = cellHeight + 2 * gap;
    int columns = 0;
    int height = margin;
    for (const SheetSection& section : sections) {
        columns = std::max(columns, static_cast<int>(section.columnLabels.size()));
        height += kTitleHeight + kHeaderHeight + static_cast<int>(section.rows.size()) * rowHeight + margin;
    }
    const int width = 2 * margin + kLabelWidth + columns * cellWidth;

    QImage sheet = makeCanvas(QSizeF(width, height), 1);
    sheet.fill(QColor(128, 128, 132));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing);
    int y = margin;
    for (const SheetSection& section : sections) {
        // The rows below change pen and font, so both are set again for each section.
        painter.setPen(Qt::white);
        painter.setFont(systemFont(18, FontWeight::bold));
        painter.drawText(QRectF(margin, y, width - 2 * margin, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         section.title);
        y += kTitleHeight;
        painter.setFont(systemFont(11, FontWeight::medium));
        for (qsizetype c = 0; c < section.columnLabels.size(); ++c) {
            painter.drawText(
                QRectF(margin + kLabelWidth + static_cast<int>(c) * cellWidth, y, cellWidth, kHeaderHeight),
                Qt::AlignCenter, section.columnLabels[c]);
        }
        y += kHeaderHeight;
        for (const SheetRow& row : section.rows) {
            const QColor bar = row.bar == ColorScheme::dark ? kDarkBar : kLightBar;
            // Two pixels short of the row height, which leaves a grey line between rows.
            painter.fillRect(QRect(margin, y, width - 2 * margin, rowHeight - 2), bar);
            painter.setPen(row.bar == ColorScheme::dark ? Qt::white : Qt::black);
            painter.setFont(systemFont(12));
            painter.drawText(QRectF(margin + 10, y, kLabelWidth - 10, rowHeight - 2), Qt::AlignLeft | Qt::AlignVCenter,
                             row.label);
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                const Cell& cell = row.cells[c];
                const int left = margin + kLabelWidth + static_cast<int>(c) * cellWidth;
                const int top = y + gap;
                // Images at their own pixel size, so the sheet shows every pixel as it was rendered.
                QImage retina = cell.retina;
                retina.setDevicePixelRatio(1);
                QImage standard = cell.standard;
                standard.setDevicePixelRatio(1);
                painter.drawImage(QPoint(left + (cellWidth - retina.width()) / 2, top), retina);
                painter.drawImage(QPoint(left + (cellWidth - standard.width()) / 2, top + retina.height() + gap),
                                  standard);
            }
            y += rowHeight;
        }
        y += margin;
    }
    painter.end();
    return sheet;
}

} // namespace

// Stops at the first failure; files written before it stay in the folder. An existing folder is
// fine, and files of the same name are replaced.
platform::Result<QStringList, QString> renderIconGallery(const QString& dir)
{
    using GalleryResult = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) {
        return GalleryResult::failure(QStringLiteral("Cannot create the folder %1").arg(dir));
    }
    const QDir folder(dir);
    QStringList written;
    // A path is listed only once its file is saved, so the list follows the order of saving and
    // ends with the sheet.
    const auto save = [&](const QImage& image, const QString& name) {
        const QString path = folder.filePath(name);
        if (!image.save(path, "PNG")) {
            return false;
        }
        written.append(path);
        return true;
    };

    std::vector<SheetSection> sections;
    QStringList columnLabels;
    // Power outside and level inside, as in the loops that fill the cells below; with another
    // nesting the labels would sit over the wrong icons. This gives 12 columns, from Battery 5% to
    // Plugged, not charging 100%.
    for (const Power power : kPowers) {
        for (const int level : kLevels) {
            columnLabels.append(QStringLiteral("%1 %2%").arg(powerLabel(power)).arg(level));
        }
    }

    for (const MenuBarIconType style : kStyles) {
        for (const MenuBarIconSize size : kSizes) {
            SheetSection section;
            section.title = QStringLiteral("%1 · %2 (scale %3, height %4)")
                                .arg(displayName(style), displayName(size))
                                .arg(scaleFactor(size, style))
                                .arg(heightScale(size, style));
            section.columnLabels = columnLabels;
            for (const TextMode text : kTextModes) {
                for (const Rendering rendering : kRenderings) {
                    for (const ColorScheme bar : kBars) {
                        SheetRow row;
                        row.bar = bar;
                        row.label = QStringLiteral("%1 · %2 · %3")
                                        .arg(textLabel(text),
                                             rendering == Rendering::templateImage ? QStringLiteral("no status colours")
                                                                                   : QStringLiteral("status colours"),
                                             bar == ColorScheme::dark ? QStringLiteral("dark bar")
                                                                      : QStringLiteral("light bar"));
                        for (const Power power : kPowers) {
                            for (const int level : kLevels) {
                                const Variant variant{style, size, text, rendering, power, level, bar};
                                Cell cell;
                                // Each scale is rendered afresh, not resized from the other, so
                                // both have edges fitted to their own pixels.
                                for (const double scale : kScales) {
                                    const QImage slot = inSlot(statusItemImage(variant, scale), bar, scale);
                                    if (!save(slot, fileName(variant, scale))) {
                                        return GalleryResult::failure(
                                            QStringLiteral("Cannot write %1")
                                                .arg(folder.filePath(fileName(variant, scale))));
                                    }
                                    (scale > 1 ? cell.retina : cell.standard) = slot;
                                }
                                row.cells.push_back(cell);
                            }
                        }
                        section.rows.push_back(std::move(row));
                    }
                }
            }
            sections.push_back(std::move(section));
        }
    }

    // The logo style in its three colours, as the status item draws it (18 by 18 points).
    SheetSection logos;
    logos.title = displayName(MenuBarIconType::staticLogo);
    for (const StaticLogoColor logoColor : allStaticLogoColors()) {
        logos.columnLabels.append(displayName(logoColor));
    }
    for (const ColorScheme bar : kBars) {
        SheetRow row;
        row.bar = bar;
        row.label = bar == ColorScheme::dark ? QStringLiteral("dark bar") : QStringLiteral("light bar");
        for (const StaticLogoColor logoColor : allStaticLogoColors()) {
            Cell cell;
            for (const double scale : kScales) {
                StaticLogoIconView logo{18, logoColor};
                // On the menu bar the automatic colour follows the bar.
                if (logoColor == StaticLogoColor::automatic) {
                    logo.logoColor = bar == ColorScheme::dark ? StaticLogoColor::white : StaticLogoColor::black;
                }
                const QImage slot = inSlot(logo.render(QSizeF(18, 18), scale), bar, scale);
                // The name keeps the colour asked for, not the one resolved for the bar, so the
                // automatic icon gets a file of its own beside the black and white ones.
                const QString name = QStringLiteral("logo-%1-%2@%3x.png")
                                         .arg(rawValue(logoColor), bar == ColorScheme::dark ? QStringLiteral("dark")
                                                                                            : QStringLiteral("light"))
                                         .arg(static_cast<int>(scale));
                if (!save(slot, name)) {
                    return GalleryResult::failure(QStringLiteral("Cannot write %1").arg(folder.filePath(name)));
                }
                (scale > 1 ? cell.retina : cell.standard) = slot;
            }
            row.cells.push_back(cell);
        }
        logos.rows.push_back(std::move(row));
    }
    sections.push_back(std::move(logos));

    // Reached only when the icons are written, so a sheet is not drawn from a partial set.
    if (!save(drawContactSheet(sections), QStringLiteral("contact-sheet.png"))) {
        return GalleryResult::failure(
            QStringLiteral("Cannot write %1").arg(folder.filePath(QStringLiteral("contact-sheet.png"))));
    }
    return GalleryResult::success(written);
}

} // namespace menubar
