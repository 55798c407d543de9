#include "ui/kit/ModernSettingsRow.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/RowTextColumn.h"
#include "ui/kit/SettingsContainerRules.h"
#include "ui/kit/SettingsIcon.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

using namespace foundation;

namespace kit {

using namespace settings_layout;

ModernSettingsRow::ModernSettingsRow(Fields fields, QWidget* parent)
    : QWidget(parent), titleKey_(fields.title), subtitleKey_(fields.subtitle), content_(fields.content)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(kRowSideInset, kRowVerticalInset, kRowSideInset, kRowVerticalInset);
    line->setSpacing(kRowSpacing);

    icon_ = new SettingsIcon(fields.icon, fields.iconColor, fields.customAsset,
                             rowIconLook(fields.customAsset, fields.iconSize), true, this);
    icon_->setObjectName(QStringLiteral("rowIcon"));
    line->addWidget(icon_, 0, Qt::AlignVCenter);

    auto* texts = new RowTextColumn(kRowTextSpacing, this);
    titleLabel_ = new QLabel(localized(fields.title, "Settings row title"), texts);
    titleLabel_->setObjectName(QStringLiteral("rowTitle"));
    titleLabel_->setFont(systemFont(14, FontWeight::medium));
    subtitleLabel_ = new QLabel(localized(fields.subtitle, "Settings row subtitle"), texts);
    subtitleLabel_->setObjectName(QStringLiteral("rowSubtitle"));
    subtitleLabel_->setFont(systemFont(12));
    setTextSystemColor(subtitleLabel_, SystemColor::secondaryLabel);
    texts->addText(titleLabel_, true);
    texts->addText(subtitleLabel_, true);
    texts->placeIn(line, Qt::AlignVCenter);

    if (content_) {
        content_->setParent(this);
        line->addWidget(content_, 0, Qt::AlignVCenter);
    }
}

ModernSettingsRow::ModernSettingsRow(SymbolName icon, QColor iconColor, const QString& title, const QString& subtitle,
                                     QWidget* content, QWidget* parent)
    : ModernSettingsRow(Fields{std::move(icon), std::move(iconColor), title, subtitle, std::nullopt, 16, content},
                        parent)
{
}

SettingSwitchRow settingSwitchRow(platform::UserDefaults& defaults, const platform::SettingKey<bool>& key,
                                  SettingSwitchRow::Fields fields, QWidget* parent)
{
    auto* toggle = new SettingsSwitch(fields.tint);
    toggle->setObjectName(QString::fromLatin1(fields.switchName));
    bindSwitch(toggle, defaults, key);
    auto* row = new ModernSettingsRow(
        {std::move(fields.icon), fields.tint, fields.title, fields.subtitle, std::nullopt, fields.iconSize, toggle},
        parent);
    return {row, toggle};
}

QWidget* settingsRowDivider(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(16, 0, 16, 0);
    auto* line = new QFrame(holder);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("QFrame { border: none; background: rgba(128, 128, 128, 60); }"));
    layout->addWidget(line);
    return holder;
}

} // namespace kit
