/*
 * Shows three capacity figures from the battery service as rows of caption and value, under a
 * title with an info button and above a note that requests a refresh of the health metrics when
 * clicked. The constructor builds the widgets once; render() then fills in figures and colours and
 * can be repeated. The note paints itself, and its size hint and painting share one width
 * calculation, so the drawn symbol and the text stay centred as a unit.
 */
#include "ui/dropdown/battery/BatteryCapacityView.h"

#include "battery/BatteryService.h"
#include "foundation/Localized.h"
#include "ui/dropdown/battery/BatteryDetailRules.h"
#include "ui/dropdown/battery/InfoButton.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemFont.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace kit;
using namespace foundation;
using namespace battery;

namespace dropdownbattery {

// A plain-style button across the full width offered to it: its text centred, 2 points of padding on top, every
// point of the line taking the tap.
class BatteryCapacityView::Note final : public QAbstractButton {
public:
    explicit Note(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("refreshNote"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // The font is set on the widget because the size hint, the width calculation and the
        // painting all read it back through font().
        setFont(systemFont(9, FontWeight::medium));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // The width is rounded up, 120.3 to 121, so that a fractional text width still fits.
        const QFontMetrics metrics(font());
        return {static_cast<int>(std::ceil(lineWidth())), kTopPadding + metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font());
        // The colour is worked out at each paint, so a changed colour scheme needs no more than a
        // repaint.
        QColor color = withOpacity(systemColor(SystemColor::secondaryLabel, colorSchemeOf(this)), 0.55);
        if (isDown()) color = withOpacity(color, 0.6);
        painter.setPen(color);
        const QFontMetricsF metrics(font());
        const QRectF line(0, kTopPadding, width(), height() - kTopPadding);
        // In a width of 200 a line of 120 starts at x = 40. A line wider than the widget gives a
        // negative x and overflows equally on both sides.
        qreal x = (width() - lineWidth()) / 2;
        // The text's leading "ⓘ" is drawn as the info symbol: the text fonts lack the circled letter.
        if (leadsWithInfoMark()) {
            const QSizeF box = SymbolProvider::shared().naturalSize("info.circle"_sym, symbolStyle(color));
            SymbolProvider::shared().paint(painter,
                                           QRectF(x, line.center().y() - box.height() / 2, box.width(), box.height()),
                                           "info.circle"_sym, symbolStyle(color));
            // The text starts right after the symbol: with x = 40 and a symbol 11 wide, at 51.
            x += box.width();
        }
        painter.drawText(QRectF(x, line.top(), width() - x, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         bodyText());
    }

private:
    static constexpr int kTopPadding = 2;
    static constexpr char16_t kInfoMark = u'\u24D8';

    bool leadsWithInfoMark() const { return text().startsWith(QChar(kInfoMark)); }
    // The mark is a single UTF-16 unit, so dropping one QChar removes it whole. A space after it
    // stays in the text and separates it from the symbol.
    QString bodyText() const { return leadsWithInfoMark() ? text().mid(1) : text(); }
    SymbolStyle symbolStyle(const QColor& color) const { return {9, FontWeight::medium, color}; }
    // Must add up the same parts that paintEvent draws, or the line would sit off centre. Black is
    // only a filler, as nothing is painted here.
    qreal lineWidth() const
    {
        const qreal text = QFontMetricsF(font()).horizontalAdvance(bodyText());
        if (!leadsWithInfoMark()) return text;
        return text + SymbolProvider::shared().naturalSize("info.circle"_sym, symbolStyle(Qt::black)).width();
    }
};

BatteryCapacityView::BatteryCapacityView(BatteryService& battery, QWidget* parent) : DetailBlock(battery, parent)
{
    setObjectName(QStringLiteral("BatteryCapacityView"));
    const QString title = localized(QStringLiteral("Capacity Details"), "Title of the dropdown's capacity block");
    info_ = new InfoButton("battery.100"_sym, title, capacityPopoverText(), this);
    addTitleRow(
        new SymbolGlyph("battery.100"_sym, {16, FontWeight::medium}, SystemColor::blue, SymbolGlyph::Fill::plain, this),
        title, info_);

    // This layout has no parent until column() takes it over below. The lambda captures it by
    // reference, which holds because the lambda is used only within this constructor.
    auto* rows = new QVBoxLayout;
    rows->setSpacing(6);
    const auto addRow = [&](const QString& caption, const char* name) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QLabel* label = makeLabel("caption", systemFont(11, FontWeight::medium));
        label->setText(caption);
        // Captions are collected so that render() can recolour them; their text is set just once,
        // here.
        captions_.push_back(label);
        row->addWidget(label, 0, Qt::AlignVCenter);
        // The stretch takes the spare width and pushes the value to the row's right edge.
        row->addStretch(1);
        QLabel* value = makeLabel(name, systemFont(12, FontWeight::semibold, FontDesign::monospaced));
        row->addWidget(value, 0, Qt::AlignVCenter);
        rows->addLayout(row);
        return value;
    };
    remaining_ = addRow(localized(QStringLiteral("Remaining"), "Capacity row: the charge left now"), "remaining");
    full_ = addRow(localized(QStringLiteral("Current Full"), "Capacity row: what a full charge holds today"),
                   "currentFull");
    design_ = addRow(localized(QStringLiteral("Design Capacity"), "Capacity row: what a full charge held when new"),
                     "designCapacity");
    column()->addLayout(rows);

    note_ = new Note(this);
    note_->setText(capacityRefreshNote());
    column()->addWidget(note_);
    // With this as the context object, the connection ends with the view, so the lambda cannot run
    // on a destroyed one.
    connect(note_, &QAbstractButton::clicked, this, [this] { battery_.refreshHealthMetrics(); });
    // Comes last because render() uses the value labels and the note, which must exist by then.
    render();
}

// Returns the base type because Note is defined only in this source file; callers can still click
// it or read its text.
QAbstractButton* BatteryCapacityView::refreshNote() const
{
    return note_;
}

void BatteryCapacityView::render()
{
    // Read anew on each call, so the value colours follow the current scheme.
    const ColorScheme scheme = colorSchemeOf(this);
    for (QLabel* caption : captions_)
        setLabelColor(caption, secondaryTextColor(0.6));
    remaining_->setText(formatMAh(battery_.remainingCapacity()));
    setLabelColor(remaining_, systemColor(SystemColor::green, scheme));
    full_->setText(formatMAh(battery_.currentMaxCapacity()));
    setLabelColor(full_, systemColor(SystemColor::blue, scheme));
    design_->setText(formatMAh(battery_.designCapacity()));
    setLabelColor(design_, systemColor(SystemColor::gray, scheme));
    // The note's text does not change here, but its colour depends on the scheme, so it has to be
    // repainted too.
    note_->update();
}

} // namespace dropdownbattery
