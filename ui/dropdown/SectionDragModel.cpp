/*
 * Turns the pointer events of a section's drag into offsets, a target place and, at the drop, a
 * new order to store. handleDragChanged lifts the section and then follows the pointer, working
 * out the target index and the offsets of the siblings that make way; endDrag commits the order,
 * cancelDrag leaves it alone. The state hangs on dragged_: while it is set, new frames and a full
 * order from outside are ignored. Fields are written before presentationChanged is called, because
 * the view reads them back in response.
 */
#include "ui/dropdown/SectionDragModel.h"

#include "ui/kit/SectionDragFlag.h"

#include <algorithm>
#include <cmath>

using namespace kit;

namespace dropdown {

namespace {

std::optional<int> indexOf(const std::vector<MenuBarSection>& list, MenuBarSection section)
{
    const auto it = std::find(list.begin(), list.end(), section);
    if (it == list.end()) return std::nullopt;
    return static_cast<int>(it - list.begin());
}

} // namespace

SectionDragModel::SectionDragModel(std::vector<MenuBarSection> fullOrder, bool hasCustomOrder,
                                   platform::Scheduler& scheduler, SectionDragEffects& effects, SectionDragFlag& flag)
    : fullOrder_(std::move(fullOrder)), hasCustomOrder_(hasCustomOrder), scheduler_(scheduler), effects_(effects),
      flag_(flag)
{
}

SectionDragModel::~SectionDragModel() = default;

void SectionDragModel::setVisible(std::set<MenuBarSection> visible, bool devicesFirst)
{
    visible_ = std::move(visible);
    devicesFirst_ = devicesFirst;
    // Its gesture may never end now, and a drop of a hidden section would only restore the cursor.
    if (dragged_ && visible_.count(*dragged_) == 0) cancelDrag();
}

void SectionDragModel::setHasCustomOrder(bool hasCustomOrder)
{
    hasCustomOrder_ = hasCustomOrder;
}

void SectionDragModel::setFullOrder(std::vector<MenuBarSection> fullOrder)
{
    // A drag in progress keeps its own order; its drop stores it.
    if (dragged_) return;
    fullOrder_ = std::move(fullOrder);
}

std::vector<MenuBarSection> SectionDragModel::orderedVisible() const
{
    // The qualified name reaches the free function; unqualified, lookup would stop at this member.
    return dropdown::orderedVisible(fullOrder_, visible_, devicesFirst_, hasCustomOrder_);
}

void SectionDragModel::recordFrame(MenuBarSection section, const QRectF& frame)
{
    if (dragged_) return;
    // Entries are overwritten but not removed, so a section shown again counts with its last frame
    // until it is measured anew.
    frames_[section] = frame;
}

std::optional<QRectF> SectionDragModel::frame(MenuBarSection section) const
{
    const auto it = frames_.find(section);
    if (it == frames_.end()) return std::nullopt;
    return it->second;
}

double SectionDragModel::sectionHeight(MenuBarSection section) const
{
    const auto f = frame(section);
    return f ? f->height() : 0;
}

bool SectionDragModel::isInDragHandle(MenuBarSection section, QPointF start) const
{
    const auto f = frame(section);
    if (!f) return false;
    // With a top of 200, presses from y = 210 to y = 254 qualify, both ends included.
    const double dy = start.y() - f->top();
    // QRectF's right() is left + width: the frame's maximum x.
    return dy >= kGripTop && dy <= kGripBottom && start.x() >= f->left() && start.x() <= f->right();
}

void SectionDragModel::handleDragChanged(MenuBarSection section, QPointF start, double translationY)
{
    // A lone section has no other place to go, so it does not lift.
    if (orderedVisible().size() < 2) return;
    if (!dragged_) {
        if (!isInDragHandle(section, start)) return;
        beginDrag(section);
    }
    // The event that lifts the section also moves it, so the travel before the lift counts. Events
    // of another section are ignored during a drag.
    if (dragged_ == section) updateDrag(section, translationY);
}

void SectionDragModel::beginDrag(MenuBarSection section)
{
    // This outlives the drag, so zIndex can keep the section on top while it settles.
    lastDragged_ = section;
    // Starting at the section's own index means the first update gives no alignment haptic unless
    // a neighbour has already been passed.
    targetIndex_ = indexOf(orderedVisible(), section);
    flag_.beginDrag();
    dragged_ = section;
    effects_.presentationChanged(SectionDragEffects::Transition::lift);
    effects_.performHaptic(platform::HapticPattern::generic);
    effects_.pushClosedHandCursor();
    cursorPushed_ = true;
}

void SectionDragModel::updateDrag(MenuBarSection section, double translationY)
{
    if (dragged_ != section) return;
    const std::vector<MenuBarSection> shown = orderedVisible();
    const auto index = indexOf(shown, section);
    if (!index) return;
    const int i = *index;
    // The heights above and below bound the free travel; beyond them the pointer's movement is
    // damped. With 100 above, a translation of -150 gives -100 + (-50 * 0.18) = -109.
    double above = 0;
    double below = 0;
    for (int k = 0; k < static_cast<int>(shown.size()); ++k) {
        if (k < i) above += sectionHeight(shown[k]);
        if (k > i) below += sectionHeight(shown[k]);
    }
    if (translationY < -above)
        dragY_ = -above + (translationY + above) * kOvershootDamping;
    else if (translationY > below)
        dragY_ = below + (translationY - below) * kOvershootDamping;
    else
        dragY_ = translationY;
    effects_.presentationChanged(SectionDragEffects::Transition::immediate);

    const int target = computeTargetIndex(i);
    // The siblings' offsets depend only on the two indexes and the frozen heights, so they need
    // new values, and the user a haptic, just when the target changes.
    if (targetIndex_ == target) return;
    targetIndex_ = target;
    effects_.performHaptic(platform::HapticPattern::alignment);
    siblingOffsets_ = makeWayOffsets(i, target);
    effects_.presentationChanged(SectionDragEffects::Transition::makeWay);
}

// Walks from the dragged section in the direction of travel and passes each neighbour once more
// than half of it is covered. With heights 100, 60 and 80 and the first section dragged, an offset
// of 30 keeps target 0, 31 gives 1 (over 60 / 2), and 101 gives 2 (over 60 + 80 / 2).
int SectionDragModel::computeTargetIndex(int draggedIndex) const
{
    const std::vector<MenuBarSection> shown = orderedVisible();
    const int n = static_cast<int>(shown.size());
    if (dragY_ == 0) return draggedIndex;
    const int step = dragY_ > 0 ? 1 : -1;
    const double travelled = std::abs(dragY_);
    int target = draggedIndex;
    double passed = 0;
    for (int k = draggedIndex + step; k >= 0 && k < n; k += step) {
        const double h = sectionHeight(shown[k]);
        // An unmeasured or collapsed section neither counts nor stops the walk.
        if (h <= 1) continue;
        if (!(travelled > passed + h * 0.5)) break;
        passed += h;
        target = k;
    }
    return target;
}

// The sections between the old and the new place move by the dragged section's height to close its
// gap. Dragging index 0, 100 high, to 2 gives indexes 1 and 2 an offset of -100; dragging 2 to 0
// gives indexes 0 and 1 its height, downwards. Equal indexes give an empty map, which sends the
// siblings home.
std::map<MenuBarSection, double> SectionDragModel::makeWayOffsets(int draggedIndex, int targetIndex) const
{
    const std::vector<MenuBarSection> shown = orderedVisible();
    std::map<MenuBarSection, double> offsets;
    const int n = static_cast<int>(shown.size());
    if (draggedIndex < 0 || draggedIndex >= n || targetIndex < 0 || targetIndex >= n) return offsets;
    const double h = sectionHeight(shown[draggedIndex]);
    for (int k = draggedIndex + 1; k <= targetIndex; ++k)
        offsets[shown[k]] = -h;
    for (int k = targetIndex; k < draggedIndex; ++k)
        offsets[shown[k]] = h;
    return offsets;
}

void SectionDragModel::endDrag(MenuBarSection section)
{
    if (dragged_ != section) {
        restoreCursor();
        return;
    }
    std::vector<MenuBarSection> shown = orderedVisible();
    const auto index = indexOf(shown, section);
    if (!index) {
        cancelDrag();
        return;
    }
    const int i = *index;
    const std::optional<int> t = targetIndex_;
    if (t && *t != i) {
        // settle is how far the section's slot moves in the new order: with 60 and 80 passed on
        // the way down it is 140, so an offset of 150 becomes 10 and the section stays where it
        // was on screen.
        double settle = 0;
        if (i < *t)
            for (int k = i + 1; k <= *t; ++k)
                settle += sectionHeight(shown[k]);
        else
            for (int k = *t; k < i; ++k)
                settle -= sectionHeight(shown[k]);
        // The target is an index in the final order, so after the erase it is the insertion point
        // as it stands, in both directions.
        shown.erase(shown.begin() + i);
        shown.insert(shown.begin() + *t, section);
        const std::vector<MenuBarSection> merged = mergedFullOrder(fullOrder_, visible_, shown);
        // The new order and the compensated offset land together, so the dropped section does not jump.
        fullOrder_ = merged;
        dragY_ -= settle;
        siblingOffsets_.clear();
        effects_.presentationChanged(SectionDragEffects::Transition::immediate);
        // dragged_ is still set here, so a setFullOrder call made during the save is ignored.
        effects_.saveOrder(merged);
        hasCustomOrder_ = true; // the save's flag
        effects_.performHaptic(platform::HapticPattern::generic);
    }
    // The remaining offset, 10 in the example above, now goes to zero with the settle transition.
    targetIndex_.reset();
    dragged_.reset();
    dragY_ = 0;
    siblingOffsets_.clear();
    effects_.presentationChanged(SectionDragEffects::Transition::settle);
    flag_.scheduleReset(scheduler_);
    restoreCursor();
}

void SectionDragModel::cancelDrag()
{
    if (!dragged_) {
        restoreCursor();
        return;
    }
    targetIndex_.reset();
    dragged_.reset();
    dragY_ = 0;
    siblingOffsets_.clear();
    effects_.presentationChanged(SectionDragEffects::Transition::settle);
    flag_.scheduleReset(scheduler_);
    restoreCursor();
}

// cursorPushed_ pairs each push with one pop, so repeated ends and cancels do not pop a cursor
// this model did not push.
void SectionDragModel::restoreCursor()
{
    if (!cursorPushed_) return;
    effects_.popCursor();
    cursorPushed_ = false;
}

double SectionDragModel::offset(MenuBarSection section) const
{
    if (dragged_ == section) return dragY_;
    const auto it = siblingOffsets_.find(section);
    return it == siblingOffsets_.end() ? 0 : it->second;
}

int SectionDragModel::zIndex(MenuBarSection section) const
{
    if (dragged_ == section || (!dragged_ && lastDragged_ == section)) return kLiftedZIndex;
    return 0;
}

} // namespace dropdown
