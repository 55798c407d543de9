/*
 * Builds the Devices settings page once, as a column of cards, and from then on updates those same
 * widgets from the Bluetooth service, the alert manager and the pins manager. Their change signals
 * and the page's own actions lead to refresh(), which runs redraw() and, through it, syncRows() to
 * match one row to each device. Which device has its alert editor or pin tip open is held here as
 * an identifier, and rows receive it as flags. Row buttons come back as callbacks carrying a
 * device id, change the managers or those identifiers, and refresh again.
 */
#include "ui/settings/devices/DevicesSettingsView.h"

#include "battery/AlertManager.h"
#include "devices/BluetoothDeviceService.h"
#include "devices/MenuBarDevicePinsManager.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/LogEscaping.h"
#include "platform/Scheduler.h"
#include "ui/devices/MenuBarPinTipSettingKeys.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/ScrollArea.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/settings/SettingsCardSection.h"
#include "ui/settings/SettingsWindowView.h"
#include "ui/settings/devices/DevicesSettingsRules.h"
#include "ui/settings/devices/DevicesSettingsWidgets.h"
#include "ui/settings/devices/FAQRow.h"
#include "ui/settings/devices/InlineMarkdown.h"

#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace settings;
using namespace kit;
using namespace foundation;
using namespace battery;
using namespace devices;

namespace devicespage {

namespace {

// The notes footer's badge: the line's symbol in its colour's gradient on a faint rounded tile of the colour.
class NoteBadge final : public QWidget {
public:
    // The colour is kept as a system colour name and not as a resolved value, so that paintEvent
    // can pick the shade for the scheme in force.
    NoteBadge(SymbolName symbol, SystemColor color, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), color_(color)
    {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = systemColor(color_, colorSchemeOf(this));
        // The outline is 0.5 wide and centred on the path, so 0.25 falls outside it. Insetting the
        // 22 by 22 tile by 0.25 on each side keeps the whole stroke inside the widget.
        const QPainterPath tile = continuousRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 6);
        painter.fillPath(tile, withOpacity(colour, 0.12));
        painter.setPen(QPen(withOpacity(colour, 0.18), 0.5));
        painter.drawPath(tile);
        SymbolProvider::shared().paintGradient(painter, QRectF(rect()), symbol_,
                                               SymbolStyle{12, FontWeight::semibold, colour});
    }

private:
    SymbolName symbol_;
    SystemColor color_;
};

// Adding the content to the holder's layout makes the holder its parent, so the content then lives
// and dies with the holder.
QWidget* padded(QWidget* content, QMargins margins, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(content);
    return holder;
}

// A null parent is allowed, for content that is handed to a card afterwards. columnLayout() gives
// back the layout installed here, which spares callers a second variable.
QWidget* column(QWidget* parent, int spacing, QMargins margins = {})
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return holder;
}

QVBoxLayout* columnLayout(QWidget* holder)
{
    // The cast isn't checked at run time, so this is valid only for a holder whose layout is a
    // QVBoxLayout, as column() makes it.
    return static_cast<QVBoxLayout*>(holder->layout());
}

} // namespace

// Carries a subject and two bodies: the first says the log is attached, the second asks the user
// to attach the log file opened in Finder. The code that composes the mail has to pick the body
// that fits what it managed to do.
DevicesSupportMail devicesSupportMail()
{
    // Fixed English texts, as support reads them; not looked up in the tables.
    return DevicesSupportMail{
        QStringLiteral("Ambrel - Connected Devices Issue"),
        QStringLiteral("Hi Ambrel team,\n\nI'm having trouble with a connected Bluetooth device:\n\n(describe what's "
                       "happening — which device, what it's doing vs. what you'd expect)\n\n\n---\nDiagnostics log "
                       "file is attached.\n---"),
        QStringLiteral("Hi Ambrel team,\n\nI'm having trouble with a connected Bluetooth device:\n\n(describe what's "
                       "happening)\n\n---\nPlease attach the log file that was opened in Finder.\n---")};
}

