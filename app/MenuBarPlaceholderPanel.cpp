/*
 * Fills a fixed-size panel with the battery percentage, a line of power state and a quit button,
 * and keeps the two texts current. The constructor builds the widgets and connects the battery
 * service's changed signal to refresh(), which rewrites both labels from percentText() and
 * stateText(). The button only raises quitRequested, so ending the application is left to whoever
 * listens. placeBelow() looks up the screen and hands the arithmetic to the static
 * positionBelow(), which can be called without a panel.
 */
#include "app/MenuBarPlaceholderPanel.h"

#include "battery/BatteryService.h"
#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

MenuBarPlaceholderPanel::MenuBarPlaceholderPanel(BatteryService& battery, std::optional<ColorScheme> appearance,
                                                 QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), battery_(battery)
{
    setObjectName(QStringLiteral("menuBarExtraWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWidth, kHeight);
    // Set first, then read back: the scheme from colorSchemeOf() picks the label colours further
    // down, and they are picked only here, so a later change of scheme would not recolour the
    // labels.
    setWindowColorScheme(this, appearance);
    const ColorScheme scheme = colorSchemeOf(this);

    material_ = new VisualEffectView(VisualEffectMaterial::popover, VisualEffectBlendingMode::behindWindow, this);
    material_->setCornerRadius(kCornerRadius);
    // No layout holds the material view. Setting its geometry once is enough because the panel's
    // size is fixed above.
    material_->setGeometry(rect());

    auto* heading = new QLabel(QStringLiteral("Ambrel"), material_);
    heading->setFont(systemFont(12, FontWeight::semibold));
    percent_ = new QLabel(material_);
    percent_->setObjectName(QStringLiteral("placeholderPercent"));
    percent_->setFont(systemFont(34, FontWeight::bold, FontDesign::rounded));
    state_ = new QLabel(material_);
    state_->setObjectName(QStringLiteral("placeholderState"));
    state_->setFont(systemFont(12));
    quit_ = new QPushButton(localized(QStringLiteral("Quit Ambrel"), "Menu bar panel button"), material_);
    quit_->setObjectName(QStringLiteral("placeholderQuit"));
    quit_->setFont(systemFont(12, FontWeight::medium));
    quit_->setCursor(Qt::PointingHandCursor);

    QPalette text = palette();
    text.setColor(QPalette::WindowText, systemColor(SystemColor::label, scheme));
    heading->setPalette(text);
    percent_->setPalette(text);
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, systemColor(SystemColor::secondaryLabel, scheme));
    state_->setPalette(secondary);

    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(quit_);
    auto* layout = new QVBoxLayout(material_);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(percent_);
    layout->addWidget(state_);
    layout->addStretch(1);
    layout->addLayout(bottom);

    connect(quit_, &QPushButton::clicked, this, &MenuBarPlaceholderPanel::quitRequested);
    connect(&battery_, &BatteryService::changed, this, &MenuBarPlaceholderPanel::refresh);
    // Fills the labels now; otherwise they would stay blank until the battery service first
    // reports a change.
    refresh();
}

QString MenuBarPlaceholderPanel::percentText() const
{
    return QString::number(battery_.effectivePercent()) + u'%';
}

QString MenuBarPlaceholderPanel::stateText() const
{
    // Tested first, so a missing or simulated-away battery hides whatever the charging values say.
    if (!battery_.detectedHasBattery() || battery_.simulateNoBattery())
        return localized(QStringLiteral("No battery"), "Menu bar panel state");
    if (battery_.effectiveIsCharging()) {
        if (battery_.isPluggedInNotCharging())
            return localized(QStringLiteral("Plugged in, not charging"), "Menu bar panel state");
        return localized(QStringLiteral("Charging"), "Menu bar panel state");
    }
    const QString onBattery = localized(QStringLiteral("On battery"), "Menu bar panel state");
    // The infinity sign stands for no usable estimate and is left out. A remaining text of "3:10"
    // gives "On battery · 3:10"; "∞" or no value gives plain "On battery".
    if (const auto& remaining = battery_.timeRemaining(); remaining && *remaining != QStringLiteral("∞"))
        return onBattery + QStringLiteral(" · ") + *remaining;
    return onBattery;
}

void MenuBarPlaceholderPanel::refresh()
{
    percent_->setText(percentText());
    state_->setText(stateText());
}

QPoint MenuBarPlaceholderPanel::positionBelow(const QRect& anchor, const QSize& size, const QRect& screen)
{
    // For an anchor at x 1400, 24 wide, on a screen 1440 wide starting at 0, the centre is 1411
    // and a 260-wide panel would start at 1281. The right limit is 1440 - 260 - 6 = 1174, so it
    // starts there and ends 6 short of the edge.
    int x = anchor.center().x() - size.width() / 2;
    if (!screen.isEmpty()) {
        // QRect::right() is the last column inside the rectangle, hence the + 1. The left limit is
        // applied last, so it wins on a screen too narrow for both margins.
        x = std::min(x, screen.right() + 1 - size.width() - 6);
        x = std::max(x, screen.left() + 6);
    }
    // Only x is limited to the screen; y follows the anchor alone.
    return {x, anchor.bottom() + 1 + kGapBelowItem};
}

void MenuBarPlaceholderPanel::placeBelow(const QRect& anchor)
{
    // screenAt() is null when the point lies on no screen. The primary screen then stands in, and
    // without one the empty rectangle makes positionBelow() skip its limits.
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    move(positionBelow(anchor, size(), screen ? screen->geometry() : QRect()));
}

void MenuBarPlaceholderPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
