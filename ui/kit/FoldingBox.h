#pragma once

#include "ui/kit/Animation.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QGraphicsEffect;

namespace kit {

// A box for one view that comes and goes with a transition. Coming, the box grows from no height to the view's along
// the curve while the view fades in and, with a starting scale below 1, grows from that scale about its top edge;
// going runs the same backwards and hides the box at the end. The layout around the box follows its height, so what
// stands below slides along. The view keeps its full height throughout: the box clips it instead of squeezing it.
// Without motion (the clock's duration factor 0) every change lands at once. Main thread only.
class FoldingBox final : public QWidget {
    Q_OBJECT

public:
    // `scaleFrom` is the view's scale when the box is closed (1: it only fades).
    explicit FoldingBox(double scaleFrom = 1.0, QWidget* parent = nullptr);

    // Puts `content` in the box (which takes it over), replacing the view it held: the old one is hidden and
    // deleted later, as a click inside it may be what replaced it. Null empties the box.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // Where the box is going (or stands).
    bool isOpen() const { return open_; }
    // How far it is open: 0 closed … 1 open.
    double openAmount() const { return amount_.value(); }
    bool isMoving() const { return amount_.isMoving(); }

    // Opens or closes along `curve`, from wherever it stands; `finished` runs once it is there, and not when a
    // later change takes over first.
    void setOpen(bool open, const AnimationCurve& curve, std::function<void()> finished = {});
    // Opens or closes at once.
    void setOpenAtOnce(bool open);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class FadeScale;

    int naturalHeight(int width) const;
    int shownHeight(int natural) const;
    void placeContent();
    void apply(double amount);
    void arrived();

    double scaleFrom_;
    bool open_ = false;
    AnimatedValue amount_{this};
    QPointer<QWidget> content_;
    QPointer<FadeScale> effect_;
};

} // namespace kit