// hasSeenTip_ is built from deps_.defaults, and members are initialized in the order of their
// declaration, so deps_ has to stay declared before it.
DevicesSettingsView::DevicesSettingsView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies)), hasSeenTip_(deps_.defaults, devicesui::kHasSeenMenuBarPinTip)
{
    setObjectName(QStringLiteral("devicesSettingsView"));
    // Without a callback the state counts as notDetermined, which leaves the permission card
    // hidden.
    authorization_ =
        deps_.bluetoothAuthorization ? deps_.bluetoothAuthorization() : BluetoothAuthorization::notDetermined;

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(16);
    // Keeps the content at the top when the window is taller than the page, instead of spreading
    // the cards apart.
    page->setAlignment(Qt::AlignTop);
    QLabel* intro = wrappingLabel(
        localized(QStringLiteral("Monitor battery levels of your AirPods, Beats, Magic Mouse, Keyboard, Trackpad, and "
                                 "other paired Bluetooth devices."),
                  "Devices settings page introduction"),
        textStyleFont(TextStyle::subheadline), SystemColor::secondaryLabel, 1.0, this);
    intro->setObjectName(QStringLiteral("devicesIntroduction"));
    page->addWidget(padded(intro, QMargins(30, 0, 30, 0), this));

    QWidget* cards = column(this, 24, QMargins(30, 0, 30, 30));
    QVBoxLayout* stack = columnLayout(cards);
    // The build functions fill the member pointers that redraw() writes to without a null check,
    // so every card has to exist before the refresh() below. The calls also set the order of the
    // cards on the page.
    stack->addWidget(buildMonitoringCard());
    stack->addWidget(buildWatchCard());
    stack->addWidget(buildPermissionCard());
    stack->addWidget(buildDevicesCard());
    stack->addWidget(buildNotes());
    stack->addWidget(buildTroubleshootingCard());
    page->addWidget(cards);

    BluetoothDeviceService& service = deps_.bluetoothService;
    // This local name hides the redraw() method: the signals go through refresh(), which guards
    // against nested calls.
    const auto redraw = [this] { refresh(); };
    // The connections are kept so that the destructor can cut them by hand.
    connections_.push_back(connect(&service, &BluetoothDeviceService::devicesChanged, this, redraw));
    connections_.push_back(connect(&service, &BluetoothDeviceService::isEnabledChanged, this, redraw));
    connections_.push_back(connect(&service, &BluetoothDeviceService::appleWatchRelayEnabledChanged, this, redraw));
    connections_.push_back(connect(&service, &BluetoothDeviceService::watchRelayStatusChanged, this, redraw));
    connections_.push_back(connect(&service, &BluetoothDeviceService::hiddenIDsChanged, this, redraw));
    connections_.push_back(connect(&deps_.alertManager, &AlertManager::changed, this, redraw));
    connections_.push_back(connect(&deps_.pinsManager, &MenuBarDevicePinsManager::pinsChanged, this, redraw));
    refresh();
    // Asked after the first redraw, so the page doesn't wait for the answer; a changed answer
    // causes a second redraw that shows or hides the watch card.
    askLockdownShim();
}

// Runs at construction and again on each show, so the stored answer follows a change made while
// the page was closed. With no callback, lockdownShimAvailable_ keeps its initial value.
void DevicesSettingsView::askLockdownShim()
{
    if (!deps_.askLockdownShim) return;
    deps_.askLockdownShim(this, [this](bool available) {
        // An unchanged answer stops here and saves a redraw on each show.
        if (available == lockdownShimAvailable_) return;
        lockdownShimAvailable_ = available;
        refresh();
    });
}

// Qt cuts an object's connections in the QObject destructor, after this class's members are gone.
// Cutting them here means a signal sent while the child widgets are being deleted can't start a
// redraw on destroyed members.
DevicesSettingsView::~DevicesSettingsView()
{
    for (const auto& connection : connections_)
        disconnect(connection);
}

bool DevicesSettingsView::hasSeenMenuBarPinTip() const
{
    return hasSeenTip_.get();
}

void DevicesSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window
    // returns. They are passed over here, so the permission and the shim are asked again only when
    // the application itself shows the page.
    if (event->spontaneous()) return;
    // A permission granted in System Settings takes the card away the next time the page shows.
    authorization_ =
        deps_.bluetoothAuthorization ? deps_.bluetoothAuthorization() : BluetoothAuthorization::notDetermined;
    refresh();
    askLockdownShim();
}

QWidget* DevicesSettingsView::buildMonitoringCard()
{
    monitoringSwitch_ = new SettingsSwitch(systemColor(SystemColor::blue, ColorScheme::light));
    monitoringSwitch_->setObjectName(QStringLiteral("monitoringSwitch"));
    monitoringSwitch_->setAccessibleName(localized(QStringLiteral("Show Connected Devices"), "Devices page switch"));
    // `clicked` comes from a user's click and not from setChecked, so a redraw that sets the
    // switch doesn't write the setting back. The service's own change signal then redraws the
    // page.
    connect(monitoringSwitch_, &QAbstractButton::clicked, this,
            [this](bool on) { deps_.bluetoothService.setIsEnabled(on); });
    auto* row = new ModernSettingsRow(ModernSettingsRow::Fields{
        "dot.radiowaves.left.and.right"_sym, systemColor(SystemColor::blue, ColorScheme::light),
        localized(QStringLiteral("Show Connected Devices"), "Devices page switch"),
        localized(QStringLiteral("Display battery levels for paired Bluetooth devices in the menu bar dropdown"),
                  "Devices page switch explanation"),
        std::nullopt, 16, monitoringSwitch_});
    monitoringCard_ = new SettingsCardSection(SettingsCardSection::Fields{
        localized(QStringLiteral("Bluetooth Devices"), "Devices page card title"), "switch.2"_sym,
        systemColor(SystemColor::blue, ColorScheme::light), std::nullopt, row, nullptr});
    monitoringCard_->setObjectName(QStringLiteral("monitoringCard"));
    return monitoringCard_;
}

