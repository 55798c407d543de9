/*
 * Builds one settings page from three sibling blocks, an unavailable message, a detail holder and
 * a dashboard, and shows exactly one of them at a time. Clicks only change the model; the model,
 * the sampler and the developer-mode setting signal back, and render() lays the page out from
 * their current state. It fills the header and cards at once and marks the insights and the
 * consumers list stale; runSectionPass() then works those off step by step, reposting itself until
 * nothing is stale. listed_, insightInputs_ and detailFor_ remember what is already shown, so
 * unchanged parts are left alone.
 */
#include "ui/energy/EnergyDashboardView.h"

#include "energy/EnergySamplerService.h"
#include "foundation/Localized.h"
#include "platform/UserDefaults.h"
#include "ui/energy/EnergyDashboardCards.h"
#include "ui/energy/EnergyDashboardRow.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace kit;
using namespace foundation;
using namespace energy;

namespace energyui {

namespace {

// Shared by sizeHint() and paintEvent(), so that the text is measured and drawn with the same
// sizes and weights.
QFont capsuleFont(bool current)
{
    return systemFont(12, current ? FontWeight::semibold : FontWeight::medium);
}

// A centred symbol, title and body with 40 points above and below: the empty and unavailable states.
QWidget* stateMessage(const char* objectName, const SymbolName& symbol, double symbolSize, int spacing,
                      const QString& title, const QString& body, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(spacing);
    column->addWidget(symbolBox(symbol, symbolSize, FontWeight::regular, SystemColor::secondaryLabel, 0.6, box), 0,
                      Qt::AlignHCenter);
    auto* titleLabel = systemColorLabel(title, systemFont(15, FontWeight::medium), SystemColor::label, box);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    auto* bodyLabel = systemColorLabel(body, systemFont(12), SystemColor::secondaryLabel, box);
    bodyLabel->setObjectName(QStringLiteral("body"));
    bodyLabel->setAlignment(Qt::AlignCenter);
    bodyLabel->setWordWrap(true);
    // With word wrap on, this cap keeps the centred body a narrow block instead of one long line
    // across a wide page.
    bodyLabel->setMaximumWidth(360);
    column->addWidget(bodyLabel, 0, Qt::AlignHCenter);
    return box;
}

// The consumers list's card: the rows on a rounded rectangle of the secondary colour at 8 %, outlined at 12 %.
class ConsumersListCard final : public QWidget {
public:
    explicit ConsumersListCard(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("consumersList"));
        auto* column = new QVBoxLayout(this);
        // No margins and no spacing: renderConsumersFrame() reserves exactly the row count times
        // the row height, which only fits if the layout adds nothing of its own.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is looked up at each paint, so the card follows a change of colour scheme
        // without keeping a colour.
        const QColor secondary = systemColor(SystemColor::secondaryLabel, colorSchemeOf(this));
        paintOutlinedPanel(painter, rect(), 12, withOpacity(secondary, 0.08), withOpacity(secondary, 0.12));
    }
};

} // namespace

// The window selector

WindowCapsuleButton::WindowCapsuleButton(EnergyTimeWindow window, QWidget* parent)
    : QAbstractButton(parent), window_(window)
{
    setObjectName(QStringLiteral("window-") + window.rawValue());
    // The checked state stands for the current window. render() sets it on every capsule from the
    // model's window, so the model decides which one is lit.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab, but a click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    setText(window.displayName());
    setAccessibleName(text());
}

// Measures with the semibold font whether or not the capsule is checked, so its size stays the
// same when the selection moves and the neighbours do not shift. The text gets 12 points at each
// side and 6 above and below, rounded up: an advance of 50.3 gives 74.3, hence a width of 75.
QSize WindowCapsuleButton::sizeHint() const
{
    const QFontMetricsF metrics(capsuleFont(true));
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 24)), int(std::ceil(metrics.height() + 12)));
}

void WindowCapsuleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const bool current = isChecked();
    const QPainterPath capsule = capsulePath(QRectF(rect()));
    painter.fillPath(capsule, current ? systemColor(SystemColor::controlAccent, scheme)
                                      : withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.12));
    // The pressed look is a dark layer over either fill, drawn before the text so that the text
    // keeps its colour.
    if (isDown()) painter.fillPath(capsule, withOpacity(Qt::black, 0.1));
    painter.setFont(capsuleFont(current));
    painter.setPen(current ? QColor(Qt::white) : systemColor(SystemColor::secondaryLabel, scheme));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

