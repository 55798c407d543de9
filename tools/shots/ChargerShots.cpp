/*
 * Builds the charger views from fixed sample data, shows each in a short-lived window and saves
 * what it paints as PNG files, one per colour scheme. The first loop opens the cable popover of a
 * chain and paints it into the grab of the chain's window; the second stacks history rows in one
 * card. Both loops fill the card of a Stage, show it, let events run, check the widgets and only
 * then save. The first failure ends the run with its reason, and images saved before it stay in
 * the folder.
 */
#include "tools/shots/ChargerShots.h"
#include "tools/shots/StockControlCheck.h"

#include "tools/shots/ShotSupport.h"
#include "ui/kit/Card.h"
#include "ui/kit/ColorScheme.h"
#include "ui/power/ChargerChainView.h"
#include "ui/power/ChargerHistoryRow.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <vector>

using namespace power;
using namespace powerui;
using namespace kit;

namespace shots {

namespace {

using Snapshot = ChargerCheckSnapshot;

constexpr int kMargin = 24;
constexpr int kChainCardWidth = 360;
constexpr int kHistoryCardWidth = 440;

// A USB-C charger behind a basic 3 A cable: it offers up to 20 V at 3 A, so the cable hides what it can do.
ChargerChainInputs limitedCableChain()
{
    Snapshot snapshot;
    snapshot.connector = Snapshot::Connector::usbC;
    snapshot.charger.options = {{5, 3}, {9, 3}, {15, 3}, {20, 3}};
    snapshot.charger.menuMaxWatts = 60;
    snapshot.charger.negotiatedWatts = 60;
    // Counted from zero, so 3 picks the last option, {20, 3}. Its 20 V times 3 A gives the 60 W
    // set as the menu maximum and as the negotiated power, so a change to the options has to be
    // carried into all three values.
    snapshot.charger.activeOptionIndex = 3;
    snapshot.cable.kind = Snapshot::CableKind::of(Snapshot::CableKind::Case::threeAmp);
    snapshot.portNumber = 1;
    snapshot.macMaxWatts = 96;
    ChargerChainInputs inputs;
    inputs.snapshot = snapshot;
    // Set by hand, not worked out from the snapshot, so it has to keep agreeing with the 3 A cable
    // above.
    inputs.weakLink = ChargerWeakLink::cable;
    inputs.deliveringWatts = 57.4;
    return inputs;
}

// Fills the fields the sample rows share and leaves the custom name and the draining flag for the
// caller to set. The id joins charger and cable with a bar, so two entries with the same pair of
// titles would get the same id. The peak is simply set to the capable watts.
ChargerHistoryEntry historyEntry(const QString& charger, const QString& cable, double chargerWatts,
                                 std::optional<double> cableWatts, double capableWatts, const QDateTime& lastSeen)
{
    ChargerHistoryEntry entry;
    entry.id = charger + u'|' + cable;
    entry.connector = Snapshot::Connector::usbC;
    entry.chargerTitle = charger;
    entry.cableTitle = cable;
    entry.chargerWatts = chargerWatts;
    entry.cableWatts = cableWatts;
    entry.capableWatts = capableWatts;
    entry.peakDeliveredWatts = capableWatts;
    entry.firstSeen = lastSeen.addDays(-40);
    entry.lastSeen = lastSeen;
    return entry;
}

// A window in the scheme's background holding one card `cardWidth` wide.
struct Stage {
    // Owns the card and, through it, the views put inside, so the stage has to outlive every use
    // of the chain and its popover.
    QWidget window;
    Card* card = nullptr;

