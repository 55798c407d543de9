/*
 * Runs the onboarding window: three pages on a sliding strip, page dots, Back and Next or Finish,
 * and a language menu. The user's choices live in this view's members and the pages reach them
 * through bindings, so buildContent can throw the pages away on a language change without losing
 * anything. Buttons and swipes both end in setPage, which animates the strip and updates the
 * navigation. The strip's position is the sum of a page offset and a drag offset, combined in
 * placeStrip. Finish goes through attemptFinish, which may show the start-at-login nudge once
 * before complete hands over the choices.
 */
#include "ui/onboarding/OnboardingView.h"

#include "battery/BatteryService.h"
#include "foundation/AnalyticsSignals.h"
#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/PopUpMenu.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/onboarding/AmbrelAlertSetupPage.h"
#include "ui/onboarding/AmbrelCompletionPage.h"
#include "ui/onboarding/AmbrelOnboardingButtonStyle.h"
#include "ui/onboarding/AmbrelWelcomePage.h"
#include "ui/onboarding/OnboardingRules.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace kit;
using namespace foundation;

namespace onboarding {

namespace {

// Pointer travel, in any direction, before a press counts as a drag. It is separate from
// kSwipeThreshold, which decides whether the finished drag turns the page.
constexpr double kDragMinimumDistance = 10;
constexpr const char* kCityImage = "CityImage";

} // namespace

// The three pages side by side; it carries the swipe.
class OnboardingView::Strip final : public QWidget {
public:
    explicit Strip(OnboardingView& view, QWidget* parent) : QWidget(parent), view_(view) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        // Global coordinates are needed because the strip moves under the pointer while dragging;
        // a local position would shift with it and distort the distance.
        pressAt_ = event->globalPosition();
        dragging_ = false;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!pressAt_) return;
        const QPointF delta = event->globalPosition() - *pressAt_;
        // The minimum applies only until the drag has begun. After that the pointer may come back
        // close to the start and the strip still follows it.
        if (!dragging_ && std::hypot(delta.x(), delta.y()) < kDragMinimumDistance) return;
        dragging_ = true;
        view_.dragChanged(delta.x());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that never became a drag ends without telling the view. Only the horizontal
        // distance is passed on, so a purely vertical drag leaves the page as it is.
        if (pressAt_ && dragging_) view_.dragEnded(event->globalPosition().x() - pressAt_->x());
        pressAt_.reset();
        dragging_ = false;
    }

private:
    OnboardingView& view_;
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
};

// Three 8 pt dots, 8 pt apart; the current one white and 1.2 times as large, the others white at 0.3.
class OnboardingView::PageDots final : public QWidget {
public:
    explicit PageDots(int page, QWidget* parent) : QWidget(parent), position_(this, page)
    {
        // For three pages this is 24 for the dots, 16 for the gaps and 4 spare, so 44 wide; the
        // height of 12 holds the enlarged dot of 9.6.
        setFixedSize(onboarding::kTotalPages * 8 + (onboarding::kTotalPages - 1) * 8 + 4, 12);
    }
    void setPage(int page) { position_.animateTo(page, AnimationCurve::easeInOut(0.3)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < onboarding::kTotalPages; ++i) {
            // Position is fractional during the animation. Halfway between pages 0 and 1, at 0.5,
            // both dots have nearness 0.5, so diameter 8.8 and opacity 0.65, while dot 2 is
            // clamped to 0 and keeps its resting look.
            const double nearness = std::max(0.0, 1.0 - std::abs(position_.value() - i));
            const double diameter = 8 * (1.0 + 0.2 * nearness);
            // Centres lie at 6, 22 and 38: a margin of 2, a radius of 4 and a step of 16.
            const QPointF centre(2 + 4 + i * 16, height() / 2.0);
            painter.setBrush(withOpacity(Qt::white, 0.3 + 0.7 * nearness));
            painter.drawEllipse(centre, diameter / 2, diameter / 2);
        }
    }

private:
    AnimatedValue position_;
};

