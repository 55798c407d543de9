/*
 * Draws the report's animated pieces as Qt widgets: entrance wrappers, wrapped text, symbols, a
 * counting number, a progress ring, two bell charts, app icons and leaderboard rows. Each animated
 * widget holds a value that starts at 0, and its first show event sends that value to its target;
 * a started flag keeps later shows from replaying it. Painting reads the current value and takes
 * most geometry from the plain functions in WrappedPieceRules. Icons arrive separately through a
 * shelf, whose signal makes the icon widgets repaint.
 */
#include "ui/report/WrappedPieces.h"

#include "energy/EnergyModels.h"
#include "foundation/FiniteOrZero.h"
#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"

#include <QtGui/QConicalGradient>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace energy;
using namespace foundation;
using namespace kit;

namespace report {

namespace {

// Both the fallback icon tile and the leaderboard bar take their colour from here, so one app has
// the same accent in both.
QColor accentOf(const QString& bundleId)
{
    const EnergyAccentColor accent = appAccentColor(bundleId);
    return QColor::fromRgbF(static_cast<float>(accent.red), static_cast<float>(accent.green),
                            static_cast<float>(accent.blue));
}

// Looked up at each call and not stored, so a repaint uses the colour scheme the widget has at
// that moment.
QColor resolved(SystemColor color, const QWidget* widget, double opacity = 1)
{
    return withOpacity(systemColor(color, colorSchemeOf(widget)), opacity);
}

// Shared by measuring and painting in ReportText. If the two used different flags, lines could
// break differently and the text would not fit its computed height.
constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

// --- WrappedLookEffect -------------------------------------------------------------------------

void WrappedLookEffect::setLook(const EntranceLook& look)
{
    // Skips the repaint when an animation step leaves the look as it was.
    if (look == look_) return;
    look_ = look;
    update();
}

QRectF WrappedLookEffect::boundingRectFor(const QRectF& rect) const
{
    // Room for the content where the look moves or grows it.
    const double grow = std::max(0.0, look_.scale - 1);
    // Shrinking needs no room, so only a scale above 1 widens the rectangle: at 1.04 a 100-point
    // width gains 2 points on each side. The offset extends only the edge it moves towards, the
    // top for a negative value and the bottom for a positive one.
    return rect.adjusted(-rect.width() * grow / 2, -rect.height() * grow / 2 + std::min(0.0, look_.offsetY),
                         rect.width() * grow / 2, rect.height() * grow / 2 + std::max(0.0, look_.offsetY));
}

void WrappedLookEffect::draw(QPainter* painter)
{
    if (look_.opacity <= 0) return;
    // Always through the offscreen pixmap, even at rest: drawing the source straight into the painter lets a nested
    // effect's widgets open a second painter on the same device, which Qt refuses.
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    // Multiplied with the painter's own opacity, so that a fade already set on the painter is
    // kept.
    painter->setOpacity(painter->opacity() * look_.opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = source.center();
    // Moves the centre to the origin, scales there and moves back, so the content grows from its
    // middle and not from its top left corner. The offset is applied before the scale and is
    // therefore not scaled itself.
    painter->translate(centre.x(), centre.y() + look_.offsetY);
    painter->scale(look_.scale, look_.scale);
    painter->translate(-centre.x(), -centre.y());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

// --- WrappedEntrance ---------------------------------------------------------------------------

WrappedEntrance::WrappedEntrance(Kind kind, QWidget* content, double delay, double topSpace, QWidget* parent)
    : QWidget(parent), kind_(kind), delay_(delay), content_(content), effect_(new WrappedLookEffect(this)),
      progress_(this, 0)
{
    auto* layout = new QVBoxLayout(this);
    // Layout margins are whole pixels, so the space is rounded: 12.5 becomes 13.
    layout->setContentsMargins(0, static_cast<int>(std::lround(topSpace)), 0, 0);
    layout->setSpacing(0);
    // Content narrower than the row (a chart at its greatest width) stands in the middle.
    if (content->maximumWidth() < QWIDGETSIZE_MAX)
        layout->addWidget(content, 0, Qt::AlignHCenter);
    else
        layout->addWidget(content);
    const auto look = [this](double p) { return kind_ == Kind::appear ? appearLook(p) : popInLook(p); };
    // Set before the first show, so the content starts at opacity 0 and does not flash at full
    // strength during the delay.
    effect_->setLook(look(0));
    // The widget takes ownership of the effect, and the effect covers this wrapper with everything
    // inside it.
    setGraphicsEffect(effect_);
    progress_.onChange([this, look](double p) { effect_->setLook(look(p)); });
}

void WrappedEntrance::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt also sends show events when a page is shown again or a window is restored. The flag keeps
    // the content at rest then.
    if (started_) return;
    started_ = true;
    const AnimationCurve spring =
        kind_ == Kind::appear ? AnimationCurve::spring(0.55, 0.82) : AnimationCurve::spring(0.5, 0.6);
    progress_.animateTo(1, spring.delayed(delay_));
}

// The wrapper's layout makes the content its child, so the caller handles only the returned widget
// from here on. No parent is passed, so the caller has to place the wrapper in a layout or give it
// a parent.
QWidget* appearModifier(QWidget* content, double delay, double topSpace)
{
    return new WrappedEntrance(WrappedEntrance::Kind::appear, content, delay, topSpace);
}

QWidget* popInModifier(QWidget* content, double delay)
{
    return new WrappedEntrance(WrappedEntrance::Kind::popIn, content, delay);
}

// --- ReportText -------------------------------------------------------------------------------

ReportText::ReportText(QString text, QFont font, SystemColor color, double opacity, double maxWidth, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(color), opacity_(opacity),
      maxWidth_(maxWidth)
{
    // Height-for-width has to be switched on in the size policy; without it a layout would not ask
    // heightForWidth() and wrapped lines could be cut off.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ReportText::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    // New text can need another width or number of lines, so the layout has to ask for the size
    // again; a repaint alone would keep the old height.
    updateGeometry();
    update();
}

// A greatest width of 0 or less means no limit. With a limit of 360, 480 available pixels give 360
// and 300 give 300.
int ReportText::wrapWidth(int available) const
{
    return maxWidth_ > 0 ? std::min(available, static_cast<int>(maxWidth_)) : available;
}

QSize ReportText::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    // The text on one line, rounded up with one spare pixel, so that rounding does not push the
    // last word onto a second line.
    const int natural = static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 1;
    const int width = maxWidth_ > 0 ? std::min(natural, static_cast<int>(maxWidth_)) : natural;
    return {width, heightForWidth(width)};
}

QSize ReportText::minimumSizeHint() const
{
    // The width may shrink to nothing, so long text does not force the window wider. The height is
    // what the text needs at 480 pixels, or at the greatest width if that is smaller.
    return {0, heightForWidth(wrapWidth(480))};
}

int ReportText::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font_);
    // The 100,000 height is just a bound the text should not reach. The width is kept at 1 or
    // more, as a layout may ask with 0.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(1, wrapWidth(width)), 100000), kTextFlags, text_);
    // Empty text still takes the height of one line, so the row does not collapse and later jump
    // when text is set.
    return static_cast<int>(std::ceil(std::max(bounds.height(), metrics.height())));
}

void ReportText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(resolved(color_, this, opacity_));
    const int width = wrapWidth(this->width());
    // The column is centred in the widget and has the width that heightForWidth() measured with,
    // so the lines break at the same places.
    painter.drawText(QRectF((this->width() - width) / 2.0, 0, width, height()), kTextFlags, text_);
}

