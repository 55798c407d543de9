#pragma once

#include "battery/AlertSound.h"
#include "ui/kit/PopUpMenu.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace battery {
class SoundPlayer;
class SoundRegistry;
} // namespace battery

namespace alertspage {

// The picker's label: `name` whole up to 12 characters as the user sees them (grapheme clusters), else its first 12
// followed by "...".
QString soundPickerLabel(const QString& name);
// The sound the closed picker shows for a bound file name: the registry's sound of that name, else "No Sound".
battery::AlertSound soundPickerCurrentSound(const battery::SoundRegistry& registry, const QString& selectedFilename);

// One section of the picker's menu: a category with sounds, in category order; categories without sounds are left
// out. `checked` marks every entry whose file name equals the bound one exactly.
struct SoundPickerSection {
    battery::SoundCategory category;
    QString heading; // the category's display name
    struct Entry {
        battery::AlertSound sound;
        bool checked = false;
    };
    std::vector<Entry> entries;
};
std::vector<SoundPickerSection> soundPickerSections(const battery::SoundRegistry& registry,
                                                    const QString& selectedFilename);

// The compact pop-up with which an alert's sound is chosen: the current sound's name beside an up-down chevron; its
// menu (the kit's pop-up menu, opened over the control), built afresh each time it opens, lists the registry's sounds
// by category with a check mark at the bound one. Choosing an entry writes its file name through `binding.set`, then
// calls `onSoundSelected`, then previews the sound on `player` unless it is "No Sound". It keeps no state: call
// update() after the bound value changed elsewhere.
class CompactSoundDropdown final : public QWidget {
    Q_OBJECT

public:
    struct Binding {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };

    CompactSoundDropdown(Binding selectedSound, std::function<void(const battery::AlertSound&)> onSoundSelected,
                         battery::SoundRegistry& soundRegistry, battery::SoundPlayer& player,
                         QWidget* parent = nullptr);
    ~CompactSoundDropdown() override;

    // The text the closed picker shows now.
    QString labelText() const;
    // Does what choosing `sound` in the menu does.
    void choose(const battery::AlertSound& sound);
    // Opens the menu over the control (tests may close it at once).
    void openMenu();
    // The menu opened last, while it is open.
    kit::PopUpMenu* menu() const { return menu_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Binding binding_;
    std::function<void(const battery::AlertSound&)> onSoundSelected_;
    battery::SoundRegistry& registry_;
    battery::SoundPlayer& player_;
    // A window of its own, not a child: a choice may lead the host to destroy this control while the menu is still
    // inside its own event handling.
    QPointer<kit::PopUpMenu> menu_;
    QString shownLabel_;
};

} // namespace alertspage
