/*
 * Builds the card in which the user imports, previews and deletes custom sound files, one row per
 * file beneath the import row. The list is read again when the section is shown and after a
 * successful import or deletion. An import passes from the open panel to the sound store, and its
 * result is handled in a task on the scheduler. A deletion first takes the file name out of the
 * alerts and puts it back if the file cannot be removed. Both finish in the same order: registry,
 * own list, then onSoundsChanged, after which only locals are used because that callback may
 * destroy the section.
 */
#include "ui/settings/alerts/CustomSoundsSection.h"

#include "battery/AlertManager.h"
#include "battery/SoundPlayer.h"
#include "battery/SoundRegistry.h"
#include "battery/StdoutLine.h"
#include "foundation/Localized.h"
#include "platform/Scheduler.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/HoverTracker.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/SettingsCardSection.h"
#include "ui/settings/SettingsPlateButton.h"
#include "ui/settings/alerts/AlertsPageServices.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace settings;
using namespace kit;
using namespace foundation;
using namespace battery;

namespace alertspage {

namespace {

// Resolves the colour for the widget's scheme at the moment of the call, so code that calls it
// while painting follows a scheme change.
QColor sys(SystemColor color, const QWidget* widget)
{
    return systemColor(color, colorSchemeOf(widget));
}

// A plain-style button of one symbol, optionally on a circle of `backing` whose opacity rises while hovered.
class SymbolButton final : public QAbstractButton {
public:
    struct Look {
        SymbolName symbol;
        double pointSize;
        FontWeight weight;
        SystemColor color;
        std::optional<QSize> frame; // the symbol's natural size when absent
        double backingOpacity = 0;  // 0: no circle
        double hoveredBackingOpacity = 0;
    };

    SymbolButton(Look look, QWidget* parent) : QAbstractButton(parent), look_(std::move(look))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        hover_ = new HoverTracker(this);
        connect(hover_, &HoverTracker::hoveredChanged, this, [this] { update(); });
    }

    bool isHovered() const { return hover_->isHovered(); }

    QSize sizeHint() const override
    {
        // A fixed frame makes the clickable area larger than the symbol: the trash symbol is set
        // at 12 pt in a 24 × 24 button.
        if (look_.frame) return *look_.frame;
        const QSizeF size = SymbolProvider::shared().naturalSize(look_.symbol, style());
        return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        // The resting opacity alone decides whether there is a circle, so a look with 0 here shows
        // none even when its hovered opacity is higher. The play button uses 0 for both; the
        // delete button goes from 0.08 to 0.15 under the pointer.
        if (look_.backingOpacity > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(
                withOpacity(sys(look_.color, this), isHovered() ? look_.hoveredBackingOpacity : look_.backingOpacity));
            painter.drawEllipse(box);
        }
        SymbolStyle symbol = style();
        symbol.color = sys(look_.color, this);
        // Only the symbol fades while the button is pressed; the circle keeps its resting or
        // hovered opacity.
        if (isDown()) symbol.color = withOpacity(symbol.color, 0.7);
        SymbolProvider::shared().paint(painter, box, look_.symbol, symbol);
    }

private:
    // Carries no colour, which measuring does not need; paintEvent adds it once the scheme is
    // known.
    SymbolStyle style() const { return {look_.pointSize, look_.weight}; }

    Look look_;
    HoverTracker* hover_ = nullptr;
};

// The waveform tile of a sound row: 24 × 24 pt, purple at 15 % behind the symbol.
class WaveformTile final : public QWidget {
public:
    explicit WaveformTile(QWidget* parent) : QWidget(parent) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor purple = sys(SystemColor::purple, this);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 6), withOpacity(purple, 0.15));
        SymbolProvider::shared().paint(painter, QRectF(rect()), "waveform"_sym, {14, FontWeight::medium, purple});
    }
};

// With a single button there is nothing to decide, so callers ignore the index that the modal
// returns.
ModalAlert okAlert(QString title, QString message, ModalAlert::Style style)
{
    return {std::move(title), std::move(message), {localized("OK", "OK button in alerts")}, style};
}

} // namespace

OpenPanelRequest customSoundImportRequest()
{
    // Produces Qt's name filter form, for example "MP3 Audio (*.mp3)". The patterns stay outside
    // the localized text, so a translation cannot alter them.
    const auto filter = [](const QString& name, const char* patterns) {
        return name + QStringLiteral(" (") + QString::fromLatin1(patterns) + u')';
    };
    return {
        localized("Select a sound file to import", "Open panel message for importing a sound"),
        localized("Import", "Button / open panel prompt: import"),
        {
            filter(localized("Audio Files", "Open panel file filter: every audio file"),
                   "*.mp3 *.wav *.aiff *.aif *.m4a *.aac *.caf *.flac *.ogg *.oga *.opus *.au *.snd"),
            filter(localized("MP3 Audio", "Open panel file filter"), "*.mp3"),
            filter(localized("WAV Audio", "Open panel file filter"), "*.wav"),
            filter(localized("AIFF Audio", "Open panel file filter"), "*.aiff *.aif"),
            filter(localized("MPEG-4 Audio", "Open panel file filter"), "*.m4a"),
            filter(localized("All Files", "Open panel file filter: any file"), "*"),
        },
    };
}

