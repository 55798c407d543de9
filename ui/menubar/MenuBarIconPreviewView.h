#pragma once

#include "ui/menubar/BatteryIconAppearance.h"
#include "ui/menubar/BatteryIconView.h"
#include "ui/menubar/MenuBarIconType.h"
#include "ui/menubar/StaticLogoColor.h"
#include "ui/menubar/StaticLogoIconView.h"

#include <QtWidgets/QWidget>

#include <optional>
#include <variant>

namespace menubar {

// One sample of an icon style in a fixed 32 × 32 point box, drawn with a fixed sample battery state (75 %,
// not charging) so styles compare like for like. The box does not clip: the percentage text of the battery
// styles may reach past it, so the widget is as wide as its drawing needs and keeps the 32-point box centred.
class MenuBarIconPreviewView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        MenuBarIconType iconType = MenuBarIconType::batteryIndicator;
        // Read by the logo style only; `automatic` draws white.
        StaticLogoColor logoColor = StaticLogoColor::automatic;
        // The remaining fields are read by the two battery styles only; `automatic` draws light.
        BatteryIconAppearance appearance = BatteryIconAppearance::automatic;
        bool useStatusColors = false;
        bool showText = true;
        double scale = 1.0;
        std::optional<double> heightScale;

        bool operator==(const Inputs&) const = default;
    };

    static constexpr double kBoxSide = 32;
    // The battery styles are drawn at this share of their size, about their centre.
    static constexpr double kBatteryScale = 0.7;
    static constexpr double kLogoIconSize = 16;
    static constexpr int kSampleLevel = 75;

    explicit MenuBarIconPreviewView(Inputs inputs, QWidget* parent = nullptr);

    const Inputs& inputs() const { return inputs_; }
    void setInputs(Inputs inputs);

    // What is drawn for `inputs` in `scheme`: the battery glyph with the sample state, or the logo.
    static std::variant<BatteryIconView, StaticLogoIconView> sample(const Inputs& inputs, kit::ColorScheme scheme);
    // The sample drawn into a transparent raster of `size` points, centred; for tests and review shots.
    static QImage render(const Inputs& inputs, kit::ColorScheme scheme, QSizeF size, qreal devicePixelRatio);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Inputs inputs_;
};

} // namespace menubar