// --- WrappedSymbol -----------------------------------------------------------------------------

WrappedSymbol::WrappedSymbol(SymbolName name, double pointSize, FontWeight weight, SystemColor color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), pointSize_(pointSize), weight_(weight), color_(color)
{
}

QSize WrappedSymbol::sizeHint() const
{
    // The black only fills the style's colour field, as nothing is painted here; paintEvent()
    // passes the real colour.
    return SymbolProvider::shared().naturalSize(name_, {pointSize_, weight_, Qt::black}).toSize();
}

void WrappedSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolProvider::shared().paint(painter, rect(), name_, {pointSize_, weight_, resolved(color_, this)});
}

// --- CountUp -----------------------------------------------------------------------------------

CountUp::CountUp(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)), shown_(this, 0)
{
    // Cleaned once here, so the animation's target and the size hint both work with a finite
    // number.
    options_.value = finiteOrZero(options_.value);
}

QString CountUp::text() const
{
    return countUpText(shown_.value(), options_.decimals, options_.suffix);
}

int CountUp::baseline() const
{
    return static_cast<int>(std::ceil(QFontMetricsF(options_.font).ascent()));
}

// Reserves the room for the final number from the start, so the layout around it stays still while
// it counts.
QSize CountUp::sizeHint() const
{
    const QFontMetricsF metrics(options_.font);
    // The widest text it will show: the final one, or 0 with its decimals for a negative count.
    const QString widest = countUpText(options_.value, options_.decimals, options_.suffix);
    const double width =
        std::max(monospacedDigitsWidth(options_.font, widest),
                 monospacedDigitsWidth(options_.font, countUpText(0, options_.decimals, options_.suffix)));
    return {static_cast<int>(std::ceil(width)) + 1, static_cast<int>(std::ceil(metrics.height()))};
}