// The card is built whatever the current settings are; redraw() decides whether it shows, and
// whether the status line within it does.
QWidget* DevicesSettingsView::buildWatchCard()
{
    relaySwitch_ = new SettingsSwitch(systemColor(SystemColor::blue, ColorScheme::light));
    relaySwitch_->setObjectName(QStringLiteral("watchRelaySwitch"));
    relaySwitch_->setAccessibleName(localized(QStringLiteral("Show Apple Watch"), "Devices page Apple Watch switch"));
    // Like the monitoring switch, this one writes to the service and leaves the status line to the
    // redraw that follows.
    connect(relaySwitch_, &QAbstractButton::clicked, this,
            [this](bool on) { deps_.bluetoothService.setIsAppleWatchRelayEnabled(on); });

    QWidget* content = column(nullptr, 0);
    columnLayout(content)->addWidget(new ModernSettingsRow(
        "applewatch"_sym, systemColor(SystemColor::blue, ColorScheme::light),
        localized(QStringLiteral("Show Apple Watch"), "Devices page Apple Watch switch"),
        localized(QStringLiteral("Reads your Watch's battery through your iPhone. Plug the iPhone in once and tap "
                                 "Trust: after that it works over Wi-Fi."),
                  "Devices page Apple Watch switch explanation"),
        relaySwitch_));
    columnLayout(content)->addWidget(settingsRowDivider());
    QWidget* texts = column(content, 8, QMargins(16, 12, 16, 12));
    // Starts empty because the sentence depends on the relay's status and the time; redraw() fills
    // it in.
    relayStatus_ = wrappingLabel(QString(), systemFont(12, FontWeight::medium), SystemColor::label, 0.85, texts);
    relayStatus_->setObjectName(QStringLiteral("watchRelayStatus"));
    columnLayout(texts)->addWidget(relayStatus_);
    columnLayout(texts)->addWidget(wrappingLabel(
        localized(QStringLiteral("When you plug your iPhone in, Ambrel switches on Wi-Fi sync for it, so you won't "
                                 "need the cable again. You can turn that off anytime in Finder."),
                  "Devices page Apple Watch explanation"),
        systemFont(12), SystemColor::secondaryLabel, 1.0, texts));
    columnLayout(texts)->addWidget(wrappingLabel(
        localized(QStringLiteral("The first time Ambrel reaches your iPhone over Wi-Fi, macOS asks whether Ambrel may "
                                 "find devices on your local network. Choose Allow. Without it, Ambrel only sees your "
                                 "Watch while the iPhone is plugged in."),
                  "Devices page Apple Watch explanation"),
        systemFont(12), SystemColor::secondaryLabel, 1.0, texts));
    columnLayout(content)->addWidget(texts);
    watchCard_ = new SettingsCardSection(SettingsCardSection::Fields{
        localized(QStringLiteral("Apple Watch"), "Devices page card title"), "applewatch"_sym,
        systemColor(SystemColor::blue, ColorScheme::light), std::nullopt, content, nullptr});
    watchCard_->setObjectName(QStringLiteral("watchCard"));
    return watchCard_;
}

// Built hidden or not alike: redraw() shows it when authorization_ is denied or restricted, and
// showEvent reads that value anew when the user returns to the page.
QWidget* DevicesSettingsView::buildPermissionCard()
{
    QWidget* content = column(nullptr, 12, QMargins(16, 14, 16, 14));
    columnLayout(content)->addWidget(wrappingLabel(
        localized(QStringLiteral("Ambrel needs Bluetooth permission to read battery levels from AirPods and other "
                                 "wireless devices."),
                  "Devices page permission card"),
        systemFont(12), SystemColor::secondaryLabel, 1.0, content));
    auto* open = new CapsuleButton(localized(QStringLiteral("Open System Settings"), "Devices page permission button"),
                                   CapsuleButton::Look{"gear"_sym, 11, 12, 14, 7, 6},
                                   colorFromHex(QStringLiteral("2DA55F")), content);
    open->setObjectName(QStringLiteral("openSystemSettingsButton"));
    // The click leads to the system's privacy pane through openURL; the answer isn't awaited,
    // since the state is read again on the next show.
    connect(open, &QAbstractButton::clicked, this, &DevicesSettingsView::openBluetoothSettings);
    columnLayout(content)->addWidget(open, 0, Qt::AlignLeft);
    permissionCard_ = new SettingsCardSection(SettingsCardSection::Fields{
        localized(QStringLiteral("Bluetooth Permission Required"), "Devices page card title"),
        "exclamationmark.triangle.fill"_sym, systemColor(SystemColor::orange, ColorScheme::light), std::nullopt,
        content, nullptr});
    permissionCard_->setObjectName(QStringLiteral("permissionCard"));
    return permissionCard_;
}

