/*
 * Lays out and paints the release history as a scrolling column of foldable cards. The view's
 * constructor turns the list of versions into cards once and keeps no reference to the list, so
 * later changes in the data need a new view. A click on a card's header runs VersionCard::toggle,
 * which holds the open state and hands it to two animations: the header's chevron and fill, and
 * the folding notes. The header paints its capsule, texts, badge and chevron itself, without child
 * widgets. The title row and the list start fully transparent, and the first showEvent starts the
 * fade that makes them visible.
 */
#include "ui/whatsnew/ChangelogHistoryView.h"

#include "foundation/Localized.h"
#include "ui/kit/FoldingBox.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/ScrollArea.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/kit/VisualEffectView.h"
#include "ui/whatsnew/WhatsNewPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QtCore/QRegularExpression>

#include <cmath>

using namespace kit;
using namespace foundation;

namespace whatsnew {

namespace {

const QColor kGreen = colorFromHex(u"04BB66");
// Shared by both halves of a toggle, the header's chevron and fill and the folding of the notes,
// so that they move in step. Change it here rather than at one of the two calls.
const AnimationCurve kToggle = AnimationCurve::easeInOut(0.25);

// The system's separator colour in a one-point line.
class SeparatorLine final : public QWidget {
public:
    explicit SeparatorLine(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    // The colour is looked up at each paint instead of being stored, so a repaint after a switch
    // between light and dark uses the scheme then in effect.
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), systemColor(SystemColor::separator, colorSchemeOf(this)));
    }
};

// A separator line, inset from the leading and trailing edges.
QWidget* divider(QWidget* parent, int leading, int trailing)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("divider"));
    auto* row = new QHBoxLayout(holder);
    // The inset comes from the holder's margins, so the line can simply fill its own rectangle: in
    // a 520-point column, insets of 24 and 24 leave a line from 24 to 496.
    row->setContentsMargins(leading, 0, trailing, 0);
    row->addWidget(new SeparatorLine(holder));
    return holder;
}

class AppIcon final : public QWidget {
public:
    explicit AppIcon(QWidget* parent) : QWidget(parent) { setFixedSize(48, 48); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintApplicationIcon(painter, QRectF(rect()));
    }
};

// The icon at the start of a notes row. One accent colour sets the whole tile: full strength for
// the symbol, 12 % for the rounded square behind it.
class ItemTile final : public QWidget {
public:
    ItemTile(SymbolName symbol, QColor accent, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), accent_(std::move(accent))
    {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 6), withOpacity(accent_, 0.12));
        SymbolProvider::shared().paintGradient(painter, QRectF(rect()), symbol_,
                                               SymbolStyle{14, FontWeight::medium, accent_});
    }

private:
    SymbolName symbol_;
    QColor accent_;
};