// The page

EnergyDashboardView::EnergyDashboardView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies)),
      model_(new EnergyDashboardModel(deps_.reads, deps_.sampler, deps_.scheduler, this)),
      developerMode_(deps_.defaults, developersettings::kDeveloperModeVisible)
{
    setObjectName(QStringLiteral("energyDashboardView"));
    auto* page = new QVBoxLayout(this);
    // The settings window's detail pane pads its pages.
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->setAlignment(Qt::AlignTop);

    unavailable_ = stateMessage(
        "unavailableState", "exclamationmark.bubble"_sym, 32, 14,
        localized(QStringLiteral("Energy Dashboard isn't available"), "Unavailable state title"),
        localized(QStringLiteral("This Mac doesn't expose the per-app energy data Ambrel needs. This may be a future "
                                 "macOS that has removed the API."),
                  "Unavailable state body"),
        this);
    // This block, detailHolder_ and dashboard_ share one column. render() keeps exactly one of
    // them visible, so the visible one starts at the top of the page.
    page->addWidget(unavailable_);

    detailHolder_ = new QWidget(this);
    detailHolder_->setObjectName(QStringLiteral("detailHolder"));
    auto* detailColumn = new QVBoxLayout(detailHolder_);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    page->addWidget(detailHolder_);

    dashboard_ = new QWidget(this);
    dashboard_->setObjectName(QStringLiteral("dashboard"));
    auto* column = new QVBoxLayout(dashboard_);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(18);
    column->addWidget(makeHeader(dashboard_));
    // The empty state sits inside the dashboard, under the header, so the window selector stays
    // usable while there is nothing to list.
    empty_ = stateMessage(
        "emptyState", "chart.line.uptrend.xyaxis"_sym, 36, 12,
        localized(QStringLiteral("No energy data yet"), "Empty state title"),
        localized(QStringLiteral("Ambrel is collecting data in the background. Check back in a few minutes."),
                  "Empty state body"),
        dashboard_);
    column->addWidget(empty_);

    content_ = new QWidget(dashboard_);
    content_->setObjectName(QStringLiteral("dashboardContent"));
    auto* sections = new QVBoxLayout(content_);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(18);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    rightNow_ = new RightNowCard(content_);
    // The cards and the insights report a chosen app through this callback, the same way into the
    // model that the list's rows take.
    drainers_ = new TopDrainersCard([this](const QString& id) { selectApp(id); }, content_);
    // Equal stretch factors share the spare width evenly between the two cards.
    cards->addWidget(rightNow_, 1);
    cards->addWidget(drainers_, 1);
    sections->addLayout(cards);
    insights_ = new EnergyInsightsSection(
        deps_.insights, [this](const QString& id) { selectApp(id); }, content_);
    sections->addWidget(insights_);
    sections->addWidget(makeConsumers(content_));
    column->addWidget(content_);
    page->addWidget(dashboard_);

    // Every source of change leads to the same render(), which reads the full current state and
    // not what changed. Signals may therefore arrive in any order or repeat without leaving the
    // page half updated.
    connect(model_, &EnergyDashboardModel::dataChanged, this, &EnergyDashboardView::render);
    connect(model_, &EnergyDashboardModel::windowChanged, this, &EnergyDashboardView::render);
    connect(model_, &EnergyDashboardModel::selectionChanged, this, &EnergyDashboardView::render);
    connect(&deps_.sampler, &EnergySamplerService::isAvailableChanged, this, &EnergyDashboardView::render);
    connect(&deps_.sampler, &EnergySamplerService::liveTopChanged, this, &EnergyDashboardView::render);
    connect(&deps_.sampler, &EnergySamplerService::lastSampleAtChanged, this, &EnergyDashboardView::render);
    developerObserver_ = developerMode_.onChange([this](bool, bool) { render(); });
    // The first layout runs last, because render() touches the labels, capsules and cards made
    // above without checking them for null.
    render();
}

EnergyDashboardView::~EnergyDashboardView() = default;

