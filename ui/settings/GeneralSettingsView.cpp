#include "ui/settings/GeneralSettingsView.h"

#include "charging/ChargingStateKeys.h"
#include "foundation/AnalyticsSignals.h"
#include "foundation/AppLanguage.h"
#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/Accessibility.h"
#include "platform/BackgroundWork.h"
#include "platform/UserDefaults.h"
#include "ui/kit/AppAppearance.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/PopUpButton.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/overlays/AccessibilitySettingsLink.h"
#include "ui/overlays/NotificationScale.h"
#include "ui/overlays/OverlaySettingKeys.h"
#include "ui/overlays/ToastPreview.h"
#include "ui/settings/AccessibilityStepRow.h"
#include "ui/settings/GeneralSettingsRules.h"
#include "ui/settings/ScreenGlowPreview.h"
#include "ui/settings/SettingsCardSection.h"
#include "ui/settings/TelemetryInfoPopover.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace overlays;
using namespace kit;
using namespace foundation;

namespace settings {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QColor sys(SystemColor color)
{
    return systemColor(color, applicationColorScheme());
}

// A label in a system colour of the scheme it is drawn in (none: the palette's own text colour).
struct TextColor {
    SystemColor color;
    double opacity = 1.0;
};

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent,
                  std::optional<TextColor> color = std::nullopt, bool wrap = false)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(wrap);
    if (color) setTextSystemColor(label, color->color, color->opacity);
    return label;
}

PopUpButton* picker(int width, QWidget* parent)
{
    auto* box = new PopUpButton(parent);
    box->setFixedWidth(width);
    return box;
}

// The stage behind the previews: a dimmed rounded panel, 160 pt high, that clips the glow to its shape.
class PreviewStage final : public QWidget {
public:
    explicit PreviewStage(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(160);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    ScreenGlowPreview* glow = nullptr;
    ToastPreview* toast = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape(), withOpacity(Qt::black, 0.2));
    }
    void resizeEvent(QResizeEvent*) override { placeChildren(); }

public:
    QPainterPath shape() const
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        return path;
    }
    void placeChildren()
    {
        if (glow) {
            glow->setGeometry(rect());
            glow->setMask(QRegion(shape().toFillPolygon().toPolygon()));
        }
        if (toast) {
            const QSize hint = toast->sizeHint();
            toast->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
            toast->raise();
        }
    }
};

} // namespace

