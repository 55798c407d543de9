/*
 * Builds and paints the release-notes sheet: a fixed header, a scrolling list and a button row
 * stacked in one column. whatsNewSheetRows() flattens a possibly merged record into rows, and the
 * WhatsNewView constructor turns each row into a feature row or a divider. Two animated values
 * drive three opacity effects, which start at zero and are set going by the first show event.
 * Pressing the button only calls the callback given to the constructor; closing the window is left
 * to that callback.
 */
#include "ui/whatsnew/WhatsNewView.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace kit;
using namespace foundation;

namespace whatsnew {

namespace {

const QColor kPanel = colorFromHex(u"1B1F25");
const QColor kGreen = colorFromHex(u"04BB66");

// Plain text keeps any markup characters in a note literal, where QLabel would otherwise guess at
// rich text. The opacity goes into the WindowText colour, the role a label draws its text with.
QLabel* whiteLabel(const QString& text, const QFont& font, double opacity, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, withOpacity(Qt::white, opacity));
    label->setPalette(palette);
    return label;
}

// Over the list's viewport: the panel's colour fades the rows out along an edge beyond which more of the list lies,
// so a row cut by the edge reads as "scroll for more" rather than as a clipped picture. Draws nothing over a list
// that fits.
class ScrollEdgeFade final : public QWidget {
public:
    // The height in points of each faded band, top and bottom.
    static constexpr int kDepth = 36;

    // A child of the scroll area, not of the scrolled content, so it stays in place while the rows
    // move beneath it. The viewport's geometry is tracked through an event filter, since the
    // viewport is resized by the scroll area and not by a layout this widget takes part in.
    explicit ScrollEdgeFade(QScrollArea* scroll) : QWidget(scroll), scroll_(scroll)
    {
        setObjectName(QStringLiteral("whatsNewListFade"));
        // The overlay covers the whole viewport, so without this it would take the clicks and
        // wheel turns meant for the list.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        scroll->viewport()->installEventFilter(this);
        QScrollBar* bar = scroll->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
        // The range changes when the content is laid out or resized, which can alter the bottom
        // fade without the value moving.
        connect(bar, &QScrollBar::rangeChanged, this, [this] { update(); });
        follow();
    }

    // When the content fits, minimum, value and maximum coincide, so both tests are false and
    // nothing is painted.
    bool fadesTop() const { return scroll_->verticalScrollBar()->value() > scroll_->verticalScrollBar()->minimum(); }
    bool fadesBottom() const { return scroll_->verticalScrollBar()->value() < scroll_->verticalScrollBar()->maximum(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) follow();
        // The base class returns false, so the viewport still handles the event after the overlay
        // has followed it.
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Runs from the clear inner side to the solid outer edge. The top band goes from 36 up to
        // 0, and in a list 300 high the bottom one goes from 264 down to 300; std::min finds the
        // upper side of the rectangle in both directions. The solid part starts at 0.8 × 36 = 28.8
        // points, leaving about 7 at the edge.
        const auto fade = [&](qreal from, qreal to) {
            QLinearGradient gradient(0, from, 0, to);
            // The panel colour at zero opacity, rather than plain transparent, keeps the same hue
            // along the whole gradient.
            gradient.setColorAt(0, withOpacity(kPanel, 0));
            // The last few points are the panel itself, so no sliver of a cut row shows at the very edge.
            gradient.setColorAt(0.8, kPanel);
            gradient.setColorAt(1, kPanel);
            painter.fillRect(QRectF(0, std::min(from, to), width(), kDepth), gradient);
        };
        if (fadesTop()) fade(kDepth, 0);
        if (fadesBottom()) fade(height() - kDepth, height());
    }

private:
    void follow()
    {
        setGeometry(scroll_->viewport()->geometry());
        // Siblings stack in order, so the overlay has to stay above the viewport or the rows would
        // cover it.
        raise();
    }

    QScrollArea* scroll_;
};

// The application's icon, fitted into its square.
class AppIconView final : public QWidget {
public:
    AppIconView(int side, QWidget* parent) : QWidget(parent) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintApplicationIcon(painter, QRectF(rect()));
    }
};

