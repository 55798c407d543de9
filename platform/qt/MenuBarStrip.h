#pragma once

// The parts of MenuBarStripStatusBar: the strip window and the items and windows it shows. Used by
// that backend only.

#include "platform/qt/MenuBarStripLayout.h"
#include "platform/qt/MenuBarStripStatusBar.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class MenuBarStripStatusBar::Window final : public StatusBarWindow {
public:
    Window(Strip& strip, Item& item);

    // Interface: StatusBarWindow
    QString className() const override { return QString::fromUtf8(kStatusBarWindowClassName); }
    std::uint32_t occlusionState() const override { return visible_ ? kWindowOcclusionVisible : 0u; }
    QRectF frame() const override { return frame_; }
    StatusBarAppearance effectiveAppearance() const override;
    std::optional<StatusBarScreen> screen() const override;
    StatusItem* statusItem() const override;

    void place(const QRectF& frame, bool visible)
    {
        const bool moved = frame != frame_;
        const bool occlusionFlipped = visible != visible_;
        frame_ = frame;
        visible_ = visible;
        if (moved) Q_EMIT frameChanged();
        if (occlusionFlipped) Q_EMIT occlusionChanged();
    }

private:
    QPointer<Strip> strip_;
    Item& item_;
    QRectF frame_;
    bool visible_ = false;
};

class MenuBarStripStatusBar::Item final : public StatusItem {
public:
    Item(Strip& strip, QString autosaveName, double position, int sequence)
        : strip_(&strip), autosaveName_(std::move(autosaveName)), position_(position), sequence_(sequence)
    {
    }
    ~Item() override;

    double position() const { return position_; }
    int sequence() const { return sequence_; }
    const QImage& image() const { return image_; }
    bool isTemplate() const { return isTemplate_; }
    const QString& title() const { return title_; }
    Window* stripWindow() const { return window_.get(); }

    void removeByUser();

    // Interface: StatusItem
    QString autosaveName() const override { return autosaveName_; }
    void setImage(const QImage& image, bool isTemplate) override;
    void setTitle(const QString& title) override;
    void setVisible(bool visible) override;
    bool isVisible() const override { return window_ != nullptr; }
    StatusBarWindow* window() const override { return window_.get(); }
    void performClick() override;

private:
    QPointer<Strip> strip_;
    QString autosaveName_;
    double position_;
    int sequence_;
    QImage image_;
    bool isTemplate_ = false;
    QString title_;
    std::unique_ptr<Window> window_;
};

class MenuBarStripStatusBar::Strip final : public QWidget {
public:
    Strip(UserDefaults& defaults, Options options);

    UserDefaults& defaults() const { return defaults_; }
    const Options& options() const { return options_; }
    void setOptions(Options options);
    StatusBarAppearance appearance() const { return appearance_; }
    StatusBarScreen screenDescription() const;
    std::vector<Item*> items() const { return items_; }
    int nextSequence() { return nextSequence_++; }

    void addItem(Item* item) { items_.push_back(item); }
    void forgetItem(Item* item);
    // Draws an item again in the frame it has (its picture changed, not its size).
    void redrawItem(const Item* item);
    // Places the items again and tells their windows where they are.
    void relayout();
    // An item's frame in Qt's global coordinates; empty when it is not on the bar.
    QRect anchorOf(const Item* item) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Highlight { none, hovered, pressed };

    struct Placed {
        Item* item = nullptr; // null for another application's item
        int crowdIndex = -1;
        MenuBarStripLayout::Slot slot;
    };

    QFont menuFont(bool bold) const;
    QColor labelColour() const;
    QColor barColour() const;
    double itemWidth(const Item& item) const;
    double menuTitlesEnd() const;
    double clockWidth() const;
    QRectF clockRect() const;
    QDateTime now() const;
    void tickClock();
    // Measures the clock's room for clockText_ when it changed; whether its width did.
    bool measureClock() const;
    void followPrimaryScreen();
    void updateAppearance();
    Item* itemAt(const QPointF& point) const;
    const Placed* placedOf(const Item* item) const;
    void paintItem(QPainter& painter, const Item& item, const QRectF& frame, Highlight highlight) const;
    void paintCrowdGlyph(QPainter& painter, int index, const QRectF& frame) const;
    void paintNotch(QPainter& painter) const;

    UserDefaults& defaults_;
    Options options_;
    StatusBarAppearance appearance_ = StatusBarAppearance::light;
    std::vector<Item*> items_;
    std::vector<Placed> placed_;
    int nextSequence_ = 0;
    std::uint64_t layoutGeneration_ = 0;
    QTimer clockTimer_;
    QString clockText_;
    // Measured when a layout or a paint first needs the clock (empty until then), then as its text changes.
    mutable QString clockRoom_;
    mutable QChar widestDigit_;
    mutable double clockWidth_ = 0;
    // Measured once per font: the titles never change, and shaping them each minute was most of the clock's cost.
    mutable std::optional<double> menuTitlesEnd_;
    QMetaObject::Connection screenConnection_;
    Item* hovered_ = nullptr;
    Item* pressed_ = nullptr;
    Item* dragged_ = nullptr;
    QPointF dragPoint_;
    QPointF dragGrabOffset_;
};

} // namespace platform
