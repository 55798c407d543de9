/*
 * Stacks the dropdown's sections in a column and lets the user reorder them by dragging. Each
 * section sits in a slot whose resting place comes from relayout, with an animated offset and lift
 * on top. An event filter on the slots and their descendants follows the mouse and feeds a
 * SectionDragModel, which holds the order and the drag and answers through the effect methods
 * here: haptics, cursor, saving and presentationChanged. Until the model takes up a drag, the
 * mouse events still reach the section's content; from then on they are swallowed.
 */
#include "ui/dropdown/ReorderableMenuBarSections.h"

#include "platform/HapticFeedback.h"
#include "platform/UserDefaults.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/Animation.h"
#include "ui/kit/CollapsibleSectionCard.h"
#include "ui/kit/SectionDragFlag.h"
#include "ui/kit/ShapeEffects.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace kit;

namespace dropdown {

namespace {

// The drag's springs.
AnimationCurve liftAnimation()
{
    return AnimationCurve::spring(0.3, 0.72);
}
AnimationCurve makeWayAnimation()
{
    return AnimationCurve::spring(0.38, 0.78);
}
AnimationCurve settleAnimation()
{
    return AnimationCurve::spring(0.42, 0.74);
}

// The lifted section's shadow.
constexpr double kShadowOpacity = 0.28;
constexpr double kShadowRadius = 16;
constexpr double kShadowOffsetY = 8;

// Sets a property at once, stopping the kit animation of it that may still run.
void setPropertyNow(QObject* target, const char* property, qreal value)
{
    // The animation is stopped first, since its next tick would overwrite the value set here.
    stopAnimatingProperty(target, property);
    target->setProperty(property, value);
}

} // namespace

// Draws a section lifted by `lift` (0…1): scaled about its centre up to 1.02, over a black shadow of up to 0.28
// opacity, radius 16, 8 points down. At rest it is disabled and costs nothing.
class SectionLiftEffect final : public QGraphicsEffect {
public:
    explicit SectionLiftEffect(QObject* parent) : QGraphicsEffect(parent) { setEnabled(false); }

    void setLift(qreal lift)
    {
        lift_ = lift;
        // A disabled effect lets Qt paint the section directly, without the pixmap and blur that
        // draw needs.
        setEnabled(lift_ > 0);
        updateBoundingRect();
        update();
    }

    QRectF boundingRectFor(const QRectF& rect) const override
    {
        // At full lift the reach is 16 * 1.5 + 1 = 25 and the drop 8, so the area grows by 25 at
        // the sides, 17 above and 33 below. It has to cover all that draw paints, or the shadow's
        // edge would be clipped or left behind as the section moves. The union with the scaled
        // rectangle matters for very large sections, whose 1% growth per side can exceed that
        // reach.
        const qreal scale = 1 + (SectionDragModel::kLiftedScale - 1) * lift_;
        QRectF scaled(0, 0, rect.width() * scale, rect.height() * scale);
        scaled.moveCenter(rect.center());
        // A Gaussian of deviation radius / 2 reaches about three deviations.
        const qreal reach = kShadowRadius * lift_ * 1.5 + 1;
        const qreal down = kShadowOffsetY * lift_;
        return scaled.united(rect.adjusted(-reach, -reach + down, reach, reach + down));
    }

protected:
    void draw(QPainter* painter) override
    {
        if (lift_ <= 0) {
            drawSource(painter);
            return;
        }
        QPoint origin;
        // Without padding, the pixmap covers the section alone, so its origin and size give the
        // rectangle to scale and to place the shadow by.
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
        if (source.isNull()) {
            drawSource(painter);
            return;
        }
        const qreal ratio = source.devicePixelRatio();
        const QRectF target(origin, QSizeF(source.size()) / ratio);
        // Blurring is the costly step, so the shadow is kept while neither the section's pixels
        // nor its lift change. shadowLift_ starts at -1, which no drawn lift equals, so the first
        // paint builds the shadow.
        if (source.cacheKey() != shadowKey_ || lift_ != shadowLift_) {
            QImage silhouette = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // From here to the blur the work is in physical pixels, which is why the radius is
            // multiplied by the ratio: 16 points at ratio 2 is 32 pixels.
            silhouette.setDevicePixelRatio(1);
            {
                QPainter tint(&silhouette);
                // SourceIn keeps the section's outline and replaces its colours: an opaque pixel
                // at half lift becomes black at 0.28 * 0.5 = 0.14 opacity.
                tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tint.fillRect(silhouette.rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(kShadowOpacity * lift_)));
            }
            shadow_ = blurredImage(silhouette, kShadowRadius * lift_ * ratio);
            // The blurred image is larger than the silhouette by a margin on each side, converted
            // here to points. A silhouette 600 pixels wide that blurs to 696 at ratio 2 has a
            // reach of 96 / 2 / 2 = 24.
            shadowReach_ = (shadow_.width() - silhouette.width()) / 2.0 / ratio;
            shadow_.setDevicePixelRatio(ratio);
            shadowKey_ = source.cacheKey();
            shadowLift_ = lift_;
        }
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // The shadow goes down before the transform, so it lies under the section and is not
        // scaled with it.
        painter->drawImage(target.topLeft() - QPointF(shadowReach_, shadowReach_ - kShadowOffsetY * lift_), shadow_);
        const qreal scale = 1 + (SectionDragModel::kLiftedScale - 1) * lift_;
        painter->translate(target.center());
        painter->scale(scale, scale);
        painter->translate(-target.center());
        painter->drawPixmap(target.topLeft(), source);
        painter->restore();
    }

private:
    qreal lift_ = 0;
    QImage shadow_;
    qreal shadowReach_ = 0;
    qint64 shadowKey_ = 0;
    qreal shadowLift_ = -1;
};

