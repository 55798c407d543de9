#pragma once

#include "platform/HapticFeedback.h"
#include "ui/dropdown/MenuBarSection.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kit {
class SectionDragFlag;
} // namespace kit

namespace platform {
class Scheduler;
}

namespace dropdown {

// What a drag does outside the model; the view implements it. Calls arrive synchronously from the model's
// operations, in the order the drag defines them.
class SectionDragEffects {
public:
    // How the presentation reaches its new values: at once, or along one of the drag's springs.
    enum class Transition { immediate, lift, makeWay, settle };

    virtual ~SectionDragEffects() = default;

    virtual void performHaptic(platform::HapticPattern pattern) = 0;
    virtual void pushClosedHandCursor() = 0;
    virtual void popCursor() = 0;
    // A drop at a new place: the full order to store.
    virtual void saveOrder(const std::vector<MenuBarSection>& fullOrder) = 0;
    // Offsets, lift, stacking or the order changed; the view re-reads them and moves along `transition`.
    virtual void presentationChanged(Transition transition) = 0;
};

// The drag reordering of the dropdown's sections, without widgets. Points are logical pixels; frames and the
// gesture's locations share one (global) coordinate space; a translation is the pointer's movement since the press.
// A section without a measured frame is 0 points high and cannot be lifted. Main thread only.
class SectionDragModel {
public:
    static constexpr double kGripTop = 10;
    static constexpr double kGripBottom = 54;
    static constexpr double kOvershootDamping = 0.18;
    static constexpr double kLiftedScale = 1.02;
    static constexpr int kLiftedZIndex = 10;

    // scheduler, effects and flag must outlive the model; the model sets the flag at a lift and resets it after a
    // drop or a cancel.
    SectionDragModel(std::vector<MenuBarSection> fullOrder, bool hasCustomOrder, platform::Scheduler& scheduler,
                     SectionDragEffects& effects, kit::SectionDragFlag& flag);
    ~SectionDragModel();
    SectionDragModel(const SectionDragModel&) = delete;
    SectionDragModel& operator=(const SectionDragModel&) = delete;

    // The caller's visible set and devices-first wish. A dragged section that leaves the set ends its drag.
    void setVisible(std::set<MenuBarSection> visible, bool devicesFirst);
    void setHasCustomOrder(bool hasCustomOrder);
    // The stored order as written elsewhere (another process, the developer tools); ignored during a drag.
    void setFullOrder(std::vector<MenuBarSection> fullOrder);

    const std::vector<MenuBarSection>& fullOrder() const { return fullOrder_; }
    std::vector<MenuBarSection> orderedVisible() const;

    // A measured frame; ignored while a section is dragged, so a drag works on the heights from before it.
    void recordFrame(MenuBarSection section, const QRectF& frame);
    std::optional<QRectF> frame(MenuBarSection section) const;
    double sectionHeight(MenuBarSection section) const;
    // Whether a press at `start` lies in the section's grip band: 10 to 54 points below its top, across its width.
    bool isInDragHandle(MenuBarSection section, QPointF start) const;

    // Every change event of a section's gesture: lifts the section on the first one that started in its grip band,
    // then follows the pointer.
    void handleDragChanged(MenuBarSection section, QPointF start, double translationY);
    // The end of a section's gesture: the drop.
    void endDrag(MenuBarSection section);
    // A drag that ends without a drop (the panel closes, the pointer is lost): nothing moves or is stored, the
    // cursor is restored and the flag's reset scheduled as after a drop.
    void cancelDrag();

    // Presentation.
    std::optional<MenuBarSection> dragged() const { return dragged_; }
    std::optional<MenuBarSection> lastDragged() const { return lastDragged_; }
    double dragY() const { return dragY_; }
    std::optional<int> targetIndex() const { return targetIndex_; }
    const std::map<MenuBarSection, double>& siblingOffsets() const { return siblingOffsets_; }
    bool isCursorPushed() const { return cursorPushed_; }
    double offset(MenuBarSection section) const;
    bool isLifted(MenuBarSection section) const { return dragged_ == section; }
    int zIndex(MenuBarSection section) const;

    // The parts of a drag, exposed for their tables.
    int computeTargetIndex(int draggedIndex) const;
    std::map<MenuBarSection, double> makeWayOffsets(int draggedIndex, int targetIndex) const;

private:
    void beginDrag(MenuBarSection section);
    void updateDrag(MenuBarSection section, double translationY);
    void restoreCursor();

    std::vector<MenuBarSection> fullOrder_;
    bool hasCustomOrder_;
    std::set<MenuBarSection> visible_;
    bool devicesFirst_ = false;
    platform::Scheduler& scheduler_;
    SectionDragEffects& effects_;
    kit::SectionDragFlag& flag_;

    std::optional<MenuBarSection> dragged_;
    double dragY_ = 0;
    std::optional<int> targetIndex_;
    std::map<MenuBarSection, double> siblingOffsets_;
    std::map<MenuBarSection, QRectF> frames_;
    std::optional<MenuBarSection> lastDragged_;
    bool cursorPushed_ = false;
};

} // namespace dropdown