GeneralSettingsView::GeneralSettingsView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies))
{
    setObjectName(QStringLiteral("generalSettingsView"));
    queryTrust(false);

    // Every write of a shown key redraws the page, whoever wrote it; the bound switches follow their keys themselves.
    for (const char* key : {kOpenAtLogin.name, kNotificationScale.name, overlays::kScreenGlowIntensity.name,
                            kDismissSystemBatteryNotifications.name, kAppAppearanceSetting.name,
                            AnalyticsSignals::kTelemetryEnabled.name}) {
        const QString name = QString::fromLatin1(key);
        observers_.push_back(deps_.defaults.observe(name, [this, name](const QString&, const platform::Value&) {
            followDefaults();
            if (name == kDismissSystemBatteryNotifications.key() && isVisible())
                dismissNotificationsChanged(kDismissSystemBatteryNotifications.readFrom(deps_.defaults));
        }));
    }
    if (deps_.localization)
        connect(deps_.localization, &LocalizationManager::languageChanged, this, [this] {
            // Drawn again in the new language; the picker that started this is still on the stack, so the old
            // body goes later.
            QMetaObject::invokeMethod(
                this, [this] { build(); }, Qt::QueuedConnection);
        });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

GeneralSettingsView::~GeneralSettingsView()
{
    poll_.cancel();
    observers_.clear();
    delete telemetryPopover_.data();
}

void GeneralSettingsView::log(const QString& line)
{
    deps_.log.log(line, false);
}

void GeneralSettingsView::build()
{
    if (auto* old = findChild<QWidget*>(QStringLiteral("generalBody"), Qt::FindDirectChildrenOnly)) {
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    delete telemetryPopover_.data();
    cards_.clear();

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("generalBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    QLabel* subtitle =
        textLabel(localized(QStringLiteral("Basic app settings and preferences"), "General settings page subtitle"),
                  textStyleFont(TextStyle::subheadline), body, TextColor{SystemColor::secondaryLabel});
    subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle->setContentsMargins(30, 0, 30, 0);
    column->addWidget(subtitle);

    auto* cardsHolder = new QWidget(body);
    auto* cards = new QVBoxLayout(cardsHolder);
    cards->setContentsMargins(30, 0, 30, 50);
    cards->setSpacing(24);
    struct CardSetup {
        QString title;
        SymbolName symbol;
        SystemColor color;
        QWidget* content;
    };
    const CardSetup setups[] = {
        {localized(QStringLiteral("Language"), "General settings card title"), "globe"_sym, SystemColor::blue,
         buildLanguageRow()},
        {localized(QStringLiteral("Appearance"), "General settings card title"), "circle.lefthalf.filled"_sym,
         SystemColor::indigo, buildAppearanceRow()},
        {localized(QStringLiteral("System Integration"), "General settings card title"), "power"_sym,
         SystemColor::green, buildLaunchAtLoginRow()},
        {localized(QStringLiteral("System Notifications"), "General settings card title"), "app.badge"_sym,
         SystemColor::red, buildDismissalColumn()},
        {localized(QStringLiteral("Low Power Mode"), "General settings card title"), "leaf.fill"_sym,
         SystemColor::yellow, buildLowPowerRow()},
        {localized(QStringLiteral("Notification Appearance"), "General settings card title"), "sparkles"_sym,
         SystemColor::purple, buildAlertsAppearanceColumn()},
        {localized(QStringLiteral("Privacy"), "General settings card title"), "lock.shield"_sym, SystemColor::teal,
         buildPrivacyRow()},
    };
    for (const CardSetup& setup : setups) {
        auto* card = new SettingsCardSection(setup.title, setup.symbol, sys(setup.color), setup.content, cardsHolder);
        card->setObjectName(setup.title);
        cards->addWidget(card);
        cards_.append(card);
    }
    column->addWidget(cardsHolder);
    column->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addWidget(body);

    followDefaults();
    updateDismissalArea();
}

QWidget* GeneralSettingsView::buildLanguageRow()
{
    languagePicker_ = picker(150, nullptr);
    languagePicker_->setObjectName(QStringLiteral("languagePicker"));
    for (const AppLanguage& language : AppLanguage::allCases()) {
        const QString label =
            language == AppLanguage::system
                ? localized(QStringLiteral("Match System"), "Language option that follows the macOS system language")
                : language.nativeName();
        languagePicker_->addItem(label, language.rawValue());
    }
    if (deps_.localization) {
        languagePicker_->setCurrentIndex(languagePicker_->findData(deps_.localization->language().rawValue()));
        connect(languagePicker_, &PopUpButton::activated, this, [this](int index) {
            const auto language = AppLanguage::fromRawValue(languagePicker_->itemData(index).toString());
            if (language && deps_.localization) deps_.localization->setLanguage(*language);
        });
    } else {
        languagePicker_->setCurrentIndex(0);
        languagePicker_->setEnabled(false);
    }
    return new ModernSettingsRow(
        "globe"_sym, sys(SystemColor::blue), localized(QStringLiteral("App Language"), "General settings row title"),
        localized(QStringLiteral("Choose the language Ambrel uses. Changes apply immediately."),
                  "General settings row subtitle"),
        languagePicker_);
}

QWidget* GeneralSettingsView::buildAppearanceRow()
{
    appearancePicker_ = picker(150, nullptr);
    appearancePicker_->setObjectName(QStringLiteral("appearancePicker"));
    for (AppAppearance appearance : allAppAppearances())
        appearancePicker_->addItem(displayName(appearance), rawValue(appearance));
    connect(appearancePicker_, &PopUpButton::activated, this, [this](int index) {
        kAppAppearanceSetting.writeTo(deps_.defaults, appearancePicker_->itemData(index).toString());
    });
    return new ModernSettingsRow(
        "circle.lefthalf.filled"_sym, sys(SystemColor::indigo),
        localized(QStringLiteral("App Appearance"), "General settings row title"),
        localized(QStringLiteral("Auto follows your Mac's system appearance"), "General settings row subtitle"),
        appearancePicker_);
}

QWidget* GeneralSettingsView::buildLaunchAtLoginRow()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    launchAtLoginSwitch_ = new SettingsSwitch(sys(SystemColor::green));
    launchAtLoginSwitch_->setObjectName(QStringLiteral("launchAtLoginSwitch"));
    launchAtLoginSwitch_->setAccessibleName(localized(QStringLiteral("Launch at Login"), "Settings row title"));
    // The switch asks the system and keeps the user's choice until it answers; then it follows the key, which only
    // the operations write.
    connect(launchAtLoginSwitch_, &QAbstractButton::clicked, this, [this](bool checked) { setLaunchAtLogin(checked); });
    layout->addWidget(new ModernSettingsRow(
        "power"_sym, sys(SystemColor::green),
        localized(QStringLiteral("Launch at Login"), "General settings row title"),
        localized(QStringLiteral("Start Ambrel automatically when you log in"), "General settings row subtitle"),
        launchAtLoginSwitch_));
    approvalHint_ = textLabel(localized(QStringLiteral("Allow Ambrel in System Settings → General → Login Items to "
                                                       "finish turning this on."),
                                        "Launch at Login hint while the login item waits for approval"),
                              systemFont(11), column, TextColor{SystemColor::secondaryLabel}, true);
    approvalHint_->setObjectName(QStringLiteral("loginItemApprovalHint"));
    approvalHint_->setContentsMargins(16 + 24 + 14, 0, 16, 12);
    approvalHint_->setVisible(false);
    layout->addWidget(approvalHint_);
    return column;
}

QWidget* GeneralSettingsView::buildDismissalColumn()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The page's own observer of the key shows or hides the guide under the row.
    layout->addWidget(
        settingSwitchRow(
            deps_.defaults, kDismissSystemBatteryNotifications,
            {"bell.slash"_sym, sys(SystemColor::red),
             localized(QStringLiteral("Dismiss macOS Battery Notifications"), "General settings row title"),
             localized(QStringLiteral("Automatically closes system battery notification on the top right so you "
                                      "don't have to click it away."),
                       "General settings row subtitle"),
             "dismissSwitch"})
            .row);

    dismissalExtra_ = new QWidget(column);
    auto* extra = new QVBoxLayout(dismissalExtra_);
    extra->setContentsMargins(0, 0, 0, 0);
    extra->setSpacing(0);
    extra->addWidget(settingsRowDivider(dismissalExtra_));

    grantedLine_ = new QWidget(dismissalExtra_);
    grantedLine_->setObjectName(QStringLiteral("accessibilityGrantedLine"));
    auto* granted = new QHBoxLayout(grantedLine_);
    granted->setContentsMargins(16, 12, 16, 12);
    granted->setSpacing(8);
    auto* check =
        new SymbolGlyph("checkmark.circle.fill"_sym, {14}, SystemColor::green, SymbolGlyph::Fill::plain, grantedLine_);
    check->setObjectName(QStringLiteral("accessibilityGrantedCheck"));
    granted->addWidget(check);
    granted->addWidget(
        textLabel(localized(QStringLiteral("Accessibility permission granted"), "Accessibility permission state"),
                  systemFont(12, FontWeight::medium), grantedLine_, TextColor{SystemColor::secondaryLabel}));
    granted->addStretch(1);
    extra->addWidget(grantedLine_);

    guide_ = buildGuide();
    guide_->setParent(dismissalExtra_);
    extra->addWidget(guide_);
    layout->addWidget(dismissalExtra_);
    return column;
}

QWidget* GeneralSettingsView::buildGuide()
{
    auto* guide = new QWidget;
    guide->setObjectName(QStringLiteral("accessibilityGuide"));
    auto* column = new QVBoxLayout(guide);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(12);

    auto* intro = new QVBoxLayout;
    intro->setSpacing(4);
    intro->addWidget(textLabel(localized(QStringLiteral("One permission needed"), "Accessibility guide heading"),
                               systemFont(12, FontWeight::semibold), guide, TextColor{SystemColor::label, 0.65}));
    intro->addWidget(textLabel(localized(QStringLiteral("Ambrel only uses Accessibility to dismiss battery-related "
                                                        "system notifications — nothing else."),
                                         "Accessibility guide explanation"),
                               systemFont(11), guide, TextColor{SystemColor::secondaryLabel}, true));
    column->addLayout(intro);

    const QString buttonName =
        localized(QStringLiteral("Open Accessibility Settings"), "Button that opens the Accessibility settings");
    auto* steps = new QVBoxLayout;
    steps->setSpacing(8);
    const QString stepTexts[] = {
        localized(QStringLiteral("Click \"Open Accessibility Settings\" below"), "Accessibility setup step 1"),
        localized(QStringLiteral("Find Ambrel in the application list"), "Accessibility setup step 2"),
        localized(QStringLiteral("Toggle the switch next to Ambrel"), "Accessibility setup step 3"),
        localized(QStringLiteral("Return here — status updates automatically"), "Accessibility setup step 4"),
    };
    for (int index = 0; index < 4; ++index)
        steps->addWidget(new AccessibilityStepRow(index + 1, stepTexts[index], guide));
    column->addLayout(steps);

    column->addWidget(textLabel(localized(QStringLiteral("Revoke anytime in System Settings → Privacy & Security → "
                                                         "Accessibility."),
                                          "Accessibility guide footer"),
                                systemFont(11), guide, TextColor{SystemColor::secondaryLabel}, true));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* open = new PushButton(buttonName, PushButton::Style::borderedProminent, ControlSize::small, guide);
    open->setSymbol("gear"_sym);
    open->setObjectName(QStringLiteral("openAccessibilitySettingsButton"));
    connect(open, &PushButton::clicked, this, [this] { openAccessibilitySettings(deps_.openURL); });
    auto* refresh = new PushButton(localized(QStringLiteral("Refresh"), "Refresh the Accessibility status"),
                                   PushButton::Style::bordered, ControlSize::small, guide);
    refresh->setObjectName(QStringLiteral("refreshAccessibilityButton"));
    connect(refresh, &PushButton::clicked, this, [this] { refreshAccessibilityStatus(); });
    buttons->addWidget(open);
    buttons->addWidget(refresh);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return guide;
}

QWidget* GeneralSettingsView::buildLowPowerRow()
{
    return settingSwitchRow(deps_.defaults, charging::state::kLowPowerRestoreBrightness,
                            {"sun.max.fill"_sym, sys(SystemColor::yellow),
                             localized(QStringLiteral("Restore Brightness"), "General settings row title"),
                             localized(QStringLiteral("Brings back your previous brightness when you turn Low Power "
                                                      "Mode off from Ambrel's menu."),
                                       "General settings row subtitle"),
                             "restoreBrightnessSwitch"})
        .row;
}

QWidget* GeneralSettingsView::buildAlertsAppearanceColumn()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(16);

    // Options as (label, stored raw value); the raw value is the English word and never changes.
    const auto pickerRow = [&](const QString& title, PopUpButton*& box, const char* objectName,
                               const std::vector<std::pair<QString, const char*>>& options,
                               const platform::SettingKey<QString>& setting) {
        auto* row = new QWidget(column);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 0, 16, 0);
        line->addWidget(textLabel(title, systemFont(14, FontWeight::medium), row));
        line->addStretch(1);
        box = picker(120, row);
        box->setObjectName(QString::fromLatin1(objectName));
        for (const auto& [label, raw] : options)
            box->addItem(label, QString::fromLatin1(raw));
        PopUpButton* target = box;
        connect(box, &PopUpButton::activated, this, [this, target, setting](int index) {
            setting.writeTo(deps_.defaults, target->itemData(index).toString());
        });
        line->addWidget(box);
        layout->addWidget(row);
    };
    pickerRow(localized(QStringLiteral("Alert Bubble Size"), "Notification appearance setting"), scalePicker_,
              "notificationScalePicker",
              {{localized(QStringLiteral("Extra Small"), "Notification (alert bubble) size option"), "Extra Small"},
               {localized(QStringLiteral("Smaller"), "Notification (alert bubble) size option"), "Smaller"},
               {localized(QStringLiteral("Default"), "Notification (alert bubble) size option"), "Default"},
               {localized(QStringLiteral("Larger"), "Notification (alert bubble) size option"), "Larger"}},
              kNotificationScale);
    layout->addWidget(settingsRowDivider(column));
    pickerRow(localized(QStringLiteral("Screen Edge Glow"), "Notification appearance setting"), glowPicker_,
              "screenGlowPicker",
              {{localized(QStringLiteral("Soft"), "Screen edge glow intensity option"), "Soft"},
               {localized(QStringLiteral("Subtle"), "Screen edge glow intensity option"), "Subtle"},
               {localized(QStringLiteral("Default"), "Screen edge glow intensity option"), "Default"},
               {localized(QStringLiteral("Bold"), "Screen edge glow intensity option"), "Bold"}},
              overlays::kScreenGlowIntensity);
    layout->addWidget(settingsRowDivider(column));

    auto* preview = new QWidget(column);
    auto* block = new QVBoxLayout(preview);
    block->setContentsMargins(0, 0, 0, 16);
    block->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 16, 0);
    const QFont caption = textStyleFont(TextStyle::caption1);
    header->addWidget(textLabel(localized(QStringLiteral("Preview"), "Glow preview label"), caption, preview,
                                TextColor{SystemColor::secondaryLabel}));
    header->addStretch(1);
    showGlowSwitch_ = new SettingsSwitch(sys(SystemColor::controlAccent), SettingsSwitch::Size::mini, preview);
    showGlowSwitch_->setObjectName(QStringLiteral("showGlowSwitch"));
    const QString showGlow = localized(QStringLiteral("Show Glow"), "Glow preview switch");
    showGlowSwitch_->setAccessibleName(showGlow);
    connect(showGlowSwitch_, &QAbstractButton::toggled, this, [this](bool checked) {
        showGlowInPreview_ = checked;
        updatePreview();
    });
    header->addWidget(showGlowSwitch_);
    header->addWidget(textLabel(showGlow, caption, preview, TextColor{SystemColor::secondaryLabel}));
    block->addLayout(header);

    auto* stageHolder = new QWidget(preview);
    auto* stageLine = new QHBoxLayout(stageHolder);
    stageLine->setContentsMargins(16, 0, 16, 0);
    auto* stage = new PreviewStage(stageHolder);
    stage->setObjectName(QStringLiteral("previewStage"));
    stage_ = stage;
    glowPreview_ =
        new ScreenGlowPreview(ScreenGlowIntensity::normal, sys(previewGlowColor(kPreviewBatteryLevel)), stage);
    glowPreview_->setObjectName(QStringLiteral("screenGlowPreview"));
    stage->glow = glowPreview_;
    stageLine->addWidget(stage);
    block->addWidget(stageHolder);

    auto* button = new PushButton(localized(QStringLiteral("Preview Notification"), "Preview notification button"),
                                  PushButton::Style::bordered, ControlSize::regular, preview);
    button->setSymbol("play.fill"_sym);
    button->setObjectName(QStringLiteral("previewNotificationButton"));
    connect(button, &PushButton::clicked, this, [this] { previewNotification(); });
    block->addWidget(button, 0, Qt::AlignHCenter);
    layout->addWidget(preview);
    return column;
}