// --- ReorderableSectionSlot ---------------------------------------------------------------------------------------

ReorderableSectionSlot::ReorderableSectionSlot(MenuBarSection section, QWidget* parent)
    : QWidget(parent), section_(section), effect_(new SectionLiftEffect(this))
{
    setObjectName(QStringLiteral("section.") + rawValue(section));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setGraphicsEffect(effect_);
}

void ReorderableSectionSlot::setContent(QWidget* content)
{
    content_ = content;
    if (content_) layout()->addWidget(content_);
}

void ReorderableSectionSlot::setOffset(qreal offset)
{
    offset_ = offset;
    // The offset is added to the layout's position and rounded to whole points: a base at 100 with
    // an offset of 12.6 puts the slot at 113. setBase adds it in the same way, so a relayout
    // during a drag or animation does not lose the displacement.
    setGeometry(base_.translated(0, static_cast<int>(std::lround(offset_))));
}

void ReorderableSectionSlot::setLift(qreal lift)
{
    // A settling spring can swing below 0, which would shrink the section. Values above 1 pass, so
    // the lift may briefly overshoot.
    lift_ = std::max<qreal>(0, lift);
    effect_->setLift(lift_);
}

void ReorderableSectionSlot::setBase(const QRect& base)
{
    base_ = base;
    setGeometry(base_.translated(0, static_cast<int>(std::lround(offset_))));
}

// --- ReorderableMenuBarSections -----------------------------------------------------------------------------------

ReorderableMenuBarSections::ReorderableMenuBarSections(DropdownEnvironment& env, Content content, QWidget* parent)
    : ReorderableMenuBarSections(env.defaults, env.scheduler, env.haptics, std::move(content), parent)
{
}

