/*
 * Builds the dropdown panel as one scrolling column (header, reorderable sections, menu rows,
 * optional developer section) and keeps the panel's height in step with that column. Changes in
 * battery, energy, Bluetooth or the developer flag reach rederive(), which decides what is visible
 * and swaps widgets. The layout passes that follow reach measure() through ScrollContent; it sizes
 * the content and hands a new height to updateTargetHeight(), which weighs it against the screen
 * and emits targetHeightChanged. dropdownDidAppear() and dropdownDidDisappear() bracket an
 * opening, since the key monitor and the Bluetooth menu bar flag are on only between them.
 */
#include "ui/dropdown/MenuBarDropdownView.h"

#include "battery/BatteryService.h"
#include "charging/ChargingService.h"
#include "devices/BluetoothDeviceService.h"
#include "energy/EnergySamplerService.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "ui/devices/ConnectedDevicesSection.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/dropdown/DropdownKeyHandler.h"
#include "ui/dropdown/DropdownLayout.h"
#include "ui/dropdown/DropdownMenuRows.h"
#include "ui/dropdown/MenuBarBatteryStatusHeaderView.h"
#include "ui/dropdown/NoBatteryHeaderView.h"
#include "ui/dropdown/ReorderableMenuBarSections.h"
#include "ui/dropdown/battery/BatterySpecsView.h"
#include "ui/energy/MenuBarEnergyTopList.h"
#include "ui/kit/Card.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/VisualEffectView.h"
#include "ui/kit/WhileShown.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace dropdownbattery;
using namespace devicesui;
using namespace energyui;
using namespace kit;
using namespace battery;
using namespace devices;
using namespace energy;

namespace dropdown {

namespace {

platform::ScrollerStyle preferredScrollerStyle(const DropdownEnvironment& env)
{
    return env.actions.preferredScrollerStyle ? env.actions.preferredScrollerStyle() : platform::ScrollerStyle::overlay;
}

// An installed hook has the last word: when it returns no frame the result is empty, and the
// primary screen is not tried. The Qt screen is asked only when there is no hook at all.
std::optional<double> mainVisibleFrameHeight(const DropdownEnvironment& env)
{
    if (env.actions.mainScreenVisibleFrame) {
        const std::optional<QRect> frame = env.actions.mainScreenVisibleFrame();
        return frame ? std::optional<double>(frame->height()) : std::nullopt;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::optional<double>(screen->availableGeometry().height()) : std::nullopt;
}

} // namespace

// The scroll content: reports each layout pass of its column, after the column has taken its new size hint, so
// the dropdown measures the content itself rather than in a separate pass.
class MenuBarDropdownView::ScrollContent : public QWidget {
public:
    explicit ScrollContent(std::function<void()> laidOut) : laidOut_(std::move(laidOut)) {}

protected:
    bool event(QEvent* event) override
    {
        // The base class handles the event first and its result is returned unchanged, so laidOut_
        // only observes the pass and cannot swallow it.
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::LayoutRequest && laidOut_) laidOut_();
        return handled;
    }

private:
    std::function<void()> laidOut_;
};

// The overlay scroll bar: a thin capsule over the content's trailing edge, shown while the content scrolls and
// hidden a moment after; it can be dragged. It mirrors the scroll area's own (hidden) vertical bar.
class MenuBarDropdownView::OverlayScroller : public QWidget {
public:
    static constexpr int kWidth = 11;
    static constexpr int kThumbWidth = 7;
    static constexpr int kInset = 2;
    static constexpr int kMinimumThumb = 24;
    static constexpr platform::Duration kHideDelay{1000};

    // Parented to the scroll area, not to its viewport or content, so it stays in place while the
    // content moves beneath it. It starts hidden and appears through flash().
    OverlayScroller(QScrollArea* area, platform::Scheduler& scheduler)
        : QWidget(area), area_(area), scheduler_(scheduler)
    {
        setObjectName(QStringLiteral("overlayScroller"));
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
        QScrollBar* bar = area->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, [this] { flash(); });
        // A range that appears does not reveal the scroller, only a value change or a press does;
        // a range that vanishes hides it at once. The repaint is needed because the thumb's length
        // depends on the range.
        connect(bar, &QScrollBar::rangeChanged, this, [this] {
            if (!hasRange()) hide();
            update();
        });
        area->viewport()->installEventFilter(this);
    }

