/*
 * Builds the content of a settings window: a sidebar of page rows beside a pane that holds a
 * header and the selected page. build() creates the widget tree, select() marks the row and hands
 * over to showPage(), and showPage() replaces the pane's content with a widget from the page
 * factory. Small private widgets paint the tints, text, header and feedback card, looking up the
 * colour scheme on each paint instead of storing it. The show and hide events lead to
 * handleAppear() and handleDisappear(), which pair the activation calls and the navigation
 * observer. A language change discards the tree and runs build() again, while selected_ carries
 * the choice across.
 */
#include "ui/settings/SettingsWindowView.h"

#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/UserDefaults.h"
#include "ui/kit/AppAppearance.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ScrollArea.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"
#include "ui/settings/SettingsActivation.h"
#include "ui/settings/SettingsPageBadge.h"
#include "ui/settings/SettingsSidebarItem.h"
#include "ui/settings/SettingsWindowRules.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace settings {

namespace {

bool isDark(const QWidget* widget)
{
    return colorSchemeOf(widget) == ColorScheme::dark;
}

// The hairline between the sidebar and the pane: black at 10 % in light, white at 15 % in dark, 1 pt wide.
class ThinHandle final : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), isDark(this) ? withOpacity(Qt::white, 0.15) : withOpacity(Qt::black, 0.10));
    }
};

// QSplitter calls createHandle() itself when a widget is inserted, so subclassing is the way to
// get the custom-painted handle in.
class ThinSplitter final : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle* createHandle() override { return new ThinHandle(orientation(), this); }
};

// A column filled with a scheme-dependent tint.
class TintedPane final : public QWidget {
public:
    TintedPane(QColor light, QColor dark, QWidget* parent = nullptr)
        : QWidget(parent), light_(std::move(light)), dark_(std::move(dark))
    {
    }

protected:
    // The colours passed in carry their own opacity, so this fill tints what
    // SettingsWindowView::paintEvent drew beneath it and does not cover it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), isDark(this) ? dark_ : light_);
    }

private:
    QColor light_;
    QColor dark_;
};

// A line (or wrapping paragraph) of text in a system colour; the colour follows the window's scheme.
class TextLine final : public QWidget {
public:
    TextLine(QString text, QFont font, SystemColor color, double opacity, bool wraps, QWidget* parent = nullptr)
        : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(color), opacity_(opacity),
          wraps_(wraps)
    {
        // Clicks pass through the text to the widget underneath, which is what lets the whole
        // translation card react and not just its margins.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(wraps);
        setSizePolicy(policy);
    }
    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return wraps_; }
    int heightForWidth(int width) const override
    {
        // Measures with the same font and flags() as paintEvent, so the reserved height matches
        // the lines drawn. The 10000 is a height the text is not expected to reach, and max()
        // keeps the rectangle from being empty when a layout asks with width 0.
        return QFontMetrics(font_).boundingRect(QRect(0, 0, std::max(width, 1), 10000), flags(), text_).height();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font_);
        if (!wraps_) return {metrics.horizontalAdvance(text_), metrics.height()};
        // A wrapping paragraph has no natural width, so it proposes 160 and the height that goes
        // with it; the layout then asks heightForWidth() for the width it really gives.
        return {160, heightForWidth(160)};
    }
    // Wrapping text may shrink to 40 wide, so it never holds the sidebar open. A single line keeps
    // its full size as its minimum and is therefore not cut.
    QSize minimumSizeHint() const override { return wraps_ ? QSize(40, QFontMetrics(font_).height()) : sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font_);
        painter.setPen(withOpacity(systemColor(color_, colorSchemeOf(this)), opacity_));
        painter.drawText(rect(), flags(), text_);
    }

private:
    int flags() const { return Qt::AlignLeft | Qt::AlignTop | (wraps_ ? Qt::TextWordWrap : 0); }

    QString text_;
    QFont font_;
    SystemColor color_;
    double opacity_;
    bool wraps_;
};

