#pragma once

#include "ui/kit/ShapeEffects.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/VisualEffectView.h"

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <optional>

class QVBoxLayout;

namespace kit {

// The rounded container most views sit in: a material or colour fill in a continuous rounded rectangle,
// a hairline outline drawn over the content, an optional shadow, and a vertical layout inset by the
// padding. The default is the dropdown's card: ultra-thin material, radius 12, primary at 10 % for a 1-point
// outline, 16 points of padding.
class Card : public QWidget {
    Q_OBJECT
public:
    struct Style {
        qreal cornerRadius = 12;
        // The fill is the material when set, else `fill`.
        std::optional<VisualEffectMaterial> material = VisualEffectMaterial::ultraThin;
        DynamicColor fill = dynamicColor(SystemColor::clear);
        DynamicColor stroke = dynamicColor(SystemColor::label).opacity(0.1);
        qreal strokeWidth = 1;
        // The shadow needs room outside the shape: the card keeps `shadowMargin` points free around it.
        std::optional<ShadowStyle> shadow;
        qreal shadowMargin = 0;
        QMargins padding = QMargins(16, 16, 16, 16);
    };

    explicit Card(QWidget* parent = nullptr);
    explicit Card(const Style& style, QWidget* parent = nullptr);

    const Style& style() const { return style_; }
    void setStyle(const Style& style);
    // Where children go.
    QVBoxLayout* contentLayout() const { return layout_; }
    // The card's shape in its own coordinates.
    QPainterPath shape() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    class Outline;

    Style style_;
    QVBoxLayout* layout_ = nullptr;
    Outline* outline_ = nullptr;
};

} // namespace kit
