#pragma once

#include "ui/kit/SystemColor.h"

#include <QtCore/QMargins>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QLabel>

#include <variant>

namespace kit {

// A badge: a short text on a rounded rectangle filled with a tint, and outlined in it when the look says so. The
// text keeps the label's own colour; callers set it (setTextSystemColor) where it is not the palette's.
class CapsuleBadge final : public QLabel {
public:
    enum class Corners {
        continuous, // the system's continuous corners of `radius`
        circular,   // circular arcs of `radius`
        capsule,    // half circles: the radius is half the height
    };
    struct Look {
        QFont font;
        QMargins insets;
        Corners corners = Corners::continuous;
        qreal radius = 0;
        double fillOpacity = 1;
        // An outline of the tint; none at width 0. The shape is inset by half the width, so the outline stays
        // within the badge.
        double strokeOpacity = 0;
        qreal strokeWidth = 0;
    };

    // The developer cards' badge ("ACTIVE", "SAMPLE DATA"): white bold 8-point text on `fill`, corners of radius 4,
    // 6 points in at the sides and 2 above and below.
    CapsuleBadge(const QString& text, SystemColor fill, QWidget* parent = nullptr);
    // A badge of `look` in `tint`.
    CapsuleBadge(const QString& text, Look look, SystemColor tint, QWidget* parent = nullptr);

    // A system colour follows the badge's appearance; a colour is drawn as given.
    void setTint(SystemColor tint);
    void setTint(const QColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    std::variant<SystemColor, QColor> tint_;
};

} // namespace kit
