// The contents of the deck's nine cards: rows that come in one after another, each with its fixed entrance delay.

#include "ui/report/AmbrelWrappedView.h"

#include "foundation/Localized.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/report/WrappedSettingKeys.h"
#include "ui/report/WrappedTexts.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace foundation;
using namespace kit;

namespace report {

namespace {

// Stacks the rows in a widget that has no parent yet; the layout it is later added to adopts it.
// Null rows are skipped, and an empty list gives an empty widget.
QWidget* column(int spacing, std::initializer_list<QWidget*> rows)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* row : rows)
        if (row) layout->addWidget(row);
    return body;
}

QWidget* text(const QString& value, double pointSize, FontWeight weight, SystemColor color, double maxWidth = 0,
              FontDesign design = FontDesign::standard, const char* name = nullptr)
{
    auto* label = new ReportText(value, systemFont(pointSize, weight, design), color, 1, maxWidth);
    // The object name is set only when the caller passes one, so most labels stay unnamed. It is
    // read as Latin-1, which means names have to keep to that range.
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A counting figure with its unit beside it, the two on one baseline.
class WrappedEnergyFigure final : public QWidget {
public:
    // Only the number is a child widget; the unit is painted by this class. No layout is involved,
    // so sizeHint(), resizeEvent() and paintEvent() have to agree on the gap of 6 and on
    // unitWidth().
    WrappedEnergyFigure(double value, const QString& unit, int decimals, QWidget* parent = nullptr)
        : QWidget(parent), unit_(unit), unitFont_(systemFont(40, FontWeight::bold, FontDesign::rounded))
    {
        CountUp::Options options;
        options.value = value;
        options.font = systemFont(84, FontWeight::bold, FontDesign::rounded);
        options.decimals = decimals;
        count_ = new CountUp(options, this);
        count_->setObjectName(QStringLiteral("wrappedEnergyCount"));
    }
    QSize sizeHint() const override
    {
        const QSize count = count_->sizeHint();
        // A count 150 wide with a unit 70 wide asks for 226. The height is the count's alone,
        // since the unit is set at 40 points against 84 and stands on the same baseline.
        return {count.width() + 6 + unitWidth(), count.height()};
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QSize count = count_->sizeHint();
        // Centres number and unit as one group. In a width of 300, the 226 of the example above
        // starts at 37, the number ends at 187 and the unit begins at 193.
        const int left = (width() - (count.width() + 6 + unitWidth())) / 2;
        count_->setGeometry(left, 0, count.width(), count.height());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(unitFont_);
        painter.setPen(withOpacity(systemColor(SystemColor::label, colorSchemeOf(this)), 0.7));
        // QRect::right() is one less than the true edge, hence + 1 before the gap of 6. The
        // vertical position is the count's top plus its own baseline, because drawText() with a
        // point places the text's baseline there.
        painter.drawText(QPointF(count_->geometry().right() + 1 + 6, count_->geometry().top() + count_->baseline()),
                         unit_);
    }

private:
    // Rounded up so that the whole-number size hint does not fall short of the unit's real width.
    int unitWidth() const { return static_cast<int>(std::ceil(QFontMetricsF(unitFont_).horizontalAdvance(unit_))); }

    QString unit_;
    QFont unitFont_;
    CountUp* count_ = nullptr;
};

} // namespace

QWidget* AmbrelWrappedView::introCard()
{
    // The delays rise from row to row, 0.05, 0.12, 0.2 and 0.3, and the kicker above starts at 0,
    // so the card fills from top to bottom. A row added in between needs a delay between those of
    // its neighbours.
    return column(
        12, {appearModifier(
                 new WrappedSymbol("bolt.batteryblock.fill"_sym, 72, FontWeight::semibold, SystemColor::yellow), 0.05),
             appearModifier(text(localized("Your year in Ambrel", "Wrapped intro title"), 22, FontWeight::medium,
                                 SystemColor::secondaryLabel),
                            0.12, 6),
             appearModifier(text(wrappedYearText(report_.year), 88, FontWeight::bold, SystemColor::label, 0,
                                 FontDesign::rounded, "wrappedYear"),
                            0.2),
             appearModifier(
                 text(localized("Buckle up \u2014 here's how your Mac spent its energy.", "Wrapped intro subtitle"), 13,
                      FontWeight::regular, SystemColor::secondaryLabel, 380),
                 0.3)});
}