// The page's badge and title above the pane.
class PageHeader final : public QWidget {
public:
    explicit PageHeader(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("settingsPageHeader"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Only swaps the stored page and title and repaints; the header widget itself stays in place
    // when pages change.
    void setPage(SettingsPage page)
    {
        page_ = page;
        title_ = localizedTitle(page);
        setAccessibleName(title_);
        update();
    }
    const QString& title() const { return title_; }
    QSize sizeHint() const override
    {
        // The row is as tall as the larger of the badge and the title font. The vertical size
        // policy is fixed, so this hint decides the header's height: a 24 pt row would give 14 +
        // 24 + 15 = 53.
        const int line = std::max(static_cast<int>(kSettingsPageBadgeSide), QFontMetrics(font()).height());
        return {2 * kHorizontal + line, kTop + line + kBottom};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Subtracting the same margins that sizeHint() added gives back the row, in which badge
        // and title are both centred vertically.
        const QRectF line(kHorizontal, kTop, width() - 2 * kHorizontal, height() - kTop - kBottom);
        const QRectF badge(line.left(), line.center().y() - kSettingsPageBadgeSide / 2, kSettingsPageBadgeSide,
                           kSettingsPageBadgeSide);
        paintSettingsPageBadge(painter, badge, page_);
        painter.setFont(titleFont());
        painter.setPen(systemColor(SystemColor::label, colorSchemeOf(this)));
        // The title starts 12 pt to the right of the badge.
        painter.drawText(line.adjusted(kSettingsPageBadgeSide + 12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title_);
    }

private:
    // The Mac's content runs under a transparent title bar and pulls the header 6 pt up into it; here the title bar
    // is the window manager's, so the header keeps a little air above instead.
    static constexpr int kHorizontal = 30;
    static constexpr int kTop = 14;
    static constexpr int kBottom = 15;
    static QFont titleFont()
    {
        QFont font = textStyleFont(TextStyle::title2);
        font.setWeight(QFont::DemiBold);
        return font;
    }
    // Hides QWidget::font() inside this class, so sizeHint() measures the title font that
    // paintEvent uses and not the widget's inherited one.
    QFont font() const { return titleFont(); }

    SettingsPage page_ = SettingsPage::general;
    QString title_;
};

// The card at the foot of the sidebar asking for feedback on the translation in effect; the whole card clicks.
class TranslationNudge final : public QWidget {
public:
    TranslationNudge(std::function<void()> action, QWidget* parent = nullptr)
        : QWidget(parent), action_(std::move(action))
    {
        setObjectName(QStringLiteral("translationFeedbackNudge"));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        auto* globe = new GlobeSymbol(this);
        // Aligned to the top, so the globe stays level with the title when the texts wrap onto
        // more lines.
        row->addWidget(globe, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new TextLine(localized(QStringLiteral("Have feedback on this translation?"),
                                                "Settings sidebar translation feedback title"),
                                      systemFont(10, FontWeight::semibold), SystemColor::secondaryLabel, 1.0, true,
                                      this));
        texts->addWidget(new TextLine(
            localized(QStringLiteral("We just launched this language — it may not be perfect. Let us know!"),
                      "Settings sidebar translation feedback subtitle"),
            systemFont(9), SystemColor::secondaryLabel, 0.7, true, this));
        row->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 8), withOpacity(QColor(128, 128, 128), 0.06));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt sends the release to the widget that received the press even if the pointer has moved
        // away. The position test therefore lets the user cancel by dragging off the card before
        // letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
    }

private:
    class GlobeSymbol final : public QWidget {
    public:
        using QWidget::QWidget;
        // One point taller than the 13 pt symbol, which is painted from y = 1 to sit slightly
        // lower beside the first line of text.
        QSize sizeHint() const override { return {13, 14}; }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            SymbolProvider::shared().paint(
                painter, QRectF(0, 1, 13, 13), "globe"_sym,
                SymbolStyle{10, FontWeight::medium, systemColor(SystemColor::secondaryLabel, colorSchemeOf(this))});
        }
    };

    std::function<void()> action_;
};

// The returned box belongs to `parent`; its margins give a header more room above (16) than below
// (4), tying it to the rows that follow.
QWidget* sectionHeader(const QString& text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("settingsSidebarHeader"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 16, 12, 4);
    QFont font = textStyleFont(TextStyle::subheadline, FontDesign::rounded);
    font.setWeight(QFont::DemiBold);
    auto* label = new TextLine(text, font, SystemColor::secondaryLabel, 1.0, false, box);
    label->setObjectName(QStringLiteral("settingsSidebarHeaderText"));
    layout->addWidget(label);
    return box;
}

