/*
 * Shows a panel with the size and row counts of the stored energy data and lets the user export,
 * reveal or wipe it. The constructor stacks the parts, shows the initial figures and starts a
 * read; answers arrive in callbacks, which write to the value labels or the message line. Reads
 * and wipes share one generation number, so only the request started last may change the figures.
 * A wipe takes two steps: requestWipe() opens a confirmation inside the panel, and confirmWipe()
 * closes it and starts the work. Escape closes that confirmation first and the panel only after
 * it.
 */
#include "ui/energy/EnergyDataDebugView.h"

#include "foundation/Localized.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/ShapeEffects.h"
#include "ui/kit/ShapePath.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolProvider.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;
using namespace energy;

namespace energyui {

namespace {

constexpr int kInset = 20;
// The gap between the stacked parts and also between the buttons of the actions row.
constexpr int kSpacing = 14;

// A rounded panel filled with a colour at a low opacity, optionally outlined a little stronger.
class TintedBox final : public QWidget {
public:
    TintedBox(SystemColor tint, double fill, std::optional<double> stroke, QWidget* parent)
        : QWidget(parent), tint_(tint), fill_(fill), stroke_(stroke)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Fill and outline are the same tint at two opacities, resolved at paint time so that the
        // box follows the colour scheme. Without a stroke value no outline colour is passed on.
        const QColor tint = systemColor(tint_, colorSchemeOf(this));
        paintOutlinedPanel(painter, rect(), 8, withOpacity(tint, fill_),
                           stroke_ ? std::optional<QColor>(withOpacity(tint, *stroke_)) : std::nullopt);
    }

private:
    SystemColor tint_;
    double fill_;
    std::optional<double> stroke_;
};

QLabel* wrappingLabel(const QString& text, const QFont& font, SystemColor color, QWidget* parent)
{
    QLabel* label = systemColorLabel(text, font, color, parent);
    label->setWordWrap(true);
    // Always its whole height for the width it gets: never cut off.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

// The common look of the three buttons in the actions row; only the symbol, title and tint differ.
// The caller connects the click.
PushButton* actionButton(const QString& objectName, const SymbolName& symbol, const QString& title, SystemColor tint,
                         QWidget* parent)
{
    auto* button = new PushButton(title, PushButton::Style::plain, ControlSize::small, parent);
    button->setObjectName(objectName);
    button->setSymbol(symbol);
    button->setTint(tint);
    button->setFont(systemFont(11, FontWeight::medium));
    return button;
}

} // namespace

// The order counts: every label and button must exist before followDeveloperMode(), showStats()
// and loadStats() run, because these use them without a null check.
EnergyDataDebugView::EnergyDataDebugView(Dependencies dependencies, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies)), onDismiss_(std::move(onDismiss))
{
    setObjectName(QStringLiteral("energyDataPanel"));
    setFixedWidth(kWidth);
    // The width is fixed and the height may not fall below what the content asks for, so wrapped
    // texts make the panel taller, not wider.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(kInset, kInset, kInset, kInset);
    stack->setSpacing(kSpacing);
    stack->addWidget(makeTitleRow());
    auto* note = wrappingLabel(
        localized(QStringLiteral("All your energy tracking data is stored locally on your Mac. Nothing leaves your "
                                 "device unless you explicitly choose to share it anonymously."),
                  "Energy data panel: privacy note"),
        systemFont(11), SystemColor::secondaryLabel, this);
    note->setObjectName(QStringLiteral("privacyNote"));
    stack->addWidget(note);
    stack->addWidget(makeFiguresCard());
    stack->addWidget(makeActionsRow());
    messageLabel_ = wrappingLabel(QString(), systemFont(11), SystemColor::secondaryLabel, this);
    messageLabel_->setObjectName(QStringLiteral("actionMessage"));
    // Takes no room in the stack until the first action has something to report; setMessage()
    // shows it.
    messageLabel_->hide();
    stack->addWidget(messageLabel_);
    stack->addWidget(makeWipeConfirmation());

    // Escape reaches the panel from whichever of its controls has focus, as the cancel action of a sheet.
    setFocusPolicy(Qt::StrongFocus);

    // Watches the key for as long as the panel is open, so the reveal button comes and goes when
    // the setting is switched elsewhere.
    developerModeObserver_ =
        deps_.defaults.observe(developersettings::kDeveloperModeVisible.key(),
                               [this](const QString&, const platform::Value&) { followDeveloperMode(); });
    // The observer is for later changes, so the present value is applied once by hand.
    followDeveloperMode();
    // Fills the labels from the initial stats_ first, so the card has text in its value column
    // until the read started next delivers its figures.
    showStats();
    loadStats();
}

