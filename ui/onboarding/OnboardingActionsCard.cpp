/*
 * Lays out two rows, a start-at-login switch and a profile link, inside a card and shows a nudge
 * popover against the first row. The switch writes each toggle to the bindings and refresh() reads
 * the value back, so the card holds no copy of the choice. setNudgeShown() creates or closes the
 * popover, and its two buttons only forward to the accept and decline bindings. closingNudge_
 * tells a close asked for by the card from one that came from the popover, and only the latter
 * reaches nudgeClosed.
 */
#include "ui/onboarding/OnboardingActionsCard.h"

#include "foundation/Localized.h"
#include "ui/kit/AnchoredPopover.h"
#include "ui/kit/SettingsSwitch.h"
#include "ui/kit/SymbolGlyph.h"
#include "ui/onboarding/CompletionCard.h"
#include "ui/onboarding/OnboardingActionRow.h"
#include "ui/onboarding/StartAtLoginNudgePopover.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace onboarding {

namespace {

// A button without chrome around a row: a press anywhere on it counts.
class PlainRowButton final : public QAbstractButton {
public:
    // The layout makes the row a child of the button, so the row is drawn and deleted with it.
    PlainRowButton(QWidget* row, QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(row);
        // Without this the row and the widgets in it would be the mouse targets, and a press on
        // the text or arrow might not reach the button.
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override is needed; the row paints
    // itself as a child widget.
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

OnboardingActionsCard::OnboardingActionsCard(Bindings bindings, QString profileUrl,
                                             std::function<void(const QUrl&)> openURL, QWidget* parent)
    : QWidget(parent), bindings_(std::move(bindings)), profileUrl_(std::move(profileUrl)), openURL_(std::move(openURL))
{
    setObjectName(QStringLiteral("onboardingActionsCard"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    switch_ = new SettingsSwitch(dynamicColor(SystemColor::green).dark, SettingsSwitch::Size::mini);
    switch_->setObjectName(QStringLiteral("startAtLoginSwitch"));
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) {
        if (bindings_.setOpenAtLogin) bindings_.setOpenAtLogin(on);
    });
    loginRow_ =
        new OnboardingActionRow("power"_sym, SystemColor::green,
                                localized(QStringLiteral("Start at login"), "Onboarding actions card: row title"),
                                localized(QStringLiteral("Ambrel will be ready when you restart your Mac. "
                                                         "Recommended."),
                                          "Onboarding actions card: start-at-login row subtitle"),
                                switch_, content);
    column->addWidget(loginRow_);
    // The equal stretches on both sides of the divider share any spare height, which keeps the
    // line midway between the rows.
    column->addStretch(1);
    auto* divider = new QFrame(content);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,26);"));
    column->addWidget(divider);
    column->addStretch(1);

    auto* arrow =
        new SymbolGlyph("arrow.up.right"_sym, SymbolStyle{12}, SystemColor::secondaryLabel, SymbolGlyph::Fill::plain);
    auto* profileRow = new OnboardingActionRow(
        "at"_sym, SystemColor::purple,
        localized(QStringLiteral("Follow the maker on X"), "Onboarding actions card: row title"),
        localized(QStringLiteral("Stay up to date with Ambrel."),
                  "Onboarding actions card: maker-profile row subtitle"),
        arrow);
    auto* button = new PlainRowButton(profileRow, content);
    button->setObjectName(QStringLiteral("makerProfileButton"));
    connect(button, &QAbstractButton::clicked, this, &OnboardingActionsCard::openProfile);
    profileButton_ = button;
    column->addWidget(button);

    auto* card = new CompletionCard(content, std::nullopt, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    // Runs last because it needs switch_ and gives it its first state from the binding.
    refresh();
}

OnboardingActionsCard::~OnboardingActionsCard()
{
    // Set before the delete, so a closed signal sent while the popover goes down does not call
    // back into the bindings. Deleting is a no-op when no nudge is up.
    closingNudge_ = true;
    delete nudge_.data();
}

void OnboardingActionsCard::refresh()
{
    // toggled is wired to setOpenAtLogin, so a set that emitted it would write the value just read
    // back through the binding.
    if (bindings_.openAtLogin) switch_->setCheckedSilently(bindings_.openAtLogin());
}

void OnboardingActionsCard::openProfile()
{
    const QUrl url(profileUrl_, QUrl::StrictMode);
    // A bare word such as "maker" parses as a valid relative URL, so validity alone is not enough:
    // it is dropped for its empty scheme, and a "mailto:" address for its empty host.
    if (profileUrl_.isEmpty() || !url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return;
    if (openURL_) openURL_(url);
}

void OnboardingActionsCard::setNudgeShown(bool shown)
{
    // Repeating the current state does nothing, so there is at most one popover and nudge_ is not
    // null at the close() below.
    if (shown == isNudgeShown()) return;
    if (!shown) {
        closingNudge_ = true;
        nudge_->close();
        closingNudge_ = false;
        return;
    }
    auto* content = new StartAtLoginNudgePopover(
        [this] {
            if (bindings_.onNudgeAccept) bindings_.onNudgeAccept();
        },
        [this] {
            if (bindings_.onNudgeDecline) bindings_.onNudgeDecline();
        });
    nudge_ = new AnchoredPopover(content, loginRow_, AnchoredPopover::ArrowEdge::topOrBottom, ColorScheme::dark);
    connect(nudge_, &AnchoredPopover::closed, this, [this] {
        // Cleared before the binding is called, so isNudgeShown() already answers false if the
        // owner calls setNudgeShown(false) in response.
        nudge_.clear();
        // Closed by a click outside it: the pager's flag goes back to false, and neither action runs.
        if (!closingNudge_ && bindings_.nudgeClosed) bindings_.nudgeClosed();
    });
    nudge_->present();
}

} // namespace onboarding