// Makes the labels without text and the capsules unchecked; render() fills both in. The capsules
// go into windowButtons_ in the order of EnergyTimeWindow::all(), which is also their order from
// left to right.
QWidget* EnergyDashboardView::makeHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("dashboardHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    history_ = systemColorLabel(QString(), systemFont(12), SystemColor::secondaryLabel, header);
    history_->setObjectName(QStringLiteral("history"));
    // The dot separates the two texts, so render() shows it only together with the tracked-apps
    // text.
    dot_ = new QLabel(QStringLiteral("•"), header);
    dot_->setFont(systemFont(12));
    setTextSystemColor(dot_, SystemColor::secondaryLabel, 0.5);
    tracked_ = systemColorLabel(QString(), systemFont(12), SystemColor::secondaryLabel, header);
    tracked_->setObjectName(QStringLiteral("appsTracked"));
    row->addWidget(history_, 0, Qt::AlignBaseline);
    row->addWidget(dot_, 0, Qt::AlignBaseline);
    row->addWidget(tracked_, 0, Qt::AlignBaseline);
    row->addStretch(1);
    for (const EnergyTimeWindow window : EnergyTimeWindow::all()) {
        auto* button = new WindowCapsuleButton(window, header);
        // The window is captured by value, as the loop variable is gone by the time of a click.
        connect(button, &QAbstractButton::clicked, this, [this, window] { setWindow(window); });
        windowButtons_.push_back(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    return header;
}

// Makes the section's three parts, the waiting text, the card and the footer, but no rows.
// renderConsumersFrame() chooses which parts show, and renderConsumers() makes the rows.
QWidget* EnergyDashboardView::makeConsumers(QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("consumersSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new DashboardSectionHeader(
        "list.bullet.below.rectangle"_sym,
        localized(QStringLiteral("TOP ENERGY CONSUMERS"), "Top energy consumers section header"), {}, {}, section));
    consumersEmpty_ = systemColorLabel(localized(QStringLiteral("Building averages. Check back in a few minutes."),
                                                 "Top energy consumers list before the first averages"),
                                       systemFont(12), SystemColor::secondaryLabel, section);
    consumersEmpty_->setObjectName(QStringLiteral("consumersEmpty"));
    consumersEmpty_->setContentsMargins(0, 8, 0, 8);
    column->addWidget(consumersEmpty_);
    listCard_ = new ConsumersListCard(section);
    // As with no rows, until the list's first pass.
    listCard_->hide();
    column->addWidget(listCard_);
    footer_ = new QLabel(section);
    footer_->setObjectName(QStringLiteral("consumersFooter"));
    footer_->setFont(systemFont(10));
    footer_->setContentsMargins(0, 2, 0, 0);
    // Plain text keeps Qt from reading the footer as rich text if it ever holds something that
    // looks like markup.
    footer_->setTextFormat(Qt::PlainText);
    footer_->hide();
    column->addWidget(footer_);
    return section;
}

// Does not touch the page itself: the new layout comes from the model's selectionChanged signal,
// which is connected to render(). setWindow() works in the same way through windowChanged.
void EnergyDashboardView::selectApp(const QString& bundleId)
{
    model_->selectApp(bundleId);
}

void EnergyDashboardView::setWindow(EnergyTimeWindow window)
{
    model_->setWindow(window);
}

// The card's children are in the order they were added. Rows are only appended and only removed
// from the end, so entry i here is the row for listed_[i]. The cast passes over the card's layout,
// which is also a child.
std::vector<EnergyDashboardRow*> EnergyDashboardView::consumerRows() const
{
    std::vector<EnergyDashboardRow*> rows;
    for (QObject* child : listCard_->children())
        if (auto* row = qobject_cast<EnergyDashboardRow*>(child)) rows.push_back(row);
    return rows;
}

void EnergyDashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    model_->setShown(true);
}

void EnergyDashboardView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    model_->setShown(false);
}

// The header and footer texts are computed in render(), so a new language needs another layout
// even though no figure has changed.
void EnergyDashboardView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

// Counts sections, not passes: the list counts as one until its last row is made, however many
// passes that takes.
int EnergyDashboardView::sectionsPending() const
{
    return int(insightsStale_) + int(consumersStale_);
}

