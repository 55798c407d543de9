/*
 * Turns the page's rows and live readings into insight cards and keeps those cards in step as the
 * inputs change. setInputs() stores changed inputs, rebuilds at once with the running applications
 * known so far, then asks for a fresh list on the background worker, whose answer rebuilds a
 * second time. rebuild() matches findings to existing cards by id, so that a card and its open
 * confirmation live on. runningGeneration_ ties each answer to its request.
 */
#include "ui/energy/EnergyInsightsSection.h"

#include "foundation/AppTerminator.h"
#include "foundation/Localized.h"
#include "platform/BackgroundWork.h"
#include "ui/energy/EnergyInsight.h"
#include "ui/energy/EnergyInsightCard.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace kit;
using namespace foundation;
using namespace energy;

namespace energyui {

EnergyInsightsSection::EnergyInsightsSection(Dependencies dependencies,
                                             std::function<void(const QString& bundleId)> openApp, QWidget* parent)
    : QWidget(parent), dependencies_(dependencies), openApp_(std::move(openApp))
{
    setObjectName(QStringLiteral("EnergyInsightsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(
        new SymbolGlyph("sparkles"_sym, {11, FontWeight::medium}, SystemColor::yellow, SymbolGlyph::Fill::plain, this),
        0, Qt::AlignVCenter);
    QFont titleFont = systemFont(10, FontWeight::semibold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    auto* title = systemColorLabel(localized(QStringLiteral("INSIGHTS"), "Insights section header"), titleFont,
                                   SystemColor::secondaryLabel, this);
    title->setObjectName(QStringLiteral("insightsTitle"));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    column->addLayout(header);

    // Filled by rebuild() alone; the header above stays in place.
    cardsLayout_ = new QVBoxLayout;
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(8);
    column->addLayout(cardsLayout_);
    // There are no cards yet; rebuild() shows the section once there are.
    hide();
}

EnergyInsightsSection::~EnergyInsightsSection() = default;

void EnergyInsightsSection::setInputs(std::vector<EnergyAppAggregate> rows, std::vector<LiveEnergyRow> liveTop,
                                      EnergyTimeWindow window)
{
    // hasInputs_ lets the very first call through even when it equals the members' initial values,
    // such as empty lists with the last24h window. Without it that call would build nothing.
    if (hasInputs_ && rows == rows_ && liveTop == liveTop_ && window == window_) return;
    hasInputs_ = true;
    rows_ = std::move(rows);
    liveTop_ = std::move(liveTop);
    window_ = window;
    rebuild();
    refreshRunningApps();
}

void EnergyInsightsSection::refreshRunningApps()
{
    // Only the apps the findings are about can gain a Quit button.
    if (rows_.empty()) return;
    // Numbers the request. If the inputs change twice in quick succession, requests 1 and 2 are
    // under way; answer 1 then finds runningGeneration_ at 2 and is dropped, so an older list
    // cannot replace a newer one.
    const int generation = ++runningGeneration_;
    platform::Workspace& workspace = dependencies_.workspace;
    // The work captures the workspace and not the section, so it reads none of the section's
    // members while it runs; these are touched only in the second callback.
    dependencies_.work.run(
        this, [&workspace] { return workspace.runningApplications(); },
        [this, generation](std::vector<platform::RunningApplication> running) {
            if (generation != runningGeneration_) return;
            running_ = std::move(running);
            rebuild();
        });
}

void EnergyInsightsSection::rebuild()
{
    ++buildCount_;
    AppTerminator& terminator = dependencies_.terminator;
    platform::BackgroundWork& work = dependencies_.work;
    // The quit callback ends up in the cards' actions. It refers to the terminator and the worker
    // themselves rather than to this section, which is why those two must outlive it.
    const EnergyInsightQuitting quitting{
        running_, [&terminator, &work](const QString& bundleId) { terminator.quitApps(bundleId, work); }};
    std::vector<EnergyInsight> insights = EnergyInsight::build(rows_, liveTop_, window_, openApp_, quitting);

    std::vector<EnergyInsightCard*> kept;
    for (std::size_t index = 0; index < insights.size(); ++index) {
        EnergyInsight& insight = insights[index];
        const bool primary = index == 0;
        // A matched card is taken out of cards_, so what is left after the loop is exactly the
        // cards whose finding is gone. The id is compared before the insight is moved from.
        const auto existing = std::find_if(cards_.begin(), cards_.end(),
                                           [&](EnergyInsightCard* card) { return card->insight().id == insight.id; });
        if (existing != cards_.end()) {
            (*existing)->setInsight(std::move(insight), primary);
            kept.push_back(*existing);
            cards_.erase(existing);
        } else {
            kept.push_back(new EnergyInsightCard(std::move(insight), primary, this));
        }
    }
    // Cards whose finding went: an action of one may be what led here, so they go once it has returned.
    for (EnergyInsightCard* gone : cards_) {
        cardsLayout_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    cards_ = std::move(kept);
    // Taking every card out and adding it again gives the layout the order of the findings. With
    // card A kept and a new B ahead of it, adding B alone would put it after A.
    for (EnergyInsightCard* card : cards_)
        cardsLayout_->removeWidget(card);
    for (EnergyInsightCard* card : cards_) {
        cardsLayout_->addWidget(card);
        // A child created after its parent is on screen stays hidden until shown.
        card->show();
    }
    setVisible(!cards_.empty());
}

} // namespace energyui
