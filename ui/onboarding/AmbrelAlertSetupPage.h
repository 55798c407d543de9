#pragma once

#include "battery/BatteryAlert.h"
#include "ui/kit/Animation.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
class QVBoxLayout;
namespace battery {
class BatteryService;
} // namespace battery
namespace alertspage {
class IntegratedPreviewPanel;
struct AlertsPageServices;
} // namespace alertspage

namespace onboarding {

class OnboardingAlertEditor;

// The second onboarding page: a bell badge, "Setup Battery Alerts" and its line, then the prepared alerts as editor
// rows beside the selected alert's toast preview (a placeholder while none is selected). It edits the pager's
// temporary list in place, element by element, and adds or removes nothing. On appear it selects the first alert and
// fades in its header and main row over 0.6 s. Main thread only; `alerts` (the pager's), the battery and the services
// must outlive the page.
class AmbrelAlertSetupPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 320;

    AmbrelAlertSetupPage(std::vector<battery::BatteryAlert>& alerts, battery::BatteryService& battery,
                         const alertspage::AlertsPageServices& services, QWidget* parent = nullptr);
    ~AmbrelAlertSetupPage() override;

    const std::optional<QUuid>& selectedAlertId() const { return selectedAlertId_; }
    // The alert of the list whose id is selected, as it stands now; none without a match.
    std::optional<battery::BatteryAlert> selectedAlert() const;
    double contentOpacity() const { return contentOpacity_.value(); }
    // A click on the row of `id`.
    void select(const QUuid& id);
    // The appear action.
    void appear();
    // Builds the rows again after the list was replaced.
    void reloadRows();

    const std::vector<OnboardingAlertEditor*>& rows() const { return rows_; }
    // Null while the placeholder shows.
    alertspage::IntegratedPreviewPanel* preview() const { return preview_; }
    bool showsPlaceholder() const { return preview_ == nullptr; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    void showPreview();
    void applyOpacity(double opacity);
    void rowEdited(const battery::BatteryAlert& alert);

    std::vector<battery::BatteryAlert>& alerts_;
    battery::BatteryService& battery_;
    const alertspage::AlertsPageServices& services_;
    std::optional<QUuid> selectedAlertId_;
    kit::AnimatedValue contentOpacity_;
    bool appeared_ = false;
    QWidget* header_ = nullptr;
    QWidget* mainRow_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* previewHost_ = nullptr;
    std::vector<OnboardingAlertEditor*> rows_;
    alertspage::IntegratedPreviewPanel* preview_ = nullptr;
    QWidget* placeholder_ = nullptr;
};

} // namespace onboarding