// The order matters: state_ is set before renderDetail(), which reads it, and renderDetail() runs
// before detail_ is tested, as it may replace or drop the detail page.
void EnergyDashboardView::render()
{
    using energydashboard::PageState;
    const EnergySamplerService& sampler = deps_.sampler;
    const std::vector<EnergyAppAggregate>& rows = model_->rows();
    const EnergyTimeWindow window = model_->window();
    state_ = energydashboard::pageState(sampler.isAvailable(), model_->selectedBundleId(), rows, sampler.liveTop());
    renderDetail();
    // The detail shows only when the factory made a page; else the dashboard stays, the selection kept.
    const bool detailShown = state_ == PageState::detail && detail_ != nullptr;
    unavailable_->setVisible(state_ == PageState::unavailable);
    detailHolder_->setVisible(detailShown);
    dashboard_->setVisible(state_ != PageState::unavailable && !detailShown);
    // Hidden sections take the state the next time the dashboard shows them.
    insightsStale_ = false;
    consumersStale_ = false;
    // Asks whether the dashboard would show if the page did, so the answer also holds in the
    // constructor and while the page is hidden, when isVisible() would be false.
    if (!dashboard_->isVisibleTo(this)) return;

    const energydashboard::HeaderTexts header = energydashboard::headerTexts(
        model_->earliestSample(), model_->totalSamples(), rows.size(), window, deps_.scheduler.now());
    history_->setText(header.history);
    dot_->setVisible(header.appsTracked.has_value());
    tracked_->setVisible(header.appsTracked.has_value());
    tracked_->setText(header.appsTracked.value_or(QString()));
    for (WindowCapsuleButton* button : windowButtons_) {
        button->setChecked(button->window() == window);
        button->updateGeometry();
    }

    // A live row alone is enough to show the content, even with nothing stored; the consumers list
    // then shows its waiting text.
    const bool empty = rows.empty() && sampler.liveTop().empty();
    empty_->setVisible(empty);
    content_->setVisible(!empty);
    if (empty) return;
    rightNow_->setState(sampler.liveTop(), sampler.lastSampleAt(), deps_.scheduler.now());
    drainers_->setState(rows, window);
    renderConsumersFrame();
    // Set on every layout, even while passes are under way: the insights then come first again,
    // and the list takes the newest rows before it goes on growing.
    insightsStale_ = true;
    consumersStale_ = true;
    postSectionPass();
}

// Keeps at most one pass in the scheduler's queue, however many layouts ask for one, and posts
// none when nothing is stale.
void EnergyDashboardView::postSectionPass()
{
    if (sectionPassPosted_ || sectionsPending() == 0) return;
    sectionPassPosted_ = true;
    // The page may be destroyed before the pass runs. The QPointer is null by then and the pass
    // does nothing.
    deps_.scheduler.post([page = QPointer<EnergyDashboardView>(this)] {
        if (page) page->runSectionPass();
    });
}

// In page order: the insights, then the consumers list until it has all its rows.
void EnergyDashboardView::runSectionPass()
{
    // Cleared first, or the call at the end would take this pass for one still waiting and the
    // chain would stop here.
    sectionPassPosted_ = false;
    // One step per pass. With ten new rows, the first pass does the insights, the next two make
    // four rows each and the fourth makes the last two; sectionsPending() goes 2, 1, 1, 1, 0.
    if (insightsStale_) {
        insightsStale_ = false;
        renderInsights();
    } else if (consumersStale_) {
        consumersStale_ = renderConsumers();
    }
    postSectionPass();
}

void EnergyDashboardView::renderInsights()
{
    InsightInputs inputs{model_->rows(), deps_.sampler.liveTop(), model_->window()};
    // Many layouts come from signals that leave these three inputs as they were, and then the
    // section is not rebuilt. On the first pass insightInputs_ is empty, which equals no inputs.
    if (inputs == insightInputs_) return;
    // The copy is kept for the next comparison, before the originals are moved into the section.
    insightInputs_ = inputs;
    insights_->setInputs(std::move(inputs.rows), std::move(inputs.liveTop), inputs.window);
}

