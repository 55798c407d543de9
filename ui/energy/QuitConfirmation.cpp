/*
 * Works out which running applications a quit would reach, and puts the question to the user.
 * quitOtherApps reduces the terminator's matches to no answer, an empty list or a list of names,
 * and such a list is what setQuestion takes as its second argument. The widget builds its labels
 * and buttons once, and setQuestion only rewrites their texts, so one instance can ask about one
 * app after another. The answer leaves through the two signals; nothing here quits an app or hides
 * the widget.
 */
#include "ui/energy/QuitConfirmation.h"

#include "foundation/AppTerminator.h"
#include "foundation/Localized.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace energyui {

// The first match alone decides the case. For "a.b" with only "a.b.helper" running, the first
// match has another identifier and the helper's name is returned; with "a.b" itself first, the
// list stays empty whatever follows it.
std::optional<QStringList> quitOtherApps(const std::vector<platform::RunningApplication>& running,
                                         const QString& bundleId)
{
    const std::vector<platform::RunningApplication> matches = AppTerminator::matchingApps(running, bundleId);
    if (matches.empty()) return std::nullopt;
    // Left empty when the app itself matches, which callers must tell apart from nullopt: empty
    // means Quit can be offered with nobody else to name.
    QStringList others;
    // The terminator prefers exact matches, so a first match of another identifier means only related apps run.
    if (matches.front().bundleIdentifier != bundleId) {
        for (const platform::RunningApplication& app : matches)
            others.append(app.localizedName.isEmpty() ? app.bundleIdentifier : app.localizedName);
    }
    return others;
}

QuitConfirmation::QuitConfirmation(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quitConfirmation"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(4);
    // The three labels start without text; the setQuestion call at the end of the constructor
    // fills them.
    title_ = systemColorLabel(QString(), systemFont(12, FontWeight::semibold), SystemColor::label, this);
    title_->setObjectName(QStringLiteral("confirmationTitle"));
    // App names can be long. Without wrapping, the label's minimum width would be that of its
    // whole text and would widen the column.
    title_->setWordWrap(true);
    message_ = systemColorLabel(QString(), systemFont(11), SystemColor::secondaryLabel, this);
    message_->setObjectName(QStringLiteral("confirmationMessage"));
    message_->setWordWrap(true);
    apps_ = systemColorLabel(QString(), systemFont(11, FontWeight::medium), SystemColor::label, this);
    apps_->setObjectName(QStringLiteral("confirmationApps"));
    apps_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(message_);
    column->addWidget(apps_);

    auto* answers = new QHBoxLayout;
    answers->setContentsMargins(0, 4, 0, 0);
    answers->setSpacing(8);
    cancel_ = new PushButton(localized(QStringLiteral("Cancel"), "Cancel button"), PushButton::Style::bordered,
                             ControlSize::small, this);
    cancel_->setObjectName(QStringLiteral("cancelQuit"));
    // No title yet, since it depends on whether the question names the app.
    quit_ = new PushButton(QString(), PushButton::Style::borderedProminent, ControlSize::small, this);
    quit_->setObjectName(QStringLiteral("confirmQuit"));
    quit_->setTint(SystemColor::red);
    // The stretch takes the spare width, so both buttons sit at the trailing edge.
    answers->addStretch(1);
    answers->addWidget(cancel_);
    answers->addWidget(quit_);
    column->addLayout(answers);

    // Clicks are passed straight on as signals, and no answer is stored, so the same widget can be
    // asked again.
    connect(cancel_, &QAbstractButton::clicked, this, &QuitConfirmation::cancelled);
    connect(quit_, &QAbstractButton::clicked, this, &QuitConfirmation::confirmed);
    // Must come after all labels and the Quit button exist, because it writes to each of them. It
    // leaves the general wording in place until an owner sets a real question.
    setQuestion(std::nullopt, {});
}

// Rewrites everything that depends on the question, in both branches, so no name from an earlier
// question remains. Only the presence of appName is tested: an empty string still takes the naming
// branch.
void QuitConfirmation::setQuestion(const std::optional<QString>& appName, const QStringList& otherApps)
{
    if (appName) {
        title_->setText(formatLocalized(localized(QStringLiteral("Quit %@?"), "Title of the quit confirmation naming "
                                                                              "the app"),
                                        {*appName}));
        message_->setText(formatLocalized(
            localized(QStringLiteral("Ambrel will close %@, force-quitting it if it doesn't respond. Unsaved work "
                                     "could be lost."),
                      "Message of the quit confirmation naming the app"),
            {*appName}));
        quit_->setText(formatLocalized(
            localized(QStringLiteral("Quit %@"), "Destructive button of the quit confirmation naming the app"),
            {*appName}));
    } else {
        title_->setText(localized(QStringLiteral("Quit this app?"), "Title of the quit confirmation"));
        message_->setText(localized(QStringLiteral("Ambrel will close the app, force-quitting it if it doesn't "
                                                   "respond. Unsaved work could be lost."),
                                    "Message of the quit confirmation"));
        quit_->setText(localized(QStringLiteral("Quit"), "Energy insight button that quits the app"));
    }
    // A hidden label takes no room in the column, so the question closes up when nobody else would
    // quit.
    apps_->setVisible(!otherApps.isEmpty());
    // With "Orbit Helper" and "Orbit Agent" the English line reads "This will quit: Orbit Helper,
    // Orbit Agent".
    apps_->setText(otherApps.isEmpty()
                       ? QString()
                       : formatLocalized(localized(QStringLiteral("This will quit: %@"),
                                                   "Quit confirmation: the running apps that will quit instead of "
                                                   "the app shown, joined by commas"),
                                         {otherApps.join(QStringLiteral(", "))}));
    // The title may have gone from "Quit" to "Quit Orbit", so the layout is told to ask for the
    // button's size again.
    quit_->updateGeometry();
}

} // namespace energyui
