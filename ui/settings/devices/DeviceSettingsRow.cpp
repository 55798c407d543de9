/*
 * Draws one device line from two values the page hands in, the device and a set of flags, and
 * keeps two popovers in step with those flags. setDevice and setState compare first and go on to
 * refresh() when something changed; refresh() rewrites labels and button looks and ends in
 * followPopovers(), which closes or opens the popovers. Clicks and popover closings run the page's
 * callbacks and leave state_ alone, so their effect shows once the page calls setState again.
 */
#include "ui/settings/devices/DeviceSettingsRow.h"

#include "battery/AlertManager.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/overlays/DeviceToast.h"
#include "ui/settings/devices/DeviceAlertEditorCard.h"
#include "ui/settings/devices/DevicesSettingsRules.h"
#include "ui/settings/devices/DevicesSettingsWidgets.h"
#include "ui/settings/devices/MenuBarPinTipCard.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace overlays;
using namespace kit;
using namespace battery;
using namespace devices;

namespace devicespage {

namespace {

constexpr int kEditorWidth = 520;
constexpr int kEditorPadding = 18;
constexpr int kRowHeight = 52;

} // namespace

DeviceSettingsRow::DeviceSettingsRow(BluetoothDevice device, State state, AlertManager& alertManager,
                                     DeviceAlertServices services, Actions actions, QWidget* parent)
    : QWidget(parent), device_(std::move(device)), state_(state), alertManager_(alertManager),
      services_(std::move(services)), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("deviceSettingsRow"));
    auto* layout = new QHBoxLayout(this);
    // 52 pt a row, as the list's height counts them; the two text lines need 32 of it.
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(14);
    setFixedHeight(kRowHeight);

    // The glyph starts at the opacity of a shown device; the refresh() that ends this constructor
    // sets the one state_ asks for.
    icon_ = new SymbolGlyphView(resolveDeviceSymbol(deviceSymbolCandidates(device_)), 18, FontWeight::regular,
                                dynamicColor(SystemColor::label).opacity(0.85), QSizeF(28, 24), false, this);
    layout->addWidget(icon_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new TailTruncatedLabel(systemFont(13, FontWeight::medium), SystemColor::label, this);
    name_->setObjectName(QStringLiteral("deviceName"));
    detail_ = new TailTruncatedLabel(systemFont(11), SystemColor::secondaryLabel, this);
    detail_->setObjectName(QStringLiteral("deviceDetail"));
    texts->addWidget(name_);
    texts->addWidget(detail_);
    layout->addLayout(texts, 1);

    // The action is captured by value, so the click handler has its own copy, and an empty action
    // makes the click do nothing. The eye look is a placeholder for all three buttons until
    // refresh() gives each its own.
    const auto button = [this](const char* name, const std::function<void()>& action) {
        auto* made = new RoundSymbolButton(eyeButtonLook(false), 28, 13, FontWeight::medium, this);
        made->setObjectName(QString::fromLatin1(name));
        connect(made, &QAbstractButton::clicked, this, [action] {
            if (action) action();
        });
        return made;
    };
    bell_ = button("bellButton", actions_.toggleAlertEditor);
    pin_ = button("pinButton", actions_.togglePinned);
    eye_ = button("eyeButton", actions_.toggleHidden);
    layout->addWidget(bell_);
    layout->addWidget(pin_);
    layout->addWidget(eye_);

    // The alerts change the detail line; the page redraws the rest.
    connect(&alertManager_, &AlertManager::batteryAlertsChanged, this, [this] { refresh(); });
    // The row isn't visible yet, so a popover that state_ asks for isn't opened here; showEvent
    // does that.
    refresh();
}

DeviceSettingsRow::~DeviceSettingsRow()
{
    // A popover is a window of its own: it goes with its row, reporting nothing.
    for (AnchoredPopover* popover : {editorPopover_.data(), tipPopover_.data()})
        if (popover) {
            // Disconnecting has to come before close(), or the closed handler would run on a row
            // that is being destroyed and call the page back.
            popover->disconnect(this);
            popover->close();
        }
}

// Qt marks a widget visible before it sends this event, so followPopovers() now passes its
// isVisible() check and presents what the flags asked for while the row was hidden.
void DeviceSettingsRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followPopovers();
}

void DeviceSettingsRow::setDevice(const BluetoothDevice& device)
{
    if (device == device_) return;
    device_ = device;
    // refresh() reuses the symbol the glyph already holds, so the new device's symbol has to be
    // set here first.
    icon_->setSymbol(resolveDeviceSymbol(deviceSymbolCandidates(device_)),
                     dynamicColor(SystemColor::label).opacity(state_.isHidden ? 0.35 : 0.85));
    refresh();
}