void EnergyDashboardView::renderConsumersFrame()
{
    const bool developerMode = developerMode_.get();
    const std::vector<EnergyAppAggregate>& rows = model_->rows();
    consumersEmpty_->setVisible(rows.empty());
    listCard_->setVisible(!rows.empty());
    const energydashboard::ConsumersFooter footer = energydashboard::consumersFooter(rows, developerMode);
    footer_->setVisible(!rows.empty() && footer.kind != energydashboard::ConsumersFooter::Kind::none);
    footer_->setText(footer.text);
    // The label is reused between layouts, so both branches set the colour; otherwise the orange
    // would stay after developer mode is turned off.
    if (footer.kind == energydashboard::ConsumersFooter::Kind::developerCount)
        setTextSystemColor(footer_, SystemColor::orange, 0.8);
    else
        setTextSystemColor(footer_, SystemColor::secondaryLabel, 0.7);
    // The rows' height, whether they are made yet or not.
    const auto listedCount = int(energydashboard::visibleConsumerRows(rows, developerMode).size());
    // Counts the same filtered rows that renderConsumers() will make. Ten listed rows reserve ten
    // row heights at once, and the card does not grow as they arrive in fours.
    listCard_->setMinimumHeight(listedCount * EnergyDashboardRow::kHeight);
}

// Works by position: existing widgets are given new figures in place and do not follow an app when
// the order changes. When the list is the same as on the last pass, only the next batch of rows is
// made.
bool EnergyDashboardView::renderConsumers()
{
    // Holds because the constructor of ConsumersListCard installs a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(listCard_->layout());
    std::vector<EnergyDashboardRow*> rowsShown = consumerRows();
    std::vector<EnergyAppAggregate> listed = energydashboard::visibleConsumerRows(model_->rows(), developerMode_.get());
    if (listed != listed_) {
        listed_ = std::move(listed);
        // The rows there are take the new figures; only the difference in number is made or removed.
        while (rowsShown.size() > listed_.size()) {
            // Later: the row may be the one whose click led here.
            EnergyDashboardRow* surplus = rowsShown.back();
            rowsShown.pop_back();
            column->removeWidget(surplus);
            surplus->hide();
            // Leaving the parent takes the row out of the card's children at once, so
            // consumerRows() no longer counts it although it is deleted later.
            surplus->setParent(nullptr);
            surplus->deleteLater();
        }
        for (std::size_t i = 0; i < rowsShown.size(); ++i) {
            rowsShown[i]->setRow(listed_[i]);
            // Every row but the list's last has a divider. When three rows become five, the third
            // gains one, since 3 < 5, before the two new rows exist.
            rowsShown[i]->setShowsDivider(i + 1 < listed_.size());
        }
    }
    const std::size_t made = std::min(listed_.size(), rowsShown.size() + kRowsPerPass);
    for (std::size_t i = rowsShown.size(); i < made; ++i) {
        auto* row = new EnergyDashboardRow(listed_[i], listCard_);
        // The app is read from the row at the time of the click, as setRow() may have given this
        // widget another app since it was made.
        connect(row, &QAbstractButton::clicked, this, [this, row] { selectApp(row->row().bundleId); });
        row->setShowsDivider(i + 1 < listed_.size());
        column->addWidget(row);
    }
    return made < listed_.size();
}

// Keeps the detail page in step with the selection. The page is made once per selected app and
// stays as it is through reloads of the same app's figures.
void EnergyDashboardView::renderDetail()
{
    const EnergyAppAggregate* selected = energydashboard::selectedRow(model_->selectedBundleId(), model_->rows());
    const std::optional<QString> wanted =
        selected && state_ == energydashboard::PageState::detail ? std::optional(selected->bundleId) : std::nullopt;
    // detailFor_ is set even when the factory is missing or returns null, so it is not asked again
    // at each layout for the same app.
    if (wanted == detailFor_) return;
    if (detail_) {
        detail_->hide();
        detail_->setParent(nullptr);
        // Deleted later, since this may run inside a signal of the detail page itself, such as its
        // way back to the dashboard.
        detail_->deleteLater();
        detail_ = nullptr;
    }
    detailFor_ = wanted;
    if (!wanted || !deps_.detail) return;
    detail_ = deps_.detail(*selected, *this, detailHolder_);
    if (detail_) detailHolder_->layout()->addWidget(detail_);
}

} // namespace energyui