QWidget* AmbrelWrappedView::totalEnergyCard(const WrappedEnergyText& energy, std::int64_t charges)
{
    // Splits the charges into the phones to draw and a remainder for the "+N" label, so the row
    // stays short however large the count is. The line at the bottom of the card still states the
    // full number.
    const WrappedChargeSymbols symbols = wrappedChargeSymbols(charges);
    auto* chargeRow = new QWidget;
    auto* row = new QHBoxLayout(chargeRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // This stretch and its twin after the loop keep the phones centred as a group, whatever their
    // number.
    row->addStretch();
    for (int i = 0; i < symbols.shown; ++i) {
        auto* phone = new WrappedSymbol("iphone"_sym, 22, FontWeight::regular, SystemColor::orange);
        phone->setObjectName(QStringLiteral("wrappedChargeSymbol"));
        row->addWidget(appearModifier(phone, wrappedChargeSymbolDelay(i)));
    }
    if (symbols.extra > 0) {
        auto* extra = new ReportText(formatLocalized(localized("+%lld", ""), {static_cast<long long>(symbols.extra)}),
                                     systemFont(13, FontWeight::bold, FontDesign::rounded), SystemColor::orange);
        extra->setObjectName(QStringLiteral("wrappedChargeOverflow"));
        extra->setFixedSize(extra->sizeHint());
        // The phones use delay positions 0 to shown - 1, so the label takes the next one and comes
        // in last. With 5 shown and 7 extra, the phones use positions 0 to 4 and "+7" uses
        // position 5.
        row->addWidget(appearModifier(extra, wrappedChargeSymbolDelay(symbols.shown)), 0, Qt::AlignVCenter);
    }
    row->addStretch();

    // The energy's unit also decides how many decimals the figure counts with, so value, unit and
    // precision have to come from the same WrappedEnergyText.
    return column(14, {appearModifier(text(localized("Your Mac sipped", "Wrapped total energy lead"), 16,
                                           FontWeight::medium, SystemColor::secondaryLabel),
                                      0.05),
                       appearModifier(
                           new WrappedEnergyFigure(energy.value, energy.unit, wrappedEnergyDecimals(energy.unit)), 0.1),
                       appearModifier(text(localized("of energy this year", "Wrapped total energy unit line"), 18,
                                           FontWeight::medium, SystemColor::label),
                                      0.18),
                       appearModifier(chargeRow, 0.28, 8),
                       appearModifier(text(formatLocalized(localized("wrapped_iphone_charges", "N full iPhone charges"),
                                                           {context_.locale.toString(static_cast<qlonglong>(charges))}),
                                           12, FontWeight::regular, SystemColor::secondaryLabel, 0,
                                           FontDesign::standard, "wrappedChargesLine"),
                                      0.36)});
}

QWidget* AmbrelWrappedView::topDrainerCard(const std::optional<WrappedReport::AppSummary>& app)
{
    // With no app to name, the body is an empty column; the frame still draws its kicker row
    // around it, and the deck's step order is unchanged.
    if (!app) return column(14, {});
    auto* icon = new WrappedAppIcon(app->bundleId, app->displayName, 84, context_.icons);
    icon->setObjectName(QStringLiteral("wrappedTopDrainerIcon"));
    return column(
        14, {popInModifier(appearModifier(icon, 0.05), 0.05),
             appearModifier(text(app->displayName, 36, FontWeight::bold, SystemColor::label, 0, FontDesign::rounded,
                                 "wrappedTopDrainerName"),
                            0.15),
             appearModifier(text(localized("was relentless.", "Wrapped top drainer line"), 16, FontWeight::medium,
                                 SystemColor::secondaryLabel),
                            0.22),
             appearModifier(text(formatLocalized(localized("It drank %@ of battery across %lld days. Clingy.",
                                                           "Wrapped top drainer detail; duration, days"),
                                                 {wrappedDurationText(app->batteryMinutesAttributed, context_.locale),
                                                  app->activeDays}),
                                 13, FontWeight::regular, SystemColor::secondaryLabel, 420, FontDesign::standard,
                                 "wrappedTopDrainerDetail"),
                            0.32)});
}

QWidget* AmbrelWrappedView::cyclesCard()
{
    CountUp::Options count;
    // The same field feeds the counting figure and the sentence below, so both end on the same
    // number.
    count.value = report_.chargeCycles;
    count.font = systemFont(100, FontWeight::bold, FontDesign::rounded);
    return column(
        12, {appearModifier(new WrappedSymbol("arrow.triangle.2.circlepath.circle.fill"_sym, 56, FontWeight::semibold,
                                              SystemColor::green),
                            0.05),
             appearModifier(new CountUp(count), 0.1),
             appearModifier(
                 text(localized("charge cycles", "Wrapped cycles label"), 18, FontWeight::semibold, SystemColor::label),
                 0.2),
             appearModifier(text(formatLocalized(localized("You drained and refilled your battery %lld times. That's "
                                                           "%lld fresh starts.",
                                                           "Wrapped cycles detail"),
                                                 {report_.chargeCycles, report_.chargeCycles}),
                                 12, FontWeight::regular, SystemColor::secondaryLabel, 420),
                            0.3)});
}

QWidget* AmbrelWrappedView::peakHourCard()
{
    // One hour value drives the headline, the chart and the closing line, so the three describe
    // the same hour.
    return column(14, {appearModifier(text(wrappedHourText(report_.peakHourOfDay), 88, FontWeight::bold,
                                           SystemColor::label, 0, FontDesign::rounded, "wrappedPeakHour"),
                                      0.05),
                       appearModifier(text(localized("is your power hour.", "Wrapped peak hour line"), 16,
                                           FontWeight::medium, SystemColor::secondaryLabel),
                                      0.14),
                       appearModifier(new HourCurveChart(report_.peakHourOfDay, SystemColor::blue), 0.22, 12),
                       appearModifier(text(wrappedPeakHourBlurb(report_.peakHourOfDay), 12, FontWeight::regular,
                                           SystemColor::secondaryLabel),
                                      0.34)});
}

QWidget* AmbrelWrappedView::busiestMonthCard()
{
    // The month's name follows the deck's locale, and the same peakMonth goes to the chart, so the
    // bar it picks out and the headline refer to one month.
    return column(14, {appearModifier(text(wrappedMonthName(report_.peakMonth, context_.locale), 76, FontWeight::bold,
                                           SystemColor::label, 0, FontDesign::rounded, "wrappedMonthName"),
                                      0.05),
                       appearModifier(text(localized("was your busiest month.", "Wrapped busiest month line"), 16,
                                           FontWeight::medium, SystemColor::secondaryLabel),
                                      0.14),
                       appearModifier(new MonthBarChart(report_.peakMonth, SystemColor::purple, wrappedMonthInitials()),
                                      0.22, 12),
                       appearModifier(text(localized("Whatever you were building, your Mac kept up. \U0001F4AA",
                                                     "Wrapped busiest month blurb"),
                                           12, FontWeight::regular, SystemColor::secondaryLabel),
                                      0.34)});
}

QWidget* AmbrelWrappedView::leaderboardCard()
{
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("wrappedLeaderboard"));
    // The rows stop growing at 480. A full-width card of 640 leaves 568 inside its margins of 36,
    // so the list is narrower than the card.
    rows->setMaximumWidth(480);
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Rank, bar fraction, energy label and delay arrive worked out by wrappedLeaderboard(); this
    // loop only turns them into widgets. With no entries, the card shows its title over an empty
    // list.
    for (const WrappedLeaderboardEntry& entry : wrappedLeaderboard(report_)) {
        auto* row = new LeaderboardRow(entry.rank, entry.app, entry.fraction, entry.energyLabel, context_.icons);
        row->setObjectName(QStringLiteral("wrappedLeaderboardRow"));
        layout->addWidget(appearModifier(row, entry.entranceDelay));
    }
    // The outer widget takes the full width while the list inside stops at its maximum, and the
    // layout splits what is left: (568 - 480) / 2 = 44 on each side.
    auto* centred = new QWidget;
    auto* holder = new QHBoxLayout(centred);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(rows);
    return column(16, {appearModifier(text(localized("The apps that drained you most", "Wrapped leaderboard title"), 17,
                                           FontWeight::semibold, SystemColor::label),
                                      0.05),
                       centred});
}