void CountUp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    shown_.animateTo(options_.value, AnimationCurve::easeOut(options_.duration).delayed(options_.delay));
}

// The digits are drawn at one common width, so the text does not jitter as they change. Its width
// is measured again on each paint, which keeps it centred when a digit is added, as from 9 to 10.
void CountUp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(resolved(options_.color, this));
    const QString shownText = text();
    const double width = monospacedDigitsWidth(options_.font, shownText);
    drawMonospacedDigits(painter, QPointF((this->width() - width) / 2.0, baseline()), options_.font, shownText);
}

// --- ProgressRing ------------------------------------------------------------------------------

ProgressRing::ProgressRing(double progress, SystemColor color, double lineWidth, double size, QWidget* parent)
    : QWidget(parent), progress_(finiteOrZero(progress)), color_(color), lineWidth_(lineWidth), size_(size),
      shown_(this, 0)
{
}

QSize ProgressRing::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    shown_.animateTo(progress_, AnimationCurve::easeOut(1.1).delayed(0.2));
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(QPointF((width() - size_) / 2, (height() - size_) / 2), QSizeF(size_, size_));
    // A pen draws half its width on each side of the line, so the circle is inset by that half. A
    // ring of size 100 with a 10-point line follows a circle 90 across and stays inside its
    // square.
    const QRectF circle = square.adjusted(lineWidth_ / 2, lineWidth_ / 2, -lineWidth_ / 2, -lineWidth_ / 2);
    QPen track(resolved(SystemColor::label, this, 0.1), lineWidth_, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(track);
    painter.drawEllipse(circle);

    // A trim keeps 0…1 of the circle.
    const double sweep = std::clamp(finiteOrZero(shown_.value()), 0.0, 1.0);
    // An arc of length 0 would still show its round caps as a dot, so only the track is drawn.
    if (sweep <= 0) return;
    const QColor color = resolved(color_, this);
    // Qt's conical gradient runs counter-clockwise from its angle. It starts 10° before the top, so its seam lies
    // under the arc's rounded start cap, which keeps the start's light colour: clockwise position s from the top is
    // gradient position 1 − δ − s.
    constexpr double seam = 10.0 / 360;
    QConicalGradient gradient(circle.center(), 90 + 360 * seam);
    // Together the stops give opacity 0.6 + 0.4 · s at clockwise position s: 0.6 at the top and
    // 0.7 after a quarter turn. The flat stretch between the last two stops covers the 10° before
    // the top.
    gradient.setColorAt(0, withOpacity(color, 0.6 + 0.4 * (1 - seam)));
    gradient.setColorAt(1 - seam, withOpacity(color, 0.6));
    gradient.setColorAt(1, withOpacity(color, 0.6));
    painter.setPen(QPen(QBrush(gradient), lineWidth_, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree from three o'clock, counter-clockwise. 90 · 16 is
    // therefore the top, and a negative span runs clockwise: a sweep of 0.25 gives −1440, a
    // quarter turn.
    painter.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(sweep * 360 * 16)));
}