QWidget* DevicesSettingsView::buildDevicesCard()
{
    QWidget* content = column(nullptr, 0);
    // The empty-state column and the list below share the card's content, and syncRows() shows one
    // or the other depending on whether there are devices.
    emptyDevices_ = column(content, 8, QMargins(20, 24, 20, 24));
    emptyDevices_->setObjectName(QStringLiteral("noDevices"));
    columnLayout(emptyDevices_)
        ->addWidget(new SymbolGlyphView("magnifyingglass"_sym, 28, FontWeight::regular,
                                        dynamicColor(SystemColor::secondaryLabel).opacity(0.5), QSizeF(40, 36), false,
                                        emptyDevices_),
                    0, Qt::AlignHCenter);
    columnLayout(emptyDevices_)
        ->addWidget(systemColorLabel(localized(QStringLiteral("No devices detected yet"), "Devices page empty list"),
                                     systemFont(13, FontWeight::medium), SystemColor::secondaryLabel, emptyDevices_),
                    0, Qt::AlignHCenter);
    QLabel* hint = wrappingLabel(localized(QStringLiteral("Make sure your Bluetooth devices are paired and connected. "
                                                          "AirPods may need to be removed from their case."),
                                           "Devices page empty list"),
                                 systemFont(11), SystemColor::secondaryLabel, 0.8, emptyDevices_);
    hint->setAlignment(Qt::AlignHCenter);
    columnLayout(emptyDevices_)->addWidget(hint);
    columnLayout(content)->addWidget(emptyDevices_);

    // The scroll area gets its fixed height in syncRows(), as the height follows the number of
    // devices.
    list_ = new ScrollArea(Qt::Vertical, content);
    list_->setObjectName(QStringLiteral("detectedDevicesList"));
    auto* rows = new QWidget;
    listLayout_ = new QVBoxLayout(rows);
    // These 4 + 4 points are the 8 that detectedDevicesListHeight adds. Changing them here alone
    // would cut into the last row or leave a gap.
    listLayout_->setContentsMargins(0, 4, 0, 4);
    // Rows are 52 pt and the list min(n, 8) × 52 + 8, so the list scrolls only past eight rows.
    listLayout_->setSpacing(0);
    // Rows stay packed at the top if the holder is ever taller than they are.
    listLayout_->setAlignment(Qt::AlignTop);
    list_->setWidget(rows);
    // setWidget turns the background on; the rows lie on the card.
    rows->setAutoFillBackground(false);
    columnLayout(content)->addWidget(list_);
    columnLayout(content)->addSpacing(4);

    devicesCard_ = new SettingsCardSection(SettingsCardSection::Fields{
        localized(QStringLiteral("Detected Devices"), "Devices page card title"),
        "antenna.radiowaves.left.and.right"_sym, systemColor(SystemColor::gray, ColorScheme::light), std::nullopt,
        content, nullptr});
    devicesCard_->setObjectName(QStringLiteral("devicesCard"));
    return devicesCard_;
}

// Nothing in the footer changes later except through its link, so the lines are built once here
// from a small table and redraw() doesn't touch them.
QWidget* DevicesSettingsView::buildNotes()
{
    QWidget* notes = column(this, 14, QMargins(4, 8, 4, 0));
    notes->setObjectName(QStringLiteral("notesFooter"));
    struct Note {
        SymbolName symbol;
        SystemColor color;
        QString text;
    };
    // The lines appear in this order. The symbol is more than decoration for one of them, as the
    // loop below uses it to find the line that holds a link.
    const std::vector<Note> lines{
        {"bell.badge.fill"_sym, SystemColor::orange,
         localized(QStringLiteral("Tap the notification icon on any device to set battery alerts."),
                   "Devices page note")},
        {"pin.fill"_sym, SystemColor::cyan, pinNoteText()},
        {"eye.slash.fill"_sym, SystemColor::blue,
         localized(QStringLiteral("Tap the eye icon to hide a device from the dropdown."), "Devices page note")},
        {"arrow.up.arrow.down"_sym, SystemColor::secondaryLabel,
         localized(QStringLiteral("Devices are ranked by battery level, lowest first, so the one that needs charging "
                                  "is always at the top."),
                   "Devices page note")},
        {"iphone"_sym, SystemColor::cyan,
         localized(QStringLiteral("To see your iPhone or iPad battery, make sure it's Bluetooth-paired with this Mac "
                                  "via System Settings → Bluetooth."),
                   "Devices page note")},
        {"checkmark.seal.fill"_sym, SystemColor::green,
         localized(QStringLiteral("Most devices provide exact battery levels. For some devices, we use approximate "
                                  "values prefixed with a tilde (~)."),
                   "Devices page note")},
    };
    for (const Note& note : lines) {
        auto* line = new QWidget(notes);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(new NoteBadge(note.symbol, note.color, line), 0, Qt::AlignTop);
        auto* text = new QLabel(line);
        text->setFont(systemFont(12));
        text->setWordWrap(true);
        setTextSystemColor(text, SystemColor::secondaryLabel);
        // The line with the link is recognized by its symbol. Giving it another symbol without
        // changing this test would show the brackets as plain text and leave pinNote_ unset.
        if (note.symbol == "pin.fill"_sym) {
            // The one line with a link: read as inline markdown, its link underlined in the line's colour.
            text->setTextFormat(Qt::RichText);
            text->setText(inlinemarkdown::toRichText(inlinemarkdown::read(note.text),
                                                     systemColor(SystemColor::cyan, ColorScheme::light).name()));
            // With this off, QLabel emits linkActivated instead of opening the link itself, so the
            // click reaches handleLink.
            text->setOpenExternalLinks(false);
            // Links react to the mouse, and the text can't be selected.
            text->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
            connect(text, &QLabel::linkActivated, this, [this](const QString& link) { handleLink(QUrl(link)); });
            text->setObjectName(QStringLiteral("pinNote"));
            pinNote_ = text;
        } else {
            // Set explicitly because a QLabel otherwise guesses the format, and a text that looks
            // like markup would be rendered as such.
            text->setTextFormat(Qt::PlainText);
            text->setText(note.text);
        }
        // Level with the badge's middle.
        text->setContentsMargins(0, 3, 0, 0);
        layout->addWidget(text, 1);
        columnLayout(notes)->addWidget(line);
    }
    return notes;
}

