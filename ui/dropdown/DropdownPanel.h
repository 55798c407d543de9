#pragma once

#include "platform/Scheduler.h"
#include "ui/kit/ColorScheme.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

namespace dropdown {

class MenuBarDropdownView;
struct DropdownEnvironment;

// The window of the menu-bar extra: a borderless translucent popup that holds one content widget below the status
// item, clipped to the rounded shape of a menu-bar extra window (radius 10) with its hairline border, and with a
// soft shadow drawn around it where the platform draws none. The content's frame is the window's frame less the
// shadow's margin on every side; positions and heights below are those of the content, in Qt's global logical
// coordinates (y down).
//
// It closes on a press outside the content (the shadow included), on Escape, and when the press lands on the
// status item it was opened from, without that press reaching the item, so a second click on the item closes the
// window rather than opening it again. appeared() and disappeared() come exactly once per opening. A hidden window
// keeps no pictures of its size (its backing store's pixels, an outline kept whole): they are drawn again when it
// next shows; the small tiles its shadow and outlines are cut from stay. With a scheduler, the store's pixels go
// kPixelsKeptAfterClosing after the window hid, so an opening soon after a closing finds them. Main thread.
class MenuBarExtraWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCornerRadius = 10;
    // Space between the bottom of the status item and the window, in points.
    static constexpr int kGapBelowItem = 5;
    // The window keeps this far from the sides of its screen.
    static constexpr int kScreenEdgeInset = 6;
    // Room around the content for the drawn shadow; 0 where the platform draws window shadows itself.
    static int shadowMargin();

    // How long a hidden window keeps its backing store's pixels when it has a scheduler.
    static constexpr platform::Duration kPixelsKeptAfterClosing = std::chrono::seconds(3);

    explicit MenuBarExtraWindow(QWidget* parent = nullptr);
    // The scheduler that times the release of the pixels (none: they go as the window hides); it outlives the
    // window.
    void setScheduler(platform::Scheduler& scheduler) { scheduler_ = &scheduler; }

    // Takes `content` as the window's child (replacing none; set once).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // The content's top-left corner for content of `size` below `anchor` inside `screen`: its left edge at the
    // anchor's left, kept on the screen; below the anchor, or above an anchor on the screen when only there it fits
    // (a tray at the bottom of the screen). An empty screen bounds nothing.
    static QPoint positionBelow(const QRect& anchor, const QSize& size, const QRect& screen);

    // Places content of `size` below `anchor` (an empty anchor: the pointer) on the anchor's screen and shows the
    // window; the anchor is remembered for the press that closes. Showing an open window only moves it.
    void openBelow(const QRect& anchor, const QSize& size);
    // The content's frame in global coordinates.
    QRectF contentFrame() const;
    // Pins the content's height with its top edge kept; a change of 0.5 or less does nothing.
    void pinHeight(double height);
    // The tile the drawn shadow is cut from (null before the first paint), kept across openings; for tests.
    const QImage& keptShadow() const { return shadowTile_; }

Q_SIGNALS:
    void appeared();
    void disappeared();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class CornerMask;
    friend class CornerMask;

    void setContentFrame(const QRect& frame);
    QRect contentRect() const;
    // Paints the shadow around the content into `painter` (in window coordinates), cut from a tile drawn once per
    // scale and appearance.
    void paintShadow(QPainter& painter);
    // Gives back the images only an open window uses.
    void releaseImages();
    void applyShape();

    QPointer<QWidget> content_;
    CornerMask* mask_ = nullptr;
    QRect anchor_;
    QImage shadowTile_;
    bool shadowTileLight_ = true;
    platform::Scheduler* scheduler_ = nullptr;
    platform::TimerHandle releasePixels_;
    bool appeared_ = false;
};

// The dropdown's host: the menu-bar extra window around MenuBarDropdownView(env), built once and kept across
// openings so opening is instant and the view's state lives on; the shell builds a new one when the language or
// the appearance changes. The window's height follows the view's targetHeightChanged while its top edge stays
// put; the view's dropdownDidAppear and dropdownDidDisappear run once each per opening (a panel destroyed while
// open disappears first). Main thread; env outlives the panel.
class DropdownPanel final : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    // appearance: the appearance pinned on the window (none follows the system), applied before the view is built.
    DropdownPanel(DropdownEnvironment& env, std::optional<kit::ColorScheme> appearance, QObject* parent = nullptr);
    ~DropdownPanel() override;
    DropdownPanel(const DropdownPanel&) = delete;
    DropdownPanel& operator=(const DropdownPanel&) = delete;

    // Opens 320 wide and targetHeight() high below the status item's frame `anchor` (Qt global coordinates).
    void openBelow(const QRect& anchor);
    void close();
    bool isOpen() const;

    MenuBarExtraWindow* window() const { return window_; }
    MenuBarDropdownView* view() const { return view_; }

private:
    MenuBarExtraWindow* window_ = nullptr;
    MenuBarDropdownView* view_ = nullptr;
};

} // namespace dropdown