// --- The bell charts ---------------------------------------------------------------------------

WrappedBellChart::WrappedBellChart(SystemColor accent, double minimumHeight, QWidget* parent)
    : QWidget(parent), accent_(accent), progress_(this, 0)
{
    setMinimumHeight(static_cast<int>(minimumHeight));
    // This limit is also what makes WrappedEntrance centre a chart instead of stretching it across
    // the row.
    setMaximumWidth(460);
}

// Both charts start here. Their bars() read the same progress, so all bars of a chart rise
// together.
void WrappedBellChart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    progress_.animateTo(1, AnimationCurve::spring(0.8, 0.82).delayed(0.25));
}

HourCurveChart::HourCurveChart(int peakHour, SystemColor accent, QWidget* parent)
    : WrappedBellChart(accent, 96, parent), peakHour_(peakHour)
{
}

std::vector<WrappedChartBar> HourCurveChart::bars() const
{
    return hourCurveBars(peakHour_, height(), progress());
}

void HourCurveChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<WrappedChartBar> all = bars();
    const double spacing = 3;
    const double count = static_cast<double>(all.size());
    // At 460 wide, 23 gaps of 3 take 69 and leave about 16.3 for each of the 24 bars. A very
    // narrow widget gives 0 instead of a negative width.
    const double barWidth = std::max(0.0, (width() - spacing * (count - 1)) / count);
    const QColor accent = resolved(accent_, this);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const WrappedChartBar& bar = all[i];
        const QRectF rect(static_cast<double>(i) * (barWidth + spacing), height() - bar.height, barWidth, bar.height);
        const QPainterPath shape = capsulePath(rect);
        // The glow goes below the bar, so it has to be painted first.
        if (bar.peak) paintShadow(painter, shape, {withOpacity(accent, 0.6), 8, {}});
        painter.fillPath(shape, withOpacity(accent, bar.fillOpacity));
    }
}

MonthBarChart::MonthBarChart(int peakMonth, SystemColor accent, QStringList initials, QWidget* parent)
    : WrappedBellChart(accent, 110, parent), peakMonth_(peakMonth), initials_(std::move(initials))
{
}

std::vector<WrappedChartBar> MonthBarChart::bars() const
{
    return monthBars(peakMonth_, height(), progress());
}

void MonthBarChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<WrappedChartBar> all = bars();
    const double spacing = 6;
    const double count = static_cast<double>(all.size());
    const double columnWidth = std::max(0.0, (width() - spacing * (count - 1)) / count);
    const QColor accent = resolved(accent_, this);
    const double labelTop = height() - kMonthLabelRoom + 5;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const WrappedChartBar& bar = all[i];
        const double left = static_cast<double>(i) * (columnWidth + spacing);
        const QRectF rect(left, labelTop - 5 - bar.height, columnWidth, bar.height);
        const QPainterPath shape =
            continuousRoundedRect(rect, std::min(4.0, std::min(rect.width(), rect.height()) / 2));
        if (bar.peak) {
            paintShadow(painter, shape, {withOpacity(accent, 0.5), 8, {}});
            painter.fillPath(shape, linearGradient(rect, {accent, withOpacity(accent, 0.7)}, {0.5, 0}, {0.5, 1}));
        } else {
            painter.fillPath(shape, withOpacity(accent, bar.fillOpacity));
        }
        // Fewer than twelve initials leave the rest of the months unlabelled.
        if (i < static_cast<std::size_t>(initials_.size())) {
            painter.setFont(systemFont(9, bar.peak ? FontWeight::bold : FontWeight::regular, FontDesign::rounded));
            painter.setPen(bar.peak ? accent : resolved(SystemColor::secondaryLabel, this));
            // The label box reaches 4 points past the column on each side, which keeps a letter
            // whole and centred over a narrow bar.
            painter.drawText(QRectF(left - 4, labelTop, columnWidth + 8, kMonthLabelRoom - 5),
                             Qt::AlignHCenter | Qt::AlignTop, initials_.at(static_cast<qsizetype>(i)));
        }
    }
}