QWidget* EnergyDataDebugView::makeTitleRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = systemColorLabel(localized(QStringLiteral("Your energy data"), "Energy data panel: title"),
                                   systemFont(16, FontWeight::semibold), SystemColor::label, row);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title, 0, Qt::AlignBaseline);
    layout->addStretch(1);
    auto* close = new SymbolButton("xmark.circle.fill"_sym, 14, FontWeight::regular,
                                   dynamicColor(SystemColor::secondaryLabel).opacity(0.7), row);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setToolTip(localized(QStringLiteral("Close"), "Energy data panel: close button"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function would throw. The panel
        // never closes itself; that is left to whoever passed the callback.
        if (onDismiss_) onDismiss_();
    });
    layout->addWidget(close, 0, Qt::AlignVCenter);
    return row;
}

// Makes the rows with empty values and keeps the value labels in members; showStats() is the one
// place that writes to them.
QWidget* EnergyDataDebugView::makeFiguresCard()
{
    auto* card = new TintedBox(SystemColor::secondaryLabel, 0.05, std::nullopt, this);
    card->setObjectName(QStringLiteral("figuresCard"));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(6);
    // Adds one line, with the caption at the left and the value pushed to the right edge by the
    // stretch, and returns the value label. It captures the card and its layout by reference, so
    // it must not outlive this method.
    const auto statRow = [&](const QString& name, const QString& label) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(systemColorLabel(label, systemFont(11), SystemColor::secondaryLabel, card));
        line->addStretch(1);
        QLabel* value = systemColorLabel(QString(), systemFont(11, FontWeight::medium, FontDesign::rounded),
                                         SystemColor::label, card);
        value->setObjectName(name);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
        rows->addLayout(line);
        return value;
    };
    sizeValue_ = statRow(QStringLiteral("databaseSize"),
                         localized(QStringLiteral("Database size"), "Energy data panel: size of the database file"));
    samplesValue_ = statRow(QStringLiteral("rawSamples"),
                            localized(QStringLiteral("Raw samples"), "Energy data panel: number of samples"));
    appRollupsValue_ = statRow(QStringLiteral("appRollups"),
                               localized(QStringLiteral("Daily app rollups"), "Energy data panel: per-app day rows"));
    batteryRollupsValue_ = statRow(QStringLiteral("batteryRollups"), localized(QStringLiteral("Daily battery rollups"),
                                                                               "Energy data panel: battery day rows"));
    dateRangeValue_ =
        statRow(QStringLiteral("dateRange"), localized(QStringLiteral("Date range"), "Energy data panel: sample span"));
    return card;
}

QWidget* EnergyDataDebugView::makeActionsRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(kSpacing);
    auto* exportButton = actionButton(QStringLiteral("exportButton"), "square.and.arrow.up"_sym,
                                      localized(QStringLiteral("Export data"), "Energy data panel: export button"),
                                      SystemColor::secondaryLabel, row);
    connect(exportButton, &QAbstractButton::clicked, this, &EnergyDataDebugView::exportData);
    layout->addWidget(exportButton);
    // Kept in a member because followDeveloperMode() shows and hides it. The layout closes the gap
    // while it is hidden.
    revealButton_ = actionButton(QStringLiteral("revealButton"), "folder"_sym,
                                 localized(QStringLiteral("Show in Finder"), "Energy data panel: reveal the file"),
                                 SystemColor::secondaryLabel, row);
    connect(revealButton_, &QAbstractButton::clicked, this, &EnergyDataDebugView::revealDatabaseInFinder);
    layout->addWidget(revealButton_);
    layout->addStretch(1);
    // Kept in a member so that confirmWipe() can disable it while a wipe is running. The stretch
    // before it sets it apart from the harmless actions.
    wipeButton_ = actionButton(QStringLiteral("wipeButton"), "trash"_sym,
                               localized(QStringLiteral("Wipe data"),
                                         "Energy data panel: wipe button and the confirmation's destructive button"),
                               SystemColor::red, row);
    connect(wipeButton_, &QAbstractButton::clicked, this, &EnergyDataDebugView::requestWipe);
    layout->addWidget(wipeButton_);
    return row;
}

