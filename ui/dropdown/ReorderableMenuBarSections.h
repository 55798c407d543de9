#pragma once

#include "platform/NotificationCenter.h"
#include "ui/dropdown/MenuBarSection.h"
#include "ui/dropdown/SectionDragModel.h"
#include "ui/kit/SectionDragFlag.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace platform {
class HapticFeedback;
class Scheduler;
class UserDefaults;
} // namespace platform

namespace dropdown {

class SectionLiftEffect;
struct DropdownEnvironment;

// One section's place in ReorderableMenuBarSections: it holds the section's view and carries its presentation,
// the vertical offset from its slot and how far it is lifted (0 resting, 1 lifted: scaled 1.02 with its shadow).
class ReorderableSectionSlot : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal offset READ offset WRITE setOffset)
    Q_PROPERTY(qreal lift READ lift WRITE setLift)

public:
    ReorderableSectionSlot(MenuBarSection section, QWidget* parent);

    MenuBarSection section() const { return section_; }
    QWidget* content() const { return content_; }
    void setContent(QWidget* content);

    qreal offset() const { return offset_; }
    void setOffset(qreal offset);
    qreal lift() const { return lift_; }
    void setLift(qreal lift);

    // Where the layout put the slot, before its offset.
    QRect base() const { return base_; }
    void setBase(const QRect& base);

    // The targets last handed to the presentation, so an unchanged value keeps its running animation.
    std::optional<qreal> offsetTarget;
    std::optional<qreal> liftTarget;

private:
    MenuBarSection section_;
    QWidget* content_ = nullptr;
    SectionLiftEffect* effect_ = nullptr;
    qreal offset_ = 0;
    qreal lift_ = 0;
    QRect base_;
};

// The dropdown's information sections, one under the other in the user's order (each section keeps its own space
// above it, inside its frame, so the grip band is measured from there); the user drags a section by its header band to
// a new place, and the new order is stored at once. The widget's size hint follows its sections, so the dropdown can
// measure it. Main thread only.
class ReorderableMenuBarSections : public QWidget, private SectionDragEffects {
    Q_OBJECT

public:
    static constexpr int kSectionSpacing = 0;
    // How far the pointer travels from the press before the drag gesture starts.
    static constexpr double kMinimumDragDistance = 8;

    // Builds a section's view, parented to `parent`.
    using Content = std::function<QWidget*(MenuBarSection, QWidget* parent)>;

    ReorderableMenuBarSections(DropdownEnvironment& env, Content content, QWidget* parent = nullptr);
    // What the view uses of the environment; each must outlive it.
    ReorderableMenuBarSections(platform::UserDefaults& defaults, platform::Scheduler& scheduler,
                               platform::HapticFeedback& haptics, Content content, QWidget* parent = nullptr);
    ~ReorderableMenuBarSections() override;

    // The sections to show, on every re-derivation of the dropdown. A section's view is built the first time it
    // becomes visible and kept while hidden, so its view state survives.
    void setSections(const std::set<MenuBarSection>& visible, bool devicesFirst);
    std::vector<MenuBarSection> orderedVisible() const;
    // The view built for a section, or null before it was first visible.
    QWidget* sectionWidget(MenuBarSection section) const;
    const SectionDragModel& dragModel() const { return *model_; }

    // True from a section's lift until 0.25 s after its drop; the section headers ignore clicks meanwhile.
    bool isDraggingSection() const { return dragFlag_.isDraggingSection(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A press that may become this view's drag gesture.
    struct Press {
        MenuBarSection section;
        QPointF start; // global
        QPointer<QWidget> pressed;
        bool recognized = false;
        bool lifted = false;
    };

    // Interface: SectionDragEffects
    void performHaptic(platform::HapticPattern pattern) override;
    void pushClosedHandCursor() override;
    void popCursor() override;
    void saveOrder(const std::vector<MenuBarSection>& fullOrder) override;
    void presentationChanged(Transition transition) override;

    void watch(QWidget* widget);
    ReorderableSectionSlot* slotOf(QObject* object) const;
    int slotHeight(const ReorderableSectionSlot* slot, int width) const;
    void relayout();
    void recordFrames();
    void stopGesture();
    void releaseContentPress(Press& press);

    platform::UserDefaults& defaults_;
    platform::Scheduler& scheduler_;
    platform::HapticFeedback& haptics_;
    Content content_;
    // Handed to the model and to every section card; declared before the model, which lets it go at teardown.
    kit::SectionDragFlag dragFlag_;
    std::unique_ptr<SectionDragModel> model_;
    std::map<MenuBarSection, ReorderableSectionSlot*> slots_;
    std::optional<Press> press_;
    std::vector<platform::ObserverToken> observers_;
    bool sendingSyntheticRelease_ = false;
    bool tearingDown_ = false;
};

} // namespace dropdown
