#include "tools/shots/StockControlCheck.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

namespace shots {

namespace {

QString nameOf(const QWidget& widget)
{
    return widget.objectName().isEmpty() ? QStringLiteral("(unnamed)") : widget.objectName();
}

// The scroll area whose own bar `bar` is, if any: Qt keeps an area's bars in containers inside the area.
const QAbstractScrollArea* areaOwning(const QScrollBar& bar)
{
    for (const QWidget* up = bar.parentWidget(); up; up = up->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up))
            return area->verticalScrollBar() == &bar || area->horizontalScrollBar() == &bar ? area : nullptr;
    return nullptr;
}

// Why `widget` is a stock control, or an empty string when it is not one.
QString stockReason(const QWidget& widget)
{
    const QString className = QString::fromLatin1(widget.metaObject()->className());
    for (const char* stock : {"QComboBox", "QPushButton", "QSlider"})
        if (widget.inherits(stock))
            return QStringLiteral("%1 (%2) is a stock %3").arg(nameOf(widget), className, QString::fromLatin1(stock));
    const auto* bar = qobject_cast<const QScrollBar*>(&widget);
    if (!bar) return {};
    // Every scroll area makes its two Qt bars; one that its area never shows (the kit's overlay scrollers take its
    // place) is no stock control on screen.
    const QAbstractScrollArea* area = areaOwning(*bar);
    if (!area) return QStringLiteral("%1 (%2) is a stock QScrollBar").arg(nameOf(widget), className);
    const bool vertical = area->verticalScrollBar() == bar;
    const Qt::ScrollBarPolicy policy = vertical ? area->verticalScrollBarPolicy() : area->horizontalScrollBarPolicy();
    if (policy == Qt::ScrollBarAlwaysOff) return {};
    return QStringLiteral("the %1 bar of %2 (%3) is a stock QScrollBar")
        .arg(vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"), nameOf(*area),
             QString::fromLatin1(area->metaObject()->className()));
}

} // namespace

std::optional<QString> stockControlIn(const QWidget& root)
{
    QList<const QWidget*> tree{&root};
    for (const QWidget* child : root.findChildren<QWidget*>())
        tree << child;
    for (const QWidget* widget : tree)
        if (QString reason = stockReason(*widget); !reason.isEmpty()) return reason;
    return std::nullopt;
}

platform::Result<void, QString> checkNoStockControls(const QWidget& root, const QString& name)
{
    if (const auto found = stockControlIn(root))
        return platform::Result<void, QString>::failure(name + QStringLiteral(": ") + *found);
    return platform::Result<void, QString>::success();
}

} // namespace shots
