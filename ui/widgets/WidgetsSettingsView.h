#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "ui/widgets/WidgetsSettingsRules.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QLabel;
namespace settings {
class SettingsCardSection;
}
namespace kit {
class AnimatedValue;
class PushButton;
} // namespace kit

namespace platform {
class UserDefaults;
}

namespace widgetbridge {
class WidgetBridge;
} // namespace widgetbridge

namespace widgetpages {

class WidgetPreviewFrame;

// A capsule chip of the Widgets page: a type chip (symbol and title, outlined) or a size chip (a small label on a
// faint fill when selected). Its look eases over 0.12 s when the selection moves.
class WidgetsPageChip final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { type, size };

    WidgetsPageChip(Kind kind, const QString& title, kit::SymbolName symbol, QWidget* parent = nullptr);
    ~WidgetsPageChip() override;

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    Kind kind_;
    kit::SymbolName symbol_;
    bool selected_ = false;
    kit::AnimatedValue* selection_ = nullptr;
};

// The settings window's Widgets page: the three widgets with a live preview of the chosen one in each size the page
// offers, how to add widgets, what each lets the user change, and, in developer mode or while sample data is fed to
// the placed widgets, the button that opens the widget playground. It only reads: it writes no snapshot, asks for no
// reload and stores nothing. The preview follows every snapshot the bridge writes (its devices, else the sample)
// and stands for the current time, renewed each minute, so a live snapshot reads as old as it is. Main thread only;
// everything in Dependencies must outlive the page.
class WidgetsSettingsView final : public QWidget {
    Q_OBJECT

public:
    struct Dependencies {
        platform::UserDefaults& defaults; // the standard domain: developerModeVisible, widgetSampleScenarioOverride
        platform::Scheduler& scheduler;
        widgetbridge::WidgetBridge& bridge;
        // The Mac's major version (the previews' chrome).
        int operatingSystemMajor = 26;
        // Opens (or brings forward) the widget playground.
        std::function<void()> openPlayground;
    };

    explicit WidgetsSettingsView(Dependencies dependencies, QWidget* parent = nullptr);
    ~WidgetsSettingsView() override;

    WidgetType selectedType() const { return selectedType_; }
    // Selects the type and resets the preview size (medium for the Mac widget, small otherwise).
    void selectType(WidgetType type);
    widgetmodel::WidgetFamily previewFamily() const { return previewFamily_; }
    void choosePreviewFamily(widgetmodel::WidgetFamily family);

    const std::vector<WidgetsPageChip*>& typeChips() const { return typeChips_; }
    // The size chips of the selected type, empty when it offers one size.
    const std::vector<WidgetsPageChip*>& sizeChips() const { return sizeChips_; }
    WidgetPreviewFrame* preview() const { return preview_; }
    // The snapshot the preview shows now.
    widgetmodel::WidgetSnapshot previewSnapshot() const;
    QList<settings::SettingsCardSection*> cards() const { return cards_; }
    // The developer row, its warning and its button (hidden unless the row is shown).
    QWidget* developerRow() const { return developerRow_; }
    QWidget* sampleWarning() const { return sampleWarning_; }
    kit::PushButton* playgroundButton() const { return playgroundButton_; }
    QLabel* descriptionLabel() const { return description_; }
    // The texts of the option rows now shown.
    QStringList optionTexts() const;

private:
    QWidget* buildTypesCard();
    QWidget* buildStepsCard();
    QWidget* buildNotesCard();
    QWidget* buildDeveloperRow();
    void showSelection();
    void showPreview();
    void showDeveloperRow();

    Dependencies deps_;
    WidgetType selectedType_ = WidgetType::batteries;
    widgetmodel::WidgetFamily previewFamily_ = widgetmodel::WidgetFamily::systemSmall;
    QDateTime now_;
    std::vector<platform::ObserverToken> observers_;
    platform::TimerHandle minuteTimer_;

    std::vector<WidgetsPageChip*> typeChips_;
    std::vector<WidgetsPageChip*> sizeChips_;
    QWidget* sizeRow_ = nullptr;
    QWidget* previewHolder_ = nullptr;
    WidgetPreviewFrame* preview_ = nullptr;
    QLabel* description_ = nullptr;
    QWidget* optionsColumn_ = nullptr;
    QList<settings::SettingsCardSection*> cards_;
    QWidget* developerRow_ = nullptr;
    QWidget* sampleWarning_ = nullptr;
    kit::PushButton* playgroundButton_ = nullptr;
};

} // namespace widgetpages