QWidget* AmbrelWrappedView::healthCard(const WrappedReport::BatterySnapshot& snapshot,
                                       const WrappedHealthCategory& category)
{
    // The ring with the counting percent and the category's symbol at its centre.
    auto* ringBlock = new QWidget;
    // A fixed square, because the ring and the figure are laid over each other by hand and a
    // layout would place them side by side.
    ringBlock->setFixedSize(150, 150);
    // Dividing by 100.0 keeps the fraction even for a whole-number percentage: 87 gives 0.87. The
    // counting figure below starts from the same percentage, so ring and number agree.
    auto* ring = new ProgressRing(snapshot.healthPercent / 100.0, category.color, 12, 150, ringBlock);
    ring->setObjectName(QStringLiteral("wrappedHealthRing"));
    ring->setGeometry(0, 0, 150, 150);
    CountUp::Options percent;
    percent.value = snapshot.healthPercent;
    percent.font = systemFont(52, FontWeight::bold, FontDesign::rounded);
    percent.suffix = QStringLiteral("%");
    // Created after the ring, so it is stacked above it; sibling widgets paint in the order they
    // were made.
    auto* figure = new QWidget(ringBlock);
    auto* figureLayout = new QVBoxLayout(figure);
    figureLayout->setContentsMargins(0, 0, 0, 0);
    figureLayout->setSpacing(0);
    auto* count = new CountUp(percent);
    count->setObjectName(QStringLiteral("wrappedHealthPercent"));
    figureLayout->addWidget(count, 0, Qt::AlignHCenter);
    figureLayout->addSpacing(2);
    figureLayout->addWidget(new WrappedSymbol(category.symbol, 16, FontWeight::semibold, category.color), 0,
                            Qt::AlignHCenter);
    // The figure is in no layout, so its size is taken from the hint once, after its contents are
    // in place. A figure of 100 × 80 lands at 25, 35 within the 150 square.
    const QSize figureSize = figure->sizeHint();
    figure->setGeometry((150 - figureSize.width()) / 2, (150 - figureSize.height()) / 2, figureSize.width(),
                        figureSize.height());
    // Lets the fixed block sit centred in a row that takes the card's full width, and gives the
    // entrance a single widget to wrap.
    auto* ringRow = new QWidget;
    auto* ringLayout = new QHBoxLayout(ringRow);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(ringBlock, 0, Qt::AlignHCenter);

    auto* details = column(4, {text(wrappedHealthCyclesLine(snapshot, context_.locale), 11, FontWeight::regular,
                                    SystemColor::secondaryLabel, 0, FontDesign::standard, "wrappedHealthCycles")});
    auto* advice = new ReportText(category.recommendation, systemFont(12), SystemColor::secondaryLabel, 1, 400);
    auto* adviceBox = new QWidget;
    auto* adviceLayout = new QVBoxLayout(adviceBox);
    // The top margin of 6 adds to the column's spacing of 4, so the advice stands 10 below the
    // cycles line.
    adviceLayout->setContentsMargins(0, 6, 0, 0);
    adviceLayout->addWidget(advice);
    // Added to the column's own layout after it was built, so that both lines share one entrance
    // at 0.3.
    details->layout()->addWidget(adviceBox);

    return column(14, {appearModifier(ringRow, 0.05),
                       appearModifier(text(category.title, 16, FontWeight::semibold, SystemColor::label, 0,
                                           FontDesign::standard, "wrappedHealthTitle"),
                                      0.2),
                       appearModifier(details, 0.3)});
}