// The confirmation is part of the panel's own stack, not a separate dialog, so the panel has to
// handle its showing, hiding and Escape key itself.
QWidget* EnergyDataDebugView::makeWipeConfirmation()
{
    auto* box = new TintedBox(SystemColor::red, 0.06, 0.2, this);
    wipeConfirmation_ = box;
    box->setObjectName(QStringLiteral("wipeConfirmation"));
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(8);
    stack->addWidget(wrappingLabel(localized(QStringLiteral("Are you sure you want to wipe all your energy data?"),
                                             "Energy data wipe confirmation: title"),
                                   systemFont(13, FontWeight::semibold), SystemColor::label, box));
    stack->addWidget(wrappingLabel(
        localized(QStringLiteral("This deletes every sample and daily summary from the local database. Your charts "
                                 "will be empty until Ambrel collects more data. This cannot be undone."),
                  "Energy data wipe confirmation: message"),
        systemFont(11), SystemColor::secondaryLabel, box));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new PushButton(localized(QStringLiteral("Cancel"), "Energy data wipe confirmation: cancel"),
                                  PushButton::Style::bordered, ControlSize::regular, box);
    cancel->setObjectName(QStringLiteral("cancelWipeButton"));
    connect(cancel, &QAbstractButton::clicked, this, &EnergyDataDebugView::cancelWipe);
    buttons->addWidget(cancel);
    auto* wipe = new PushButton(localized(QStringLiteral("Wipe data"),
                                          "Energy data panel: wipe button and the confirmation's destructive button"),
                                PushButton::Style::borderedProminent, ControlSize::regular, box);
    wipe->setObjectName(QStringLiteral("confirmWipeButton"));
    wipe->setTint(SystemColor::red);
    connect(wipe, &QAbstractButton::clicked, this, &EnergyDataDebugView::confirmWipe);
    buttons->addWidget(wipe);
    stack->addLayout(buttons);
    // Starts hidden, in step with showWipeConfirm_; requestWipe() and cancelWipe() change the two
    // together.
    box->hide();
    return box;
}

// Starts a read and returns at once. Each call takes a new generation number, which makes the
// answers to all earlier requests out of date.
void EnergyDataDebugView::loadStats()
{
    const int generation = ++figuresGeneration_;
    deps_.actions.fetchFigures(this, [this, generation](EnergyDataActions::Figures figures) {
        // With two reads started as 1 and 2, an answer to 1 that comes in late finds the counter
        // at 2 and is dropped, so older figures cannot replace newer ones.
        if (generation != figuresGeneration_) return;
        stats_ = EnergyDataStats::from(figures);
        showStats();
    });
}

// Writes all five labels from stats_ with the panel's locale and time zone. It fetches nothing, so
// callers set stats_ first.
void EnergyDataDebugView::showStats()
{
    namespace rules = energydatapanel;
    sizeValue_->setText(rules::fileSizeText(stats_.dbSizeBytes, deps_.locale));
    samplesValue_->setText(rules::countText(stats_.sampleCount, deps_.locale));
    appRollupsValue_->setText(rules::countText(stats_.appRollupCount, deps_.locale));
    batteryRollupsValue_->setText(rules::countText(stats_.batteryRollupCount, deps_.locale));
    dateRangeValue_->setText(rules::dateRangeText(stats_, deps_.locale, deps_.zone));
}

// Runs in three steps: the save panel asks for a path, exportTo() writes there, and its answer
// becomes the message. The method itself returns before the user has chosen anything.
void EnergyDataDebugView::exportData()
{
    // The date for the proposed file name is taken in the panel's zone: at 23:30 UTC it is already
    // the next day in a zone two hours ahead. A today function in the dependencies takes
    // precedence over the clock.
    const QDate today = deps_.today ? deps_.today() : deps_.actions.now().toTimeZone(deps_.zone).date();
    const platform::SavePanelRequest request{energydatapanel::proposedExportFileName(today, deps_.locale),
                                             {QStringLiteral("json")}};
    deps_.savePanel.run(request, this, [this](std::optional<QString> path) {
        // Without a path the user has cancelled: nothing is exported and the message line keeps
        // what it said.
        if (!path || path->isEmpty()) return;
        deps_.actions.exportTo(*path, this,
                               [this, path = *path](std::optional<EnergyDataActions::ExportFailure> failure) {
                                   setMessage(failure ? energydatapanel::exportFailedMessage(*failure)
                                                      : energydatapanel::exportedMessage(path));
                               });
    });
}

