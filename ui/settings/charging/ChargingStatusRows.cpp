/*
 * Builds the status rows for sleep prevention and automatic discharge from the service's state at
 * the time of the call. The builders for the two features test their conditions first and return
 * null when there is nothing to show, so no empty container reaches the page. Otherwise they stack
 * a divider and a row in a plain column without margins. Nothing is connected to the service, so a
 * later change shows once the rows are built again.
 */
#include "ui/settings/charging/ChargingStatusRows.h"

#include "charging/ChargingService.h"
#include "foundation/Localized.h"
#include "ui/kit/CollapsibleSectionCard.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/charging/ChargingStatusRules.h"
#include "ui/settings/charging/DischargingPulseDot.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace charging;
using namespace foundation;

namespace chargingpage {

namespace {

// The still indigo dot of the Sleep Prevention row.
class StillDot final : public QWidget {
public:
    // The fixed size of 8 by 8 makes the ellipse that fills the widget a circle.
    StillDot(QColor color, QWidget* parent) : QWidget(parent), color_(std::move(color)) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a pen there is no outline, which would otherwise be drawn around the edge and
        // partly cut off by the widget's bounds.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

// The container for stacked rows. Margins and spacing are zero because dividers and rows bring
// their own insets.
QWidget* column(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

} // namespace

QWidget* sleepPreventionActiveRow(const ChargingService& service, QWidget* parent)
{
    // Tested before anything is created, so the null return leaves no stray widget under the
    // parent.
    if (!service.isPreventingSleep()) return nullptr;
    QWidget* rows = column(parent);
    rows->setObjectName(QStringLiteral("sleepPreventionActiveRow"));
    // One lookup serves both the symbol and the dot, so the two have the same shade.
    const QColor indigo = systemColor(SystemColor::indigo, colorSchemeOf(parent));
    rows->layout()->addWidget(new SectionDivider(16, 0, rows));
    rows->layout()->addWidget(
        new ModernSettingsRow("eye.fill"_sym, indigo,
                              localized(QStringLiteral("Currently active"), "Sleep Prevention active status row title"),
                              localized(QStringLiteral("The Mac is being held awake while charging toward the limit."),
                                        "Sleep Prevention active status row subtitle"),
                              new StillDot(indigo, nullptr), rows));
    return rows;
}

// Does not look at the latch itself; autoDischargeStatusRows() does that before calling. Without a
// recorded reason the text falls back to the one about a restart.
QWidget* dischargeSafetyNotice(const ChargingService& service, QWidget* parent)
{
    auto* notice = new QWidget(parent);
    notice->setObjectName(QStringLiteral("dischargeSafetyNotice"));
    auto* line = new QHBoxLayout(notice);
    line->setContentsMargins(12, 12, 12, 12);
    line->setSpacing(8);

    auto* shield =
        new SymbolGlyph("exclamationmark.shield.fill"_sym, {11}, SystemColor::orange, SymbolGlyph::Fill::plain, notice);
    shield->setObjectName(QStringLiteral("safetySymbol"));

    auto* reason = new QLabel(dischargeSafetyText(service.dischargeSafetyReason()), notice);
    reason->setObjectName(QStringLiteral("safetyReason"));
    reason->setFont(systemFont(11.5));
    reason->setWordWrap(true);
    // Expanding lets the text take the width left by the shield, while Minimum treats the height
    // hint as a floor, so a wrapped text can grow taller.
    reason->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setTextSystemColor(reason, SystemColor::secondaryLabel);

    // Qt has no first-baseline alignment: both sit at the top, where the symbol's box and the first line share
    // their height closely enough at 11 pt.
    line->addWidget(shield, 0, Qt::AlignTop);
    // A stretch of 1 against 0 for the shield gives the spare width to the text, which then wraps
    // as late as possible.
    line->addWidget(reason, 1, Qt::AlignTop);
    return notice;
}

QWidget* autoDischargeStatusRows(const ChargingService& service, QWidget* parent)
{
    // The two flags are independent. A latch that is engaged during a discharge gives both rows,
    // with the notice on top.
    const AutoDischargeParts parts = autoDischargeParts(service.dischargeSafetyLatched(), service.isDischargingByUs());
    // Checked before the column is made, so a caller gets null and not an empty widget that still
    // takes part in its layout.
    if (!parts.safetyNotice && !parts.dischargingRow) return nullptr;
    QWidget* rows = column(parent);
    rows->setObjectName(QStringLiteral("autoDischargeStatusRows"));
    if (parts.safetyNotice) {
        // The divider belongs to its part, so a part that is left out takes its line with it and
        // no double line appears.
        rows->layout()->addWidget(new SectionDivider(16, 0, rows));
        rows->layout()->addWidget(dischargeSafetyNotice(service, rows));
    }
    if (parts.dischargingRow) {
        rows->layout()->addWidget(new SectionDivider(16, 0, rows));
        auto* row = new ModernSettingsRow(
            "bolt.slash"_sym, systemColor(SystemColor::purple, colorSchemeOf(parent)),
            localized(QStringLiteral("Discharging now"), "Automatic Discharge active status row title"),
            localized(QStringLiteral("Adapter connected but the Mac is running on "
                                     "battery power."),
                      "Automatic Discharge active status row subtitle"),
            new DischargingPulseDot, rows);
        // The name is set on the row, not on the column, so the discharging row can be found apart
        // from the notice.
        row->setObjectName(QStringLiteral("dischargingNowRow"));
        rows->layout()->addWidget(row);
    }
    return rows;
}

} // namespace chargingpage