    void place()
    {
        const QRect viewport = area_->viewport()->geometry();
        // The viewport's geometry is in the scroll area's coordinates, which are also this
        // widget's parent coordinates. QRect::right() is one less than the true edge, hence the +
        // 1: a viewport 300 wide at x 0 has right() 299 and puts the scroller at 289, ending
        // exactly at 300.
        setGeometry(viewport.right() + 1 - kWidth, viewport.top(), kWidth, viewport.height());
        raise();
    }

protected:
    // Follows the viewport's geometry. The base filter's result lets the viewport still receive
    // the event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) place();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!hasRange()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        painter.fillPath(capsulePath(thumb()), withOpacity(systemColor(SystemColor::label, scheme),
                                                           scheme == ColorScheme::light ? 0.35 : 0.4));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (!hasRange()) return;
        const QRectF thumbRect = thumb();
        // A press off the thumb jumps there, as the system's scroller does with a click in its track.
        if (!thumbRect.contains(event->position())) setValueForThumbTop(event->position().y() - thumbRect.height() / 2);
        // The thumb is read again because a jump has just moved it, and the jump is clamped at the
        // ends, so the pointer need not be at its middle. With a 300 long thumb at the top of a
        // 604 high scroller, a press at 500 asks for top 350, gets 302, and the offset becomes
        // 198.
        dragOffset_ = event->position().y() - thumb().top();
        dragging_ = true;
        flash();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!dragging_) return;
        setValueForThumbTop(event->position().y() - dragOffset_);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // Cleared before flash(), so the hide scheduled there finds no drag in progress and can
        // take effect.
        dragging_ = false;
        flash();
    }

private:
    bool hasRange() const { return area_->verticalScrollBar()->maximum() > area_->verticalScrollBar()->minimum(); }

    // Length is the visible share of the whole content, position the scrolled share of the free
    // track. With height 604, page step 604 and range 0 to 604, the track is 600 and the total
    // 1208, so the thumb is 300 long; at value 302 progress is 0.5 and its top is 2 + 150 = 152.
    // Very long content stops shrinking it at kMinimumThumb.
    QRectF thumb() const
    {
        const QScrollBar* bar = area_->verticalScrollBar();
        const double track = height() - 2.0 * kInset;
        const double total = bar->maximum() - bar->minimum() + bar->pageStep();
        const double length = std::max<double>(kMinimumThumb, track * bar->pageStep() / std::max(1.0, total));
        const double span = bar->maximum() - bar->minimum();
        const double progress = span > 0 ? (bar->value() - bar->minimum()) / span : 0;
        return QRectF(kWidth - kInset - kThumbWidth, kInset + (track - length) * progress, kThumbWidth, length);
    }

    // The inverse of thumb(): top 152 with 300 free gives progress 0.5 and value 302. Positions
    // beyond the track clamp to the ends, and a thumb that leaves no free track goes to the
    // minimum. Setting the value signals valueChanged when it differs, which repaints through
    // flash().
    void setValueForThumbTop(double top)
    {
        QScrollBar* bar = area_->verticalScrollBar();
        const double free = height() - 2.0 * kInset - thumb().height();
        const double progress = free > 0 ? std::clamp((top - kInset) / free, 0.0, 1.0) : 0;
        bar->setValue(bar->minimum() + static_cast<int>(std::lround(progress * (bar->maximum() - bar->minimum()))));
    }

    void flash()
    {
        if (!hasRange()) return;
        show();
        raise();
        update();
        hideTimer_ = scheduler_.schedule(kHideDelay, [this] {
            // A pointer held still during a drag sends no events, so the delay can run out
            // mid-drag; the scroller then stays, and the release schedules a new hide.
            if (!dragging_) hide();
        });
    }

    QScrollArea* area_;
    platform::Scheduler& scheduler_;
    platform::TimerHandle hideTimer_;
    bool dragging_ = false;
    double dragOffset_ = 0;
};

