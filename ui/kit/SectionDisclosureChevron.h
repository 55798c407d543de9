#pragma once

#include "ui/kit/Animation.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace kit {

// The expand and collapse chevron of the dropdown's section headers: "chevron.down" at 10 points, medium, in the
// primary colour at 50 % in the light appearance and the secondary colour otherwise, turned a half turn (pointing up)
// while expanded. It has no animation of its own: the header passes the curve it opens or closes its section with.
class SectionDisclosureChevron : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)

public:
    static constexpr double kPointSize = 10;

    explicit SectionDisclosureChevron(QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    // The rotation follows at once without a curve, else along it.
    void setExpanded(bool expanded, std::optional<AnimationCurve> curve = std::nullopt);

    // Degrees, clockwise: 0 collapsed, -180 expanded.
    qreal rotation() const { return rotation_; }
    void setRotation(qreal degrees);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool expanded_ = false;
    qreal rotation_ = 0;
};

} // namespace kit