QWidget* GeneralSettingsView::buildPrivacyRow()
{
    auto* controls = new QWidget;
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* info = new SymbolButton("info.circle"_sym, 13, FontWeight::regular, dynamicColor(SystemColor::secondaryLabel),
                                  controls, 1);
    info->setObjectName(QStringLiteral("telemetryInfoButton"));
    connect(info, &QAbstractButton::clicked, this, [this] { showTelemetryInfo(); });
    line->addWidget(info);
    telemetryInfoButton_ = info;
    telemetrySwitch_ = new SettingsSwitch(sys(SystemColor::green), SettingsSwitch::Size::regular, controls);
    telemetrySwitch_->setObjectName(QStringLiteral("telemetrySwitch"));
    connect(telemetrySwitch_, &QAbstractButton::clicked, this, [this](bool checked) {
        if (deps_.setTelemetryEnabled)
            deps_.setTelemetryEnabled(checked);
        else
            AnalyticsSignals::kTelemetryEnabled.writeTo(deps_.defaults, checked);
        followDefaults();
    });
    line->addWidget(telemetrySwitch_);
    return new ModernSettingsRow(
        "chart.bar.xaxis"_sym, sys(SystemColor::teal),
        localized(QStringLiteral("Share Anonymous Usage Data"), "General settings row title"),
        localized(QStringLiteral("Completely anonymous, lightweight data — just things like your app "
                                 "version and macOS version. It helps us a lot."),
                  "General settings row subtitle"),
        controls);
}

