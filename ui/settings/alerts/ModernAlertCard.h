#pragma once

#include "battery/BatteryAlert.h"

#include <QtWidgets/QWidget>

#include "ui/settings/alerts/AlertCardRules.h"

#include <QtCore/QPointer>

#include <functional>

class QAbstractButton;
class QLabel;
namespace kit {
class FoldingBox;
class PushButton;
class SettingsSwitch;
} // namespace kit

namespace alertspage {

class AlertCardEditor;
class IntegratedPreviewPanel;
struct AlertsPageServices;

// One Mac battery alert on the Alerts page. Collapsed: the type symbol, the percentage pill (with the "Charge Limit"
// tag once the stored alert is linked), the summary line, the settings button and the delete button. Expanded, it adds
// the editor (percentage, colour, position, sound, glow, persistence), for a charged Mac alert the charge-limit
// section with its "Info" link, and the live preview; the editor folds open and closed over 0.25 s, fading and scaling
// from 98 % about its top edge.
//
// The card never changes the stored alert: edits go to its editing copy and reach the owner only through the
// callbacks ("Save", and the charge-limit switch, which hands unsaved edits over first). setAlert with a changed
// alert resets the copy and drops unsaved edits; collapsing keeps them.
class ModernAlertCard final : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(bool)> onExpand;
        std::function<void(const battery::BatteryAlert&)> onUpdate;
        std::function<void()> onDelete;
        std::function<void(bool)> onSetAsChargeLimit; // empty: no charge-limit section
    };

    ModernAlertCard(const battery::BatteryAlert& alert, bool isExpanded, bool isCharging, Callbacks callbacks,
                    const AlertsPageServices& services, QWidget* parent = nullptr);

    // The owner's redraw: a changed alert (compared whole) resets the editing copy.
    void setAlert(const battery::BatteryAlert& alert);
    void setExpanded(bool expanded);
    void setCharging(bool charging);

    const battery::BatteryAlert& alert() const { return state_.stored(); }
    const battery::BatteryAlert& editingAlert() const { return state_.copy(); }
    bool isExpanded() const { return isExpanded_; }
    bool hasUnsavedChanges() const { return state_.hasUnsavedChanges(); }
    bool isHovered() const { return isHovered_; } // the pointer is over the delete button

    // The editor's writes, as its controls make them: each sets the copy's field and marks it unsaved.
    void editPercentage(double value);
    void editColor(battery::AlertColor color);
    void editPosition(battery::AlertPosition position);
    void editSound(const QString& filename);
    void editShowGlow(bool on);
    void editKeepUntilDismissed(bool on);

    // The header's and the charge-limit section's actions.
    void save();
    void toggleExpanded();
    void requestDelete();
    void setChargeLimitLinked(bool linked);
    void openChargingSettings();

    // The parts, for the page and tests. Null while not shown.
    QString summaryLine() const;
    kit::PushButton* saveButton() const;
    QWidget* chargeLimitSection() const;
    IntegratedPreviewPanel* previewPanel() const;
    QWidget* editor() const;
    QAbstractButton* settingsButton() const;
    QAbstractButton* deleteButton() const;
    QLabel* percentPill() const { return pill_; }
    QWidget* chargeLimitTag() const { return tag_; }
    // The editor's controls; null while collapsed.
    AlertCardEditor* controls() const;
    kit::SettingsSwitch* chargeLimitSwitch() const;
    QLabel* chargeLimitExplanationLabel() const;
    QAbstractButton* infoButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <typename Edit> void edit(Edit&& change);
    void buildHeader();
    // Makes the editor section for the state as it is now, replacing one that is shown, without motion.
    void placeEditor();
    // Folds the editor section away.
    void removeEditor();
    void forgetEditorParts();
    QWidget* buildChargeLimitSection(QWidget* parent);
    // Brings every part in line with the stored alert, the copy and the flags.
    void refresh();

    AlertEditingState state_;
    bool isExpanded_;
    bool isCharging_;
    bool isHovered_ = false;
    Callbacks callbacks_;
    const AlertsPageServices& services_;

    QWidget* header_ = nullptr;
    QWidget* typeSymbol_ = nullptr;
    QLabel* pill_ = nullptr;
    QWidget* tag_ = nullptr;
    QLabel* summary_ = nullptr;
    kit::PushButton* save_ = nullptr;
    QAbstractButton* settings_ = nullptr;
    QAbstractButton* delete_ = nullptr;
    // The editor section and its parts, rebuilt on each expansion and null from the moment the card collapses; the
    // fold holds the section until it has folded away.
    kit::FoldingBox* editorFold_ = nullptr;
    QPointer<QWidget> editorSection_;
    QPointer<AlertCardEditor> controls_;
    QPointer<QWidget> chargeLimit_;
    QPointer<kit::SettingsSwitch> chargeLimitSwitch_;
    QPointer<QLabel> explanation_;
    QPointer<QAbstractButton> info_;
    QPointer<IntegratedPreviewPanel> preview_;
};

} // namespace alertspage
