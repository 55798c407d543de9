#pragma once

#include "platform/Scheduler.h"
#include "ui/widgets/WidgetPlaygroundRules.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
namespace foundation {
class LogManager;
} // namespace foundation
namespace kit {
class PopUpButton;
class PushButton;
} // namespace kit
namespace platform {
class FileRevealer;
class UserDefaults;
class WidgetCenter;
} // namespace platform
namespace widgetbridge {
class WidgetBridge;
} // namespace widgetbridge

namespace widgetpages {

class PlaygroundCheckbox;
class PlaygroundChoice;
class WidgetDesignGallery;

// The widget playground: the real widget views with chosen data and options, and the feed that puts sample data on
// the widgets really placed on the desktop, for screenshots. Left, the control sections ("Data", the custom device
// while it is the source, "All Batteries", "Mac Battery", "Device Battery", "Background (macOS 26)", "Rendering");
// right, the gallery under its "Show" switch and the diagnostics strip of what the bridge last did. Everything but
// the feed, the custom device and the background style lives only as long as the view. Fixed English texts.
// Main thread only; everything in Dependencies must outlive the view.
class WidgetPlaygroundView final : public QWidget {
    Q_OBJECT

public:
    struct Dependencies {
        platform::UserDefaults& defaults; // the standard domain: the feed and the custom device
        platform::UserDefaults*
            groupDefaults; // the app group's suite (widgetBackgroundStyle); null when it cannot be opened
        platform::Scheduler& scheduler;
        widgetbridge::WidgetBridge& bridge;
        platform::WidgetCenter& widgetCenter;
        platform::FileRevealer& revealer;
        // The app group's container folder, asked anew each time; none without the entitlement.
        std::function<std::optional<QString>()> containerFolder;
        // The Mac's major version (the previews' chrome).
        int operatingSystemMajor = 26;
    };

    static constexpr platform::Duration kTickInterval{5000};

    explicit WidgetPlaygroundView(Dependencies dependencies, QWidget* parent = nullptr);
    ~WidgetPlaygroundView() override;

    const PlaygroundState& state() const { return state_; }
    std::optional<widgetmodel::WidgetSnapshot> displayedSnapshot() const;
    // The width at which the controls at their starting width and the whole gallery of the current kind show side
    // by side, with nothing cut at the right edge; never below the window's minimum width.
    int fittingWidth() const;

    // What the controls do.
    void setFeedOn(bool on);
    void setSource(const PlaygroundSource& source);
    void setCustomSample(const widgetbridge::WidgetCustomSample& sample);
    void refreshPlacedWidgets();
    void recountWidgets();
    void setBackgroundStyle(const QString& value);
    void revealSnapshot();
    // The view-only options (style, selection, toggles, mode, appearance, kind).
    void change(const std::function<void(PlaygroundState&)>& edit);

    // The controls, for tests and review.
    PlaygroundCheckbox* feedCheckbox() const { return feed_; }
    kit::PopUpButton* sourcePicker() const { return sourcePicker_; }
    QWidget* feedWarning() const { return feedWarning_; }
    QWidget* customSection() const { return customSection_; }
    kit::PopUpButton* selectionPicker() const { return selectionPicker_; }
    kit::PopUpButton* devicePicker() const { return devicePicker_; }
    kit::PopUpButton* backgroundPicker() const { return backgroundPicker_; }
    PlaygroundChoice* modePicker() const { return modePicker_; }
    PlaygroundChoice* showPicker() const { return showPicker_; }
    WidgetDesignGallery* gallery() const { return gallery_; }
    kit::PushButton* revealButton() const { return reveal_; }
    kit::PushButton* recountButton() const { return recount_; }
    // The strip's rows as shown, column by column.
    std::vector<std::vector<DiagnosticsRow>> diagnostics() const;
    // The playground's own last failure (a background style it could not store); cleared by the next good one.
    const std::optional<QString>& ownError() const { return ownError_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildControls();
    QWidget* buildDataSection();
    QWidget* buildCustomSection();
    QWidget* buildAllBatteriesSection();
    QWidget* buildMacSection();
    QWidget* buildDeviceSection();
    QWidget* buildBackgroundSection();
    QWidget* buildRenderingSection();
    QWidget* buildPreviewPane();
    QWidget* buildDiagnostics();
    QWidget* section(const QString& title, QWidget* content);
    PlaygroundCheckbox* checkbox(const QString& title, std::function<bool(const PlaygroundState&)> get,
                                 std::function<void(PlaygroundState&, bool)> set);

    // Puts every control, the gallery and the strip on the state.
    void render();
    void renderDiagnostics();
    void onAppear();

    Dependencies deps_;
    PlaygroundState state_;
    PlaygroundFeed feeder_;
    std::optional<QString> ownError_;
    platform::TimerHandle tick_;
    bool appeared_ = false;
    bool rendering_ = false;
    std::vector<std::function<void()>> syncs_;

    PlaygroundCheckbox* feed_ = nullptr;
    kit::PopUpButton* sourcePicker_ = nullptr;
    QWidget* feedWarning_ = nullptr;
    QWidget* customSection_ = nullptr;
    kit::PopUpButton* presetPicker_ = nullptr;
    QLabel* percentLabel_ = nullptr;
    QWidget* percentSlider_ = nullptr;
    kit::PopUpButton* selectionPicker_ = nullptr;
    kit::PopUpButton* devicePicker_ = nullptr;
    kit::PopUpButton* backgroundPicker_ = nullptr;
    PlaygroundChoice* modePicker_ = nullptr;
    PlaygroundChoice* appearancePicker_ = nullptr;
    PlaygroundChoice* showPicker_ = nullptr;
    WidgetDesignGallery* gallery_ = nullptr;
    QVBoxLayout* diagnosticsColumns_[3] = {nullptr, nullptr, nullptr};
    kit::PushButton* reveal_ = nullptr;
    kit::PushButton* recount_ = nullptr;
    std::vector<std::vector<DiagnosticsRow>> shownDiagnostics_;
};

// Owns the one playground window: opens it (1240 × 860 pt, at least 900 × 600, titled "Widget Playground") or
// brings the open one forward, and forgets it when it closes, so the next open starts a new view. Main thread only.
class WidgetPlaygroundWindowManager final : public QObject {
    Q_OBJECT

public:
    // dependencies: what each new view gets; log may be null.
    WidgetPlaygroundWindowManager(std::function<WidgetPlaygroundView::Dependencies()> dependencies,
                                  foundation::LogManager* log, QObject* parent = nullptr);
    ~WidgetPlaygroundWindowManager() override;

    void open();
    QWidget* window() const { return window_.data(); }
    WidgetPlaygroundView* view() const;

private:
    std::function<WidgetPlaygroundView::Dependencies()> dependencies_;
    foundation::LogManager* log_;
    QPointer<QWidget> window_;
};

} // namespace widgetpages
