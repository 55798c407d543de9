#pragma once

#include "charging/ChargingTypes.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace charging {
class ChargingService;
} // namespace charging
class QLabel;
class QScrollArea;
namespace kit {
class ModernSlider;
class PopUpButton;
class SettingsSwitch;
} // namespace kit

namespace developer {

struct DeveloperEnvironment;
class DevLabel;

// The compact buttons of the charging debug panel: a symbol and a title centred in a tinted bordered bezel (a faint
// fill of the tint, the title in it) at the small size; wide ones fill the row, so two share it equally. A title
// too wide for its button wraps onto more lines, and the button grows to hold them.
class DebugPanelButton final : public QAbstractButton {
    Q_OBJECT

public:
    DebugPanelButton(const kit::SymbolName& symbol, const QString& title, kit::SystemColor tint, double verticalPadding,
                     QWidget* parent = nullptr);
    void setLook(const kit::SymbolName& symbol, const QString& title, kit::SystemColor tint);
    kit::SystemColor tint() const { return tint_; }
    const kit::SymbolName& symbol() const { return symbol_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double symbolSpace() const;
    // Where the title's lines lie at `width`, from the top left of their own block.
    QRectF titleBounds(int width) const;

    kit::SymbolName symbol_;
    kit::SystemColor tint_;
    double verticalPadding_;
};

// The charging card's panel of the developer section: the charge-limit notification previews, the note that these
// controls write no SMC key, the safety-states card (five emulation switches and the real latch's trip and clear
// buttons), the MagSafe LED key lab and the switch that shows the iPhone page as on an Intel Mac. Every action goes
// through the charging service (which alone talks to the helper); the emulation switches and the paused-flag flip
// change only what the interface shows. Its view state (the preview level, the chosen key and value) starts again
// whenever the panel is built. Main thread; the environment must outlive it.
class ChargingDebugTestSection final : public QWidget {
    Q_OBJECT

public:
    explicit ChargingDebugTestSection(DeveloperEnvironment& env, QWidget* parent = nullptr);
    ~ChargingDebugTestSection() override;

    // View state.
    double previewLimit() const { return previewLimit_; }
    void setPreviewLimit(double value);
    const QString& ledSelectedKey() const { return ledSelectedKey_; }
    void setLEDSelectedKey(const QString& key);
    double ledWriteValue() const { return ledWriteValue_; }
    void setLEDWriteValue(double value);

    // The actions, as their buttons run them.
    void previewNotification(charging::NotificationKind kind);
    void previewLegacyToast();
    void togglePausedByUs();
    void recheckHelper();
    void tripSafetyLatch(charging::DischargeSafetyReason reason);
    void writeSelectedLEDValue();

private:
    QWidget* makePreviewHeader();
    QWidget* makePreviewLimitRow();
    QWidget* makePreviewGrid();
    QWidget* makePausedSimulationRow();
    QWidget* makeSafetyStatesCard();
    QWidget* makeLEDKeyProbeCard();
    QWidget* makeIPhoneIntelPreviewRow();
    // Redraws everything that follows the service and the view state.
    void refresh();

    DeveloperEnvironment& env_;
    charging::ChargingService& service_;
    double previewLimit_;
    QString ledSelectedKey_;
    double ledWriteValue_ = 0;

    DevLabel* previewStatus_ = nullptr;
    QLabel* previewLimitLabel_ = nullptr;
    kit::ModernSlider* previewSlider_ = nullptr;
    std::vector<QAbstractButton*> tiles_;
    DebugPanelButton* pauseButton_ = nullptr;
    std::vector<kit::SettingsSwitch*> emulationSwitches_;
    DevLabel* ledStatus_ = nullptr;
    QLabel* ledInstruction_ = nullptr;
    QScrollArea* ledResultBox_ = nullptr;
    QLabel* ledResultText_ = nullptr;
    kit::PopUpButton* ledKeyPicker_ = nullptr;
    QLabel* ledValueReadout_ = nullptr;
    kit::ModernSlider* ledSlider_ = nullptr;
    DebugPanelButton* restoreButton_ = nullptr;
};

} // namespace developer