// A rounded square tinted with the accent, with the symbol drawn over it in the same accent at
// full strength.
class IconTile final : public QWidget {
public:
    IconTile(SymbolName symbol, QColor accent, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), accent_(std::move(accent))
    {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 11), withOpacity(accent_, 0.16));
        SymbolProvider::shared().paintGradient(painter, QRectF(rect()), symbol_,
                                               SymbolStyle{18, FontWeight::semibold, accent_});
    }

private:
    SymbolName symbol_;
    QColor accent_;
};

// A one-point line that takes whatever width its layout offers, so two of them can share the space
// beside a label.
class Hairline final : public QWidget {
public:
    explicit Hairline(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The temporary painter is destroyed at the end of the statement, which ends painting before
    // the event returns.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), withOpacity(Qt::white, 0.1)); }
};

} // namespace

// The order of the rows is the order on screen. A record with 2 visible items and two sections of
// 0 and 3 visible items gives 2 + 0 + 1 + 3 = 6 rows, the 1 being the second section's divider.
std::vector<WhatsNewSheetRow> whatsNewSheetRows(const WhatsNewVersion& version)
{
    std::vector<WhatsNewSheetRow> rows;
    for (const WhatsNewItem& item : version.visibleItems())
        rows.push_back({WhatsNewSheetRow::Kind::item, item, {}});
    for (const WhatsNewSection& section : version.extraSections) {
        const std::vector<WhatsNewItem> visible = section.visibleItems();
        if (visible.empty()) continue;
        rows.push_back({WhatsNewSheetRow::Kind::divider,
                        {},
                        formatLocalized(localized(QStringLiteral("Also new in %@"),
                                                  "What's New screen: divider above the notes of a skipped patch "
                                                  "release, %@ is the version"),
                                        {section.version})});
        for (const WhatsNewItem& item : visible)
            rows.push_back({WhatsNewSheetRow::Kind::item, item, {}});
    }
    return rows;
}

QString whatsNewSubtitle(const QString& version)
{
    return formatLocalized(
        localized(QStringLiteral("Version %@"), "What's New screen: version subtitle (e.g. 'Version 1.5.0')"),
        {version});
}

