#include "tools/shots/StockControlCheck.h"

#include <QtWidgets/QWidget>

std::optional<QString> stockControlIn(const QWidget& root)
{
    QList<const QWidget*> tree{&root};
    for (const QWidget* child : root.findChildren<QWidget*>())
        tree << child;
    for (const QWidget* widget : tree) {
        for (const char* stock : {"QComboBox", "QPushButton"}) {
            if (!widget->inherits(stock)) continue;
            const QString name = widget->objectName().isEmpty() ? QStringLiteral("(unnamed)") : widget->objectName();
            return QStringLiteral("%1 (%2) is a stock %3")
                .arg(name, QString::fromLatin1(widget->metaObject()->className()), QString::fromLatin1(stock));
        }
    }
    return std::nullopt;
}

platform::Result<void, QString> checkNoStockControls(const QWidget& root, const QString& name)
{
    if (const auto found = stockControlIn(root))
        return platform::Result<void, QString>::failure(name + QStringLiteral(": ") + *found);
    return platform::Result<void, QString>::success();
}