// Lays out the question rows, then the support row, in one card. The questions and answers are
// localized as whole texts, with line breaks and bullets inside the strings, so a translation can
// change the number of paragraphs.
QWidget* DevicesSettingsView::buildTroubleshootingCard()
{
    QWidget* content = column(nullptr, 0);
    // Pairs of question and answer, shown in this order; adding a pair is enough to get a further
    // row with its divider and link handling.
    const std::vector<std::pair<QString, QString>> questions{
        {localized(QStringLiteral("My iPhone or iPad isn't showing up"), "Devices troubleshooting question"),
         localized(QStringLiteral("• The device must be Bluetooth-paired with this Mac (System Settings → "
                                  "Bluetooth).\n• Bluetooth must be switched on on the iPhone/iPad itself.\n• It must "
                                  "be within Bluetooth range (~10 m).\n• When freshly paired, reconnection can take up "
                                  "to a minute."),
                   "Devices troubleshooting answer")},
        {localized(QStringLiteral("Can I see my Apple Watch battery?"), "Devices troubleshooting question"),
         localized(
             QStringLiteral(
                 "Yes. Apple Watch pairs only with your iPhone and never talks to the Mac, so Ambrel asks the iPhone "
                 "for it.\n\n• Turn on Show Apple Watch at the top of this page.\n• Plug your iPhone in with a cable "
                 "once and tap Trust. Ambrel switches on Wi-Fi sync for it, so you won't need the cable again. You can "
                 "turn that off anytime in Finder.\n• If macOS asks whether Ambrel may find devices on your local "
                 "network, choose Allow: that's how Ambrel reaches your iPhone over Wi-Fi.\n• Your Watch then appears "
                 "with your other devices, ready for alerts, menu bar pins and widgets.\n\nReadings refresh every few "
                 "minutes, more often while your Watch is charging or running low, and whenever you open Ambrel. The "
                 "iPhone has to be reachable: plugged in, or on the same Wi-Fi network. Needs a Mac with Apple "
                 "silicon.\n\nThis is brand new, so if anything looks off, tell us via Contact Support below. Your "
                 "feedback shapes it."),
             "Devices troubleshooting answer")},
        {localized(QStringLiteral("My iPhone shows as disconnected"), "Devices troubleshooting question"),
         localized(
             QStringLiteral(
                 "The most common reason is that the iPhone isn't currently reachable over Bluetooth. Check that it's "
                 "nearby, within Bluetooth range (~10 m), and that Bluetooth is turned on on the phone itself.\n\n"
                 "There's also a secondary case: even when the iPhone is connected, iOS hides the battery level over "
                 "Bluetooth while the phone is screen-locked — it's a privacy feature. Unlocking it once is usually "
                 "enough to bring the reading back. You don't need to keep it unlocked afterwards; live updates "
                 "continue for as long as the connection stays active."),
             "Devices troubleshooting answer")},
        {localized(QStringLiteral("AirPods show approximate (~) battery values"), "Devices troubleshooting question"),
         localized(QStringLiteral("Some devices (AirPods over BLE Continuity, for example) only report battery in 10% "
                                  "increments — macOS itself displays these the same way. The ~ prefix tells you it's "
                                  "an approximation.\n\nPop your AirPods out of the case once to trigger a fresh "
                                  "per-percent reading. We prefer exact values from macOS's paired-device cache "
                                  "whenever they're available."),
                   "Devices troubleshooting answer")},
        {localized(QStringLiteral("A device disappears after my Mac wakes from sleep"),
                   "Devices troubleshooting question"),
         localized(QStringLiteral("Ambrel reconnects to known devices automatically after wake, but it can take a few "
                                  "seconds (CoreBluetooth re-establishes the connection). Disconnected devices show a "
                                  "dimmed row with a \"last seen X min ago\" label while we wait.\n\nIf a device "
                                  "hasn't returned after a minute, try toggling Bluetooth off and back on in System "
                                  "Settings → Bluetooth."),
                   "Devices troubleshooting answer")},
        {localized(QStringLiteral("My mouse and keyboard appear without Bluetooth permission"),
                   "Devices troubleshooting question"),
         localized(QStringLiteral("That's intentional. Apple peripherals (Magic Mouse, Keyboard, Trackpad) expose "
                                  "their battery through macOS's HID subsystem — the same path System Settings uses — "
                                  "which doesn't require Bluetooth permission.\n\nAirPods, iPhone, and other wireless "
                                  "devices do require Bluetooth permission, which is why you might see some devices "
                                  "but not others."),
                   "Devices troubleshooting answer")},
        {localized(QStringLiteral("A disconnected device vanished from the list"), "Devices troubleshooting question"),
         localized(QStringLiteral("When a device stays disconnected for more than an hour, we hide it from the menu "
                                  "bar to keep the list relevant. The cached battery reading is kept and the device "
                                  "will reappear automatically the next time it connects."),
                   "Devices troubleshooting answer")},
    };
    for (const auto& [question, answer] : questions) {
        auto* row = new FAQRow(question, answer, content);
        // Links in answers take the same path as the one in the pin note, so the application's own
        // scheme is handled in one place.
        connect(row, &FAQRow::linkActivated, this, [this](const QString& link) { handleLink(QUrl(link)); });
        faqRows_.push_back(row);
        columnLayout(content)->addWidget(row);
        // The last question gets a divider too, which separates it from the support row.
        columnLayout(content)->addWidget(settingsRowDivider(content));
    }

    auto* support = new QWidget(content);
    auto* supportRow = new QHBoxLayout(support);
    supportRow->setContentsMargins(16, 14, 16, 14);
    supportRow->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(systemColorLabel(localized(QStringLiteral("Still having trouble?"), "Devices page support row"),
                                      systemFont(13, FontWeight::medium), SystemColor::label, support));
    texts->addWidget(wrappingLabel(
        localized(QStringLiteral("Send us an email with diagnostics attached — we usually reply within a day."),
                  "Devices page support row"),
        systemFont(11), SystemColor::secondaryLabel, 1.0, support));
    // The stretch of 1 gives the texts the spare width and leaves the button at its own size on
    // the right.
    supportRow->addLayout(texts, 1);
    auto* contact = new CapsuleButton(localized(QStringLiteral("Contact Support"), "Devices page support button"),
                                      CapsuleButton::Look{"envelope.fill"_sym, 11, 12, 12, 6, 6},
                                      systemColor(SystemColor::blue, ColorScheme::light), support);
    contact->setObjectName(QStringLiteral("contactSupportButton"));
    connect(contact, &QAbstractButton::clicked, this, &DevicesSettingsView::contactSupport);
    supportRow->addWidget(contact, 0, Qt::AlignVCenter);
    columnLayout(content)->addWidget(support);

    troubleshootingCard_ = new SettingsCardSection(SettingsCardSection::Fields{
        localized(QStringLiteral("Troubleshooting"), "Devices page card title"), "questionmark.circle.fill"_sym,
        systemColor(SystemColor::blue, ColorScheme::light), std::nullopt, content, nullptr});
    troubleshootingCard_->setObjectName(QStringLiteral("troubleshootingCard"));
    return troubleshootingCard_;
}