void GeneralSettingsView::showTelemetryInfo()
{
    if (telemetryPopover_) return;
    if (!telemetryInfoButton_) return;
    const QLocale locale = deps_.localization ? deps_.localization->locale() : QLocale();
    telemetryPopover_ =
        TelemetryInfoPopover::showBelow(telemetryInfoButton_, locale, deps_.openURL, [self = QPointer(this)] {
            if (self) self->telemetryPopover_ = nullptr;
        });
}

void GeneralSettingsView::followDefaults()
{
    if (!launchAtLoginSwitch_) return;
    platform::UserDefaults& d = deps_.defaults;
    launchAtLoginSwitch_->setCheckedSilently(kOpenAtLogin.readFrom(d));
    telemetrySwitch_->setCheckedSilently(AnalyticsSignals::kTelemetryEnabled.readFrom(d));

    {
        const QSignalBlocker blocker(appearancePicker_);
        appearancePicker_->setCurrentIndex(appearancePicker_->findData(rawValue(storedAppAppearance(d))));
    }
    const auto selectRaw = [&](PopUpButton* box, const platform::SettingKey<QString>& setting,
                               const QString& fallback) {
        const QSignalBlocker blocker(box);
        // Absent: the default; a string naming no option: nothing selected.
        box->setCurrentIndex(box->findData(setting.storedIn(d).value_or(fallback)));
    };
    selectRaw(scalePicker_, kNotificationScale, rawValue(NotificationScale::normal));
    selectRaw(glowPicker_, overlays::kScreenGlowIntensity, rawValue(ScreenGlowIntensity::normal));
    if (deps_.localization) {
        const QSignalBlocker blocker(languagePicker_);
        languagePicker_->setCurrentIndex(languagePicker_->findData(deps_.localization->language().rawValue()));
    }
    updateDismissalArea();
    updatePreview();
}