// Only opens the confirmation; nothing is deleted until confirmWipe().
void EnergyDataDebugView::requestWipe()
{
    // The button is disabled during a wipe, but this method can also be called without it, so the
    // running wipe is checked here too.
    if (wiping_) return;
    showWipeConfirm_ = true;
    wipeConfirmation_->show();
}

// Serves the Cancel button, the Escape key and confirmWipe(). It closes the confirmation and does
// not stop a wipe that has already started.
void EnergyDataDebugView::cancelWipe()
{
    showWipeConfirm_ = false;
    wipeConfirmation_->hide();
}

void EnergyDataDebugView::confirmWipe()
{
    // Closes the confirmation before anything else, so it goes away even when the call is then
    // turned down because a wipe is running.
    cancelWipe();
    if (wiping_) return;
    // Set before the request and cleared only in its answer, so two wipes cannot overlap.
    wiping_ = true;
    wipeButton_->setEnabled(false);
    // A read still under way would show the figures from before the wipe: it is dropped.
    const int generation = ++figuresGeneration_;
    deps_.actions.wipeAll(this, [this, generation](EnergyDataActions::WipeOutcome outcome) {
        // Released whatever the outcome and whatever the generation; otherwise a newer read would
        // leave the wipe button disabled for good.
        wiping_ = false;
        wipeButton_->setEnabled(true);
        // If the first read was 1 and the wipe is 2, the read's late answer is dropped and these
        // figures are shown. If a read 3 was started during the wipe, its answer supplies the
        // figures instead.
        if (generation == figuresGeneration_) {
            stats_ = EnergyDataStats::from(outcome.after);
            showStats();
        }
        // Outside the generation check: the user is told how the wipe ended even when its figures
        // are out of date.
        setMessage(energydatapanel::wipeMessage(outcome));
    });
}

void EnergyDataDebugView::revealDatabaseInFinder()
{
    const std::optional<QString>& path = deps_.actions.databasePath();
    // Until there is a path there is no file to show, so the click is answered with a message and
    // the file revealer is not called.
    if (!path || path->isEmpty()) return setMessage(energydatapanel::databaseNotCreatedMessage());
    deps_.fileRevealer.reveal(*path);
}

// Each message replaces the one before. Nothing hides the line again, so the last result stays
// readable for as long as the panel is open.
void EnergyDataDebugView::setMessage(const QString& message)
{
    lastActionMessage_ = message;
    messageLabel_->setText(message);
    messageLabel_->show();
}

// Reads the setting afresh and ignores the value that the observer is handed, so the constructor
// and the observer can share it.
void EnergyDataDebugView::followDeveloperMode()
{
    revealButton_->setVisible(developersettings::kDeveloperModeVisible.readFrom(deps_.defaults));
}

// One layer per key press: with the confirmation open, the first Escape closes it and leaves the
// data alone, and the second asks to dismiss the panel.
void EnergyDataDebugView::escape()
{
    // The confirmation takes Escape as its Cancel first, as an alert does.
    if (showWipeConfirm_) return cancelWipe();
    if (onDismiss_) onDismiss_();
}

void EnergyDataDebugView::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape counts. Accepting the event stops it here, so a parent widget does not
    // act on the same key press as well.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        escape();
        event->accept();
        return;
    }
    // The base class ignores keys it has no use for, which lets them travel on to the parent
    // widget.
    QWidget::keyPressEvent(event);
}

// Paints an opaque window background over the whole panel, on which the low-opacity fills of the
// tinted boxes then lie.
void EnergyDataDebugView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), systemColor(SystemColor::windowBackground, colorSchemeOf(this)));
}

void EnergyDataDebugView::changeEvent(QEvent* event)
{
    // The background colour is looked up while painting, so a new palette shows only after a
    // repaint.
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

} // namespace energyui