// CustomSoundRow

CustomSoundRow::CustomSoundRow(AlertSound sound, std::function<void()> onDelete, const AlertsPageServices& services,
                               QWidget* parent)
    : QWidget(parent), sound_(std::move(sound)), onDelete_(std::move(onDelete)), services_(services)
{
    setObjectName(QStringLiteral("customSoundRow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);

    layout->addWidget(new WaveformTile(this));

    // The name is the file's own: data, never a key.
    name_ = new QLabel(sound_.name, this);
    name_->setObjectName(QStringLiteral("customSoundName"));
    // By default QLabel guesses whether its text is rich, and a file name that looks like HTML
    // would then be rendered instead of shown letter by letter.
    name_->setTextFormat(Qt::PlainText);
    name_->setWordWrap(false);
    name_->setFont(systemFont(14, FontWeight::medium));
    // One line, cut off at the row's width.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Together with the Ignored policy this keeps the text's width out of the layout, so a long
    // name cannot widen the row or push the buttons out.
    name_->setMinimumWidth(0);
    setTextSystemColor(name_, SystemColor::label);
    // The stretch gives the name all spare width, which keeps both buttons at the right edge.
    layout->addWidget(name_, 1);

    play_ = new SymbolButton({"play.circle.fill"_sym, 18, FontWeight::regular, SystemColor::purple, std::nullopt, 0, 0},
                             this);
    play_->setObjectName(QStringLiteral("playButton"));
    connect(play_, &QAbstractButton::clicked, this, [this] { play(); });
    layout->addWidget(play_);

    delete_ =
        new SymbolButton({"trash"_sym, 12, FontWeight::medium, SystemColor::red, QSize(24, 24), 0.08, 0.15}, this);
    delete_->setObjectName(QStringLiteral("deleteButton"));
    connect(delete_, &QAbstractButton::clicked, this, [this] { requestDelete(); });
    layout->addWidget(delete_);

    hover_ = new HoverTracker(this);
    connect(hover_, &HoverTracker::hoveredChanged, this,
            [this](bool hovered) { hoverFade_.animateTo(hovered ? 1 : 0, Motion::hoverFade()); });
}

bool CustomSoundRow::isHovered() const
{
    return hover_->isHovered();
}

bool CustomSoundRow::isDeleteHovered() const
{
    // The cast holds because the constructor creates delete_ as a SymbolButton, a class local to
    // this file.
    return static_cast<SymbolButton*>(delete_)->isHovered();
}

void CustomSoundRow::play()
{
    services_.soundPlayer.play(sound_);
}

void CustomSoundRow::requestDelete()
{
    // The deletion may replace this row; the action runs from a copy.
    const auto onDelete = onDelete_;
    // The handler leads to deleteCustomSound, which stays on the stack through a confirmation and
    // a list reload, so nothing of this row is read after the call.
    if (onDelete) onDelete();
}

void CustomSoundRow::paintEvent(QPaintEvent*)
{
    if (hoverFade_.value() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The highlight follows the fade: halfway through, at 0.5, its opacity is 0.05 × 0.5 = 0.025.
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 8),
                     withOpacity(sys(SystemColor::secondaryLabel, this), 0.05 * hoverFade_.value()));
}

// CustomSoundsSection

CustomSoundsSection::CustomSoundsSection(const AlertsPageServices& services, std::function<void()> onSoundsChanged,
                                         QWidget* parent)
    : QWidget(parent), services_(services), onSoundsChanged_(std::move(onSoundsChanged))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    importButton_ = new SettingsPlateButton(localized("Import", "Button / open panel prompt: import"),
                                            {"square.and.arrow.down"_sym, SystemColor::label, 13, 12, 6, 6}, content);
    importButton_->setObjectName(QStringLiteral("importButton"));
    connect(importButton_, &QAbstractButton::clicked, this, [this] { presentImportPanel(); });
    auto* importRow = new ModernSettingsRow(
        "plus.circle.fill"_sym, sys(SystemColor::purple, parent),
        localized("Import Custom Sound", "Custom sounds: import row title"),
        localized("Add MP3, WAV, M4A, or AIFF files", "Custom sounds: import row subtitle"), importButton_, content);
    importRow->setObjectName(QStringLiteral("importRow"));
    // The import row is built once and stays; reloadList replaces only the list that it adds after
    // this row.
    column->addWidget(importRow);

    card_ = new SettingsCardSection(localized("Custom Sounds", "Sound category display name: custom sounds"),
                                    "waveform"_sym, sys(SystemColor::purple, parent), content, this);
    // No sounds are loaded here, so rows() is empty until the first show runs reloadList.
    outer->addWidget(card_);
}

