#include "app/AmbrelApp.h"

#include "battery/CustomSoundManager.h"
#include "battery/SoundPlayer.h"
#include "battery/SoundRegistry.h"
#include "battery/SoundResources.h"
#include "platform/Platform.h"
#include "platform/qt/QtMultimediaAudioPlayer.h"

namespace {

// The sound catalogue and player are process-wide; they must exist before the
// alert manager reads its defaults.
SoundRegistry& installSounds(platform::Platform& platform)
{
    if (!CustomSoundManager::shared())
        CustomSoundManager::installShared(
            std::make_unique<CustomSoundManager>(platform.standardUserDefaults(), platform.paths()));
    if (!SoundRegistry::shared()) {
        SoundRegistry::installShared(
            std::make_unique<SoundRegistry>(SoundResources::bundled(), *CustomSoundManager::shared()));
        SoundPlayer::installShared(std::make_unique<SoundPlayer>(platform::QtMultimediaAudioPlayer::factory(),
                                                                 SoundResources::bundled(),
                                                                 CustomSoundManager::shared()));
    }
    return *SoundRegistry::shared();
}

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

AmbrelApp::AmbrelApp(platform::Platform& platform, LogManager& log, QObject* parent)
    : QObject(parent),
      platform_(platform),
      log_(log),
      localization_(platform.standardUserDefaults(), log),
      smc_(platform.registry(), platform.smcUserClient(), log),
      battery_(platform.powerSources(), platform.registry(), platform.systemInfo(), smc_,
               platform.standardUserDefaults(), platform.scheduler(), log),
      chargeControl_(platform.standardUserDefaults(), platform.notificationCenter()),
      alertManager_(platform.standardUserDefaults(), platform.notificationCenter(), platform.scheduler(), log,
                    chargeControl_, installSounds(platform))
{
    LocalizationManager::setShared(&localization_);
    SMCService::setShared(&smc_);
    wasCharging_ = battery_.isCharging();

    connect(&battery_, &BatteryService::percentChanged, this, &AmbrelApp::handleBatteryChange);
    connect(&battery_, &BatteryService::isChargingChanged, this, &AmbrelApp::handlePowerSourceChange);
}

AmbrelApp::~AmbrelApp()
{
    if (SMCService::shared() == &smc_) SMCService::setShared(nullptr);
}

AlertSound AmbrelApp::resolveSound(const QString& filename) const
{
    if (auto* registry = SoundRegistry::shared())
        if (auto sound = registry->soundForFilename(filename)) return *sound;
    return AlertSound::noSound();
}

void AmbrelApp::handleBatteryChange(std::int64_t level)
{
    auto alert = alertManager_.checkAlerts(level, battery_.previousPercent(), battery_.isCharging(), wasCharging_,
                                           battery_.isPluggedInNotCharging());
    if (alert) triggerAlert(*alert);
}

void AmbrelApp::handlePowerSourceChange(bool isPluggedIn)
{
    const bool previous = wasCharging_;
    if (alertManager_.shouldNotifyPowerSourceChange(isPluggedIn, previous)) triggerPowerSourceAlert(isPluggedIn);
    wasCharging_ = isPluggedIn;
}

void AmbrelApp::triggerAlert(const BatteryAlert& alert, std::optional<std::int64_t> actualLevel)
{
    const AlertSound sound = resolveSound(alert.soundFilename);
    log_.log(QStringLiteral("Triggering alert: ") + displayName(alert.type) + QStringLiteral(" at ") +
             QString::number(alert.percentage) + QStringLiteral("% (Color: ") + displayName(alert.color) +
             QStringLiteral(", Position: ") + displayName(alert.position) + QStringLiteral(", Glow: ") +
             flag(alert.showGlow) + QStringLiteral(", Sound: ") + sound.name + QStringLiteral(")"));
    if (alert.type == AlertType::lowBattery) alertManager_.markThresholdFired(actualLevel.value_or(alert.percentage));
    SoundPlayer::shared().play(resolveSound(alert.soundFilename));
}

void AmbrelApp::triggerPowerSourceAlert(bool isPluggedIn)
{
    const PowerSourceAlert& alert = alertManager_.powerSourceAlert();
    const AlertSound sound =
        resolveSound(isPluggedIn ? alert.pluggedInSoundFilename : alert.unpluggedSoundFilename);
    log_.log(QStringLiteral("Power source changed: ") +
             (isPluggedIn ? QStringLiteral("Plugged in") : QStringLiteral("Unplugged")) + QStringLiteral(" (Sound: ") +
             sound.name + QStringLiteral(")"));
    SoundPlayer::shared().play(sound);
}