void GeneralSettingsView::updatePreview()
{
    if (!stage_) return;
    auto* stage = static_cast<PreviewStage*>(stage_);
    const double scale = storedNotificationScaleFactor(deps_.defaults);
    if (!toastPreview_ || toastPreview_->scale() != scale) {
        delete toastPreview_;
        toastPreview_ = new ToastPreview(kPreviewBatteryLevel, false, true, scale, stage);
        toastPreview_->setObjectName(QStringLiteral("toastPreview"));
        toastPreview_->setAttribute(Qt::WA_TransparentForMouseEvents);
        stage->toast = toastPreview_;
        toastPreview_->show();
    }
    glowPreview_->setIntensity(previewGlowIntensity(overlays::kScreenGlowIntensity.storedIn(deps_.defaults)));
    glowPreview_->setGlowColor(sys(previewGlowColor(kPreviewBatteryLevel)));
    glowPreview_->setVisible(showGlowInPreview_);
    stage->setMinimumHeight(160);
    stage->placeChildren();
}

void GeneralSettingsView::updateDismissalArea()
{
    if (!dismissalExtra_) return;
    const bool on = kDismissSystemBatteryNotifications.readFrom(deps_.defaults);
    const bool known = reviewAssumesNoAccess_ || accessibilityGranted_.has_value();
    const bool showGuide = reviewAssumesNoAccess_ || !accessibilityGranted();
    dismissalExtra_->setVisible(on);
    guide_->setVisible(known && showGuide);
    grantedLine_->setVisible(known && !showGuide);
    updatePoll();
}