// The open card's notes: one row per visible item, a divider under the text column between rows.
QWidget* notesBlock(const std::vector<WhatsNewItem>& items)
{
    // Created without a parent, because VersionCard's constructor hands it straight to its
    // FoldingBox. With no items the block has no rows and consists of the 16-point bottom margin
    // alone.
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("versionNotes"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(24, 0, 24, 16);
    column->setSpacing(0);
    const int count = static_cast<int>(items.size());
    for (int k = 0; k < count; ++k) {
        const WhatsNewItem& item = items[static_cast<std::size_t>(k)];
        auto* row = new QWidget(block);
        row->setObjectName(QStringLiteral("changelogItemRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 10, 0, 10);
        line->setSpacing(14);
        auto* tile = new ItemTile(SymbolName::fromString(item.icon), changelogAccentColor(k, count), row);
        tile->setObjectName(QStringLiteral("tile"));
        // ItemTile has no getter for its colour; the property makes it readable from outside. It
        // is a separate copy that painting ignores, so both must be given the same value.
        tile->setProperty("accent", changelogAccentColor(k, count));
        // Top alignment keeps the tile beside the title when a long description wraps and makes
        // the row taller.
        line->addWidget(tile, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        QLabel* title = systemColorLabel(item.title, systemFont(13, FontWeight::semibold), SystemColor::label, row);
        title->setWordWrap(true);
        QLabel* description = systemColorLabel(item.description, systemFont(12), SystemColor::secondaryLabel, row);
        description->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(description);
        line->addLayout(texts, 1);
        column->addWidget(row);
        // 42 is the tile's width of 28 plus the row's spacing of 14, so the line starts where the
        // texts start; change it together with those two. The last row gets no divider: with three
        // items, lines follow rows 0 and 1.
        if (k < count - 1) column->addWidget(divider(block, 42, 0));
    }
    return block;
}

} // namespace

QString changelogDateText(const QDateTime& releaseDate, const QLocale& locale)
{
    // The medium style: the locale's long date without the weekday and with the month's name abbreviated ("Oct 9,
    // 2026" in English, "9. Okt. 2026" in German).
    static const QRegularExpression weekday(QStringLiteral("\\s*dddd[,.]?\\s*|\\s*[,]?\\s*dddd"));
    // The pattern removes the weekday with its comma and spaces, whether it leads or trails.
    // "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy" and then "MMM d, yyyy"; "d MMMM yyyy, dddd"
    // loses ", dddd" through the second alternative. Formats without "MMMM" keep their month as it
    // is.
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.replace(weekday, QString());
    format.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return locale.toString(releaseDate.date(), format.trimmed());
}

// open_ begins at its final value, 0 or 1, so a card that starts expanded is painted open at once
// instead of animating. The date is formatted here once, so a later change of language does not
// reach an existing header.
VersionCardHeader::VersionCardHeader(const WhatsNewVersion& version, bool isLatest, bool expanded,
                                     const QLocale& locale, QWidget* parent)
    : QAbstractButton(parent), version_(version.version), date_(changelogDateText(version.releaseDate, locale)),
      isLatest_(isLatest), open_(this, expanded ? 1 : 0)
{
    setObjectName(QStringLiteral("versionCardHeader"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Moves just the header's own picture. The notes fold separately, so go through
// VersionCard::toggle to keep the chevron, the notes and the card's state in agreement.
void VersionCardHeader::setOpen(bool open)
{
    open_.animateTo(open ? 1 : 0, kToggle);
}

QSize VersionCardHeader::sizeHint() const
{
    // 14 above and below the taller of the capsule (13-point text + 10) and the two text lines (14 + 2 + 12 points).
    const QFontMetricsF line(systemFont(14, FontWeight::medium));
    const QFontMetricsF date(systemFont(12));
    const qreal column = line.height() + 2 + date.height();
    // Rounded up so that fractional font heights do not cut into the last line: heights of 17 and
    // 14.5 give 17 + 2 + 14.5 + 28 = 61.5, hence 62.
    return {ChangelogHistoryView::kWidth, static_cast<int>(std::ceil(column + 28))};
}

// Places the parts from both edges inwards and gives the texts what is left. With a header 520
// wide, the content runs from 24 to 496. A chevron 8 wide moves the right limit to 488 - 12 = 476,
// and a badge 50 wide moves it to 426 - 12 = 414. A capsule 50 wide ends at 74, so the texts start
// at 86 and get 328 points. Without the badge they reach to 476.
void VersionCardHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor primary = systemColor(SystemColor::label, scheme);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, scheme);
    const double open = open_.value();
    // Follows the animation from invisible at 0 to 3 % at 1, so the fill fades along with the
    // turning chevron.
    painter.fillRect(rect(), withOpacity(primary, 0.03 * open));

    const QRectF content = QRectF(rect()).adjusted(24, 14, -24, -14);
    // The capsule.
    const QFont capsuleFont = systemFont(13, FontWeight::semibold, FontDesign::rounded);
    const QFontMetricsF capsuleMetrics(capsuleFont);
    const QSizeF capsuleSize(capsuleMetrics.horizontalAdvance(version_) + 20, capsuleMetrics.height() + 10);
    // The capsule grows with the version string and is never shortened; a long version takes its
    // space from the two text lines.
    const QRectF capsule(QPointF(content.left(), content.center().y() - capsuleSize.height() / 2), capsuleSize);
    painter.fillPath(capsulePath(capsule), isLatest_ ? kGreen : withOpacity(secondary, 0.15));
    painter.setFont(capsuleFont);
    painter.setPen(isLatest_ ? QColor(Qt::white) : primary);
    painter.drawText(capsule, Qt::AlignCenter, version_);

    // The chevron and the badge on the right.
    qreal right = content.right();
    const SymbolName chevron = "chevron.right"_sym;
    const SymbolStyle chevronStyle{12, FontWeight::semibold, withOpacity(secondary, 0.5)};
    const QSizeF chevronSize = SymbolProvider::shared().naturalSize(chevron, chevronStyle);
    const QRectF chevronRect(QPointF(right - chevronSize.width(), content.center().y() - chevronSize.height() / 2),
                             chevronSize);
    // Rotates about the chevron's own centre: move the origin there, turn, move back. Positive
    // angles turn clockwise on screen, so 90 degrees takes the arrow from right to down, and 0.5
    // gives 45. The restore is needed so that the badge and texts are not rotated too.
    painter.save();
    painter.translate(chevronRect.center());
    painter.rotate(90 * open);
    painter.translate(-chevronRect.center());
    SymbolProvider::shared().paint(painter, chevronRect, chevron, chevronStyle);
    painter.restore();
    right = chevronRect.left() - 12;
    if (isLatest_) {
        const QFont badgeFont = systemFont(11, FontWeight::medium);
        const QFontMetricsF badgeMetrics(badgeFont);
        const QString badge = localized(QStringLiteral("Latest"), "Release notes: badge of the newest release");
        const QSizeF badgeSize(badgeMetrics.horizontalAdvance(badge) + 16, badgeMetrics.height() + 6);
        const QRectF badgeRect(QPointF(right - badgeSize.width(), content.center().y() - badgeSize.height() / 2),
                               badgeSize);
        painter.fillPath(capsulePath(badgeRect), withOpacity(kGreen, 0.12));
        painter.setFont(badgeFont);
        painter.setPen(kGreen);
        painter.drawText(badgeRect, Qt::AlignCenter, badge);
        right = badgeRect.left() - 12;
    }

    // The version and the date between them, one line each.
    const QFont lineFont = systemFont(14, FontWeight::medium);
    const QFont dateFont = systemFont(12);
    const QFontMetricsF lineMetrics(lineFont);
    const QFontMetricsF dateMetrics(dateFont);
    const qreal left = capsule.right() + 12;
    // Clamped at zero because a wide capsule and badge can meet or overlap, which would make the
    // difference negative.
    const qreal width = std::max<qreal>(0, right - left);
    const qreal top = content.center().y() - (lineMetrics.height() + 2 + dateMetrics.height()) / 2;
    painter.setFont(lineFont);
    painter.setPen(primary);
    painter.drawText(QRectF(left, top, width, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     lineMetrics.elidedText(version_, Qt::ElideRight, width));
    painter.setFont(dateFont);
    painter.setPen(secondary);
    painter.drawText(QRectF(left, top + lineMetrics.height() + 2, width, dateMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, dateMetrics.elidedText(date_, Qt::ElideRight, width));
}

VersionCard::VersionCard(const WhatsNewVersion& version, bool isLatest, bool startsExpanded, const QLocale& locale,
                         QWidget* parent)
    : QWidget(parent), isLatest_(isLatest), expanded_(startsExpanded)
{
    setObjectName(QStringLiteral("versionCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new VersionCardHeader(version, isLatest, startsExpanded, locale, this);
    column->addWidget(header_);
    notes_ = new FoldingBox(1.0, this);
    notes_->setContent(notesBlock(version.visibleItems()));
    // Sets the starting state without animation, matching the value the header was constructed
    // with. Both must come from startsExpanded, or the first click would move one part and not the
    // other.
    notes_->setOpenAtOnce(startsExpanded);
    column->addWidget(notes_);
    connect(header_, &QAbstractButton::clicked, this, &VersionCard::toggle);
}

// expanded_ is the one record of the state; the header and the notes are told the new value and
// are not asked for theirs. Calling this from code therefore has the same effect as a click.
void VersionCard::toggle()
{
    expanded_ = !expanded_;
    header_->setOpen(expanded_);
    notes_->setOpen(expanded_, kToggle);
}

ChangelogHistoryView::ChangelogHistoryView(std::function<void()> onDismiss,
                                           const std::vector<WhatsNewVersion>& versions, const QLocale& locale,
                                           QWidget* parent)
    : QWidget(parent), onDismiss_(std::move(onDismiss)), progress_(this, 0)
{
    setObjectName(QStringLiteral("ChangelogHistoryView"));
    // Must come before the background is placed: the background is outside the layout and takes
    // its geometry from rect() once. That is enough because the size never changes afterwards.
    setFixedSize(kWidth, kHeight);
    auto* background =
        new VisualEffectView(VisualEffectMaterial::sidebar, VisualEffectBlendingMode::behindWindow, this);
    background->setGeometry(rect());
    background->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("changelogHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 24, 24, 8);
    headerRow->setSpacing(12);
    headerRow->addWidget(new AppIcon(header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(systemColorLabel(localized(QStringLiteral("Release Notes"), "Release notes window: title"),
                                       systemFont(20, FontWeight::semibold), SystemColor::label, header));
    titles->addWidget(
        systemColorLabel(localized(QStringLiteral("Version history & updates"), "Release notes window: subtitle"),
                         systemFont(13), SystemColor::secondaryLabel, header));
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    auto* close = new SymbolButton("xmark.circle.fill"_sym, 20, FontWeight::regular,
                                   dynamicColor(SystemColor::secondaryLabel).opacity(0.6), header);
    close->setObjectName(QStringLiteral("changelogClose"));
    close->setToolTip(localized(QStringLiteral("Close"), ""));
    // The callback may be empty, in which case the button does nothing. The view does not close or
    // hide itself.
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (onDismiss_) onDismiss_();
    });
    headerRow->addWidget(close);
    column->addWidget(header);
    column->addWidget(divider(this, 24, 24));

    auto* scroll = new ScrollArea(Qt::Vertical, this);
    scroll->setObjectName(QStringLiteral("changelogList"));
    auto* list = new QWidget(scroll);
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 16, 0, 16);
    cards->setSpacing(0);
    // Position alone decides which card is the latest and starts open, so the caller must pass the
    // newest release first; nothing is sorted here. An empty list gives an empty scroll area.
    for (std::size_t i = 0; i < versions.size(); ++i) {
        cards->addWidget(new VersionCard(versions[i], i == 0, i == 0, locale, list));
        if (i + 1 < versions.size()) cards->addWidget(divider(list, 24, 24));
    }
    // Takes up the spare height when the cards are shorter than the area, so they stay at the top
    // instead of spreading out.
    cards->addStretch(1);
    scroll->setWidget(list);
    // setWidget fills the list with the window colour; the material shows through instead.
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto* headerOpacity = new QGraphicsOpacityEffect(header);
    auto* listOpacity = new QGraphicsOpacityEffect(scroll);
    headerOpacity->setOpacity(0);
    listOpacity->setOpacity(0);
    // The widget owns its effect and deletes it when another is set. The callback below holds both
    // pointers, so giving either widget a different effect would leave it with a dangling one.
    header->setGraphicsEffect(headerOpacity);
    scroll->setGraphicsEffect(listOpacity);
    progress_.onChange([headerOpacity, listOpacity](double value) {
        headerOpacity->setOpacity(value);
        listOpacity->setOpacity(value);
    });
}

// The search is recursive because the cards sit inside the scroll area, not directly under the
// view. They come in child order, which is the order the constructor created them in.
std::vector<VersionCard*> ChangelogHistoryView::cards() const
{
    const QList<VersionCard*> found = findChildren<VersionCard*>();
    return {found.begin(), found.end()};
}

void ChangelogHistoryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // exchange returns the old value, so the first show passes and sets the flag, while later
    // shows, such as after hiding, return here and leave the content visible without a second
    // fade.
    if (std::exchange(entered_, true)) return;
    progress_.animateTo(1, AnimationCurve::easeOut(0.4));
}

} // namespace whatsnew
