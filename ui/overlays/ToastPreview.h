#pragma once

#include "ui/kit/ShapeEffects.h"
#include "ui/kit/SymbolName.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <cstdint>

namespace overlays {

class ToastCloseButton;

// What the static preview of the battery toast shows for a level and a charging state. The preview counts a level
// as critical below 5 while not charging; its title turns red at 4 or less.
struct ToastPreviewLook {
    kit::SymbolName symbol;
    QColor symbolColor;
    QString title;
    QColor titleColor;
    QString subtitle;
    QColor subtitleColor;
    kit::ShadowStyle shadow;
    bool isCritical = false;
};
ToastPreviewLook toastPreviewLook(std::int64_t level, bool isCharging);

// The font a one-line text of the preview is drawn in to fit `width` points: `natural` when the text fits, else the
// largest size down to 0.85 of it at which it fits, or 0.85 of it (the text is then cut short).
QFont toastPreviewLineFont(const QFont& natural, const QString& text, qreal width);

// A self-contained picture of the battery toast for the settings pages: the 340 × 90 capsule with the level border,
// the symbol, the title, an estimate from the level alone and, optionally, a close control that does nothing. It
// has no timers, no animations and no link to the toast presenter; the border is drawn in its settled form (after
// the charging sweep). The capsule is drawn at `scale` about the centre of its 340 × 90 frame; the widget is that
// frame plus room for the shadow on every side (kShadowMargin), whatever the scale. The user's toast size setting is
// not applied.
class ToastPreview : public QWidget {
    Q_OBJECT

public:
    static constexpr QSizeF kSize{340, 90};
    static constexpr int kShadowMargin = 24;

    ToastPreview(std::int64_t level, bool isCharging, bool showCloseButton, double scale, QWidget* parent = nullptr);

    // The fixed estimate model: a full charge takes 120 minutes; on battery the hours follow 5 hours for a full
    // battery while the minutes follow 60 minutes for one. Localized.
    static QString timeRemainingText(std::int64_t level, bool isCharging);

    std::int64_t level() const { return level_; }
    bool isCharging() const { return isCharging_; }
    bool showsCloseButton() const { return closeButton_ != nullptr; }
    double scale() const { return scale_; }
    ToastPreviewLook look() const { return toastPreviewLook(level_, isCharging_); }

    // The 340 × 90 frame and the capsule as drawn (the frame scaled about its centre), in widget coordinates.
    QRectF frameRect() const;
    QRectF drawnCapsuleRect() const;
    // The minimum gap after the text column: room for the close control, or a small margin without it.
    qreal trailingSpacerLength() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t level_;
    bool isCharging_;
    double scale_;
    ToastCloseButton* closeButton_ = nullptr;
};

} // namespace overlays
