#pragma once

#include "ui/kit/Animation.h"

#include <QtWidgets/QWidget>

namespace onboarding {

// The first onboarding page: the application's icon over "Welcome to Ambrel" and a two-line tagline, in white on
// the pager's dark background. It enters once shown: the icon springs from 0.8 to full size while, 0.3 s later, the
// texts fade in over 0.8 s. A second appear changes nothing. No controls of its own.
class AmbrelWelcomePage final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kIconSize = 128;

    explicit AmbrelWelcomePage(QWidget* parent = nullptr);

    double logoScale() const { return logoScale_.value(); }
    double textOpacity() const { return textOpacity_.value(); }
    // The appear action: both values go to 1 along their animations.
    void appear();

    // The icon's frame and the text block's, in page coordinates (the block as its texts need it).
    QRectF iconRect() const;
    QRectF textRect() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double textBlockHeight(double width) const;

    kit::AnimatedValue logoScale_;
    kit::AnimatedValue textOpacity_;
};

} // namespace onboarding