bool GeneralSettingsView::isGuideVisible() const
{
    return dismissalExtra_ && !dismissalExtra_->isHidden() && !guide_->isHidden();
}

bool GeneralSettingsView::isGrantedLineVisible() const
{
    return dismissalExtra_ && !dismissalExtra_->isHidden() && !grantedLine_->isHidden();
}

bool GeneralSettingsView::isApprovalHintVisible() const
{
    return approvalHint_ && !approvalHint_->isHidden();
}

QList<SettingsCardSection*> GeneralSettingsView::cards() const
{
    return cards_;
}

void GeneralSettingsView::updatePoll()
{
    // The poll lives exactly while the guide is on screen: the setting on, the permission missing, the page shown.
    const bool wanted = isVisible() && !reviewAssumesNoAccess_ && isGuideVisible();
    if (wanted && !poll_.isActive())
        poll_ = deps_.scheduler.scheduleRepeating(platform::Duration(kAccessibilityPollMilliseconds),
                                                  [this] { refreshAccessibilityStatus(); });
    else if (!wanted && poll_.isActive())
        poll_.cancel();
}

void GeneralSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The System Integration card and the System Notifications content come into view with the page.
    syncLaunchAtLoginStatus();
    refreshAccessibilityStatus();
}

void GeneralSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    poll_.cancel();
}