// The result points at an element of the service's list, so it must not be kept across a call that
// may change that list. An id that has left the list gives null, which the row actions treat as
// nothing to do.
const BluetoothDevice* DevicesSettingsView::device(const QString& id) const
{
    for (const BluetoothDevice& device : deps_.bluetoothService.devices())
        if (device.id == id) return &device;
    return nullptr;
}

// Collects a row's flags from three managers and the page's two identifiers on each redraw, so
// nothing has to be kept in step by hand. The row compares the result with its last one and skips
// the work when they are equal.
DeviceSettingsRow::State DevicesSettingsView::rowState(const BluetoothDevice& device) const
{
    DeviceSettingsRow::State state;
    state.isHidden = BluetoothDeviceService::isHidden(device, deps_.bluetoothService.hiddenIDs());
    state.isPinned = deps_.pinsManager.isPinned(device);
    state.hasEnabledAlerts = hasEnabledDeviceAlerts(deps_.alertManager.batteryAlerts(), device);
    // An identifier that isn't set equals no device id. As one value serves the whole page,
    // opening the editor on one device closes it on the device that had it before.
    state.isAlertEditorOpen = expandedAlertDeviceID_ == device.id;
    state.isPinTipVisible = pinTipDeviceID_ == device.id;
    return state;
}

