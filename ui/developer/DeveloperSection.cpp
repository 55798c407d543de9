/*
 * Builds the developer section as one scrolling stack inside a fixed-height card: the header rows
 * first, then the testing cards, then the data cards. The header and the cards work on a single
 * DeveloperTests object owned by the section. State travels through the user defaults: Hide only
 * writes the visibility key, and a change of the delay key comes back through an observer that
 * refreshes the label and the slider. The header must exist before that observer or the first
 * refresh runs, because it creates both widgets.
 */
#include "ui/developer/DeveloperSection.h"

#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/developer/DevSectionCard.h"
#include "ui/developer/DeveloperDataCards.h"
#include "ui/developer/DeveloperEnvironment.h"
#include "ui/developer/DeveloperTestingCards.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Card.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSlider.h"
#include "ui/kit/ScrollArea.h"
#include "ui/kit/ShapePath.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace dropdown;
using namespace kit;
using namespace foundation;

namespace developer {

namespace {

// A button in the plain style: its text only, no bezel.
class PlainTextButton final : public QAbstractButton {
public:
    // NoFocus keeps a click from moving the keyboard focus here, and the fixed policy holds the
    // button at its sizeHint().
    PlainTextButton(const QString& text, double pointSize, SystemColor color, QWidget* parent)
        : QAbstractButton(parent), font_(systemFont(pointSize)), color_(color)
    {
        setText(text);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Measured with font_, the font paintEvent() draws with, not the widget's own font().
        // Rounding up keeps the last glyph from being cut: a width of 21.3 becomes 22.
        const QFontMetricsF metrics(font_);
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))),
                static_cast<int>(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font_);
        // The colour is looked up at each paint, so a changed colour scheme shows at the next
        // repaint without stored state to refresh.
        const QColor color = systemColor(color_, colorSchemeOf(this));
        // Pressed, the plain style dims its label.
        painter.setPen(isDown() ? withOpacity(color, 0.5) : color);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    QFont font_;
    SystemColor color_;
};

// The badge row's capsule: orange at 10 % in a continuous rounded rectangle of radius 4.
class BadgeBackground final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints the background only; the symbol and the text are child widgets that Qt draws on top.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect(), 4),
                         withOpacity(systemColor(SystemColor::orange, colorSchemeOf(this)), 0.10));
    }
};

} // namespace