// Each title is spelled out as a literal with its own localization call. Any key other than
// "Insights" yields the Ambrel title, so a further header in sidebarEntries() needs a branch here
// as well.
QString localizedHeader(const QString& key)
{
    if (key == QLatin1String("Insights")) return localized(QStringLiteral("Insights"), "Settings sidebar section");
    return localized(QStringLiteral("Ambrel"), "Settings sidebar section");
}

} // namespace

namespace {

QScrollArea* overlayScrollArea(QWidget* parent)
{
    auto* scroll = new ScrollArea(Qt::Vertical, parent);
    scroll->setAutoFillBackground(false);
    return scroll;
}

} // namespace

// selected_ reads env_ and not the parameter, which has already been moved from. This relies on
// env_ being declared before selected_ in the class, since members are initialised in declaration
// order.
SettingsWindowView::SettingsWindowView(Environment environment, PageFactory pages, QWidget* parent)
    : QWidget(parent), env_(std::move(environment)), pages_(std::move(pages)), selected_(env_.initialPage)
{
    setObjectName(QStringLiteral("settingsWindowView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The outer layout must exist by now, because build() fetches it through layout() to add the
    // content. The observers are registered afterwards, when the rows they update are there.
    build();
    if (env_.localization)
        connect(env_.localization, &LocalizationManager::languageChanged, this, [this] { rebuild(); });
    // Unlike the navigation observer, this one is held for the view's whole life, so the dimming
    // also follows the setting while the window is hidden.
    intelObserver_ = env_.defaults.observe(developersettings::kForceIntelIOSView.key(),
                                           [this](const QString&, const platform::Value&) { updateDimming(); });
    // Registered just for views that bind the appearance. The stored value is not applied here but
    // in handleAppear(), when the view sits in the window it is shown in.
    if (env_.bindsAppearance)
        appearanceObserver_ = env_.defaults.observe(
            kAppAppearanceSetting.key(), [this](const QString&, const platform::Value&) { applyAppearance(); });
}

SettingsWindowView::SettingsWindowView(platform::NotificationCenter& notifications, platform::UserDefaults& defaults,
                                       QWidget* parent, PageFactory pages)
    : SettingsWindowView(Environment{notifications, defaults}, std::move(pages), parent)
{
}

// Must happen in this destructor: once it has finished, the object is a plain QWidget and a hide
// can no longer reach the hideEvent override.
SettingsWindowView::~SettingsWindowView()
{
    // A view destroyed while on screen (its window deleted without closing) still hands the policy back.
    if (onScreen_) handleDisappear();
}

void SettingsWindowView::navigate(platform::NotificationCenter& notifications, SettingsPage page)
{
    notifications.post(QString::fromLatin1(kSettingsNavigateToPageNotification), nullptr, navigationUserInfo(page));
}

// Works because handleAppear() adds the observer and handleDisappear() drops it, so an observed
// name stands for a view on screen.
bool SettingsWindowView::isAnyOnScreen(const platform::NotificationCenter& notifications)
{
    return notifications.isObserved(QString::fromLatin1(kSettingsNavigateToPageNotification));
}

// The row belongs to the sidebar list and is replaced on a language change, so callers should look
// it up again and not keep the pointer.
SettingsSidebarItem* SettingsWindowView::sidebarItem(SettingsPage page) const
{
    const auto it = items_.find(page);
    return it == items_.end() ? nullptr : it->second;
}

// Runs from the constructor and from each rebuild(). Both halves must be built before showPage(),
// which uses header_ and scroll_, and before updateDimming(), which walks the items_ filled by
// buildSidebar().
void SettingsWindowView::build()
{
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("settingsContent"));
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new ThinSplitter(Qt::Horizontal, content_);
    splitter_->setObjectName(QStringLiteral("settingsSplitView"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(buildSidebar());
    splitter_->addWidget(buildDetail());
    // Widening the window gives the extra space to the pane; the sidebar keeps its width.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // QSplitter scales these sizes to the width it has. In a window 1000 wide, 240 out of 10240
    // would be about 23, so the minimum width applies and the sidebar starts at 240.
    splitter_->setSizes({kSettingsSidebarMinimumWidth, 10000});
    applyThinDivider();
    layout->addWidget(splitter_);
    static_cast<QVBoxLayout*>(this->layout())->addWidget(content_);
    // After a rebuild shown_ still names the selected page, and showPage() would return early and
    // leave the new pane empty.
    shown_.reset();
    showPage(selected_);
    updateDimming();
}

// The pane is created without a parent; adding it to the splitter in build() gives it one.
QWidget* SettingsWindowView::buildSidebar()
{
    sidebar_ = new TintedPane(withOpacity(Qt::black, 0.04), withOpacity(Qt::black, 0.50));
    sidebar_->setObjectName(QStringLiteral("settingsSidebar"));
    sidebar_->setMinimumWidth(kSettingsSidebarMinimumWidth);
    sidebar_->setMaximumWidth(kSettingsSidebarMaximumWidth);
    auto* outer = new QVBoxLayout(sidebar_);
    outer->setContentsMargins(0, 0, 0, 0);
    // A short window scrolls the list rather than squeezing the rows.
    QScrollArea* scroll = overlayScrollArea(sidebar_);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("settingsSidebarList"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(12, 20, 12, 12);
    rows->setSpacing(4);
    // On a rebuild the map still points at rows of the old tree, which is about to be deleted.
    items_.clear();
    for (const SidebarEntry& entry : sidebarEntries()) {
        if (!entry.page) {
            rows->addWidget(sectionHeader(localizedHeader(entry.headerKey), list));
            continue;
        }
        const SettingsPage page = *entry.page;
        auto* item = new SettingsSidebarItem(page, list);
        // Marked at creation, because build() goes on to showPage(), which does not touch the
        // rows.
        item->setSelected(page == selected_);
        connect(item, &QAbstractButton::clicked, this, [this, page] { select(page); });
        items_[page] = item;
        rows->addWidget(item);
    }
    // The nudge is decided anew with each build, so switching language makes it appear or vanish
    // without further bookkeeping.
    nudge_ = nullptr;
    if (env_.localization && showsTranslationNudge(env_.localization->effectiveCode())) {
        auto* wrap = new QWidget(list);
        auto* inset = new QVBoxLayout(wrap);
        inset->setContentsMargins(12, 16, 12, 0);
        auto* nudge = new TranslationNudge(
            [this] {
                if (env_.showTranslationFeedback) env_.showTranslationFeedback();
            },
            wrap);
        inset->addWidget(nudge);
        nudge_ = nudge;
        rows->addWidget(wrap);
    }
    // Takes up the spare height, keeping the rows packed at the top of a tall window.
    rows->addStretch(1);
    // The scroll area takes ownership of the list, which by now has its layout and rows.
    scroll->setWidget(list);
    outer->addWidget(scroll);
    return sidebar_;
}

QWidget* SettingsWindowView::buildDetail()
{
    auto* detail = new TintedPane(withOpacity(Qt::white, 0.15), withOpacity(Qt::black, 0.35));
    detail->setObjectName(QStringLiteral("settingsDetail"));
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new PageHeader(detail);
    column->addWidget(header_);
    auto* divider = new TintedPane(withOpacity(Qt::black, 0.10), withOpacity(Qt::white, 0.10), detail);
    divider->setObjectName(QStringLiteral("settingsPageDivider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    scroll_ = overlayScrollArea(detail);
    scroll_->setObjectName(QStringLiteral("settingsPageScroll"));
    column->addWidget(scroll_, 1);
    return detail;
}

// The common path for row clicks, navigation notifications and open-once flags. Selecting the
// current page again is harmless: the rows get the same state and showPage() keeps the existing
// widget.
void SettingsWindowView::select(SettingsPage page)
{
    selected_ = page;
    for (const auto& [itemPage, item] : items_)
        item->setSelected(itemPage == page);
    showPage(page);
}

void SettingsWindowView::showPage(SettingsPage page)
{
    static_cast<PageHeader*>(header_)->setPage(page);
    // Keeps the page's widget, with its scroll position and any input, when it is already showing.
    // The header is set before this test.
    if (shown_ == page) return;
    shown_ = page;
    // The previous page goes with its container, its timers and subscriptions with it, before the next one exists.
    delete scroll_->takeWidget();
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("settingsPageContainer"));
    container->setAutoFillBackground(false);
    auto* inset = new QVBoxLayout(container);
    inset->setContentsMargins(30, 24, 30, 24);
    // Without a factory, or when it returns null, the pane shows just the header above an empty
    // container, and pageWidget() is null.
    page_ = pages_ ? pages_(page, container) : nullptr;
    if (page_) {
        page_->setAutoFillBackground(false);
        inset->addWidget(page_);
    }
    // Pushes a short page to the top instead of stretching it over the height of the pane.
    inset->addStretch(1);
    scroll_->setWidget(container);
}

// selected_ is left alone, so build() asks the factory for the same page again, now with texts in
// the new language.
void SettingsWindowView::rebuild()
{
    // The language may change from inside the page being replaced (the General page's picker), so the old content
    // is emptied now and deleted once control is back in the event loop.
    QWidget* old = content_;
    delete scroll_->takeWidget();
    page_ = nullptr;
    // The old tree lives on until the event loop runs; hidden and out of the layout, it takes no
    // space beside the new content.
    old->hide();
    layout()->removeWidget(old);
    old->deleteLater();
    build();
}

void SettingsWindowView::applyThinDivider()
{
    splitter_->setHandleWidth(1);
}

// Reads the setting afresh and covers all rows, so it suits both a new sidebar and a changed
// setting.
void SettingsWindowView::updateDimming()
{
    const bool forceIntel = developersettings::kForceIntelIOSView.readFrom(env_.defaults);
    for (const auto& [page, item] : items_)
        item->setDimmed(isSidebarRowDimmed(page, env_.appleSilicon, forceIntel));
}

// Sets the scheme on the enclosing window and not on this view, so the whole window follows the
// stored choice.
void SettingsWindowView::applyAppearance()
{
    if (!env_.bindsAppearance || !window()) return;
    setWindowColorScheme(window(), colorScheme(storedAppAppearance(env_.defaults)));
}

void SettingsWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt also sends show events when the window system maps the window again, for example after it
    // was minimised. The flag keeps handleAppear() from running twice without a disappearance
    // between.
    if (!onScreen_) handleAppear();
}

void SettingsWindowView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising sends a hide event too, but the widget still counts as visible to Qt. Such a
    // window stays on screen for this class and keeps its activation and observer.
    if (onScreen_ && !isVisible()) handleDisappear();
}

void SettingsWindowView::handleAppear()
{
    onScreen_ = true;
    applyThinDivider();
    applyAppearance();
    if (env_.activation) env_.activation->viewAppeared();
    // Flags left before the window opened are consumed here, before the observer exists; with none
    // set, the current selection stays.
    if (const auto page = consumeOpenOnceFlags(env_.defaults)) select(*page);
    // The token is kept in a member because the observation lasts as long as it does;
    // handleDisappear() resets it.
    navigateObserver_ = env_.notifications.addObserver(
        QString::fromLatin1(kSettingsNavigateToPageNotification), nullptr, [this](const platform::Notification& n) {
            if (const auto page = handleNavigation(n.userInfo, env_.defaults)) select(*page);
        });
}

// Undoes handleAppear(). Clearing onScreen_ keeps the destructor from calling this a second time
// after an ordinary hide.
void SettingsWindowView::handleDisappear()
{
    onScreen_ = false;
    navigateObserver_.reset();
    if (env_.activation) env_.activation->viewDisappeared();
}

// Paints the base under both panes. Dark uses a material that blends with what lies behind the
// window, light a system colour; the sidebar and pane then add their tints, for example 4 % black
// on the light sidebar.
void SettingsWindowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ColorScheme scheme = colorSchemeOf(this);
    if (scheme == ColorScheme::dark) {
        QPainterPath whole;
        whole.addRect(QRectF(rect()));
        paintMaterial(painter, whole, VisualEffectMaterial::ultraThin, VisualEffectBlendingMode::behindWindow, scheme);
    } else {
        painter.fillRect(rect(), systemColor(SystemColor::windowBackground, scheme));
    }
}

} // namespace settings
