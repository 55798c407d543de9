#pragma once

#include "platform/Scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class BatteryService;
class LogManager;
class LowPowerModeController;
class MenuBarExtra;
class OnboardingManager;

// A review affordance: once the menu bar has been drawn with the application's icon it saves a grab of
// the bar as "menubar.png", completes a first-run onboarding if one is showing (saving
// "onboarding.png"), opens the panel with a click on the item and saves "panel.png", then reports that
// it is done. Given the Low Power Mode controller, it then switches Low Power Mode on the way a Mac without
// the helper does (the password path) and saves the helper offer that follows as "lowpower-offer.png", and,
// after its install button, "lowpower-installing.png". Main thread only; every reference must outlive it.
class ReviewShots final : public QObject {
    Q_OBJECT
public:
    static constexpr platform::Duration kPollInterval{100};
    static constexpr platform::Duration kTimeout{20000};

    // menuBar: the window that draws the bar, or null when the desktop draws it (a tray).
    struct LowPower {
        LowPowerModeController* controller = nullptr;
        BatteryService* battery = nullptr;
    };

    ReviewShots(QString folder, QWidget* menuBar, MenuBarExtra& extra, OnboardingManager& onboarding,
                platform::Scheduler& scheduler, LogManager& log, LowPower lowPower, QObject* parent = nullptr);

    void start();

Q_SIGNALS:
    // Every shot was saved (ok), or the review gave up with the reason logged.
    void finished(bool ok);

private:
    enum class Stage {
        waitingForIcon,
        menuBarShot,
        onboarding,
        openPanel,
        panelShot,
        lowPowerSwitch,
        lowPowerOfferShot,
        lowPowerInstallingShot,
        done
    };

    void tick();
    bool save(QWidget* widget, const QString& name);
    // The open offer window, or null.
    static QWidget* lowPowerOfferWindow();
    void finish(bool ok, const QString& reason = {});

    QString folder_;
    QPointer<QWidget> menuBar_;
    MenuBarExtra& extra_;
    OnboardingManager& onboarding_;
    platform::Scheduler& scheduler_;
    LogManager& log_;
    LowPower lowPower_;
    platform::TimerHandle poll_;
    Stage stage_ = Stage::waitingForIcon;
    platform::Duration startedAt_{0};
    int settleTicks_ = 0;
};
