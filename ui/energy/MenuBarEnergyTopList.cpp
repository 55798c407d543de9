#include "ui/energy/MenuBarEnergyTopList.h"

#include "energy/EnergySamplerService.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

constexpr double kIconPointSize = 12;

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

MenuBarEnergyTopList::MenuBarEnergyTopList(EnergySamplerService& sampler, platform::UserDefaults& defaults,
                                           platform::NotificationCenter& notifications, int topN, QWidget* parent)
    : CollapsibleSectionCard(parent), sampler_(sampler), expanded_(defaults, kExpanded), topN_(std::max(topN, 0))
{
    setObjectName(QStringLiteral("MenuBarEnergyTopList"));
    setTitle(localized(QStringLiteral("Apps Using Significant Energy"),
                       "Title of the dropdown section that lists the apps using the most energy"));
    setIcon(QSizeF(SymbolProvider::boxHeight(kIconPointSize), SymbolProvider::boxHeight(kIconPointSize)),
            [](QPainter& painter, const QRectF& box, ColorScheme scheme) {
                SymbolProvider::shared().paint(
                    painter, box, "bolt.circle"_sym,
                    {kIconPointSize, FontWeight::medium, systemColor(SystemColor::label, scheme)});
            });

    bodyLayout()->addWidget(new SectionDivider(0, 0, body()));
    auto* empty = new QVBoxLayout;
    empty->setContentsMargins(kHorizontalInset, 16, kHorizontalInset, 16);
    empty->setSpacing(4);
    emptyTitle_ = new QLabel(localized(QStringLiteral("Nothing using significant energy right now."),
                                       "Empty state of the dropdown's energy section"),
                             body());
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle_->setFont(systemFont(11));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyTitle_->setWordWrap(true);
    collecting_ =
        new QLabel(localized(QStringLiteral("Collecting data…"),
                             "Under the empty state of the dropdown's energy section before the first sample"),
                   body());
    collecting_->setObjectName(QStringLiteral("collecting"));
    collecting_->setFont(systemFont(10));
    collecting_->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyTitle_);
    empty->addWidget(collecting_);
    bodyLayout()->addLayout(empty);

    connect(this, &CollapsibleSectionCard::headerActivated, this, &MenuBarEnergyTopList::toggleExpanded);
    settingObserver_ = expanded_.onChange([this](bool, bool) { followSetting(true); });
    toggleObserver_ = notifications.addObserver(QString::fromLatin1(ambrelShortcutToggleEnergyApps), nullptr,
                                                [this](const platform::Notification&) { toggleExpanded(); });
    followSetting(false);
    render();
}

bool MenuBarEnergyTopList::isExpandedSetting() const
{
    return expanded_.get();
}

void MenuBarEnergyTopList::toggleExpanded()
{
    expanded_.set(!isExpandedSetting());
}

void MenuBarEnergyTopList::followSetting(bool animated)
{
    // Every change of the setting springs open and closes at once, whoever wrote it.
    const bool expanded = isExpandedSetting();
    setExpanded(expanded, animated && expanded ? std::optional(Motion::sectionExpand()) : std::nullopt);
}

void MenuBarEnergyTopList::changeEvent(QEvent* event)
{
    CollapsibleSectionCard::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) render();
}

void MenuBarEnergyTopList::render()
{
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
    setTextColor(emptyTitle_, secondary);
    // The sampler publishes no sample to the dropdown yet, so the "no sample" line stays.
    setTextColor(collecting_, withOpacity(secondary, 0.7));
}