// The loop handles calls that arrive during a redraw. If a row's callback calls refresh() while
// rows are being updated, that call sets refreshAgain_ and returns at once; the outer call
// finishes its pass and makes another with the new state. Rows and the layout are thus never
// changed by a second pass nested in the first.
void DevicesSettingsView::refresh()
{
    // A row action inside a redraw (a popover closing as it is replaced) redraws once, afterwards.
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    do {
        // Cleared before redraw(), not after it, so that a request made during the pass isn't
        // lost.
        refreshAgain_ = false;
        redraw();
    } while (refreshAgain_);
    refreshing_ = false;
}

void DevicesSettingsView::redraw()
{
    BluetoothDeviceService& service = deps_.bluetoothService;
    const bool enabled = service.isEnabled();
    // Set silently, so that showing the stored value doesn't look like a change made by the user.
    monitoringSwitch_->setCheckedSilently(enabled);

    // The watch card needs both monitoring switched on and the shim available; the relay's own
    // switch lies inside the card and doesn't affect whether the card shows.
    watchCard_->setVisible(enabled && lockdownShimAvailable_);
    relaySwitch_->setCheckedSilently(service.isAppleWatchRelayEnabled());
    relayStatus_->setVisible(service.isAppleWatchRelayEnabled());
    relayStatus_->setText(watchRelayStatusLine());

    // A permission that hasn't been asked for yet doesn't show the card; only a refusal or a
    // restriction does.
    permissionCard_->setVisible(authorization_ == BluetoothAuthorization::denied ||
                                authorization_ == BluetoothAuthorization::restricted);
    devicesCard_->setVisible(enabled);
    // Runs with monitoring off as well, so the rows already match the service's list when the card
    // comes back.
    syncRows();
}

// Works in four steps: drop the rows of devices that are gone, create or update a row for each
// device, lay the rows out anew if the order differs, then set the height and the empty state.
// Rows are reused by id, so an open popover stays with its row while levels change.
void DevicesSettingsView::syncRows()
{
    const std::vector<BluetoothDevice>& devices = deps_.bluetoothService.devices();
    std::vector<QString> order;
    for (const BluetoothDevice& device : devices)
        order.push_back(device.id);
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end()) {
            // deleteLater takes effect back in the event loop, so the row is hidden and taken out
            // of the layout at once. Deleting it directly would be dangerous, as this can run
            // inside a click handler of that same row.
            it->second->hide();
            listLayout_->removeWidget(it->second);
            it->second->deleteLater();
            // Erasing invalidates the current iterator, so the loop goes on from the one that
            // erase returns.
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (const BluetoothDevice& device : devices) {
        // The callbacks capture this copy of the id and not the device, whose place in the list
        // may be gone by the time a button is clicked.
        const QString id = device.id;
        auto it = rows_.find(id);
        if (it == rows_.end()) {
            // Filled by position, so the order has to follow the members of
            // DeviceSettingsRow::Actions: pin, hide, toggle editor, close editor, dismiss tip,
            // open settings. They share one type, so a swapped pair would still compile.
            DeviceSettingsRow::Actions actions{
                [this, id] { togglePinned(id); },      [this, id] { toggleHidden(id); },
                [this, id] { toggleAlertEditor(id); }, [this] { closeAlertEditor(); },
                [this] { dismissPinTip(); },           [this] { openMenuBarSettings(); }};
            auto* row = new DeviceSettingsRow(device, rowState(device), deps_.alertManager, deps_.alertServices,
                                              std::move(actions), list_->widget());
            rows_[id] = row;
        } else {
            // The device goes first, so that the flags are applied to a row that already holds the
            // new name and symbol.
            it->second->setDevice(device);
            it->second->setState(rowState(device));
        }
    }
    // A new or removed device also makes the two orders differ, so new rows are placed and shown
    // by this block. When only levels changed, the layout is left alone.
    if (order != rowOrder_) {
        // All rows come out before any goes back in, since addWidget appends at the end. For a row
        // that was just created and isn't in the layout yet, the removal does nothing.
        for (const QString& id : order)
            listLayout_->removeWidget(rows_.at(id));
        for (const QString& id : order) {
            listLayout_->addWidget(rows_.at(id));
            // A child added to a parent that is already visible stays hidden until it is shown.
            // This also triggers the row's showEvent, where popovers that were asked for earlier
            // open.
            rows_.at(id)->show();
        }
        rowOrder_ = order;
    }
    emptyDevices_->setVisible(devices.empty());
    list_->setVisible(!devices.empty());
    // Set on each pass, as it depends on the count: two devices give 112, nine give the same 424
    // as eight.
    list_->setFixedHeight(detectedDevicesListHeight(static_cast<int>(devices.size())));
}

// Gives the rows in screen order, which the map's own order needn't match. Each id in rowOrder_
// has an entry in rows_ once syncRows() has finished, so at() finds it.
std::vector<DeviceSettingsRow*> DevicesSettingsView::rows() const
{
    std::vector<DeviceSettingsRow*> shown;
    for (const QString& id : rowOrder_)
        shown.push_back(rows_.at(id));
    return shown;
}

