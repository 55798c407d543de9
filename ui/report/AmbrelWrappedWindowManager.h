#pragma once

#include "ui/report/WrappedDeckRules.h"
#include "ui/report/WrappedReport.h"

#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;
namespace energy {
class EnergyStore;
} // namespace energy
namespace foundation {
class LocalizationManager;
class LogManager;
} // namespace foundation
namespace platform {
class BackgroundWork;
class Scheduler;
class UserDefaults;
class Workspace;
} // namespace platform

namespace report {

class AmbrelWrappedView;

// The owner of the one report window: 820 × 600, titled and closable only, its title bar transparent and its title
// ("Ambrel Wrapped") kept for the window lists. show() puts a new deck for the report in it, under the in-app
// language read at that moment: the kept window when there is one (closed with its title-bar button or not, at its
// place, the deck back on its first card), else a new one centred on the screen. The deck's close and Done dismiss
// it: the window goes and the next show() makes a new one. Nothing observes the title-bar close button.
//
// The developer tools open it through showSample() and showCurrentYear(); nothing else does. The report is never
// stored: it lives in the deck while the window shows it. Main thread.
class AmbrelWrappedWindowManager final : public QObject {
    Q_OBJECT

public:
    struct Services {
        platform::UserDefaults* defaults = nullptr;                    // the share opt-in
        const foundation::LocalizationManager* localization = nullptr; // the in-app language; null: the system locale
        platform::Workspace* workspace = nullptr;                      // the apps' icons; null: fallback tiles
        platform::BackgroundWork* background = nullptr;                // where the icons are looked up
        energy::EnergyStore* store = nullptr;                          // showCurrentYear's history
        platform::Scheduler* scheduler = nullptr;                      // its clock and its delivery
        foundation::LogManager* log = nullptr;
    };

    explicit AmbrelWrappedWindowManager(Services services, QObject* parent = nullptr);
    ~AmbrelWrappedWindowManager() override;

    void show(const WrappedReport& report);
    // The developer tools' two entries: the fixed sample report, and the report of the current calendar year built
    // from the energy history and the battery's readings (off the main thread; shown once it has arrived), the year
    // by the scheduler's clock. Without a store or log the second shows the report of no history; without a scheduler
    // it shows nothing.
    void showSample();
    void showCurrentYear(const WrappedReport::BatteryReadings& readings);
    // The deck's dismiss action: closes the window and forgets it.
    void dismiss();

    QWidget* window() const { return window_; }
    AmbrelWrappedView* deck() const { return deck_; }

Q_SIGNALS:
    // A deck was put on screen.
    void shown();

private:
    QLocale deckLocale() const;

    Services services_;
    WrappedCardStyles styles_;
    QPointer<QWidget> window_;
    QPointer<AmbrelWrappedView> deck_;
};

} // namespace report
