/*
 * Builds a feature card as one column: a header row made once, and below it content that can be
 * swapped later. A click hands the new value to the caller's setter and then runs refresh, which
 * puts the getter's answer on the switch. The header joins the column before any content, and this
 * order keeps it on top through later swaps.
 */
#include "ui/settings/charging/ChargingFeatureCard.h"

#include "foundation/Localized.h"
#include "ui/kit/CapsuleBadge.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/RowTextColumn.h"
#include "ui/kit/SettingsContainerRules.h"
#include "ui/kit/SettingsIcon.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/SettingsCardSection.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace settings;
using namespace kit;
using namespace foundation;

namespace chargingpage {

namespace {

using namespace settings_layout;

constexpr int kCardHeaderSpacing = 14;
constexpr int kTitleBadgeSpacing = 6;
constexpr int kTextSpacing = 2;

// The orange "BETA" capsule beside a title.
CapsuleBadge* makeBetaBadge(QWidget* parent)
{
    auto* badge = new CapsuleBadge(localized(QStringLiteral("BETA"), "Beta badge on a feature card"),
                                   CapsuleBadge::Look{systemFont(9, FontWeight::semibold), QMargins(5, 1, 5, 1),
                                                      CapsuleBadge::Corners::capsule, 0, 0.12, 0.3, 0.5},
                                   SystemColor::orange, parent);
    badge->setObjectName(QStringLiteral("betaBadge"));
    badge->setAlignment(Qt::AlignCenter);
    // Holds the capsule at its size hint, so spare width goes to the stretch at the end of the
    // title line.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTextSystemColor(badge, SystemColor::orange, 0.9);
    return badge;
}

} // namespace

ChargingFeatureCard::ChargingFeatureCard(Fields fields, Binding isOn, QWidget* expanded, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), isOn_(std::move(isOn))
{
    setAttribute(Qt::WA_TranslucentBackground);
    column_ = new QVBoxLayout(this);
    // A pixel below for the shadow that falls 1 pt downwards.
    column_->setContentsMargins(0, 0, 0, 1);
    column_->setSpacing(0);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("featureCardHeader"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(kRowSideInset, kRowVerticalInset, kRowSideInset, kRowVerticalInset);
    row->setSpacing(kCardHeaderSpacing);

    icon_ =
        new SettingsIcon(fields_.icon, fields_.iconColor, std::nullopt, rowIconLook(std::nullopt, 16), true, header_);
    row->addWidget(icon_, 0, Qt::AlignVCenter);

    auto* texts = new RowTextColumn(kTextSpacing, header_);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(kTitleBadgeSpacing);
    titleLabel_ = systemColorLabel(fields_.title, systemFont(15, FontWeight::semibold), SystemColor::label, texts);
    titleLabel_->setObjectName(QStringLiteral("featureCardTitle"));
    titleLine->addWidget(titleLabel_, 0, Qt::AlignVCenter);
    if (fields_.beta) {
        betaBadge_ = makeBetaBadge(texts);
        titleLine->addWidget(betaBadge_, 0, Qt::AlignVCenter);
    }
    titleLine->addStretch(1);
    texts->addLine(titleLine);
    subtitleLabel_ = systemColorLabel(fields_.subtitle, systemFont(12), SystemColor::secondaryLabel, texts);
    subtitleLabel_->setObjectName(QStringLiteral("featureCardSubtitle"));
    texts->addText(subtitleLabel_, true);
    texts->placeIn(row, Qt::AlignVCenter);

    if (fields_.info) {
        info_ = new InfoPopoverButton(*fields_.info, header_);
        row->addWidget(info_, 0, Qt::AlignVCenter);
    }

    switch_ = new SettingsSwitch(fields_.iconColor, SettingsSwitch::Size::mini, header_);
    switch_->setAccessibleName(fields_.title);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    // Listens to clicked, which Qt emits for activation but not for setChecked, so values shown by
    // refresh are not written back. If the setter refuses true and the getter still returns false,
    // the refresh after it turns the switch off again.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool checked) {
        if (isOn_.set) isOn_.set(checked);
        refresh();
    });

    column_->addWidget(header_);
    setExpanded(expanded);
    refresh();
}

// The same pointer must return early, or the delete would destroy the very widget about to be
// shown. The old content is deleted at once and not later through the event loop, so this must not
// be called from a signal handler of that content.
void ChargingFeatureCard::setExpanded(QWidget* expanded)
{
    if (expanded_ == expanded) return;
    delete expanded_;
    expanded_ = expanded;
    // The layout gives the widget this card as its parent, which is how ownership passes to the
    // card.
    if (expanded_) column_->addWidget(expanded_);
}

void ChargingFeatureCard::refresh()
{
    // Without a getter the switch keeps the state the user's click left it in.
    if (isOn_.get) switch_->setCheckedSilently(isOn_.get());
}

void ChargingFeatureCard::paintEvent(QPaintEvent*)
{
    paintSettingsCard(*this);
}

} // namespace chargingpage