MenuBarDropdownView::MenuBarDropdownView(DropdownEnvironment& env, QWidget* parent) : QWidget(parent), env_(env)
{
    setObjectName(QStringLiteral("MenuBarDropdownView"));
    setFixedWidth(kWidth);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    material_ = new VisualEffectView(VisualEffectMaterial::menu, VisualEffectBlendingMode::behindWindow, this);
    material_->setCornerRadius(kCornerRadius);
    outer->addWidget(material_);
    auto* materialLayout = new QVBoxLayout(material_);
    materialLayout->setContentsMargins(0, 0, 0, 0);

    scroll_ = new QScrollArea(material_);
    scroll_->setObjectName(QStringLiteral("dropdownScrollArea"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The content's size is set by measure(); a resizable widget would be stretched or squeezed to
    // the viewport by the scroll area instead.
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    materialLayout->addWidget(scroll_);

    content_ = new ScrollContent([this] { measure(); });
    content_->setObjectName(QStringLiteral("dropdownScrollContent"));
    content_->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(kContentPadding, kContentPadding, kContentPadding, kContentPadding);
    column_->setSpacing(0);

    // The sections ask for their widgets through this callback, so makeSection() can run long
    // after the constructor and must use only state that rederive() has already updated.
    sections_ = new ReorderableMenuBarSections(
        env_, [this](MenuBarSection section, QWidget* sectionParent) { return makeSection(section, sectionParent); },
        content_);
    sections_->setObjectName(QStringLiteral("dropdownSections"));
    column_->addWidget(sections_);

    column_->addSpacing(kRowsCardSpacing);
    Card::Style rowsStyle;
    rowsStyle.padding = QMargins(0, 0, 0, 0);
    rowsCard_ = new Card(rowsStyle, content_);
    rowsCard_->setObjectName(QStringLiteral("menuRowsCard"));
    rowsCard_->contentLayout()->setSpacing(0);
    rowsCard_->contentLayout()->addWidget(new DropdownMenuRows(env_, rowsCard_));
    // The header is not here yet: rebuildHeader() inserts it at index 0, and the developer section
    // is appended below this card.
    column_->addWidget(rowsCard_);

    scroll_->setWidget(content_);
    overlayScroller_ = new OverlayScroller(scroll_, env_.scheduler);

    // Created idle; dropdownDidAppear() installs it.
    keyMonitor_ = new DropdownKeyMonitor(env_, this);

    // A closed panel is kept, but follows nothing and lays nothing out; it derives afresh when it shows.
    whileShown_ = new WhileShown(this, [this] { rederive(); });
    const auto rederiveNow = [this] { rederive(); };
    whileShown_->connect(&env_.battery, &BatteryService::changed, rederiveNow);
    whileShown_->connect(&env_.energy, &EnergySamplerService::isAvailableChanged, rederiveNow);
    whileShown_->connect(&env_.bluetooth, &BluetoothDeviceService::devicesChanged, rederiveNow);
    whileShown_->connect(&env_.bluetooth, &BluetoothDeviceService::isEnabledChanged, rederiveNow);
    whileShown_->add([this] {
        return env_.defaults.observe(kDeveloperModeVisible.key(),
                                     [this](const QString&, const platform::Value&) { rederive(); });
    });

    // Gives sizeHint() a height before anything has been measured; rederive() then replaces it if
    // the first measurement leads to another one.
    targetHeight_ = dropdown::targetHeight(measuredContentHeight_, mainVisibleFrameHeight(env_));
    rederive();
}

MenuBarDropdownView::~MenuBarDropdownView()
{
    // The monitor must not outlive the panel's opening, nor answer keys while the children go.
    keyMonitor_->remove();
}

QString MenuBarDropdownView::appVersion() const
{
    return appVersionText(env_.actions.shortVersion ? env_.actions.shortVersion() : std::nullopt);
}

QWidget* MenuBarDropdownView::developerSection() const
{
    // isHidden() reflects the section's own explicit hiding, so a section that is switched on is
    // returned even while the panel itself is not on screen.
    return developer_ && !developer_->isHidden() ? developer_.data() : nullptr;
}

bool MenuBarDropdownView::isKeyMonitorInstalled() const
{
    return keyMonitor_->isInstalled();
}

// The single path for every change, whichever source signalled it. Order matters: the flags are
// set first because the header and makeSection() read them, and the width and height come last
// because they depend on what the column then holds.
void MenuBarDropdownView::rederive()
{
    const BatteryService& battery = env_.battery;
    // The simulation flag wins over detection, so a Mac with a battery takes the no-battery layout
    // while it is set.
    hasBattery_ = !battery.simulateNoBattery() && battery.detectedHasBattery();
    devicesFirst_ = dropdown::devicesFirst(hasBattery_);
    visible_ = dropdown::visibleSections(hasBattery_, env_.energy.isAvailable(), env_.bluetooth.isEnabled(),
                                         env_.bluetooth.devices().empty());

    rebuildHeader();
    sections_->setSections(visible_, devicesFirst_);
    // A devices section that already exists got its flag when it was built, so a change is passed
    // on here. The cast yields null when the section is absent.
    if (auto* devices =
            qobject_cast<ConnectedDevicesSection*>(sections_->sectionWidget(MenuBarSection::connectedDevices))) {
        devices->setAutoExpandOnDesktop(devicesFirst_);
    }
    updateDeveloperSection();
    applyContentWidth();
    // Needed even when the content is unchanged, because the screen's visible height may differ
    // since the last pass.
    updateTargetHeight();
}

void MenuBarDropdownView::rebuildHeader()
{
    // Keeps the existing header, with its own state, unless battery presence has flipped.
    if (headerHasBattery_ == hasBattery_) return;
    headerHasBattery_ = hasBattery_;
    if (header_) {
        // Out of the tree at once; deleted later, since a signal of the battery service may be on its way to it.
        column_->removeWidget(header_);
        header_->hide();
        header_->setParent(nullptr);
        header_->deleteLater();
    }
    if (hasBattery_) {
        header_ = new MenuBarBatteryStatusHeaderView(env_, content_);
    } else {
        header_ = new NoBatteryHeaderView(env_.defaults, content_);
    }
    header_->setObjectName(QStringLiteral("dropdownHeader"));
    column_->insertWidget(0, header_);
}

void MenuBarDropdownView::updateDeveloperSection()
{
    // Without the developer tools built in there is nothing to show, whatever the flag says.
    const bool wanted = env_.developerSection && kDeveloperModeVisible.readFrom(env_.defaults);
    if (wanted && !developer_) {
        // Built on first use and kept, so its test settings live as long as the dropdown's view.
        developer_ = env_.developerSection(content_);
        // A factory may decline by returning null; nothing is kept then, and the next rederive()
        // asks again.
        if (!developer_) return;
        developer_->setObjectName(QStringLiteral("developerSection"));
        column_->addWidget(developer_);
    }
    // Switching the flag off only hides the section.
    if (developer_) developer_->setVisible(wanted);
}

void MenuBarDropdownView::applyContentWidth()
{
    const platform::ScrollerStyle style = preferredScrollerStyle(env_);
    const int width = static_cast<int>(contentWidth(style));
    // With the policy off, the area's own bar is invisible but still carries the range and value
    // that OverlayScroller reads and sets.
    scroll_->setVerticalScrollBarPolicy(style == platform::ScrollerStyle::overlay ? Qt::ScrollBarAlwaysOff
                                                                                  : Qt::ScrollBarAsNeeded);
    if (style == platform::ScrollerStyle::legacy) overlayScroller_->hide();
    // A new width can wrap text differently, so the height is measured right away. With an
    // unchanged width, changes inside the column arrive through ScrollContent.
    if (width != contentWidth_ || content_->width() != width) {
        contentWidth_ = width;
        measure();
    }
}

// Fixes the width first, then takes the height the column needs at that width. Resizing the
// content can cause another layout pass that leads back here; the comparisons below end that loop
// once the height settles.
void MenuBarDropdownView::measure()
{
    content_->setFixedWidth(contentWidth_);
    // A column never activated posts no layout requests when its children change (a panel not yet shown), so
    // activate it here: later changes then come back through ScrollContent.
    column_->activate();
    const int height =
        content_->hasHeightForWidth() ? content_->heightForWidth(contentWidth_) : content_->sizeHint().height();
    // An empty result keeps the last good height, so the panel does not collapse.
    if (height <= 0) return;
    if (content_->height() != height) content_->resize(contentWidth_, height);
    if (measuredContentHeight_ != height) {
        measuredContentHeight_ = height;
        updateTargetHeight();
    }
}

void MenuBarDropdownView::updateTargetHeight()
{
    const double height = dropdown::targetHeight(measuredContentHeight_, mainVisibleFrameHeight(env_));
    if (height == targetHeight_) return;
    // Stored before the signal, since a listener may ask for sizeHint(), which is computed from
    // it.
    targetHeight_ = height;
    updateGeometry();
    Q_EMIT targetHeightChanged(height);
}

QSize MenuBarDropdownView::sizeHint() const
{
    // Rounded up so a fractional height never cuts off the last row: 412.3 becomes 413.
    return QSize(kWidth, static_cast<int>(std::ceil(targetHeight_)));
}

QWidget* MenuBarDropdownView::makeSection(MenuBarSection section, QWidget* parent)
{
    switch (section) {
    case MenuBarSection::batteryInfo:
        return new BatterySpecsView(
            BatterySpecsView::Dependencies{env_.battery, env_.notifications, env_.defaults,
                                           [charging = &env_.charging] { return charging->isDischargingByUs(); },
                                           env_.peripherals, env_.chargerCheck, &env_.scheduler,
                                           // Read at the tap, so an environment whose actions change later holds.
                                           [env = &env_] {
                                               if (env->actions.closeKeyWindow) env->actions.closeKeyWindow();
                                           },
                                           [env = &env_] {
                                               if (env->actions.openSettingsWindow) env->actions.openSettingsWindow();
                                           }},
            parent);
    case MenuBarSection::energyApps: {
        auto* list = new MenuBarEnergyTopList(env_.energy, env_.defaults, env_.notifications, 3, parent);
        const DropdownActions& actions = env_.actions;
        list->setAppUsageOpening({actions.closeKeyWindow, actions.settingsWindowShown, actions.openSettingsWindow,
                                  [navigate = actions.navigateSettings] {
                                      // The navigation hook is copied when the list is built, so
                                      // one installed later is not seen by this list, unlike the
                                      // battery section's hooks, which are looked up at the tap.
                                      if (navigate) navigate(QStringLiteral("App Usage"));
                                  }});
        return list;
    }
    case MenuBarSection::connectedDevices: {
        return new ConnectedDevicesSection({env_.bluetooth, env_.defaults, env_.notifications, env_.scheduler,
                                            env_.actions.bluetoothAuthorization, env_.actions.openURL},
                                           devicesFirst_, parent);
    }
    }
    // Reached only by a value outside the cases above. Leaving out a default lets compilers warn
    // when a new section has no case.
    return nullptr;
}

void MenuBarDropdownView::dropdownDidAppear()
{
    env_.bluetooth.setMenuBarVisible(true);
    keyMonitor_->install();
}

void MenuBarDropdownView::dropdownDidDisappear()
{
    // Clears the flag only if it is still set, so a repeated call does not clear it twice. The key
    // monitor's remove() has no such guard and runs again in the destructor, so it must tolerate
    // being called when nothing is installed.
    if (env_.bluetooth.menuBarVisible()) env_.bluetooth.clearMenuBarVisible();
    keyMonitor_->remove();
}

} // namespace dropdown