// Null for a device without a row, such as one that has left the service's list.
DeviceSettingsRow* DevicesSettingsView::row(const QString& deviceID) const
{
    const auto it = rows_.find(deviceID);
    return it == rows_.end() ? nullptr : it->second;
}

// Pins or unpins by asking the manager for the current state at the moment of the click, not the
// flag the row was last drawn with.
void DevicesSettingsView::togglePinned(const QString& deviceID)
{
    const BluetoothDevice* found = device(deviceID);
    if (!found) return;
    // A copy, because the pointer leads into the service's list and the device is still needed
    // after the calls to the pins manager, which signal changes to their listeners.
    const BluetoothDevice device = *found;
    if (deps_.pinsManager.isPinned(device)) {
        deps_.pinsManager.unpin(device);
        // The tip belongs to the device that was just pinned, so unpinning that device takes it
        // away; a tip at another device stays.
        if (pinTipDeviceID_ == device.id) pinTipDeviceID_.reset();
    } else {
        deps_.pinsManager.pin(device);
        // The tip comes with the first pin only. The flag is stored before the tip is shown, so
        // closing the page without dismissing it doesn't bring it back.
        if (!hasSeenTip_.get()) {
            hasSeenTip_.set(true);
            // An open alert editor makes way for the tip, so the two don't open side by side.
            expandedAlertDeviceID_.reset();
            pinTipDeviceID_ = device.id;
        }
    }
    // A pinsChanged signal sent during the calls above would redraw before pinTipDeviceID_ is set,
    // so this refresh is what shows the tip.
    refresh();
}

// Computes the new hidden list from the service's current one and writes it back as a single
// string. Identifiers that the list can't hold are logged, and the rest of the device's
// identifiers are still written.
void DevicesSettingsView::toggleHidden(const QString& deviceID)
{
    const BluetoothDevice* found = device(deviceID);
    if (!found) return;
    const HiddenIDsWrite write = toggledHiddenIDs(*found, deps_.bluetoothService.hiddenIDs());
    // The identifier is escaped before it goes into the log line.
    for (const QString& id : write.skipped)
        deps_.log.log(QStringLiteral("Devices page: not hiding or showing ") + platform::escapedForLog(id) +
                      QStringLiteral(": the hidden-device list cannot hold an id with a comma"));
    deps_.bluetoothService.setHiddenIDsRaw(write.raw);
    refresh();
}

// A second click on the same bell closes the editor; a click on another bell moves it there, as a
// single id is kept.
void DevicesSettingsView::toggleAlertEditor(const QString& deviceID)
{
    if (expandedAlertDeviceID_ == deviceID)
        expandedAlertDeviceID_.reset();
    else
        expandedAlertDeviceID_ = deviceID;
    refresh();
}

// Reached when the user closes the popover and handed to the editor card as its own close action.
// Clearing an id that is already empty is harmless.
void DevicesSettingsView::closeAlertEditor()
{
    expandedAlertDeviceID_.reset();
    refresh();
}

// Has to clear the id before refreshing: the row has already dropped its popover and would present
// a new one if the flag were still set.
void DevicesSettingsView::dismissPinTip()
{
    pinTipDeviceID_.reset();
    refresh();
}

// The tip is cleared and redrawn first, so its popover closes through the row's quiet path before
// the settings window moves to another page.
void DevicesSettingsView::openMenuBarSettings()
{
    pinTipDeviceID_.reset();
    refresh();
    SettingsWindowView::navigate(deps_.notifications, SettingsPage::menuBar);
}

bool DevicesSettingsView::handleLink(const QUrl& url)
{
    // Only our own scheme stays inside; its host and path are not read, and nothing of a link reaches a command.
    if (url.scheme() == QLatin1String("ambrel")) {
        SettingsWindowView::navigate(deps_.notifications, SettingsPage::menuBar);
        return true;
    }
    // An invalid link, or a page built without an openURL callback, makes the click do nothing.
    if (deps_.openURL && url.isValid()) deps_.openURL(url);
    return false;
}

void DevicesSettingsView::openBluetoothSettings()
{
    const QUrl url(QString::fromLatin1(kBluetoothPrivacyURL));
    if (!url.isValid() || !deps_.openURL) return;
    deps_.openURL(url);
}

// Hands over the fixed texts and leaves attaching the log and opening the mail to the callback;
// without one, the button does nothing.
void DevicesSettingsView::contactSupport()
{
    if (deps_.composeSupportMail) deps_.composeSupportMail(devicesSupportMail());
}

QString DevicesSettingsView::watchRelayStatusLine() const
{
    // The namespace has to be written out, or the name would find this method, which takes no
    // arguments. The time comes from the scheduler, not straight from the system clock, so the age
    // shown follows the scheduler's time.
    return devicespage::watchRelayStatusLine(deps_.bluetoothService.watchRelayStatus(), deps_.scheduler.now());
}

} // namespace devicespage