    Stage(ColorScheme scheme, int cardWidth)
    {
        setWindowColorScheme(&window, scheme);
        window.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
        Card::Style style;
        style.padding = QMargins(14, 12, 14, 14);
        card = new Card(style, &window);
        card->setFixedWidth(cardWidth);
        // The alignment keeps the card at its own height in the top left corner when the window is
        // larger than it needs, as in the popover shot.
        layout->addWidget(card, 0, Qt::AlignTop | Qt::AlignLeft);
    }
};

} // namespace

platform::Result<QStringList, QString> renderChargerShots(const QString& dir)
{
    using Rendered = platform::Result<QStringList, QString>;
    if (!QDir().mkpath(dir)) return Rendered::failure(QStringLiteral("cannot create ") + dir);
    QStringList written;

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = QStringLiteral("chain-popover-%1.png").arg(schemeName(scheme));
        Stage stage(scheme, kChainCardWidth);
        auto* chain = new ChargerChainView(limitedCableChain(), stage.card);
        stage.card->contentLayout()->addWidget(chain);
        // Tall enough below the card for the popover that hangs from the cable chip.
        stage.window.resize(kChainCardWidth + 2 * kMargin, 330);
        // Showing the window and running its events lays the card out, so the chain has its final
        // size and place before the popover opens against it.
        stage.window.show();
        QApplication::processEvents();
        chain->openPopover(ChargerChainView::Link::cable);
        QApplication::processEvents();
        QWidget* popover = chain->popover();
        if (!popover) return Rendered::failure(QStringLiteral("the cable popover did not open"));
        // The popover is checked apart from the window, as it is a widget tree of its own. The
        // grab below does not contain it either, which is why it is painted in afterwards.
        for (const QWidget* tree : {static_cast<QWidget*>(&stage.window), popover})
            if (auto clean = checkNoStockControls(*tree, name); !clean) return Rendered::failure(clean.error());

        QPixmap image = stage.window.grab();
        {
            // The inner block ends the painter before the image is handed on to be saved.
            QPainter painter(&image);
            // Turns the popover's screen position into a place in the image: with the window's
            // content at (100, 50) and the popover at (180, 170), it is painted at (80, 120).
            const QPoint offset = popover->pos() - stage.window.mapToGlobal(QPoint(0, 0));
            // Without its window background, so the shadow and the arrow lie over the card as on screen.
            popover->render(&painter, offset, QRegion(), QWidget::DrawChildren);
        }
        chain->closePopover();
        const auto saved = saveShot(image, QDir(dir).filePath(name));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }

    // Serves both as the base of the last-seen times and as the clock given to the rows, so the
    // ages shown do not depend on the day of the run.
    const QDateTime now(QDate(2025, 6, 14), QTime(16, 30), Qt::UTC);
    ChargerHistoryEntry current =
        historyEntry(QStringLiteral("Anker 100 W charger"), QStringLiteral("Anker 240 W cable"), 100, 240, 96, now);
    ChargerHistoryEntry named = historyEntry(QStringLiteral("96 W MagSafe charger"), QStringLiteral("MagSafe cable"),
                                             96, std::nullopt, 96, now.addDays(-1).addSecs(-3600));
    named.connector = Snapshot::Connector::magSafe;
    named.customName = QStringLiteral("Office desk");
    // The 65 W charger sits behind a 60 W cable, so the pair is capable of the lower figure, 60 W.
    ChargerHistoryEntry weak =
        historyEntry(QStringLiteral("60 W+ USB-C charger"), QStringLiteral("60 W cable"), 65, 60, 60, now.addDays(-9));
    weak.sawDraining = true;
    ChargerHistoryEntry small = historyEntry(QStringLiteral("67 W USB-C charger"), QStringLiteral("USB-C cable"), 67,
                                             std::nullopt, 67, now.addSecs(-3 * 3600));
    const std::vector<std::pair<ChargerHistoryEntry, bool>> rows{
        {current, true}, {named, false}, {weak, false}, {small, false}};

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString name = QStringLiteral("charger-history-%1.png").arg(schemeName(scheme));
        Stage stage(scheme, kHistoryCardWidth);
        // The rows touch, so any gap or divider between them has to come from the rows themselves.
        stage.card->contentLayout()->setSpacing(0);
        for (const auto& [entry, isCurrent] : rows) {
            ChargerHistoryRowInputs inputs{entry, 100, isCurrent, 96};
            stage.card->contentLayout()->addWidget(new ChargerHistoryRow(inputs, now, stage.card));
        }
        // Shrinks the window to the card and its margins, as nothing hangs below the card here.
        stage.window.adjustSize();
        stage.window.show();
        QApplication::processEvents();
        if (auto clean = checkNoStockControls(stage.window, name); !clean) return Rendered::failure(clean.error());
        const auto saved = saveShot(stage.window.grab(), QDir(dir).filePath(name));
        if (!saved) return Rendered::failure(saved.error());
        written << saved.value();
    }
    return Rendered::success(written);
}

} // namespace shots