QList<CustomSoundRow*> CustomSoundsSection::rows() const
{
    return rows_;
}

void CustomSoundsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimized window is
    // restored. Only a show made by the application reads the files again.
    if (!event->spontaneous()) reloadList();
}

void CustomSoundsSection::reloadList()
{
    customSounds_ = services_.customSounds.loadCustomSounds();

    // The old rows may be on the stack (a delete button's click): they go on a later pass.
    if (list_) {
        // deleteLater leaves the old list in the layout until the event loop runs, so it is hidden
        // now to keep it from appearing beside the new one.
        list_->hide();
        list_->deleteLater();
        list_ = nullptr;
    }
    // These are raw pointers to children of the old list. Clearing them before the early return
    // means rows() never hands out rows that are waiting to be deleted.
    rows_.clear();
    // Without sounds no list is made at all, so the divider under the import row is absent too.
    if (customSounds_.empty()) return;

    QWidget* content = card_->content();
    list_ = new QWidget(content);
    list_->setObjectName(QStringLiteral("customSoundsList"));
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(settingsRowDivider(list_));
    for (const AlertSound& sound : customSounds_) {
        // Each handler holds its own copy of the sound, since customSounds_ is replaced at the
        // next reload, and a guarded pointer to the section.
        auto* row = new CustomSoundRow(
            sound,
            [guard = QPointer<CustomSoundsSection>(this), sound] {
                if (guard) guard->deleteCustomSound(sound);
            },
            services_, list_);
        column->addWidget(row);
        rows_.append(row);
    }
    content->layout()->addWidget(list_);
    // A layout shows a widget added to a visible parent only on a later pass of the event loop.
    list_->show();
}

void CustomSoundsSection::presentImportPanel()
{
    services_.presentOpenPanel(customSoundImportRequest(), window(),
                               [guard = QPointer<CustomSoundsSection>(this)](std::optional<QString> path) {
                                   // Without a path, or with an empty one, the import ends
                                   // silently. The guard covers a section destroyed while the
                                   // panel was open.
                                   if (!path || path->isEmpty() || !guard) return;
                                   guard->importChosenFile(*path);
                               });
}

void CustomSoundsSection::importChosenFile(const QString& path)
{
    // The import runs here, inside the panel's callback; only its result is passed on.
    auto result = services_.customSounds.importSound(path);
    // Posting moves the reload and the message out of that callback. If the section goes before
    // the task runs, the import has still taken place and only these later steps are dropped.
    services_.scheduler.post([guard = QPointer<CustomSoundsSection>(this), result = std::move(result)] {
        if (guard) guard->handleImportResult(result);
    });
}

void CustomSoundsSection::handleImportResult(const platform::Result<AlertSound, SoundImportError>& result)
{
    // The page rebuilds the section after onSoundsChanged; what follows it reads no member.
    const AlertsPageServices& services = services_;
    // A failed import leaves the registry, the list and the host alone; it is only reported.
    if (!result) {
        const QString description = result.error().description;
        services.modal(okAlert(localized("Import Failed", "Alert title when sound import fails"), description,
                               ModalAlert::Style::warning));
        writeStdoutLine(QStringLiteral("❌ Failed to import sound: ") + description);
        return;
    }

    const AlertSound sound = result.value();
    // The registry comes before onSoundsChanged, so whatever the host rebuilds in that callback
    // looks sounds up in the reloaded registry.
    services.soundRegistry.reloadCustomSounds();
    reloadList();
    // Called through a copy, because the callback may destroy the section and the stored function
    // with it.
    const auto onSoundsChanged = onSoundsChanged_;
    if (onSoundsChanged) onSoundsChanged();
    services.modal(okAlert(localized("Sound Imported", "Alert title after importing a sound"),
                           formatLocalized(localized("'%@' has been added to your custom sounds.",
                                                     "Sound import success message, %@ is the sound name"),
                                           {sound.name}),
                           ModalAlert::Style::informational));
    writeStdoutLine(QStringLiteral("✅ Successfully imported custom sound: ") + sound.name);
}

