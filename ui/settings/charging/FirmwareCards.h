#pragma once

#include "platform/SystemSettingsPanes.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SymbolName.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>

namespace platform {
class BackgroundWork;
class Workspace;
} // namespace platform

namespace chargingpage {

// The charging page's short notes on why features are missing or why the limit does not take effect, and the
// action that opens the Battery pane of System Settings. Each builder returns the note's content (its symbol and the
// column beside it, 8 pt apart); the page or the Charge Limit card pads and frames it. Texts are looked up when the
// note is built; the page rebuilds its notes on every change of the service.

inline constexpr const char* kBatterySettingsURL = platform::settingspanes::kBattery;

// Asks the workspace to open the Battery pane, from work (the system answers from another process); a refusal
// shows nothing.
void openBatterySettings(platform::Workspace& workspace, platform::BackgroundWork& work);

// A system symbol at its natural size in a tone of the current appearance, standing in a box one text line of
// `lineFont` high so that it lines up with the first line of the text beside it.
class NoteSymbol final : public QWidget {
    Q_OBJECT
public:
    NoteSymbol(kit::SymbolName name, double pointSize, kit::DynamicColor color, const QFont& lineFont,
               QWidget* parent = nullptr);
    const kit::SymbolName& name() const { return name_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kit::SymbolName name_;
    double pointSize_;
    kit::DynamicColor color_;
    int lineHeight_;
};

// A text of a note in a tone of the current appearance, which it follows when the window's appearance changes.
class NoteText final : public QLabel {
    Q_OBJECT
public:
    NoteText(const QString& text, const QFont& font, kit::DynamicColor color, bool wraps = true,
             QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyTone();
    kit::DynamicColor color_;
    bool applying_ = false;
};

// The symbol beside a leading-aligned column with 6 pt spacing: the shape of every note. Takes ownership of
// `column`.
QWidget* noteRow(NoteSymbol* symbol, QWidget* column, QWidget* parent = nullptr);

// "Open Battery Settings": 11 pt medium, small, bordered; `open` runs on each click.
kit::PushButton* openBatterySettingsButton(std::function<void()> open, QWidget* parent = nullptr);

// The hint that macOS's own controls are in the way: "pause.circle.fill" in orange, the text for `interference`
// and the button.
QWidget* macOSOverrideHint(bool interference, std::function<void()> openSettings, QWidget* parent = nullptr);

// "macOS manages charging on this Mac": the only content of the Charge Limit card on a Mac whose firmware leaves
// charge control to macOS.
QWidget* unsupportedFirmwareCard(std::function<void()> openSettings, QWidget* parent = nullptr);

enum class FirmwareNote { firmwareManaged, intel };
// The two texts of a firmware note, as a column.
QWidget* firmwareNoteTexts(FirmwareNote note, QWidget* parent = nullptr);
// "cpu" beside `content` (owned).
QWidget* firmwareNoteRow(QWidget* content, QWidget* parent = nullptr);
inline QWidget* firmwareNoteRow(FirmwareNote note, QWidget* parent = nullptr)
{
    return firmwareNoteRow(firmwareNoteTexts(note), parent);
}

} // namespace chargingpage
