#pragma once

#include "battery/BatteryAlert.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/SymbolName.h"
#include "ui/overlays/ToastPreview.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <cstdint>

namespace alertspage {

// What the still copy of the battery toast shows for an alert's level, colour and type: the parts of the toast
// preview's look. The critical look is a level of 4 or less while not charging. Colours are those of the dark
// appearance, as the toast is always dark.
using ScaledToastLook = overlays::ToastPreviewLook;
ScaledToastLook scaledToastLook(std::int64_t level, bool isCharging, const QColor& alertColor,
                                battery::AlertType alertType);

// A still copy of the battery toast's look at its full 340 × 90 pt: the capsule, the level border in the alert's
// colour, the symbol, the title and an estimate worked out from the level alone. No window, timer or animation: the
// border is drawn with both of its animation values at 0 (the level's fill, no charging sweep or trail). The widget
// is the 340 × 90 frame plus room for the shadow on every side (kShadowMargin).
class ScaledToast final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSizeF kSize{340, 90};
    static constexpr int kShadowMargin = 24;

    ScaledToast(std::int64_t level, bool isCharging, bool isCentered, QColor alertColor, battery::AlertType alertType,
                QWidget* parent = nullptr);

    ScaledToastLook look() const;
    std::int64_t level() const { return level_; }
    bool isCharging() const { return isCharging_; }
    bool isCentered() const { return isCentered_; }
    // The 340 × 90 frame, in widget coordinates.
    QRectF frameRect() const;

    // Draws the toast with its shadow into `frame` (340 × 90 in the painter's coordinates); the pill draws it
    // scaled. The two halves are offered apart for a caller whose own bounds would cut the shadow off.
    void paintInto(QPainter& painter, const QRectF& frame) const;
    void paintShadowInto(QPainter& painter, const QRectF& frame) const;
    void paintBodyInto(QPainter& painter, const QRectF& frame) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t level_;
    bool isCharging_;
    bool isCentered_;
    QColor alertColor_;
    battery::AlertType alertType_;
};

// The miniature toast of the alert preview: the alert's ScaledToast at 0.4 of its size, in a 136 × 36 pt frame.
// The frame is the whole widget, so the shadow, which falls outside it, is drawn by the parent through paintShadow.
class CompactAlertPill final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kScale = 0.4;
    static constexpr QSize kSize{136, 36};

    CompactAlertPill(const battery::BatteryAlert& alert, bool isCharging, QWidget* parent = nullptr);

    const battery::BatteryAlert& alert() const { return alert_; }
    bool isCharging() const { return isCharging_; }
    ScaledToastLook look() const;

    // The shadow of the pill whose 136 × 36 frame is `pillFrame` in the painter's coordinates.
    void paintShadow(QPainter& painter, const QRectF& pillFrame) const;

    QSize sizeHint() const override { return kSize; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    battery::BatteryAlert alert_;
    bool isCharging_;
};

} // namespace alertspage