// --- Icons -------------------------------------------------------------------------------------

const QImage* WrappedIconShelf::find(const QString& bundleId) const
{
    const auto it = icons_.find(bundleId);
    return it == icons_.end() ? nullptr : &it->second;
}

void WrappedIconShelf::set(WrappedAppIcons icons)
{
    // The new map is stored before the signal, so that whoever reacts to it already finds the new
    // icons. It replaces the old map and is not merged with it.
    icons_ = std::move(icons);
    Q_EMIT changed();
}

WrappedAppIcon::WrappedAppIcon(QString bundleId, QString displayName, double size, const WrappedIconShelf* shelf,
                               QWidget* parent)
    : QWidget(parent), bundleId_(std::move(bundleId)), displayName_(std::move(displayName)), size_(size), shelf_(shelf)
{
    // A null shelf is allowed and leaves the fallback tile in place. With a shelf, icons that
    // arrive after the widget was made appear through this repaint.
    if (shelf_) connect(shelf_, &WrappedIconShelf::changed, this, qOverload<>(&QWidget::update));
}

bool WrappedAppIcon::showsIcon() const
{
    return shelf_ && shelf_->find(bundleId_);
}

QSize WrappedAppIcon::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void WrappedAppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(QPointF((width() - size_) / 2, (height() - size_) / 2), QSizeF(size_, size_));
    const QPainterPath shape = continuousRoundedRect(square, 0.22 * size_);
    if (const QImage* icon = shelf_ ? shelf_->find(bundleId_) : nullptr) {
        // The clip cuts the icon to the same rounded shape as the fallback tile, so a late icon
        // replaces the tile without a change of outline.
        painter.setClipPath(shape);
        painter.drawImage(square, *icon);
        return;
    }
    const QColor accent = accentOf(bundleId_);
    painter.fillPath(shape, linearGradient(square, {accent, withOpacity(accent, 0.6)}, {0, 0}, {1, 1}));
    // A blank name gives no letter, and the tile then shows its gradient alone.
    if (const std::optional<QString> initial = wrappedIconInitial(displayName_)) {
        painter.setPen(Qt::white);
        painter.setFont(systemFont(0.5 * size_, FontWeight::bold, FontDesign::rounded));
        painter.drawText(square, Qt::AlignCenter, *initial);
    }
    strokePath(painter, shape, QColor(255, 255, 255, 38), 1);
}

// --- LeaderboardRow ----------------------------------------------------------------------------

namespace {
constexpr double kRankWidth = 18;
constexpr double kIconSize = 30;
constexpr double kEnergyWidth = 64;
constexpr double kRowSpacing = 12;
constexpr double kRowHeight = 36;
} // namespace

LeaderboardRow::LeaderboardRow(int rank, WrappedReport::AppSummary app, double fraction, QString energyLabel,
                               const WrappedIconShelf* shelf, QWidget* parent)
    : QWidget(parent), rank_(rank), app_(std::move(app)), fraction_(finiteOrZero(fraction)),
      energyLabel_(std::move(energyLabel)), grown_(this, 0)
{
    // The row has no layout, so the icon is placed by hand at x = 18 + 12 = 30 and y = (36 − 30) /
    // 2 = 3. The rest of the row is painted around it.
    auto* icon = new WrappedAppIcon(app_.bundleId, app_.displayName, kIconSize, shelf, this);
    icon->setGeometry(static_cast<int>(kRankWidth + kRowSpacing), static_cast<int>((kRowHeight - kIconSize) / 2),
                      static_cast<int>(kIconSize), static_cast<int>(kIconSize));
    setMinimumHeight(static_cast<int>(kRowHeight));
}