// The language menu's label: a globe, the language's native name and a small chevron on a faint white capsule.
class OnboardingView::LanguageButton final : public QAbstractButton {
public:
    explicit LanguageButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("languageMenuButton"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // The button sits in no layout, so it resizes itself. Its right edge moves with the width, and
    // the owner has to call placeLanguageButton to align it again.
    void setLabel(const QString& label)
    {
        setText(label);
        resize(sizeHint());
        update();
    }
    // Must use the same fonts, symbol sizes and gaps as paintEvent, or the drawing no longer fits
    // the capsule. A globe 12 wide, a name of 50 and a chevron of 8 give 12 + 12 + 6 + 50 + 6 + 8
    // + 12 = 106.
    QSize sizeHint() const override
    {
        const double name = QFontMetricsF(systemFont(13, FontWeight::medium)).horizontalAdvance(text());
        const double globe = SymbolProvider::shared().naturalSize("globe"_sym, {12, FontWeight::semibold}).width();
        const double chevron =
            SymbolProvider::shared().naturalSize("chevron.down"_sym, {9, FontWeight::semibold}).width();
        const double height =
            std::max(QFontMetricsF(systemFont(13, FontWeight::medium)).height(), SymbolProvider::boxHeight(12));
        return {static_cast<int>(std::ceil(12 + globe + 6 + name + 6 + chevron + 12)),
                static_cast<int>(std::ceil(7 + height + 7))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a point inward on each side, so that the outline of width 1 lies wholly inside the
        // widget.
        const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath capsule = capsulePath(body);
        painter.fillPath(capsule, withOpacity(Qt::white, 0.12));
        painter.setPen(QPen(withOpacity(Qt::white, 0.18), 1));
        painter.drawPath(capsule);
        double x = 12;
        const double mid = height() / 2.0;
        const SymbolStyle globe{12, FontWeight::semibold, Qt::white};
        const QSizeF globeSize = SymbolProvider::shared().naturalSize("globe"_sym, globe);
        SymbolProvider::shared().paint(painter, QRectF(QPointF(x, mid - globeSize.height() / 2), globeSize),
                                       "globe"_sym, globe);
        x += globeSize.width() + 6;
        const QFont font = systemFont(13, FontWeight::medium);
        const double nameWidth = QFontMetricsF(font).horizontalAdvance(text());
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The extra point of width leaves room for rounding, so the last letter is not cut off.
        painter.drawText(QRectF(x, 0, nameWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        x += nameWidth + 6;
        const SymbolStyle chevron{9, FontWeight::semibold, withOpacity(Qt::white, 0.7)};
        const QSizeF chevronSize = SymbolProvider::shared().naturalSize("chevron.down"_sym, chevron);
        SymbolProvider::shared().paint(painter, QRectF(QPointF(x, mid - chevronSize.height() / 2), chevronSize),
                                       "chevron.down"_sym, chevron);
    }
};

OnboardingView::OnboardingView(Services services, std::function<void()> onComplete, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), onComplete_(std::move(onComplete)), pageOffset_(this, 0),
      dragReturn_(this, 0)
{
    setObjectName(QStringLiteral("onboardingView"));
    // Always dark: pinned here for a view shown on its own, and by the window that hosts it.
    setWindowColorScheme(this, ColorScheme::dark);
    // The telemetry choice starts from the stored setting. Changes stay in this member until
    // complete passes them on.
    tempTelemetryOptIn_ = AnalyticsSignals::kTelemetryEnabled.readFrom(services_.defaults);
    // Both offsets report to placeStrip because the strip's position is their sum. placeStrip
    // returns early while there is no strip, so the callbacks can be set before the content
    // exists.
    pageOffset_.onChange([this](double) { placeStrip(); });
    dragReturn_.onChange([this](double) { placeStrip(); });

    languageButton_ = new LanguageButton(this);
    connect(languageButton_, &QAbstractButton::clicked, this, &OnboardingView::openLanguageMenu);
    connect(&services_.localization, &LocalizationManager::languageChanged, this, &OnboardingView::languageChanged);

    // The appear action: the defaults are in place before any page appears.
    makeDefaultAlerts();
    // Comes after the default alerts, since the setup and completion pages are constructed with
    // tempAlerts_.
    buildContent();
    setLocale(services_.localization.locale());
    static_cast<LanguageButton*>(languageButton_)->setLabel(languageMenuLabel());
    languageButton_->raise();
}

OnboardingView::~OnboardingView()
{
    // The menu is created without this view as its parent, so an open one has to be deleted here.
    // Once it has closed and deleted itself the guarded pointer is null, and deleting null does
    // nothing.
    delete languageMenu_.data();
}

// Replaces the whole list, with new identifiers. On the call from the constructor there is no
// setup page yet, so only the list is filled.
void OnboardingView::makeDefaultAlerts()
{
    tempAlerts_ = onboarding::defaultAlerts(services_.alertPages.soundRegistry);
    if (alertSetup_) alertSetup_->reloadRows();
}

void OnboardingView::buildContent()
{
    // The viewport, strip, pages, dots and buttons are descendants of the content and go with it.
    // On the first call the pointer is null and nothing is deleted.
    delete content_;
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("onboardingContent"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    viewport_ = new QWidget(content_);
    viewport_->setObjectName(QStringLiteral("onboardingPager"));
    viewport_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    strip_ = new Strip(*this, viewport_);
    welcome_ = new AmbrelWelcomePage(strip_);
    alertSetup_ = new AmbrelAlertSetupPage(tempAlerts_, services_.battery, services_.alertPages, strip_);
    // The bindings read and write this view's members, so a rebuilt page shows the earlier
    // choices. The nudge is set through setNudge rather than directly, because the completion page
    // has to be refreshed along with it.
    completion_ = new AmbrelCompletionPage(
        AmbrelCompletionPage::Services{services_.battery, services_.charging, &services_.localization,
                                       services_.defaults, services_.scheduler, services_.tutorial,
                                       services_.makerProfileUrl, services_.openURL},
        AmbrelCompletionPage::Bindings{
            {[this] { return tempOpenAtLogin_; }, [this](bool on) { tempOpenAtLogin_ = on; }},
            {[this] { return tempTelemetryOptIn_; }, [this](bool on) { tempTelemetryOptIn_ = on; }},
            {[this] { return showStartAtLoginNudge_; }, [this](bool shown) { setNudge(shown); }}},
        tempAlerts_, strip_);
    column->addWidget(viewport_, 1);

    auto* lower = new QVBoxLayout;
    lower->setContentsMargins(40, 0, 40, 40);
    lower->setSpacing(20);
    // Starts at the current page, so after a rebuild the dots do not animate from the first one.
    dots_ = new PageDots(currentPage_, content_);
    lower->addWidget(dots_, 0, Qt::AlignHCenter);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(16);
    back_ = new AmbrelOnboardingButton(localized(QStringLiteral("Back"), "Onboarding: go to previous page button"),
                                       AmbrelOnboardingButton::Style::secondary, content_);
    back_->setObjectName(QStringLiteral("onboardingBack"));
    connect(back_, &QAbstractButton::clicked, this, &OnboardingView::goToPreviousPage);
    bar->addWidget(back_);
    bar->addStretch(1);
    primary_ = new AmbrelOnboardingButton(QString(), AmbrelOnboardingButton::Style::primary, content_);
    primary_->setObjectName(QStringLiteral("onboardingPrimary"));
    connect(primary_, &QAbstractButton::clicked, this, &OnboardingView::nextOrFinish);
    bar->addWidget(primary_);
    lower->addLayout(bar);
    column->addLayout(lower);

    // The content is in no layout of this view, so its size is set by hand here and in
    // resizeEvent.
    content_->setGeometry(rect());
    // Qt keeps a child hidden when it is added to a parent that is already visible, as on a
    // language change, until it is shown explicitly.
    content_->show();
    // Gives the primary button its title and symbol, which was created empty, and hides Back on
    // the first page.
    updateNavigation();
    // pageOffset_ outlives the content, so the new strip opens on the page the user was on.
    placeStrip();
    // A new sibling is stacked on top, so without this the rebuilt content would cover the
    // language button.
    if (languageButton_) languageButton_->raise();
    if (showStartAtLoginNudge_) completion_->refresh(tempAlerts_);
}

// Reached through the localization signal, also after a choice in this view's own menu. The label
// is set before the button is placed, because its width decides the position.
void OnboardingView::languageChanged()
{
    setLocale(services_.localization.locale());
    static_cast<LanguageButton*>(languageButton_)->setLabel(languageMenuLabel());
    placeLanguageButton();
    // The pages start again in the new language; the state above them stays.
    buildContent();
    update();
}

void OnboardingView::updateNavigation()
{
    back_->setVisible(currentPage_ > 0);
    const bool last = onboarding::isLastPage(currentPage_);
    primary_->setTitle(last ? localized(QStringLiteral("Finish"), "Onboarding: complete onboarding button (last page)")
                            : localized(QStringLiteral("Next"), "Onboarding: go to next page button"));
    primary_->setTrailingSymbol(last ? "checkmark"_sym : "arrow.forward"_sym);
    // The setup page may have changed the alerts since the completion page last saw them, so they
    // are handed over on each page change.
    if (completion_) completion_->refresh(tempAlerts_);
}

void OnboardingView::setPage(int page)
{
    // Stops a repeated request for the same page, such as a drag that was too short, from
    // restarting the animation.
    if (page == currentPage_) return;
    currentPage_ = page;
    // Later pages lie to the left of the origin: page 2 at a width of 800 gives an offset of
    // -1600.
    pageOffset_.animateTo(-currentPage_ * static_cast<double>(viewport_->width()),
                          AnimationCurve::easeInOut(kStripAnimationSeconds));
    dots_->setPage(page);
    updateNavigation();
    // The background picture belongs to the first page only.
    update();
}

void OnboardingView::goToPreviousPage()
{
    setPage(onboarding::pageBefore(currentPage_));
}

void OnboardingView::nextOrFinish()
{
    if (onboarding::isLastPage(currentPage_)) {
        attemptFinish();
        return;
    }
    setPage(onboarding::pageAfter(currentPage_));
}

// With open at login off, the first Finish shows the nudge and returns; the next one completes
// even if the switch is still off. With it on, the first Finish completes.
void OnboardingView::attemptFinish()
{
    if (completed_) return;
    if (onboarding::finishStep(tempOpenAtLogin_, hasShownStartAtLoginNudge_) == onboarding::FinishStep::complete) {
        complete();
        return;
    }
    // Recorded before the nudge appears and not cleared when it is dismissed, which limits it to
    // one showing per view.
    hasShownStartAtLoginNudge_ = true;
    setNudge(true);
}

// Used by attemptFinish to show the nudge and by the completion page's binding to change it; the
// refresh makes the page follow in both cases.
void OnboardingView::setNudge(bool shown)
{
    showStartAtLoginNudge_ = shown;
    if (completion_) completion_->refresh(tempAlerts_);
}

void OnboardingView::dragChanged(double translation)
{
    dragOffset_ = translation;
    // Set without animation, so the strip stays under the pointer: on page 1 at a width of 800 a
    // drag of -60 puts it at -860.
    dragReturn_.set(translation);
}

void OnboardingView::dragEnded(double translation)
{
    // The page offset starts towards its new target while the drag offset is still in place.
    // Ending a drag of -60 on page 1 at width 800 runs one from -800 to -1600 and the other from
    // -60 to 0, so the slide begins at -860 without a jump.
    setPage(onboarding::pageAfterSwipe(currentPage_, translation));
    dragOffset_ = 0;
    dragReturn_.animateTo(0, AnimationCurve::easeInOut(0.3));
}

void OnboardingView::complete()
{
    // Set before the hand-over, so another Finish reaching attemptFinish returns at once and the
    // choices are not submitted twice.
    completed_ = true;
    OnboardingChoices choices;
    choices.alerts = tempAlerts_;
    choices.openAtLogin = tempOpenAtLogin_;
    choices.telemetryOptIn = tempTelemetryOptIn_;
    // Battery level and charging state are read at the moment of finishing, not when the view
    // opened.
    choices.level = services_.battery.percent();
    choices.isCharging = services_.battery.isCharging();
    // The owner closes the window through onComplete; nothing of this view is touched after it.
    completeOnboarding(choices, services_.completion, onComplete_);
}

QString OnboardingView::languageMenuLabel() const
{
    return onboarding::languageMenuLabel(services_.localization.language(), services_.localization.effectiveCode());
}

void OnboardingView::openLanguageMenu()
{
    // One menu at a time. The pointer becomes null when the menu deletes itself on closing, which
    // allows it to be opened again.
    if (languageMenu_) return;
    const auto items = onboarding::languageMenuItems(
        services_.localization.language(),
        localized(QStringLiteral("Match System"), "Language option that follows the macOS system language"));
    std::vector<PopUpItem> rows;
    // Stays -1 when no item matches the current language, so no row is marked.
    int checked = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        PopUpItem row;
        row.text = items[i].title;
        row.data = items[i].language.rawValue();
        rows.push_back(row);
        if (items[i].checked) checked = static_cast<int>(i);
    }
    languageMenu_ = new PopUpMenu(std::move(rows), checked, ControlSize::regular, ColorScheme::dark);
    languageMenu_->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda holds its own copy of the items, because the choice arrives after this function
    // has returned. Rows and items share their order, so the row index finds the language.
    connect(languageMenu_, &PopUpMenu::chosen, this, [this, items](int index) {
        if (index < 0 || index >= static_cast<int>(items.size())) return;
        chooseLanguage(items[static_cast<std::size_t>(index)].language);
    });
    // Four points below the button with the left edges aligned, in global coordinates.
    const QPoint below = languageButton_->mapToGlobal(QPoint(0, languageButton_->height() + 4));
    languageMenu_->pullDown(QPointF(below), languageButton_->width());
}

// Only changes the language; the label and pages follow through the languageChanged signal, as
// they do for a change made elsewhere.
void OnboardingView::chooseLanguage(AppLanguage language)
{
    services_.localization.setLanguage(language);
}

// The strip's actual left edge, drag included: 0 on the first page at rest, negative on later
// pages, positive while the first page is dragged to the right.
double OnboardingView::stripOffset() const
{
    return strip_ ? strip_->x() : 0;
}

void OnboardingView::placeStrip()
{
    if (!strip_ || !viewport_) return;
    const int pageWidth = viewport_->width();
    const int pageHeight = viewport_->height();
    strip_->setGeometry(static_cast<int>(std::lround(pageOffset_.value() + dragReturn_.value())), 0,
                        pageWidth * onboarding::kTotalPages, pageHeight);
    // Must list the pages in page-number order and hold at least kTotalPages entries, as the loop
    // below indexes it up to that count.
    QWidget* pages[] = {welcome_, alertSetup_, completion_};
    for (int i = 0; i < onboarding::kTotalPages; ++i)
        if (pages[i]) pages[i]->setGeometry(i * pageWidth, 0, pageWidth, pageHeight);
}

void OnboardingView::placeLanguageButton()
{
    // Resized first, since the position depends on the width: in a view 800 wide a button of 106
    // lands at x = 674, leaving 20 on the right.
    languageButton_->resize(languageButton_->sizeHint());
    languageButton_->move(width() - 20 - languageButton_->width(), 18);
}

void OnboardingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (content_) content_->setGeometry(rect());
    // Runs the layout now instead of on a later event; otherwise the viewport would still have its
    // old width when the lines below use it.
    if (content_ && content_->layout()) content_->layout()->activate();
    // Set at once rather than animated, so the current page stays aligned with the viewport while
    // the window is being resized.
    pageOffset_.set(-currentPage_ * static_cast<double>(viewport_ ? viewport_->width() : width()));
    placeStrip();
    placeLanguageButton();
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF area(rect());
    // The background depends on currentPage_ alone, so it switches as soon as the page changes,
    // while the strip is still sliding.
    if (currentPage_ == 0) {
        // The picture fills the window with its aspect kept, the overflow cropped, under a dark gradient.
        const double aspect = imageAssetAspectRatio(QString::fromLatin1(kCityImage)).value_or(16.0 / 9.0);
        // Fits the width first and falls back to the height when that leaves a gap. An area of 800
        // by 600 at 16:9 gives 800 by 450, too low, so the picture becomes about 1067 by 600 and
        // loses about 133 on each side.
        QSizeF size(area.width(), area.width() / aspect);
        if (size.height() < area.height()) size = QSizeF(area.height() * aspect, area.height());
        const QRectF picture(area.center() - QPointF(size.width(), size.height()) / 2, size);
        painter.save();
        painter.setClipRect(area);
        // If the image cannot be painted, black takes its place, so the gradient still has a dark
        // ground under it.
        if (!paintImageAsset(painter, picture, QString::fromLatin1(kCityImage))) painter.fillRect(area, Qt::black);
        painter.restore();
        // Darkest at the top and bottom and lighter in the middle, where more of the picture shows
        // through.
        QLinearGradient shade(area.topLeft(), area.bottomLeft());
        shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.7f));
        shade.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, 0.5f));
        shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.8f));
        painter.fillRect(area, shade);
        return;
    }
    // Opaque stops over black, so the last one's faint green lies on black as the window's own background does.
    painter.fillRect(area, Qt::black);
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgbF(0.1f, 0.2f, 0.15f));
    gradient.setColorAt(0.5, QColor::fromRgbF(0.05f, 0.1f, 0.08f));
    gradient.setColorAt(1, withOpacity(colorFromHex(u"04BB66"), 0.1));
    painter.fillRect(area, gradient);
}

} // namespace onboarding
