#pragma once

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>

namespace platform {
class UserDefaults;
}

namespace devicesui {

// The "iPhone & iPad" page on an Intel Mac (or while "debugForceIntelIOSView" is on): the notice that the page cannot
// work here, with a contact link and the developer's signature, centred over a fixed sample of the page, blurred,
// desaturated and faded. The sample reads no device data and takes no clicks.
//
// Main thread only; the defaults (read for the support address as the notice is built) must outlive it.
class IOSIntelNoticeView final : public QWidget {
public:
    // openUrl opens the contact mail link; empty opens nothing.
    IOSIntelNoticeView(platform::UserDefaults& defaults, std::function<void(const QUrl&)> openUrl,
                       QWidget* parent = nullptr);

private:
    QWidget* makeSample();
    QWidget* makeNoticeCard(platform::UserDefaults& defaults);

    std::function<void(const QUrl&)> openUrl_;
};

} // namespace devicesui