QSize LeaderboardRow::sizeHint() const
{
    return {480, static_cast<int>(kRowHeight)};
}

// The track lies between the icon and the energy column: from 72 to 404 in a row 480 wide, so 332
// long. The name, a gap of 4 and the 6-point track are centred vertically as one block. Painting
// places the name from this rectangle too, so both move together.
QRectF LeaderboardRow::trackRect() const
{
    const double left = kRankWidth + kIconSize + 2 * kRowSpacing;
    const double right = width() - kEnergyWidth - kRowSpacing;
    const double nameHeight = QFontMetricsF(systemFont(13, FontWeight::semibold)).height();
    const double top = (height() - (nameHeight + 4 + 6)) / 2 + nameHeight + 4;
    return {left, top, std::max(0.0, right - left), 6};
}

double LeaderboardRow::trackWidth() const
{
    return trackRect().width();
}

double LeaderboardRow::barWidth() const
{
    // The growth is already in the product, so the flag is simply true. At the start the product
    // is 0 and the bar is the 6-point dot; a fraction of 0.5 on a 332-point track ends at 166.
    return leaderboardBarWidth(trackWidth(), fraction_ * grown_.value(), true);
}

void LeaderboardRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    // Lower ranks start later, for example 0.39 s for rank 3, so the bars grow one after another
    // down the list.
    grown_.animateTo(1, AnimationCurve::spring(0.7, 0.85).delayed(leaderboardGrowDelay(rank_)));
}

void LeaderboardRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(systemFont(16, FontWeight::bold, FontDesign::rounded));
    painter.setPen(resolved(SystemColor::secondaryLabel, this));
    // The box is 6 points wider than the rank column and borrows them from the gap before the
    // icon, which leaves room for a wider number.
    painter.drawText(QRectF(0, 0, kRankWidth + 6, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     formatLocalized(localized("%lld", ""), {rank_}));

    const QRectF track = trackRect();
    const QFont nameFont = systemFont(13, FontWeight::semibold);
    painter.setFont(nameFont);
    painter.setPen(resolved(SystemColor::label, this));
    const QFontMetricsF nameMetrics(nameFont);
    // The name is cut with an ellipsis at the track's width, so a long one does not run into the
    // energy figure.
    painter.drawText(QRectF(track.left(), track.top() - 4 - nameMetrics.height(), track.width(), nameMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(app_.displayName, Qt::ElideRight, track.width()));
    painter.fillPath(capsulePath(track), resolved(SystemColor::secondaryLabel, this, 0.15));
    const QColor accent = accentOf(app_.bundleId);
    const QRectF bar(track.left(), track.top(), barWidth(), track.height());
    // Painted over the pale track and from the same left edge, so the uncovered part shows what is
    // missing to the first app's energy.
    painter.fillPath(capsulePath(bar), linearGradient(bar, {withOpacity(accent, 0.7), accent}, {0, 0.5}, {1, 0.5}));

    const QFont energyFont = systemFont(12, FontWeight::semibold, FontDesign::rounded);
    const double energyWidth = monospacedDigitsWidth(energyFont, energyLabel_);
    painter.setPen(resolved(SystemColor::label, this));
    // The figure is right-aligned by its measured width. This call takes a baseline and not a box,
    // so the ascent is used to centre the digits vertically.
    drawMonospacedDigits(painter,
                         QPointF(width() - energyWidth, (height() + QFontMetricsF(energyFont).ascent()) / 2 - 1),
                         energyFont, energyLabel_);
}

} // namespace report
