#pragma once

#include "battery/AlertSound.h"
#include "battery/CustomSoundManager.h"
#include "platform/Result.h"
#include "ui/kit/Animation.h"
#include "ui/kit/OpenPanel.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
namespace settings {
class SettingsCardSection;
}

namespace kit {
class HoverTracker;
} // namespace kit

namespace alertspage {

struct AlertsPageServices;

// What the import button asks the open panel for. Qt filters by file name, not by content type: the first filter
// takes the accepted types and other common audio files, the last takes any file, and the custom-sound manager's
// extension check decides.
kit::OpenPanelRequest customSoundImportRequest();

// One imported sound: its waveform tile, its name shown as data (never looked up), a play button and a delete
// button, on a faint plate that fades in over 0.1 s while the pointer is over the row. Deleting is whatever
// `onDelete` does.
class CustomSoundRow final : public QWidget {
    Q_OBJECT

public:
    CustomSoundRow(battery::AlertSound sound, std::function<void()> onDelete, const AlertsPageServices& services,
                   QWidget* parent = nullptr);

    const battery::AlertSound& sound() const { return sound_; }
    QLabel* nameLabel() const { return name_; }
    QAbstractButton* playButton() const { return play_; }
    QAbstractButton* deleteButton() const { return delete_; }
    bool isHovered() const;
    bool isDeleteHovered() const;
    // How far the row's hover plate has faded in: 0 at rest, 1 under the pointer.
    double hoverAmount() const { return hoverFade_.value(); }
    void play();
    void requestDelete();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    battery::AlertSound sound_;
    std::function<void()> onDelete_;
    const AlertsPageServices& services_;
    QLabel* name_ = nullptr;
    QAbstractButton* play_ = nullptr;
    QAbstractButton* delete_ = nullptr;
    kit::HoverTracker* hover_ = nullptr;
    kit::AnimatedValue hoverFade_{this};
};

// The "Custom Sounds" card of the Alerts page: the import row, and one row per imported sound. Imports go through the
// open panel and the custom-sound manager; a deletion first clears every reference to the sound (alerts and the
// power-source alert) and saves, then removes the file — and when the file cannot be removed, puts the references
// back, saves again and says so. After each successful import or deletion it reloads the registry and its list and
// calls `onSoundsChanged` (the page rebuilds the section then).
class CustomSoundsSection final : public QWidget {
    Q_OBJECT

public:
    CustomSoundsSection(const AlertsPageServices& services, std::function<void()> onSoundsChanged,
                        QWidget* parent = nullptr);

    const std::vector<battery::AlertSound>& customSounds() const { return customSounds_; }
    QList<CustomSoundRow*> rows() const;
    settings::SettingsCardSection* card() const { return card_; }
    QAbstractButton* importButton() const { return importButton_; }
    // The divider and the rows; null while there are no imported sounds.
    QWidget* list() const { return list_; }

    void presentImportPanel();
    // What the panel's completion does with a chosen file: imports it now, handles the result on a later pass.
    void importChosenFile(const QString& path);
    void handleImportResult(const platform::Result<battery::AlertSound, battery::SoundImportError>& result);
    void deleteCustomSound(const battery::AlertSound& sound);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reloadList();

    const AlertsPageServices& services_;
    std::function<void()> onSoundsChanged_;
    std::vector<battery::AlertSound> customSounds_;
    settings::SettingsCardSection* card_ = nullptr;
    QAbstractButton* importButton_ = nullptr;
    QWidget* list_ = nullptr;
    QList<CustomSoundRow*> rows_;
};

} // namespace alertspage
