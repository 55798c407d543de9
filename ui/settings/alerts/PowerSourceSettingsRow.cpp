/*
 * Shows one power-source alert as a switch with a sound picker that folds out beneath it while the
 * alert is on. The row keeps no copy of the settings apart from lastEnabled_; values are read and
 * written through the bindings in fields_, which bindingTo ties to single fields of the store's
 * record. A toggle writes to the store and then runs refresh, the same method the page calls on
 * the store's signal. Refresh compares the stored flag with lastEnabled_ to decide whether to move
 * the fold and save.
 */
#include "ui/settings/alerts/PowerSourceSettingsRow.h"

#include "battery/AlertManager.h"
#include "battery/SoundPlayer.h"
#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/alerts/AlertsPageServices.h"
#include "ui/settings/alerts/CompactSoundDropdown.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;
using namespace battery;

namespace alertspage {

namespace {

constexpr int kPickerWidth = 120;
constexpr int kSoundLineInsetX = 16;
constexpr int kSoundLineInsetBottom = 12;

} // namespace

PowerSourceSettingsRow::PowerSourceSettingsRow(Fields fields, const AlertsPageServices& services, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), services_(services)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    switch_ = new SettingsSwitch(systemColor(SystemColor::green, colorSchemeOf(parent)));
    switch_->setObjectName(QStringLiteral("powerSourceSwitch"));
    switch_->setAccessibleName(localized(fields_.title, nullptr));
    // An empty getter reads as off. Recording the starting value here means the first refresh sees
    // no change, so it neither animates nor saves.
    lastEnabled_ = fields_.isEnabled.get && fields_.isEnabled.get();
    switch_->setCheckedSilently(lastEnabled_);
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
        // The setter makes the store publish, and what runs in response could delete this row; the
        // pointer is checked before the row is touched again.
        const QPointer<PowerSourceSettingsRow> self(this);
        if (fields_.isEnabled.set) fields_.isEnabled.set(on);
        // The page may already have refreshed this row from the store's signal; then this finds nothing new.
        if (self) refresh();
    });

    row_ = new ModernSettingsRow(
        {fields_.icon, fields_.iconColor, fields_.title, fields_.subtitle, std::nullopt, 16, switch_}, this);
    column->addWidget(row_);

    // The line fades in, growing from 98 % about its top edge, as the row folds open under the switch.
    soundFold_ = new FoldingBox(0.98, this);
    soundLine_ = new QWidget;
    soundLine_->setObjectName(QStringLiteral("soundLine"));
    auto* line = new QHBoxLayout(soundLine_);
    line->setContentsMargins(kSoundLineInsetX, 0, kSoundLineInsetX, kSoundLineInsetBottom);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(4);
    auto* label = new QLabel(localized("Sound", "Power-source alert row: label above the sound picker"), soundLine_);
    label->setFont(systemFont(12, FontWeight::medium));
    setTextSystemColor(label, SystemColor::secondaryLabel);
    stack->addWidget(label, 0, Qt::AlignLeft);

    // services_ is a reference, so this is the address of the page's own object. The preview
    // callback captures that and needs nothing from the row.
    const AlertsPageServices* page = &services_;
    picker_ = new CompactSoundDropdown(
        {[this] { return fields_.soundFilename.get ? fields_.soundFilename.get() : QString(); },
         [this](const QString& filename) {
             if (fields_.soundFilename.set) fields_.soundFilename.set(filename);
         }},
        // The preview here and the picker's own one after it: the player restarts the sound, so it is heard once.
        [page](const AlertSound& sound) {
            // Choosing "no sound" plays nothing but is still saved. The save is needed here
            // because the binding only updates the store, and refresh saves only when the enabled
            // flag changes.
            if (sound.id != AlertSound::noSound().id) page->soundPlayer.play(sound);
            page->alertManager.saveAlerts();
        },
        services_.soundRegistry, services_.soundPlayer, soundLine_);
    picker_->setFixedWidth(kPickerWidth);
    stack->addWidget(picker_, 0, Qt::AlignLeft);
    line->addLayout(stack);
    line->addStretch(1);
    soundFold_->setContent(soundLine_);
    column->addWidget(soundFold_);
    // Sets the starting state without motion; later changes go through refresh, which animates.
    soundFold_->setOpenAtOnce(lastEnabled_);
}

namespace {

// The getter reads the store at each call, so it cannot go stale. The setter copies the whole
// record, changes one field and puts it back: setting pluggedInEnabled leaves both sound files and
// unpluggedEnabled as they were. Both lambdas hold the store by reference, so it must outlive the
// binding.
template <typename Binding, typename Value> Binding fieldBinding(AlertManager& store, Value PowerSourceAlert::*field)
{
    return Binding{[&store, field] { return store.powerSourceAlert().*field; },
                   [&store, field](const Value& value) {
                       PowerSourceAlert alert = store.powerSourceAlert();
                       alert.*field = value;
                       store.setPowerSourceAlert(alert);
                   }};
}

} // namespace

// The type of the member pointer selects the overload: a bool field gives a BoolBinding, a QString
// field a StringBinding.
PowerSourceSettingsRow::BoolBinding PowerSourceSettingsRow::bindingTo(AlertManager& store,
                                                                      bool PowerSourceAlert::*field)
{
    return fieldBinding<BoolBinding>(store, field);
}

PowerSourceSettingsRow::StringBinding PowerSourceSettingsRow::bindingTo(AlertManager& store,
                                                                        QString PowerSourceAlert::*field)
{
    return fieldBinding<StringBinding>(store, field);
}

void PowerSourceSettingsRow::refresh()
{
    const bool enabled = fields_.isEnabled.get && fields_.isEnabled.get();
    switch_->setCheckedSilently(enabled);
    // Comes before the early return, because the sound can change while the enabled flag stays the
    // same.
    picker_->update();
    if (enabled == lastEnabled_) return;
    // Updated before the fold and the save, so a refresh arriving during either one returns early.
    // With the flag going from false to true, the first call opens the fold and saves, and a
    // second finds true equal to true.
    lastEnabled_ = enabled;
    soundFold_->setOpen(enabled, AnimationCurve::easeInOut(0.2));
    services_.alertManager.saveAlerts();
}

bool PowerSourceSettingsRow::isSoundLineShown() const
{
    return soundFold_->isOpen();
}

} // namespace alertspage
