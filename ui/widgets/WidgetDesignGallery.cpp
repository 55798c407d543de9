/*
 * Builds a row of captioned preview columns and keeps it in step with its inputs and settings. A
 * new kind or extra-large flag goes through rebuild, which throws the columns away and makes new
 * ones; other changes reach the existing frames in place. Each frame holds a callback into
 * content, which reads inputs_ at the time of the call, so it needs no replacing when the inputs
 * change. The optional Mac header outlives the rebuilds and moves between the gallery and the Mac
 * column.
 */
#include "ui/widgets/WidgetDesignGallery.h"

#include "foundation/Localized.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace foundation;
using namespace kit;

namespace widgetpages {

namespace {

constexpr WidgetGalleryKind kKinds[] = {WidgetGalleryKind::all, WidgetGalleryKind::batteries, WidgetGalleryKind::mac,
                                        WidgetGalleryKind::device};

// The visible caption is chosen by widget kind, with each key written as a literal in its
// localized() call; the column's own caption string only goes into the holder's object name.
QString captionText(widgetviews::WidgetKind widget)
{
    switch (widget) {
    case widgetviews::WidgetKind::batteries:
        return localized(QStringLiteral("All Batteries"), "Widget gallery column caption");
    case widgetviews::WidgetKind::mac:
        return localized(QStringLiteral("Mac Battery"), "Widget gallery column caption");
    case widgetviews::WidgetKind::device:
        return localized(QStringLiteral("Device Battery"), "Widget gallery column caption");
    }
    return {};
}

} // namespace

QString rawValue(WidgetGalleryKind kind)
{
    switch (kind) {
    case WidgetGalleryKind::all:
        return QStringLiteral("all");
    case WidgetGalleryKind::batteries:
        return QStringLiteral("batteries");
    case WidgetGalleryKind::mac:
        return QStringLiteral("mac");
    case WidgetGalleryKind::device:
        return QStringLiteral("device");
    }
    return {};
}

} // namespace widgetpages

// A specialization has to be declared in a namespace that encloses its template, hence the break
// in widgetpages around it. The span refers to a constant array with static storage, so it stays
// valid after the return.
template <> std::span<const widgetpages::WidgetGalleryKind> widgetmodel::allCases<widgetpages::WidgetGalleryKind>()
{
    return widgetpages::kKinds;
}

