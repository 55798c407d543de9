#pragma once

#include "platform/BuildInfo.h"
#include "platform/UserDefaults.h"
#include "ui/devices/IOSDevicePageRules.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace devices {
class IOSDeviceService;
} // namespace devices
class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace platform {
class Scheduler;
}

namespace devicesui {

namespace detail {
class CopyButton;
struct SectionActions;
} // namespace detail

// The settings window's "iPhone & iPad" page: a header row (subtitle, a device picker when two or more devices are
// listed, a refresh button disabled while a refresh runs) over the body. The body is the Intel-unsupported notice
// (IOSIntelNoticeView) over a blurred, fixed sample of the page in the x86-64 variant or while "debugForceIntelIOSView"
// is on, else the live page of the selected device: message cards, the device card, statistics cards, capacity,
// lifetime and details sections with copyable rows, and a copy-report button.
//
// The page shows what the iOS device service publishes and re-renders on its changed(); it starts and stops no
// polling (the service polls for the life of the process) and its only timed work is the 1.2 s copy feedback, on
// the scheduler. The selection, expanded explanations and copy feedback belong to the page and start fresh with
// it. Main thread only; the service, the scheduler and the defaults must outlive the page.
class IOSDeviceView final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal pulse READ pulse WRITE setPulse)
public:
    struct Environment {
        platform::Scheduler& scheduler;
        // The standard domain: "debugForceIntelIOSView" and the support address.
        platform::UserDefaults& defaults;
        // Opens the contact mail link; empty opens nothing.
        std::function<void(const QUrl&)> openUrl;
        bool appleSiliconVariant = platform::build::kAppleSiliconVariant;
    };

    // The page over the service, as the settings window shows it.
    IOSDeviceView(devices::IOSDeviceService& service, Environment environment, QWidget* parent = nullptr);
    // The page over fixed data (previews, review shots); setState replaces it.
    IOSDeviceView(IOSDevicePageState state, Environment environment, QWidget* parent = nullptr);
    ~IOSDeviceView() override;

    const IOSDevicePageState& state() const { return state_; }
    void setState(IOSDevicePageState state);

    std::optional<devices::IOSDevice> selectedDevice() const
    {
        return selectedIOSDevice(state_.devices, selectedUDID_);
    }
    const std::optional<QString>& selectedUDID() const { return selectedUDID_; }
    void selectDevice(const QString& udid);
    bool showsIntelNotice() const;

    // Copies the value as plain text and shows the copy feedback on its rows for 1.2 s.
    void copyToPasteboard(const QString& value);
    const std::optional<QString>& copiedValue() const { return copyFeedback_.value(); }
    bool copiedReport() const { return copiedReport_; }
    const std::set<QString>& expandedInfo() const { return expandedInfo_; }

    qreal pulse() const { return pulse_; }
    void setPulse(qreal pulse);

Q_SIGNALS:
    // The refresh button was pressed (after asking the service, when there is one).
    void refreshRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    class DevicePicker;

    void build();
    void refresh();
    void render();
    void renderHeader();
    void rebuildBody();
    QWidget* liveBody();
    QWidget* messageCard(const IOSMessageCard& card);
    QWidget* deviceCard(const devices::IOSDevice& device);
    // How a section's info button and copy buttons reach the page's state.
    detail::SectionActions sectionActions(const IOSSectionFigure& section);
    QWidget* reportButton(const devices::IOSDevice& device);
    void toggleInfo(const QString& key, QWidget* explanation);
    void copyReport(const devices::IOSDevice& device);
    void updateCopyFeedback();

    devices::IOSDeviceService* service_ = nullptr;
    Environment env_;
    IOSDevicePageState state_;
    std::optional<QString> selectedUDID_;
    std::set<QString> expandedInfo_;
    IOSCopyFeedback copyFeedback_;
    bool copiedReport_ = false;
    platform::TimerHandle reportReset_;
    qreal pulse_ = 0;
    bool pulseStarted_ = false;
    platform::ObserverToken forceIntelObserver_;

    QLabel* subtitle_ = nullptr;
    DevicePicker* picker_ = nullptr;
    QAbstractButton* refreshButton_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QPointer<QWidget> body_;
    bool bodyShowsNotice_ = false;
    std::optional<IOSDevicePageState> renderedState_;
    std::optional<QString> renderedSelection_;
    std::vector<QPointer<detail::CopyButton>> copyButtons_;
    QPointer<QAbstractButton> reportButton_;
    std::vector<QPointer<QWidget>> pulsing_;
};

} // namespace devicesui
