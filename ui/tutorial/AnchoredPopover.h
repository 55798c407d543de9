#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

// A popover attached to the bounds of a control: a transient window in the popover material with an arrow at the
// control, below it when the screen has room and above it otherwise (the platform's choice of arrow edge). It owns
// its content, closes when the user clicks elsewhere or presses Escape, and is deleted once closed, so its content
// goes with it. It draws in the dark appearance. Main thread only.
class AnchoredPopover final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kArrowHeight = 9;
    static constexpr int kArrowWidth = 18;
    static constexpr qreal kCornerRadius = 10;

    // Takes ownership of `content`; call present() to show it.
    AnchoredPopover(QWidget* content, QWidget* anchor);
    ~AnchoredPopover() override;

    QWidget* content() const { return content_; }
    bool arrowOnTop() const { return arrowOnTop_; }
    // Places the popover at the anchor and shows it.
    void present();

Q_SIGNALS:
    // Once, when the popover closes for whatever reason.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place();

    QWidget* content_ = nullptr;
    QPointer<QWidget> anchor_;
    bool arrowOnTop_ = true;
    qreal arrowX_ = 0;
    bool closedSent_ = false;
};