ReorderableMenuBarSections::ReorderableMenuBarSections(platform::UserDefaults& defaults, platform::Scheduler& scheduler,
                                                       platform::HapticFeedback& haptics, Content content,
                                                       QWidget* parent)
    : QWidget(parent), defaults_(defaults), scheduler_(scheduler), haptics_(haptics), content_(std::move(content)),
      model_(std::make_unique<SectionDragModel>(loadOrder(defaults), hasCustomOrder(defaults), scheduler,
                                                static_cast<SectionDragEffects&>(*this), dragFlag_))
{
    setObjectName(QStringLiteral("ReorderableMenuBarSections"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The order and whether devices may come first follow the stored keys, whoever writes them (a defaults write
    // from another process reaches the running panel).
    for (const char* key : {kMenuBarSectionOrder.name, kMenuBarSectionOrderUserReordered.name}) {
        // Either key triggers a fresh read of both, because the custom-order state depends on the
        // two together. During a drag the model takes the new values, but the slots are not
        // rearranged from here under the user's hand.
        observers_.push_back(defaults_.observe(QString::fromLatin1(key), [this](const QString&, const auto&) {
            model_->setFullOrder(loadOrder(defaults_));
            model_->setHasCustomOrder(hasCustomOrder(defaults_));
            if (!model_->dragged()) presentationChanged(Transition::immediate);
        }));
    }
}

ReorderableMenuBarSections::~ReorderableMenuBarSections()
{
    // Set before cancelDrag, whose callbacks may ask for a new presentation: presentationChanged
    // then returns at once and leaves the slots alone. The observers go next, so that a defaults
    // change cannot reach a half-destroyed view.
    tearingDown_ = true;
    observers_.clear();
    // A drag cut short by the panel going away still restores the cursor and lets the flag go.
    model_->cancelDrag();
}

void ReorderableMenuBarSections::setSections(const std::set<MenuBarSection>& visible, bool devicesFirst)
{
    for (const MenuBarSection section : visible) {
        // A slot is built the first time its section becomes visible and is afterwards just hidden
        // or shown, so its content keeps its state and is not built twice.
        if (slots_.count(section) > 0) continue;
        auto* slot = new ReorderableSectionSlot(section, this);
        QWidget* content = content_ ? content_(section, slot) : nullptr;
        if (content) {
            // The section's cards swallow header clicks while this view drags a section.
            if (auto* card = qobject_cast<CollapsibleSectionCard*>(content)) card->setSectionDragFlag(&dragFlag_);
            for (auto* card : content->findChildren<CollapsibleSectionCard*>())
                card->setSectionDragFlag(&dragFlag_);
        }
        slot->setContent(content);
        // Called after the content is in place, so that the widgets already built inside it are
        // watched too. Those added later are picked up through ChildAdded in eventFilter.
        watch(slot);
        slots_[section] = slot;
    }
    model_->setVisible(visible, devicesFirst);
    for (const auto& [section, slot] : slots_)
        slot->setVisible(visible.count(section) > 0);
    // A press held on a section that has just been hidden is forgotten, so later mouse moves
    // cannot start dragging it.
    if (press_ && visible.count(press_->section) == 0) press_.reset();
    presentationChanged(Transition::immediate);
    updateGeometry();
}

std::vector<MenuBarSection> ReorderableMenuBarSections::orderedVisible() const
{
    return model_->orderedVisible();
}

QWidget* ReorderableMenuBarSections::sectionWidget(MenuBarSection section) const
{
    const auto it = slots_.find(section);
    return it == slots_.end() ? nullptr : it->second->content();
}

int ReorderableMenuBarSections::slotHeight(const ReorderableSectionSlot* slot, int width) const
{
    if (slot->hasHeightForWidth()) return std::max(0, slot->heightForWidth(width));
    // A widget without a useful hint reports a negative height, which counts as 0 here so that it
    // cannot pull the following sections upwards.
    return std::max(0, slot->sizeHint().height());
}

QSize ReorderableMenuBarSections::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const MenuBarSection section : orderedVisible()) {
        const QSize hint = slots_.at(section)->sizeHint();
        width = std::max(width, hint.width());
        // The spacing stands above every section, the first included: heights of 100 and 60 give
        // 160 plus two spacings, and no sections give 0. relayout and heightForWidth count in the
        // same way, and all three must agree or the column would be cut off or leave a gap.
        height += kSectionSpacing + std::max(0, hint.height());
    }
    return {width, height};
}

QSize ReorderableMenuBarSections::minimumSizeHint() const
{
    return sizeHint();
}

int ReorderableMenuBarSections::heightForWidth(int width) const
{
    int height = 0;
    for (const MenuBarSection section : orderedVisible())
        height += kSectionSpacing + slotHeight(slots_.at(section), width);
    return height;
}

void ReorderableMenuBarSections::relayout()
{
    int y = 0;
    for (const MenuBarSection section : orderedVisible()) {
        ReorderableSectionSlot* slot = slots_.at(section);
        y += kSectionSpacing;
        const int height = slotHeight(slot, width());
        // Just the resting place is set here; setBase adds the slot's current offset.
        slot->setBase(QRect(0, y, width(), height));
        y += height;
    }
    recordFrames();
}

void ReorderableMenuBarSections::recordFrames()
{
    // A drag keeps the frames it began with. Recording new ones while slots make way would shift
    // the positions the drag is measured against.
    if (model_->dragged()) return;
    for (const MenuBarSection section : orderedVisible()) {
        // The base is used and not the slot's geometry, so an offset animation still running does
        // not distort the frame.
        const QRect base = slots_.at(section)->base();
        model_->recordFrame(section, QRectF(QPointF(mapToGlobal(base.topLeft())), QSizeF(base.size())));
    }
}

void ReorderableMenuBarSections::presentationChanged(Transition transition)
{
    if (tearingDown_) return;
    std::optional<AnimationCurve> curve;
    switch (transition) {
    case Transition::immediate:
        break;
    case Transition::lift:
        curve = liftAnimation();
        break;
    case Transition::makeWay:
        curve = makeWayAnimation();
        break;
    case Transition::settle:
        curve = settleAnimation();
        break;
    }
    // Only values that change move with this transition; the others keep the animation they are on.
    const auto apply = [&](ReorderableSectionSlot* slot, const char* property, std::optional<qreal>& last,
                           qreal target) {
        // The comparison is with the target last asked for, not with the value the animation has
        // reached. It is empty for a new slot, so the first pass sets the property even when the
        // target is 0.
        if (last == target) return;
        last = target;
        if (curve)
            animateProperty(slot, property, target, *curve);
        else
            setPropertyNow(slot, property, target);
    };
    for (const auto& [section, slot] : slots_) {
        apply(slot, "offset", slot->offsetTarget, model_->offset(section));
        apply(slot, "lift", slot->liftTarget, model_->isLifted(section) ? 1.0 : 0.0);
    }
    // Resting places change at once, and just the offset and lift move along the curve.
    relayout();
    // Lifted sections above the others. Raising repaints a slot even where the order stands, so the slots are
    // raised only when their stacking differs from the wanted one.
    std::vector<QWidget*> wanted;
    for (const bool lifted : {false, true})
        for (const MenuBarSection section : orderedVisible())
            if ((model_->zIndex(section) > 0) == lifted) wanted.push_back(slots_.at(section));
    // Qt keeps child widgets in stacking order with the topmost last, so the wanted slots have to
    // form the end of this list. The size check below keeps the comparison from starting before
    // the list's beginning.
    std::vector<QWidget*> stacked;
    for (QObject* child : children())
        if (child->isWidgetType()) stacked.push_back(static_cast<QWidget*>(child));
    const bool onTopInOrder =
        stacked.size() >= wanted.size() &&
        std::equal(wanted.begin(), wanted.end(), stacked.end() - static_cast<std::ptrdiff_t>(wanted.size()));
    // Raising each in turn leaves the last one on top. For battery, energy, devices with battery
    // lifted, the wanted order is energy, devices, battery, and hidden slots end up beneath them.
    if (!onTopInOrder)
        for (QWidget* slot : wanted)
            slot->raise();
}

void ReorderableMenuBarSections::performHaptic(platform::HapticPattern pattern)
{
    haptics_.perform(pattern);
}

void ReorderableMenuBarSections::pushClosedHandCursor()
{
    // Qt stacks override cursors, so each push needs exactly one popCursor; a missing one would
    // leave the closed hand showing across the application.
    QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
}

void ReorderableMenuBarSections::popCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

void ReorderableMenuBarSections::saveOrder(const std::vector<MenuBarSection>& fullOrder)
{
    // The qualified name picks the free function; unqualified, the call would find this member
    // instead.
    dropdown::saveOrder(defaults_, fullOrder);
}

void ReorderableMenuBarSections::watch(QWidget* widget)
{
    // The filter goes on each descendant as well as the slot, because a child that accepts a press
    // keeps it from travelling up to the slot. Watching a widget again does no harm, as Qt moves
    // an installed filter and does not add a second one.
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

ReorderableSectionSlot* ReorderableMenuBarSections::slotOf(QObject* object) const
{
    // Climbs from any widget inside a section to the slot that is a direct child of this view.
    // Objects outside the slots give null, which eventFilter takes as not its concern.
    for (; object && object != this; object = object->parent())
        if (auto* slot = qobject_cast<ReorderableSectionSlot*>(object); slot && slot->parentWidget() == this)
            return slot;
    return nullptr;
}

void ReorderableMenuBarSections::releaseContentPress(Press& press)
{
    // The content saw the press; a release far outside it ends its pressed state without a click, so the section's
    // own controls give way to the drag.
    if (!press.pressed) return;
    const QPointF outside(-1e6, -1e6);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, outside, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The target is itself watched, so this release passes through eventFilter while press_ is
    // still set. Without the flag it would be taken for the user's release and end the drag just
    // as it starts.
    sendingSyntheticRelease_ = true;
    QCoreApplication::sendEvent(press.pressed, &release);
    sendingSyntheticRelease_ = false;
}

void ReorderableMenuBarSections::stopGesture()
{
    press_.reset();
    model_->cancelDrag();
}

bool ReorderableMenuBarSections::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows an event and false lets the content have it. A press goes through, a
    // move past the minimum distance makes it recognized, and once the model takes up the drag the
    // press counts as lifted and the moves and the release are swallowed. A plain click therefore
    // works as if no filter were there.
    switch (event->type()) {
    case QEvent::ChildAdded: {
        const auto* added = static_cast<QChildEvent*>(event);
        // The event can arrive while the child is still being constructed, so nothing beyond its
        // being a widget is asked. With the filter installed, children added to it later report
        // themselves in the same way.
        if (added->child()->isWidgetType() && slotOf(watched)) watch(static_cast<QWidget*>(added->child()));
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A press that a child ignores travels on to its parents and passes here again; the first,
        // innermost widget stays recorded. During a lifted drag further presses are swallowed.
        if (press_) return press_->lifted;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        ReorderableSectionSlot* slot = slotOf(watched);
        if (mouse->button() != Qt::LeftButton || !slot) return false;
        // Frames in global space: the panel may have moved since the last layout.
        recordFrames();
        press_ = Press{slot->section(), mouse->globalPosition(), qobject_cast<QWidget*>(watched)};
        return false;
    }
    case QEvent::MouseMove: {
        if (!press_) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton)) {
            // The release went elsewhere: nothing to drop on.
            stopGesture();
            return false;
        }
        // The distance counts in any direction, so 3 across and 4 down makes 5, but just the
        // vertical part is handed to the model. Once recognized, the gesture stays so even if the
        // pointer returns to its start.
        const QPointF translation = mouse->globalPosition() - press_->start;
        if (!press_->recognized && std::hypot(translation.x(), translation.y()) >= kMinimumDragDistance)
            press_->recognized = true;
        if (!press_->recognized) return false;
        model_->handleDragChanged(press_->section, press_->start, translation.y());
        // The model decides whether a drag begins, so its answer is checked and not assumed. The
        // lifted flag makes sure that the content's press is released once and not on every move.
        if (model_->dragged() == press_->section && !press_->lifted) {
            press_->lifted = true;
            releaseContentPress(*press_);
        }
        return press_->lifted;
    }
    case QEvent::MouseButtonRelease: {
        // The synthetic release has to reach the content, so it is passed on untouched.
        if (sendingSyntheticRelease_ || !press_) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return press_->lifted;
        // The press is copied and cleared before endDrag, so that anything the drop sets off, such
        // as setSections, finds no gesture in progress. When the section was lifted, the content
        // has already had its release and must not get a second.
        const Press press = *press_;
        press_.reset();
        if (press.recognized) model_->endDrag(press.section);
        return press.lifted;
    }
    default:
        return false;
    }
}

bool ReorderableMenuBarSections::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // A section's height changed.
        relayout();
        // Tells the parent's layout that the column's wanted size may have changed too.
        updateGeometry();
        break;
    case QEvent::WindowDeactivate:
        // Once the window is inactive the release may never arrive here, which would leave a
        // section lifted and the closed-hand cursor in place.
        if (press_ || model_->dragged()) stopGesture();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void ReorderableMenuBarSections::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ReorderableMenuBarSections::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden view no longer receives the mouse events that would finish the gesture, so it is
    // cancelled here.
    if (press_ || model_->dragged()) stopGesture();
}

} // namespace dropdown
