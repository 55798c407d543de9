/*
 * Builds the help text for a crowded menu bar as a column of labels and handles clicks on their
 * links. The constructor translates the texts and puts the manager's address into the last one;
 * each option label sends its clicks to openLink(), which asks isAllowedLink() before anything is
 * opened. The environment supplies the locale, the log and, when set, the function that opens an
 * address.
 */
#include "ui/tutorial/MenuBarHelpPopover.h"

#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "platform/LogEscaping.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/tutorial/TutorialText.h"

#include <QtGui/QDesktopServices>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace tutorial {

namespace {

// The platform's default padding around a popover's content.
constexpr int kPadding = 16;

} // namespace

MenuBarHelpPopover::MenuBarHelpPopover(const TutorialEnvironment& env, QWidget* parent) : QWidget(parent), env_(env)
{
    setObjectName(QStringLiteral("MenuBarHelpPopover"));
    // Set before the labels are made, as child widgets take their locale from the parent. Without
    // a locale callback the widget keeps the one it has.
    if (env.locale) setLocale(env.locale());
    // With the width fixed, longer translations make the labels wrap and the popover grow in
    // height only.
    setFixedWidth(kWidth);
    const QColor primary = systemColor(SystemColor::label, ColorScheme::dark);
    const QColor secondary = systemColor(SystemColor::secondaryLabel, ColorScheme::dark);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(symbolLabel("menubar.rectangle"_sym,
                                  {textStylePointSize(TextStyle::title3), FontWeight::regular, secondary}, this));
    auto* title = plainLabel(localized(QStringLiteral("Menu Bar Crowded?"), "Help popover title"),
                             textStyleFont(TextStyle::headline), primary, this);
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(title, 1);
    column->addLayout(header);

    auto* why = markdownLabel(
        localized(QStringLiteral("Your Mac might hide menu bar icons if you have too many."), "Help popover body"),
        textStyleFont(TextStyle::subheadline), primary, this);
    why->setObjectName(QStringLiteral("body"));
    column->addWidget(why);

    auto* options = new QVBoxLayout;
    options->setSpacing(8);
    QFont boldCaption = textStyleFont(TextStyle::caption1);
    boldCaption.setWeight(QFont::Bold);
    auto* either = markdownLabel(localized(QStringLiteral("You can either:"), "Help popover: options intro"),
                                 boldCaption, primary, this);
    auto* hold = markdownLabel(
        localized(QStringLiteral("• Hold **⌘ (Command)** and drag icons you don't need off the menu bar."),
                  "Help popover: option to remove icons"),
        textStyleFont(TextStyle::caption1), primary, this);
    // The address goes in after the lookup, so the translation is found by the text that still
    // holds the placeholder.
    managerLabel_ = markdownLabel(
        formatLocalized(localized(QStringLiteral("• Use a menu bar manager app like [Ice](%@) (free & open source) to "
                                                 "control which icons are visible."),
                                  "Help popover: option to use a menu bar manager; %@ is the app's web address"),
                        {QString::fromLatin1(kMenuBarManagerUrl)}),
        textStyleFont(TextStyle::caption1), primary, this);
    managerLabel_->setObjectName(QStringLiteral("manager"));
    // All three options are connected, though only the last has a link in the source text: a link
    // that a translation adds to another option is then checked in the same place.
    for (QLabel* label : {either, hold, managerLabel_}) {
        connect(label, &QLabel::linkActivated, this, [this](const QString& link) { openLink(link); });
        options->addWidget(label);
    }
    column->addLayout(options);
}

bool MenuBarHelpPopover::isAllowedLink(const QUrl& url)
{
    // Compares the whole address, not just the host: a further path segment, a query or another
    // scheme makes it a different one and is refused.
    return url.isValid() && url == QUrl(QString::fromLatin1(kMenuBarManagerUrl));
}

bool MenuBarHelpPopover::openLink(const QString& link)
{
    const QUrl url(link);
    if (!isAllowedLink(url)) {
        // The refused link is text from a translation, so it is escaped before it becomes part of
        // a log line.
        env_.log.log(QStringLiteral("⚠️ Menu bar help: ignoring a link outside the allow-list (") +
                     platform::escapedForLog(link) + u')');
        return false;
    }
    // The result is the opener's own, so false can also mean that an allowed address could not be
    // opened, and no line is logged here in that case.
    return env_.openUrl ? env_.openUrl(url) : QDesktopServices::openUrl(url);
}

} // namespace tutorial