namespace widgetpages {

std::vector<WidgetGalleryColumn> galleryColumns(WidgetGalleryKind kind, bool includeExtraLarge)
{
    using F = widgetmodel::WidgetFamily;
    std::vector<WidgetGalleryColumn> columns;
    const bool all = kind == WidgetGalleryKind::all;
    // The extra-large flag matters to this column alone. With it set, the kind "all" gives 4 + 2 +
    // 1 = 7 previews in three columns.
    if (all || kind == WidgetGalleryKind::batteries) {
        std::vector<F> families{F::systemSmall, F::systemMedium, F::systemLarge};
        if (includeExtraLarge) families.push_back(F::systemExtraLarge);
        columns.push_back({QStringLiteral("All Batteries"), widgetviews::WidgetKind::batteries, families});
    }
    if (all || kind == WidgetGalleryKind::mac)
        columns.push_back(
            {QStringLiteral("Mac Battery"), widgetviews::WidgetKind::mac, {F::systemSmall, F::systemMedium}});
    if (all || kind == WidgetGalleryKind::device)
        columns.push_back({QStringLiteral("Device Battery"), widgetviews::WidgetKind::device, {F::systemSmall}});
    return columns;
}

WidgetDesignGallery::WidgetDesignGallery(int operatingSystemMajor, QWidget* macHeader, QWidget* parent)
    : QWidget(parent), operatingSystemMajor_(operatingSystemMajor), macHeader_(macHeader)
{
    setObjectName(QStringLiteral("widgetDesignGallery"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    // The frames carry their shadow margin on both sides; the columns' visual gap stays 22 pt.
    row_->setSpacing(22 - 2 * WidgetPreviewFrame::kShadowMargin);
    row_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    if (macHeader_) macHeader_->setParent(this);
    rebuild();
}

void WidgetDesignGallery::setInputs(WidgetDesignGalleryInputs inputs)
{
    // Compared before inputs_ is overwritten below. The flag counts even for a kind without a
    // batteries column, so changing it there rebuilds as well.
    const bool sameColumns = inputs.kind == inputs_.kind && inputs.includeExtraLarge == inputs_.includeExtraLarge;
    inputs_ = std::move(inputs);
    if (!sameColumns) return rebuild();
    for (WidgetPreviewFrame* frame : frames_)
        frame->update();
}

void WidgetDesignGallery::setPreviewSettings(const WidgetPreviewSettings& settings)
{
    // Kept as well as passed on, because frames made by a later rebuild take their settings from
    // here.
    settings_ = settings;
    for (WidgetPreviewFrame* frame : frames_)
        frame->setSettings(settings_);
}

widgetviews::Node WidgetDesignGallery::content(widgetviews::WidgetKind widget,
                                               const widgetviews::WidgetRenderContext& context,
                                               ColorScheme scheme) const
{
    widgetviews::WidgetGalleryState state;
    state.kind = widget;
    state.snapshot = inputs_.snapshot;
    state.batteries = inputs_.batteriesConfig;
    state.mac = inputs_.macConfig;
    state.device = inputs_.deviceConfig;
    widgetviews::WidgetEnvironment env;
    env.context = context;
    env.scheme = scheme;
    // The translator is given a pointer to the snapshot held in inputs_, or null when there is
    // none.
    env.translator =
        widgetviews::WidgetTranslator::forSnapshot(inputs_.snapshot ? &*inputs_.snapshot : nullptr, QLocale());
    return widgetviews::widgetContent(state, env);
}

void WidgetDesignGallery::rebuild()
{
    // A widget deletes its children, so the header must leave its old column before the columns
    // are deleted. It stays hidden in the gallery if the new set has no Mac column.
    if (macHeader_) {
        macHeader_->hide();
        macHeader_->setParent(this);
    }
    for (QWidget* column : columnWidgets_)
        delete column;
    // Deleting the holders has also deleted their captions and frames, so these lists hold
    // dangling pointers until they are cleared.
    columnWidgets_.clear();
    frames_.clear();
    captions_.clear();
    columns_ = galleryColumns(inputs_.kind, inputs_.includeExtraLarge);
    for (const WidgetGalleryColumn& column : columns_) {
        auto* holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("galleryColumn.") + column.caption);
        auto* stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        // Frames carry their shadow margin; the captions and previews stay 12 pt apart.
        stack->setSpacing(12 - WidgetPreviewFrame::kShadowMargin);
        stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        auto* caption = systemColorLabel(captionText(column.widget), systemFont(12, FontWeight::semibold),
                                         SystemColor::secondaryLabel, holder);
        caption->setObjectName(QStringLiteral("galleryCaption"));
        // The left margin matches the shadow margin of the frames, so the caption starts level
        // with their visible edge.
        caption->setContentsMargins(WidgetPreviewFrame::kShadowMargin, 0, 0, WidgetPreviewFrame::kShadowMargin);
        stack->addWidget(caption);
        captions_.push_back(caption);
        if (column.widget == widgetviews::WidgetKind::mac && macHeader_) {
            macHeader_->setParent(holder);
            stack->addWidget(macHeader_);
            // setParent hides a widget, so the header has to be shown again after each move.
            macHeader_->show();
        }
        for (const widgetmodel::WidgetFamily family : column.families) {
            // Copied for the callback, which outlives the loop variable it comes from. Capturing
            // this is sound because the frame is a descendant of the gallery and goes with it.
            const widgetviews::WidgetKind widget = column.widget;
            auto* frame = new WidgetPreviewFrame(
                family,
                [this, widget](const widgetviews::WidgetRenderContext& context, ColorScheme scheme) {
                    return content(widget, context, scheme);
                },
                operatingSystemMajor_, holder);
            frame->setSettings(settings_);
            stack->addWidget(frame);
            frames_.push_back(frame);
        }
        // Aligned to the top so that a short column is not stretched to the height of the tallest.
        row_->addWidget(holder, 0, Qt::AlignTop);
        columnWidgets_.push_back(holder);
    }
}

} // namespace widgetpages