void CustomSoundsSection::deleteCustomSound(const AlertSound& soundToDelete)
{
    // The argument may belong to a row that the reload retires; the copy keeps the name valid up
    // to the last message.
    const AlertSound sound = soundToDelete;
    const AlertsPageServices& services = services_;
    AlertManager& manager = services.alertManager;

    const ModalAlert confirmation{
        formatLocalized(localized("Delete '%@'?", "Delete-sound confirmation title, %@ is the sound name"),
                        {sound.name}),
        localized("This will remove the sound file. Any alerts using this sound will be set to 'No Sound'.",
                  "Confirmation message when deleting a custom sound"),
        {localized("Delete", "Delete button"), localized("Cancel", "Cancel button")},
        ModalAlert::Style::warning,
    };
    // The result is an index into the buttons above: 0 is Delete and 1 is Cancel. Anything but 0
    // leaves the alerts and the file untouched.
    if (services.modal(confirmation) != 0) return;

    // Clear every reference and save before the file goes; what was cleared is kept to be put back.
    std::vector<QUuid> clearedAlerts;
    // A copy of the list, because updateAlert changes the manager's alerts while this loop walks
    // them.
    const std::vector<BatteryAlert> alerts = manager.batteryAlerts();
    for (BatteryAlert alert : alerts) {
        if (alert.soundFilename != sound.filename) continue;
        // The id is enough for undoing: the file name is known, and the rest of the alert is read
        // from the manager again.
        clearedAlerts.push_back(alert.id);
        alert.soundFilename.clear();
        manager.updateAlert(alert);
    }
    const bool clearedPluggedIn = manager.powerSourceAlert().pluggedInSoundFilename == sound.filename;
    if (clearedPluggedIn) {
        PowerSourceAlert powerSource = manager.powerSourceAlert();
        powerSource.pluggedInSoundFilename.clear();
        manager.setPowerSourceAlert(powerSource);
    }
    // Read again after the write above, so the second edit builds on the first. If both events use
    // the file, the copy taken here already has the plugged-in name cleared, and saving it does
    // not bring that name back.
    const bool clearedUnplugged = manager.powerSourceAlert().unpluggedSoundFilename == sound.filename;
    if (clearedUnplugged) {
        PowerSourceAlert powerSource = manager.powerSourceAlert();
        powerSource.unpluggedSoundFilename.clear();
        manager.setPowerSourceAlert(powerSource);
    }
    // Saving before the deletion means that an interruption between the two leaves an unused file,
    // not saved alerts naming a file that is gone.
    manager.saveAlerts();

    // Success follows the same order as an import: registry, own list, host. Past the callback
    // only sound is read, which is a local.
    if (services.customSounds.deleteSound(sound)) {
        services.soundRegistry.reloadCustomSounds();
        reloadList();
        const auto onSoundsChanged = onSoundsChanged_;
        if (onSoundsChanged) onSoundsChanged();
        writeStdoutLine(QStringLiteral("✅ Deleted custom sound: ") + sound.name);
        return;
    }

    // The file is still there, so the alerts that used it keep it.
    for (const QUuid& id : clearedAlerts) {
        // Fetched anew for each id, so no iterator or reference is carried across updateAlert.
        const auto& stored = manager.batteryAlerts();
        const auto found =
            std::find_if(stored.begin(), stored.end(), [&](const BatteryAlert& alert) { return alert.id == id; });
        // An alert that is no longer in the manager's list is skipped, not created again.
        if (found == stored.end()) continue;
        // Starts from the alert as stored now, so only its sound name is put back and its other
        // fields stay as they are.
        BatteryAlert restored = *found;
        restored.soundFilename = sound.filename;
        manager.updateAlert(restored);
    }
    if (clearedPluggedIn || clearedUnplugged) {
        PowerSourceAlert powerSource = manager.powerSourceAlert();
        // Each flag restores its own event: if only the plugged-in sound was this file, the
        // unplugged one keeps whatever it has.
        if (clearedPluggedIn) powerSource.pluggedInSoundFilename = sound.filename;
        if (clearedUnplugged) powerSource.unpluggedSoundFilename = sound.filename;
        manager.setPowerSourceAlert(powerSource);
    }
    // The cleared names were already saved before the deletion attempt, so the restored ones need
    // a save of their own.
    manager.saveAlerts();
    // The set of sounds has not changed, so this path reloads nothing and does not call
    // onSoundsChanged.
    services.modal(okAlert(
        formatLocalized(localized("Couldn't Delete '%@'", "Alert title when a custom sound's file cannot be removed, "
                                                          "%@ is the sound name"),
                        {sound.name}),
        localized("The sound file could not be removed. The alerts that used it keep it.",
                  "Alert message when a custom sound's file cannot be removed"),
        ModalAlert::Style::warning));
}

} // namespace alertspage
