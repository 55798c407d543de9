/*
 * Shows a sample battery toast for each click on a status item, stepping through a list of levels
 * and switching the charging state after each round. The toast goes out through a callback, and
 * the item's image is then redrawn to match.
 */
#include "ui/overlays/StatusItemHandler.h"

#include "platform/StatusBar.h"
#include "ui/kit/SymbolProvider.h"

using namespace kit;

namespace overlays {

namespace {

// The menu bar's symbol size, at the Mac's Retina scale.
constexpr double kButtonSymbolPointSize = 13;
constexpr qreal kButtonImageScale = 2;

const QString kAutosaveName = QStringLiteral("AmbrelToastTester");

} // namespace

StatusItemHandler::StatusItemHandler(ShowToast showToast, QObject* parent)
    : QObject(parent), showToast_(std::move(showToast))
{
    // Calling an empty std::function throws, so a missing callback becomes one that does nothing.
    if (!showToast_) showToast_ = [](const ToastContent&) {};
}

void StatusItemHandler::handleStatusItemClick(platform::StatusItem* sender)
{
    // The level is read before the index moves on. On the last level the charging state flips
    // before the toast is built, so toast and image both show the new state.
    currentLevel_ = batteryLevels_.at(levelIndex_);
    if (++levelIndex_ == batteryLevels_.size()) {
        levelIndex_ = 0;
        isCharging_ = !isCharging_;
    }

    // No alert and no custom title: a toast that has to wait is queued as an alert-priority one.
    ToastContent content;
    content.level = currentLevel_;
    content.isCharging = isCharging_;
    showToast_(content);

    if (sender) sender->setImage(buttonImage(isCharging_), true);
}

void StatusItemHandler::attach(platform::StatusItem& item)
{
    platform::StatusItem* target = &item;
    // With this as the context object, Qt drops the connection when either the handler or the item
    // is destroyed.
    connect(target, &platform::StatusItem::clicked, this, [this, target] { handleStatusItemClick(target); });
}

std::unique_ptr<platform::StatusItem> StatusItemHandler::createStatusItem(platform::StatusBar& bar)
{
    std::unique_ptr<platform::StatusItem> item = bar.createItem(kAutosaveName);
    // A null item is handed back as it is, with no image or connection.
    if (!item) return item;
    item->setImage(buttonImage(isCharging_), true);
    attach(*item);
    return item;
}

QImage StatusItemHandler::buttonImage(bool isCharging)
{
    const SymbolName name = isCharging ? "battery.50.bolt"_sym : "battery.50"_sym;
    QImage image = SymbolProvider::shared().image(
        name, SymbolStyle{kButtonSymbolPointSize, FontWeight::regular, Qt::black}, kButtonImageScale);
    image.setText(QString::fromLatin1(kDescriptionTextKey), QString::fromLatin1(kAccessibilityDescription));
    return image;
}

} // namespace overlays