DeveloperSection::DeveloperSection(DeveloperEnvironment& env, QWidget* parent)
    : QWidget(parent), env_(env), tests_(std::make_unique<DeveloperTests>(env))
{
    setObjectName(QStringLiteral("developerSection"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("developerContent"));
    content->setAttribute(Qt::WA_TranslucentBackground);
    stack_ = new QVBoxLayout(content);
    stack_->setContentsMargins(8, 8, 8, 8);
    stack_->setSpacing(kStackSpacing);
    // Sets delayLabel_ and delaySlider_, which showDelay() uses without a null check, so it must
    // run before the end of this constructor. Adding the header to the layout also gives it its
    // parent.
    stack_->addWidget(makeHeader());

    DeveloperTests& tests = *tests_;
    // A braced list is evaluated from left to right, so the order written here is both the order
    // of creation and the order on screen.
    for (QWidget* card : {makeBatteryAlertsCard(tests, content), makeDeviceNotificationsCard(tests, content),
                          makeMockDevicesCard(tests, content), makeBatteryLevelCard(tests, content),
                          makeContentCreationCard(tests, content), makeWidgetsCard(tests, content),
                          makeOnboardingCard(tests, content)}) {
        card->setProperty("developerCardGroup", QStringLiteral("testing"));
        stack_->addWidget(card);
    }
    // The list type is spelled out because the factories return different pointer types,
    // DevCardFrame* and DevSectionCard*, from which no common element type would be deduced.
    for (QWidget* card :
         std::initializer_list<QWidget*>{makeChargingCard(tests, content), makeEnergyAndWrappedCard(tests, content),
                                         makeAnalyticsCard(tests, content), makeSystemToolsCard(tests, content),
                                         makeUpdatesCard(tests, content), makeDangerZoneCard(tests, content)}) {
        card->setProperty("developerCardGroup", QStringLiteral("data"));
        stack_->addWidget(card);
    }
    // Takes up spare height, so that the cards stay at the top instead of spreading out.
    stack_->addStretch(1);

    auto* scroll = new ScrollArea(Qt::Vertical);
    scroll->setObjectName(QStringLiteral("developerScroll"));
    scroll->setWidget(content);
    // The card's material shows through the content.
    content->setAutoFillBackground(false);

    Card::Style style;
    style.padding = QMargins(0, 0, 0, 0);
    auto* card = new Card(style, this);
    // The height is fixed here, so a card that grows, for example by showing its confirmation,
    // lengthens the scrolled content and not the dropdown. With the top margin of 8 below, the
    // section is 368 high.
    card->setFixedHeight(kScrollHeight);
    card->contentLayout()->addWidget(scroll);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(card);

    // The callback uses this, so the token is kept in a member. It is declared last in the class
    // and is therefore destroyed before tests_, which showDelay() reads.
    delayObserver_ = env_.dropdown.defaults.observe(DeveloperTests::kTestAlertDelay.key(),
                                                    [this](const QString&, const platform::Value&) { showDelay(); });
    // The label is created empty; this fills it from the stored delay without waiting for a
    // change.
    showDelay();
}

DeveloperSection::~DeveloperSection() = default;

// Returns the header without a parent, so the caller must put it into a layout. Besides building
// the rows it stores the label and slider pointers for showDelay().
QWidget* DeveloperSection::makeHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("developerHeader"));
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kStackSpacing);

    // Title row.
    auto* title = new QHBoxLayout;
    title->addWidget(new DevSymbolView("hammer.fill"_sym, 12, FontWeight::medium, SystemColor::orange,
                                       DevSymbolView::naturalFrame("hammer.fill"_sym, 12, FontWeight::medium), header));
    title->addWidget(new DevLabel(localized(QStringLiteral("Developer Testing"), "Title of the developer section"),
                                  systemFont(12, FontWeight::medium), SystemColor::label, header));
    title->addStretch(1);
    auto* hide = new PlainTextButton(localized(QStringLiteral("Hide"), "Button that hides the developer section"), 10,
                                     SystemColor::secondaryLabel, header);
    hide->setObjectName(QStringLiteral("hideButton"));
    // The lambda copies this pointer and not the section's this, so it depends only on the
    // defaults, which outlive the section. With header as the context object, the connection ends
    // when the header is destroyed.
    platform::UserDefaults* defaults = &env_.dropdown.defaults;
    // The panel animates the section away when the key changes.
    connect(hide, &QAbstractButton::clicked, header,
            [defaults] { developersettings::kDeveloperModeVisible.writeTo(*defaults, false); });
    title->addWidget(hide);
    rows->addLayout(title);

    // Badge row: the tools exist only in a build made with them, so the badge says no more than the truth.
    auto* badgeLine = new QHBoxLayout;
    auto* badge = new BadgeBackground(header);
    badge->setObjectName(QStringLiteral("developerBadge"));
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(6, 2, 6, 2);
    badgeRow->setSpacing(4);
    badgeRow->addWidget(new DevSymbolView(
        "exclamationmark.triangle.fill"_sym, 9, FontWeight::regular, SystemColor::orange,
        DevSymbolView::naturalFrame("exclamationmark.triangle.fill"_sym, 9, FontWeight::regular), badge));
    badgeRow->addWidget(new DevLabel(
        localized(QStringLiteral("DEBUG BUILD ONLY - Hidden in production"), "Badge of the developer section"),
        systemFont(9, FontWeight::medium), SystemColor::orange, badge));
    badgeLine->addWidget(badge);
    // Without the stretch the badge would be widened to the full row, and its orange background
    // with it.
    badgeLine->addStretch(1);
    rows->addLayout(badgeLine);

    // Delay row.
    auto* delay = new QWidget(header);
    delay->setObjectName(QStringLiteral("delayRow"));
    delay->setToolTip(localized(QStringLiteral("Delay before showing test alerts - useful for screen recording"),
                                "Tooltip of the developer section's test alert delay"));
    auto* row = new QHBoxLayout(delay);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new DevSymbolView("timer"_sym, 10, FontWeight::regular, SystemColor::orange,
                                     DevSymbolView::naturalFrame("timer"_sym, 10, FontWeight::regular), delay));
    delayLabel_ = new DevLabel(QString(), systemFont(10), SystemColor::secondaryLabel, delay);
    delayLabel_->setObjectName(QStringLiteral("delayLabel"));
    row->addWidget(delayLabel_);
    // The slider gets a getter and a setter in place of a value, so DeveloperTests remains the one
    // source of the delay. The cast to int cuts fractions toward zero: 2.9 would be set as 2.
    DeveloperTests* tests = tests_.get();
    delaySlider_ = new ModernSlider({[tests] { return static_cast<double>(tests->testAlertDelay()); },
                                     [tests](double seconds) { tests->setTestAlertDelay(static_cast<int>(seconds)); }},
                                    0, DeveloperTests::kMaximumTestAlertDelay, 1, SystemColor::orange, delay);
    delaySlider_->setObjectName(QStringLiteral("delaySlider"));
    // The stretch factor gives the slider the width left over by the symbol and the label.
    row->addWidget(delaySlider_, 1);
    rows->addWidget(delay);
    return header;
}

// Runs once at construction and then for each observed change of the delay key, whichever code
// wrote it.
void DeveloperSection::showDelay()
{
    // Read through DeveloperTests and not from the observer's value, so the label shows the same
    // number the slider's getter returns.
    const int seconds = tests_->testAlertDelay();
    // %lld expects a long long, hence the cast from int. A delay of 3 reads "Alert Delay: 3s" in
    // the untranslated text.
    delayLabel_->setText(formatLocalized(
        localized(QStringLiteral("Alert Delay: %llds"), "Developer section: seconds before a test alert shows"),
        {static_cast<long long>(seconds)}));
    // Only schedules a repaint; it does not go through the setter, so refreshing cannot write the
    // key and trigger the observer again.
    delaySlider_->update();
}

} // namespace developer