void DeviceSettingsRow::setState(const State& state)
{
    if (state == state_) return;
    state_ = state;
    refresh();
}

QString DeviceSettingsRow::detailLine() const
{
    return deviceDetailLine(device_, state_.hasEnabledAlerts, alertManager_.batteryAlerts());
}

DeviceAlertEditorCard* DeviceSettingsRow::alertEditor() const
{
    // The editor lies inside a padded holder and is looked up among the content's children; the
    // pin tip is the popover's content itself, so a cast is enough there.
    return editorPopover_ ? editorPopover_->content()->findChild<DeviceAlertEditorCard*>() : nullptr;
}

MenuBarPinTipCard* DeviceSettingsRow::pinTip() const
{
    return tipPopover_ ? qobject_cast<MenuBarPinTipCard*>(tipPopover_->content()) : nullptr;
}

double DeviceSettingsRow::iconOpacity() const
{
    return state_.isHidden ? 0.35 : 0.85;
}

void DeviceSettingsRow::refresh()
{
    icon_->setSymbol(icon_->symbol(), dynamicColor(SystemColor::label).opacity(iconOpacity()));
    name_->setText(device_.name);
    name_->setToolTip(device_.name);
    setTextSystemColor(name_, state_.isHidden ? SystemColor::secondaryLabel : SystemColor::label);
    detail_->setText(detailLine());
    bell_->setLook(bellButtonLook(state_.isAlertEditorOpen, state_.hasEnabledAlerts));
    pin_->setLook(pinButtonLook(state_.isPinned));
    eye_->setLook(eyeButtonLook(state_.isHidden));
    followPopovers();
}

// Safe to repeat: a popover that is already open stays, and one is built only when its flag is
// set, none exists and the row is visible. The page has to clear its flag when a closing is
// reported, or the next refresh presents the popover again.
void DeviceSettingsRow::followPopovers()
{
    // Closed by the page: the popover goes without reporting a dismissal.
    const auto closeQuietly = [this](QPointer<AnchoredPopover>& popover) {
        if (!popover) return;
        // The member is emptied before close(), so a call that comes back here during the closing
        // finds nothing to close twice.
        AnchoredPopover* closing = popover;
        popover = nullptr;
        closing->disconnect(this);
        closing->close();
    };
    if (!state_.isAlertEditorOpen) closeQuietly(editorPopover_);
    if (!state_.isPinTipVisible) closeQuietly(tipPopover_);

    if (state_.isAlertEditorOpen && !editorPopover_ && isVisible()) {
        auto* holder = new QWidget;
        auto* padding = new QVBoxLayout(holder);
        padding->setContentsMargins(kEditorPadding, kEditorPadding, kEditorPadding, kEditorPadding);
        auto* editor = new DeviceAlertEditorCard(device_, alertManager_, services_, actions_.closeAlertEditor, holder);
        padding->addWidget(editor);
        // The padding counts in this width: 520 less 2 × 18 leaves 484 for the editor.
        holder->setFixedWidth(kEditorWidth);
        editorPopover_ = new AnchoredPopover(holder, bell_, AnchoredPopover::ArrowEdge::leading);
        editorPopover_->setSwallowsAnchorPress(true);
        connect(editor, &DeviceAlertEditorCard::contentChanged, editorPopover_.data(), [popover = editorPopover_] {
            if (!popover) return;
            popover->adjustSize();
            popover->place();
        });
        connect(editorPopover_.data(), &AnchoredPopover::closed, this, [this] {
            // Emptied before the page is told: its answer can be a setState that runs
            // followPopovers() again inside this very call.
            editorPopover_ = nullptr;
            if (actions_.closeAlertEditor) actions_.closeAlertEditor();
        });
        editorPopover_->present();
    }
    if (state_.isPinTipVisible && !tipPopover_ && isVisible()) {
        auto* tip = new MenuBarPinTipCard(device_.name, actions_.openMenuBarSettings, actions_.dismissPinTip);
        tipPopover_ = new AnchoredPopover(tip, pin_, AnchoredPopover::ArrowEdge::top);
        tipPopover_->setSwallowsAnchorPress(true);
        connect(tipPopover_.data(), &AnchoredPopover::closed, this, [this] {
            tipPopover_ = nullptr;
            if (actions_.dismissPinTip) actions_.dismissPinTip();
        });
        tipPopover_->present();
    }
}

} // namespace devicespage
