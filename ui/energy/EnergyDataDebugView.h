#pragma once

#include "energy/EnergyDataActions.h"
#include "platform/FileRevealer.h"
#include "platform/SavePanel.h"
#include "platform/UserDefaults.h"
#include "ui/energy/EnergyDataPanelRules.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
namespace kit {
class PushButton;
} // namespace kit

namespace energyui {

// The energy data panel: what the local energy database holds (its file's size, the raw samples, the two kinds of
// daily rollup, the span of the samples), its export as a JSON file to a place the user picks, a wipe of every table
// behind a confirmation, and, in developer mode, the database file shown in Finder. 420 points wide and as high as
// its content; a window or sheet hosts it and takes it away when it calls onDismiss (the close button, Escape).
//
// The figures are read once when the panel is made and again after a wipe, through the engine's asynchronous calls:
// the main thread never waits on the store. A wipe reports success only when the store ran it whole and the figures
// read after it count no rows; otherwise it says so and shows the figures as they are. The export is written
// atomically off the main thread, so a failure leaves an existing file as it was; it goes on after the panel closes.
// Main thread only; the dependencies outlive the panel.
class EnergyDataDebugView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 420;

    struct Dependencies {
        energy::EnergyDataActions& actions;
        platform::SavePanel& savePanel;
        platform::FileRevealer& fileRevealer;
        platform::UserDefaults& defaults; // the standard domain, for developer mode
        std::function<QDate()> today;     // the export file's date; none: the actions' clock's day in zone
        QLocale locale = QLocale();
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    EnergyDataDebugView(Dependencies dependencies, std::function<void()> onDismiss, QWidget* parent = nullptr);

    const EnergyDataStats& stats() const { return stats_; }
    const std::optional<QString>& lastActionMessage() const { return lastActionMessage_; }
    bool isConfirmingWipe() const { return showWipeConfirm_; }
    bool isWiping() const { return wiping_; }

    // The user's actions, as the panel's buttons run them.
    void loadStats();
    void exportData();
    void requestWipe();
    void cancelWipe();
    void confirmWipe();
    void revealDatabaseInFinder();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeTitleRow();
    QWidget* makeFiguresCard();
    QWidget* makeActionsRow();
    QWidget* makeWipeConfirmation();
    void showStats();
    void setMessage(const QString& message);
    void followDeveloperMode();
    void escape();

    Dependencies deps_;
    std::function<void()> onDismiss_;
    EnergyDataStats stats_ = EnergyDataStats::empty();
    bool showWipeConfirm_ = false;
    bool wiping_ = false;
    std::optional<QString> lastActionMessage_;
    // Each read of the figures, and each wipe, takes the next number; an answer of an older one is dropped.
    int figuresGeneration_ = 0;

    QLabel* sizeValue_ = nullptr;
    QLabel* samplesValue_ = nullptr;
    QLabel* appRollupsValue_ = nullptr;
    QLabel* batteryRollupsValue_ = nullptr;
    QLabel* dateRangeValue_ = nullptr;
    kit::PushButton* revealButton_ = nullptr;
    kit::PushButton* wipeButton_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QWidget* wipeConfirmation_ = nullptr;
    platform::ObserverToken developerModeObserver_;
};

} // namespace energyui
