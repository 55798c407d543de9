#pragma once

#include <QtWidgets/QGraphicsEffect>

namespace dropdownbattery {

// Multiplies every colour its widget draws, children included, by a grey of white level `whiteLevel` (0.85 for the
// battery section's detail blocks), keeping each pixel's alpha: the light appearance's colour multiply, which makes
// the blocks' saturated greens and blues read less glaring on the light material. The section switches it off in
// dark appearance, where the multiply is by white; off, Qt draws the widget directly with no offscreen pass.
class DimmedInLightEffect final : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit DimmedInLightEffect(double whiteLevel, QObject* parent = nullptr);

    double whiteLevel() const { return whiteLevel_; }

protected:
    void draw(QPainter* painter) override;

private:
    double whiteLevel_;
};

} // namespace dropdownbattery