WhatsNewFeatureRow::WhatsNewFeatureRow(const WhatsNewItem& item, const QColor& accent, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("whatsNewFeatureRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // Aligned to the top, the tile stays level with the title when the description wraps over
    // several lines.
    row->addWidget(new IconTile(SymbolName::fromString(item.icon), accent, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel* title = whiteLabel(item.title, systemFont(15.5, FontWeight::semibold), 1.0, this);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    QLabel* description = whiteLabel(item.description, systemFont(13.5), 0.7, this);
    description->setObjectName(QStringLiteral("description"));
    description->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(description);
    // The stretch gives the texts all the width the tile leaves, and the wrapped labels break
    // their lines against it.
    row->addLayout(texts, 1);
}

WhatsNewSectionDivider::WhatsNewSectionDivider(const QString& label, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("whatsNewSectionDivider"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 2);
    row->setSpacing(12);
    row->addWidget(new Hairline(this), 1, Qt::AlignVCenter);
    QLabel* text = whiteLabel(label, systemFont(11, FontWeight::semibold, FontDesign::rounded), 0.45, this);
    text->setObjectName(QStringLiteral("label"));
    // A fixed policy holds the label at its size hint, so the two lines, each with stretch 1,
    // split the remaining width evenly and keep it centred.
    text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addWidget(new Hairline(this), 1, Qt::AlignVCenter);
}

WhatsNewContinueButton::WhatsNewContinueButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setFont(systemFont(16, FontWeight::bold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The text plus 14 points on every side. The policy set in the constructor lets the width grow but
// holds the height to this value.
QSize WhatsNewContinueButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 28, metrics.height() + 28};
}

void WhatsNewContinueButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The darker fill is the only pressed feedback; no hover or focus state is drawn.
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), isDown() ? kGreen.darker(115) : kGreen);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// The record and the callback are taken by value and kept. Both animated values start at 0,
// matching the opacities given to the effects below, so the first frame shows just the bare panel.
WhatsNewView::WhatsNewView(WhatsNewVersion version, int windowHeight, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), version_(std::move(version)), onDismiss_(std::move(onDismiss)), progress_(this, 0),
      features_(this, 0)
{
    setObjectName(QStringLiteral("WhatsNewView"));
    setFixedSize(kWidth, windowHeight);
    setWindowColorScheme(this, ColorScheme::dark);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header: 40 points above the icon less the header's 15, 32 below it.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("whatsNewHeader"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 40 - 15, 0, 32);
    headerColumn->setSpacing(16);
    headerColumn->addWidget(new AppIconView(80, header), 0, Qt::AlignHCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(8);
    QLabel* title = whiteLabel(version_.title, systemFont(28, FontWeight::bold, FontDesign::rounded), 1.0, header);
    title->setObjectName(QStringLiteral("whatsNewTitle"));
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    QLabel* subtitle = whiteLabel(whatsNewSubtitle(version_.version), systemFont(15, FontWeight::medium), 0.6, header);
    subtitle->setObjectName(QStringLiteral("whatsNewSubtitle"));
    subtitle->setAlignment(Qt::AlignHCenter);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    headerColumn->addLayout(titles);
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("whatsNewList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden but still holds the range and value, which wheel scrolling and the edge
    // fade depend on.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(40, 0, 40, 24);
    rows->setSpacing(16);
    for (const WhatsNewSheetRow& row : whatsNewSheetRows(version_)) {
        if (row.kind == WhatsNewSheetRow::Kind::divider)
            rows->addWidget(new WhatsNewSectionDivider(row.label, content));
        else
            rows->addWidget(new WhatsNewFeatureRow(row.item, row.item.iconColor, content));
    }
    // Takes up the spare height when the list is shorter than the viewport, so the rows stay
    // packed at the top.
    rows->addStretch(1);
    scroll->setWidget(content);
    // setWidget fills the content with the window colour; the panel shows through instead.
    content->setAutoFillBackground(false);
    // The only stretched entry in the column: the list gets whatever height the header and button
    // row leave.
    column->addWidget(scroll, 1);
    // Owned by the scroll area through its parent. Being a child, it also falls under the scroll
    // area's opacity effect and fades in with the rows.
    new ScrollEdgeFade(scroll);

    auto* buttonRow = new QWidget(this);
    auto* buttonLayout = new QVBoxLayout(buttonRow);
    buttonLayout->setContentsMargins(40, 0, 40, 40);
    auto* button = new WhatsNewContinueButton(localized(QStringLiteral("Continue"), ""), buttonRow);
    button->setObjectName(QStringLiteral("whatsNewContinue"));
    buttonLayout->addWidget(button);
    column->addWidget(buttonRow);
    connect(button, &QAbstractButton::clicked, this, [this] {
        // An empty std::function throws when called, so a sheet built without a callback ignores
        // the click.
        if (onDismiss_) onDismiss_();
    });

    headerOpacity_ = new QGraphicsOpacityEffect(header);
    buttonOpacity_ = new QGraphicsOpacityEffect(buttonRow);
    listOpacity_ = new QGraphicsOpacityEffect(scroll);
    for (QGraphicsOpacityEffect* effect : {headerOpacity_, buttonOpacity_, listOpacity_})
        effect->setOpacity(0);
    // Each widget takes ownership of its effect and holds one at a time. The effect also covers
    // the widget's children, so a single opacity fades a whole block.
    header->setGraphicsEffect(headerOpacity_);
    buttonRow->setGraphicsEffect(buttonOpacity_);
    scroll->setGraphicsEffect(listOpacity_);
    // Hooked up before any animation starts, so no change of value can miss the effects.
    progress_.onChange([this](double value) {
        headerOpacity_->setOpacity(value);
        buttonOpacity_->setOpacity(value);
    });
    features_.onChange([this](double value) { listOpacity_->setOpacity(value); });
}

void WhatsNewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Tests and sets the flag in one step: hiding and showing the sheet again leaves it at full
    // opacity instead of replaying the entrance.
    if (std::exchange(entered_, true)) return;
    progress_.animateTo(1, AnimationCurve::easeOut(0.6));
    // The two overlap: the list starts at 0.2 s and ends at 0.7 s, just after the header and
    // button finish at 0.6 s.
    features_.animateTo(1, AnimationCurve::easeOut(0.5).delayed(0.2));
}

void WhatsNewView::paintEvent(QPaintEvent*)
{
    // Shows behind the whole list, as neither the viewport nor its content fills its own
    // background.
    QPainter(this).fillRect(rect(), kPanel);
}

} // namespace whatsnew