namespace {

// What one change of the login item found, asked in one go on the worker so that its log lines stay together.
struct LoginItemChange {
    platform::LoginItemStatus before = platform::LoginItemStatus::notFound;
    std::optional<platform::LoginItemError> error; // none: the change succeeded
    platform::LoginItemStatus after = platform::LoginItemStatus::notFound;
};

} // namespace

void GeneralSettingsView::setLaunchAtLogin(bool enabled)
{
    log(QStringLiteral("🚀 Setting Launch at Login to: ") + boolText(enabled));
    platform::LoginItem& item = deps_.loginItem;
    deps_.work.run(
        this,
        [&item, enabled] {
            LoginItemChange change;
            change.before = item.status();
            const auto result = enabled ? item.registerItem() : item.unregisterItem();
            if (!result) change.error = result.error();
            change.after = item.status();
            return change;
        },
        [this, enabled](const LoginItemChange& change) {
            log(QStringLiteral("├─ Current status: ") + QString::number(static_cast<std::int64_t>(change.before)));
            if (!change.error) {
                log(enabled ? QStringLiteral("✅ Successfully registered as login item")
                            : QStringLiteral("✅ Successfully unregistered as login item"));
                kOpenAtLogin.writeTo(deps_.defaults, enabled);
            } else {
                const platform::LoginItemError& error = *change.error;
                log((enabled ? QStringLiteral("❌ Failed to register as login item: ")
                             : QStringLiteral("❌ Failed to unregister as login item: ")) +
                    error.description);
                log(QStringLiteral("├─ Error code: ") + QString::number(error.code));
                log(QStringLiteral("├─ Error domain: ") + error.domain);
                applyLoginItemStatus(change.after);
            }
            log(QStringLiteral("└─ New status: ") + loginItemStatusName(change.after));
            lastRegistrationSucceeded_ = enabled && !change.error;
            if (approvalHint_)
                approvalHint_->setVisible(showsLoginItemApprovalHint(lastRegistrationSucceeded_, change.after));
            // The switch kept the user's choice while the system answered; now it shows the key again.
            followDefaults();
        });
}

