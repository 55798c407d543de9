#pragma once

#include "ui/widgets/WidgetPreviewFrame.h"
#include "widgets/model/WidgetConfiguration.h"
#include "widgets/model/WidgetRawValue.h"
#include "widgets/model/WidgetSnapshot.h"
#include "widgets/views/WidgetGallery.h"

#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace widgetpages {

// Which widgets a design gallery shows; raw values are the case names.
enum class WidgetGalleryKind { all, batteries, mac, device };
QString rawValue(WidgetGalleryKind kind);

} // namespace widgetpages

template <> std::span<const widgetpages::WidgetGalleryKind> widgetmodel::allCases<widgetpages::WidgetGalleryKind>();

namespace widgetpages {

// One column of the gallery: its caption (a localization key) and the families of its previews, in order.
struct WidgetGalleryColumn {
    QString caption;
    widgetviews::WidgetKind widget = widgetviews::WidgetKind::batteries;
    std::vector<widgetmodel::WidgetFamily> families;

    bool operator==(const WidgetGalleryColumn&) const = default;
};
// "All Batteries" (small, medium, large, and extra large when asked), "Mac Battery" (small, medium) and "Device
// Battery" (small), those of `kind` only unless it is all.
std::vector<WidgetGalleryColumn> galleryColumns(WidgetGalleryKind kind, bool includeExtraLarge);

// What the gallery shows: the snapshot of every preview (none: the views' own no-snapshot states) and the three
// configurations.
struct WidgetDesignGalleryInputs {
    std::optional<widgetmodel::WidgetSnapshot> snapshot;
    WidgetGalleryKind kind = WidgetGalleryKind::all;
    widgetmodel::WidgetBatteriesConfig batteriesConfig;
    widgetmodel::WidgetMacConfig macConfig;
    widgetmodel::WidgetDeviceConfig deviceConfig;
    bool includeExtraLarge = false;
};

// The three widgets side by side in their families, each preview in a WidgetPreviewFrame: a row of columns aligned
// at the top, 22 pt apart, each a caption (12 pt semibold, secondary) over its previews 12 pt apart. The frames are
// made again only when the columns change; new inputs or settings otherwise just repaint them. Main thread only.
class WidgetDesignGallery final : public QWidget {
    Q_OBJECT

public:
    // macHeader, when given, heads the Mac column above its previews; the gallery takes it.
    WidgetDesignGallery(int operatingSystemMajor, QWidget* macHeader = nullptr, QWidget* parent = nullptr);

    const WidgetDesignGalleryInputs& inputs() const { return inputs_; }
    void setInputs(WidgetDesignGalleryInputs inputs);
    const WidgetPreviewSettings& previewSettings() const { return settings_; }
    void setPreviewSettings(const WidgetPreviewSettings& settings);

    // The frames now shown, column by column, and the columns' caption labels.
    const std::vector<WidgetPreviewFrame*>& frames() const { return frames_; }
    const std::vector<QLabel*>& captions() const { return captions_; }

private:
    void rebuild();
    widgetviews::Node content(widgetviews::WidgetKind widget, const widgetviews::WidgetRenderContext& context,
                              kit::ColorScheme scheme) const;

    int operatingSystemMajor_;
    QWidget* macHeader_;
    WidgetDesignGalleryInputs inputs_;
    WidgetPreviewSettings settings_;
    std::vector<WidgetGalleryColumn> columns_;
    QHBoxLayout* row_ = nullptr;
    std::vector<QWidget*> columnWidgets_;
    std::vector<WidgetPreviewFrame*> frames_;
    std::vector<QLabel*> captions_;
};

} // namespace widgetpages