QWidget* AmbrelWrappedView::shareCard()
{
    // The null check comes first, so without defaults nothing is read and the switch starts off.
    const bool optedIn = context_.defaults && kShareOptIn.readFrom(*context_.defaults);
    // Used for the first text and after each toggle, so the note's wording has a single source. It
    // captures nothing, which lets the handler below keep its own copy.
    const auto noteText = [](bool on) {
        return on ? localized("Thank you. Your data will be queued for the next anonymous upload.",
                              "Wrapped share opt-in confirmation")
                  : localized("You can change this anytime in Settings.", "Wrapped share opt-out note");
    };
    auto* note = new ReportText(noteText(optedIn), systemFont(11), SystemColor::secondaryLabel);
    note->setObjectName(QStringLiteral("wrappedShareNote"));

    auto* toggleRow = new QWidget;
    auto* toggleLayout = new QHBoxLayout(toggleRow);
    toggleLayout->setContentsMargins(0, 0, 0, 0);
    toggleLayout->setSpacing(10);
    toggleLayout->addStretch();
    auto* label = new ReportText(localized("Share my Wrapped anonymously", "Wrapped share toggle"),
                                 systemFont(13, FontWeight::semibold), SystemColor::label);
    // Held to its natural size so that the stretches on either side take the spare width and the
    // label stays next to the switch.
    label->setFixedSize(label->sizeHint());
    toggleLayout->addWidget(label, 0, Qt::AlignVCenter);
    auto* toggle = new SettingsSwitch(systemColor(SystemColor::teal, colorSchemeOf(this)));
    toggle->setObjectName(QStringLiteral("wrappedShareSwitch"));
    toggle->setAccessibleName(label->text());
    // Clicking the switch must not take focus from the deck, which handles Return and Left Arrow.
    toggle->setFocusPolicy(Qt::NoFocus);
    // Showing the stored choice is not a choice by the user, so it is set without the toggled
    // signal.
    toggle->setCheckedSilently(optedIn);
    toggleLayout->addWidget(toggle, 0, Qt::AlignVCenter);
    toggleLayout->addStretch();
    // Copied to a local so that the handler captures this pointer and not the deck.
    platform::UserDefaults* defaults = context_.defaults;
    // With note as the context object, the connection ends when the note is destroyed, so the
    // handler does not run with a dangling note. The switch is the sender and belongs to the same
    // card.
    connect(toggle, &QAbstractButton::toggled, note, [defaults, note, toggle, noteText](bool on) {
        // The value is written and then read back: if the store still holds false after a click to
        // on, the switch and the note return to off. Without defaults nothing is saved and both
        // simply follow the click until the card is rebuilt.
        if (defaults) kShareOptIn.writeTo(*defaults, on);
        // The switch and the note show what the preference holds.
        const bool stored = defaults ? kShareOptIn.readFrom(*defaults) : on;
        // Must be the silent setter, since changing the state with a signal here would run this
        // handler again from within itself.
        toggle->setCheckedSilently(stored);
        note->setText(noteText(stored));
    });

    // The switch row and its note come in last, at 0.28 and 0.34, after the text that explains
    // what is shared.
    return column(
        16,
        {appearModifier(new WrappedSymbol("lock.shield.fill"_sym, 48, FontWeight::semibold, SystemColor::teal), 0.05),
         appearModifier(text(localized("Compare with everyone", "Wrapped share card title"), 28, FontWeight::bold,
                             SystemColor::label, 0, FontDesign::rounded),
                        0.12),
         appearModifier(text(localized("Curious how your year stacks up? Help us build benchmarks across all Ambrel "
                                       "users. Your Wrapped goes out anonymously: no Apple ID, no app contents, just "
                                       "per-app energy totals with a random ID.",
                                       "Wrapped share card body"),
                             13, FontWeight::regular, SystemColor::secondaryLabel, 440),
                        0.2),
         appearModifier(toggleRow, 0.28, 6), appearModifier(note, 0.34)});
}

} // namespace report