void GeneralSettingsView::syncLaunchAtLoginStatus()
{
    platform::LoginItem& item = deps_.loginItem;
    deps_.work.run(
        this, [&item] { return item.status(); },
        [this](platform::LoginItemStatus status) { applyLoginItemStatus(status); });
}

void GeneralSettingsView::applyLoginItemStatus(platform::LoginItemStatus status)
{
    const bool isEnabled = launchesAtLogin(status);
    log(QStringLiteral("🔄 Login Item Status: ") + loginItemStatusName(status) + QStringLiteral(" (isEnabled: ") +
        boolText(isEnabled) + QStringLiteral(")"));
    lastRegistrationSucceeded_ = false;
    if (approvalHint_) approvalHint_->setVisible(false);
    if (kOpenAtLogin.readFrom(deps_.defaults) != isEnabled) {
        kOpenAtLogin.writeTo(deps_.defaults, isEnabled);
        log(QStringLiteral("🔄 Synced openAtLogin UI state to: ") + boolText(isEnabled));
    }
}

void GeneralSettingsView::dismissNotificationsChanged(bool enabled)
{
    if (!enabled) {
        updateDismissalArea();
        return;
    }
    queryTrust(true, [this] {
        if (kDismissSystemBatteryNotifications.readFrom(deps_.defaults) && deps_.scanAndDismissBatteryAlert)
            deps_.scanAndDismissBatteryAlert(QStringLiteral("userEnabledToggle"), false);
    });
}

void GeneralSettingsView::refreshAccessibilityStatus()
{
    queryTrust(false);
}

void GeneralSettingsView::queryTrust(bool prompt, std::function<void()> then)
{
    // The poll repeats every second: a silent query waits for the one already out rather than piling up behind a
    // slow answer. A prompt is the user's own action and always goes.
    if (!prompt && trustQueryInFlight_) return;
    trustQueryInFlight_ = true;
    platform::Accessibility& accessibility = deps_.accessibility;
    deps_.work.run(
        this,
        [&accessibility, prompt] {
            // The prompt's own answer is not used: the user grants later, in System Settings.
            if (prompt) (void)accessibility.isProcessTrustedWithPrompt();
            return accessibility.isProcessTrusted();
        },
        [this, then = std::move(then)](bool trusted) {
            trustQueryInFlight_ = false;
            accessibilityGranted_ = trusted;
            updateDismissalArea();
            if (then) then();
        });
}

void GeneralSettingsView::previewNotification()
{
    ToastContent content;
    content.level = kPreviewBatteryLevel;
    if (deps_.showToast) deps_.showToast(content);
    if (deps_.showScreenGlow) deps_.showScreenGlow(sys(SystemColor::orange));
}

void GeneralSettingsView::assumeAccessibilityMissingForReview()
{
    reviewAssumesNoAccess_ = true;
    updateDismissalArea();
}

} // namespace settings
