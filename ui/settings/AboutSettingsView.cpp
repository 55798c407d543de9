/*
 * Builds the About page and turns its clicks into calls on the services and callbacks in deps_.
 * The constructor calls build(), which assembles header, action card and link row into body_; a
 * language change replaces that body, while deps_, taps_ and the sheet pointer belong to the view
 * and carry over. Icon taps run from handleIconTap() through an optional code prompt to the stored
 * developer flag. Log export passes through three callbacks in turn: report, save panel,
 * background write. Alerts go through runAlert(), and callbacks are tested for emptiness when
 * clicked, so the controls are always present.
 */
#include "ui/settings/AboutSettingsView.h"

#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "foundation/LogManager.h"
#include "foundation/SupportMail.h"
#include "platform/AtomicFile.h"
#include "platform/BundleInfo.h"
#include "platform/SavePanel.h"
#include "platform/Scheduler.h"
#include "platform/SystemSounds.h"
#include "platform/UserDefaults.h"
#include "ui/kit/ColorScheme.h"
#include "ui/kit/DeveloperSettingKeys.h"
#include "ui/kit/ImageAssets.h"
#include "ui/kit/ModalAlertPanel.h"
#include "ui/kit/ModernSettingsRow.h"
#include "ui/kit/PushButton.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/settings/AboutActionRow.h"
#include "ui/settings/AboutLinkButton.h"
#include "ui/settings/AcknowledgementsView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace foundation;

namespace settings {

namespace {

// The application's icon, 80 pt square, clipped to a rounded rectangle of radius 16; a click runs `tapped`.
// Nothing marks it as clickable.
class AboutIcon final : public QWidget {
public:
    AboutIcon(std::function<void()> tapped, QWidget* parent) : QWidget(parent), tapped_(std::move(tapped))
    {
        setObjectName(QStringLiteral("aboutAppIcon"));
        setFixedSize(80, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The clip must be set before the icon is painted, because it cuts only what is drawn
        // after it; the corners outside the rounded path keep whatever lies behind the widget.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 16, 16);
        painter.setClipPath(clip);
        paintApplicationIcon(painter, QRectF(rect()));
    }
    // Acts on the release, which Qt also delivers for the second click of a double click, so quick
    // taps are counted one by one. The widget that took the press gets the release even when the
    // pointer has left it; the rect test lets the user drag off the icon to cancel.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tapped_) tapped_();
    }

private:
    std::function<void()> tapped_;
};

// The action card's plate: control background at 50 %, rounded 12.
class CardPlate final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 12, 12);
        // The colour is looked up at paint time, so the plate needs no code of its own to follow a
        // change of scheme.
        painter.fillPath(plate, withOpacity(systemColor(SystemColor::controlBackground, colorSchemeOf(this)), 0.5));
    }
};

// Escapes the double quote as well as <, > and &, so the result fits both between tags and inside
// a double-quoted attribute; showAboutText() uses it in both places.
QString htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

// Sets up what lasts for the life of the view: the outer layout with its bottom stretch and the
// language connection. Everything translated is made by build(), so that a second call is enough
// to change the language.
AboutSettingsView::AboutSettingsView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies))
{
    setObjectName(QStringLiteral("aboutSettingsView"));
    // The first tap of a new page counts as 1 whatever comes before it.
    taps_.lastClickTime = deps_.scheduler.now();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    if (deps_.localization)
        connect(deps_.localization, &LocalizationManager::languageChanged, this, [this] {
            // Queued, so the rebuild runs from the event loop after the signal's direct receivers
            // have returned, and not in the middle of their work. With this as the context, a
            // rebuild still pending when the view is destroyed is dropped.
            QMetaObject::invokeMethod(
                this, [this] { build(); }, Qt::QueuedConnection);
        });
    build();
}

// The sheet is a child of the window, not of an embedded view, so it would stay open after the
// page is gone. The pointer is null if the sheet was closed before, and deleting null does
// nothing.
AboutSettingsView::~AboutSettingsView()
{
    delete acknowledgementsSheet_.data();
}

// Runs once from the constructor and again after each language change. It replaces body_ and all
// the widgets in it, so pointers into the old body, such as an earlier icon(), must not be kept
// across a call.
void AboutSettingsView::build()
{
    if (body_) {
        // The old body is deleted later, from the event loop. Hiding it now takes it out of the
        // layout's reckoning, since a layout gives hidden widgets no room; otherwise old and new
        // would share the page until then.
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("aboutBody"));
    auto* outer = new QHBoxLayout(body_);
    outer->setContentsMargins(0, 20, 0, 20);
    auto* columnHolder = new QWidget(body_);
    columnHolder->setMaximumWidth(500);
    auto* column = new QVBoxLayout(columnHolder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(buildHeader(columnHolder));
    column->addWidget(buildActionCard(columnHolder));
    column->addWidget(buildLinkRow(columnHolder), 0, Qt::AlignHCenter);
    outer->addStretch(1);
    // Stretch 1 : 100 : 1 gives the column nearly the whole width until it reaches its maximum of
    // 500, and the two sides then split the rest. In a page 700 wide the column is 500 with 100 on
    // either side; at 408 it gets about 400.
    outer->addWidget(columnHolder, 100);
    outer->addStretch(1);
    // Above the stretch the constructor left at the bottom.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, body_);
}

QWidget* AboutSettingsView::buildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 20, 0, 0);
    stack->setSpacing(16);
    // icon_ follows the newest body. The tap count is in taps_, outside the widget, so a rebuild
    // between two taps does not lose it.
    icon_ = new AboutIcon([this] { handleIconTap(); }, header);
    stack->addWidget(icon_, 0, Qt::AlignHCenter);

    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    QFont titleFont = textStyleFont(TextStyle::largeTitle);
    titleFont.setWeight(QFont::Bold);
    QLabel* title = systemColorLabel(QStringLiteral("Ambrel"), titleFont, SystemColor::label, header);
    title->setAlignment(Qt::AlignHCenter);
    names->addWidget(title);
    QLabel* version = systemColorLabel(versionLine(deps_.bundle), textStyleFont(TextStyle::body),
                                       SystemColor::secondaryLabel, header);
    version->setObjectName(QStringLiteral("aboutVersionLine"));
    version->setAlignment(Qt::AlignHCenter);
    names->addWidget(version);
    stack->addLayout(names);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->setContentsMargins(16, 0, 16, 0);
    auto* about = new QLabel(header);
    // Must be assigned before showAboutText(), which fills the label through this pointer and
    // returns at once while it is null.
    aboutText_ = about;
    showAboutText();
    about->setObjectName(QStringLiteral("aboutText"));
    about->setTextFormat(Qt::RichText);
    about->setFont(textStyleFont(TextStyle::subheadline));
    about->setWordWrap(true);
    about->setAlignment(Qt::AlignHCenter);
    // With external links on, QLabel would open the address itself and not emit linkActivated, so
    // the click would bypass deps_.openURL.
    about->setOpenExternalLinks(false);
    connect(about, &QLabel::linkActivated, this, [this](const QString& address) {
        if (const auto url = linkUrl(address); url && deps_.openURL) deps_.openURL(*url);
    });
    texts->addWidget(about);
    // Worked out once per build from the scheduler's clock; a page left open keeps this line until
    // it is rebuilt.
    QLabel* copyright = systemColorLabel(copyrightLine(deps_.scheduler.now(), makerName()),
                                         textStyleFont(TextStyle::caption1), SystemColor::secondaryLabel, header);
    copyright->setObjectName(QStringLiteral("aboutCopyright"));
    copyright->setAlignment(Qt::AlignHCenter);
    texts->addWidget(copyright);
    stack->addLayout(texts);
    return header;
}

QWidget* AboutSettingsView::buildActionCard(QWidget* parent)
{
    // The plate paints the card's whole rectangle, so the 16 pt side margins have to come from a
    // holder around the card.
    auto* holder = new QWidget(parent);
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(16, 0, 16, 0);
    auto* card = new CardPlate(holder);
    card->setObjectName(QStringLiteral("aboutActionCard"));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // name serves only the object names of the button and the row; title and button are the
    // translated texts, looked up again by every build.
    struct RowSetup {
        const char* name;
        SymbolName icon;
        SystemColor color;
        QString title;
        QString button;
        std::function<void()> action;
    };
    // The order here is the order on the page. The lambdas test their callback when clicked, not
    // now, so a row whose callback is empty still appears and its button does nothing.
    const RowSetup setups[] = {
        {"whatsNew", "sparkles"_sym, SystemColor::purple,
         localized(QStringLiteral("What's New in Ambrel"), "About page: action row title"),
         localized(QStringLiteral("Show"), "About page: action row button"), [this] { showWhatsNew(); }},
        {"versionHistory", "clock.arrow.circlepath"_sym, SystemColor::blue,
         localized(QStringLiteral("Version History"), "About page: action row title"),
         localized(QStringLiteral("View All"), "About page: action row button"),
         [this] {
             if (deps_.showVersionHistory) deps_.showVersionHistory();
         }},
        {"welcomeGuide", "play.circle.fill"_sym, SystemColor::blue,
         localized(QStringLiteral("Show Welcome Guide"), "About page: action row title"),
         localized(QStringLiteral("Replay"), "About page: action row button"),
         [this] {
             if (deps_.showOnboarding) deps_.showOnboarding();
         }},
        {"checkForUpdates", "arrow.triangle.2.circlepath"_sym, SystemColor::blue,
         localized(QStringLiteral("Check for Updates"), "About page: action row title"),
         localized(QStringLiteral("Check Now"), "About page: action row button"),
         [this] {
             if (deps_.checkForUpdates) deps_.checkForUpdates();
         }},
        {"acknowledgements", "text.book.closed.fill"_sym, SystemColor::gray,
         localized(QStringLiteral("Acknowledgements"), "About page: action row title"),
         localized(QStringLiteral("View"), "About page: action row button"), [this] { showAcknowledgements(); }},
    };
    bool first = true;
    for (const RowSetup& setup : setups) {
        // Dividers go between rows only: the first row gets none above it, so five rows have four.
        if (!first) rows->addWidget(settingsRowDivider(card));
        first = false;
        auto* button = new PushButton(setup.button, PushButton::Style::bordered, ControlSize::small);
        button->setObjectName(QStringLiteral("aboutAction.") + QLatin1String(setup.name));
        // The connection keeps its own copy of the action, so it does not matter that setups ends
        // with this function.
        connect(button, &QAbstractButton::clicked, this, setup.action);
        auto* row = new AboutActionRow(setup.icon, setup.color, setup.title, button, card);
        row->setObjectName(QStringLiteral("aboutRow.") + QLatin1String(setup.name));
        rows->addWidget(row);
    }
    margins->addWidget(card);
    return holder;
}

// Works from a table like buildActionCard(), but hands each action to the button's constructor
// instead of connecting a signal here.
QWidget* AboutSettingsView::buildLinkRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 0, 16, 0);
    line->setSpacing(12);
    struct LinkSetup {
        const char* name;
        QString title;
        std::function<void()> action;
    };
    const LinkSetup setups[] = {
        {"exportLogs", localized(QStringLiteral("Export Logs..."), "About page: link button"),
         [this] { exportLogs(); }},
        {"energyData", localized(QStringLiteral("Energy Data..."), "About page: link button"),
         [this] {
             if (deps_.showEnergyData) deps_.showEnergyData();
         }},
        {"website", localized(QStringLiteral("Visit Website"), "About page: link button"), [this] { openWebsite(); }},
        {"contact", localized(QStringLiteral("Contact Us"), "About page: link button"), [this] { contactUs(); }},
    };
    for (const LinkSetup& setup : setups) {
        auto* button = new AboutLinkButton(setup.title, setup.action, row);
        button->setObjectName(QStringLiteral("aboutLink.") + QLatin1String(setup.name));
        line->addWidget(button);
    }
    return row;
}

// Writes the sentence with its colours fixed in the HTML. Such colours don't follow the palette,
// so the whole text is set again on a palette change and on each show, as well as by build().
void AboutSettingsView::showAboutText()
{
    // Palette changes can arrive before the first build has made the label.
    if (!aboutText_) return;
    // One localized sentence pair; the author's name is a link in it, in the link colour of the scheme drawn in.
    const QString sentence =
        formatLocalized(localized(QStringLiteral("Ambrel is an independent app made by %@. Feel free to get in touch "
                                                 "with questions, issues, or praise you might have."),
                                  "About page: who makes the app; %@ is the author's name, shown as a link"),
                        {QStringLiteral("\x01")});
    const ColorScheme scheme = colorSchemeOf(this);
    // arg() is applied to the opening literal before the pieces are joined, so a percent sign in
    // the address or the name is not taken for a placeholder.
    const QString link = QStringLiteral("<a style=\"color:%1; text-decoration:none\" href=\"")
                             .arg(systemColor(SystemColor::link, scheme).name()) +
                         htmlEscaped(authorProfileAddress()) + QStringLiteral("\">") + htmlEscaped(authorName()) +
                         QStringLiteral("</a>");
    // The order matters. The sentence is escaped while it still holds the marker \x01, which
    // escaping leaves alone, and only then is the marker replaced by the link. Escaping afterwards
    // would show the <a> tag as text. A name such as "A & B" is escaped by itself and reaches the
    // link as "A &amp; B".
    aboutText_->setText(
        QStringLiteral("<span style=\"color:%1\">").arg(systemColor(SystemColor::label, scheme).name()) +
        htmlEscaped(sentence).replace(QStringLiteral("\x01"), link) + QStringLiteral("</span>"));
}

void AboutSettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) showAboutText();
}

// The scheme may have changed since the text was last written, so the colours are chosen afresh
// each time the page appears.
void AboutSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showAboutText();
}

void AboutSettingsView::handleIconTap()
{
    // Read from the defaults at each tap and not cached, because the flag is shared with the rest
    // of the application. It is what separates the two outcomes: tools that are visible are hidden
    // without a code, hidden ones lead to the prompt.
    const bool visible = developersettings::kDeveloperModeVisible.readFrom(deps_.defaults);
    switch (tapIcon(taps_, deps_.scheduler.now(), visible)) {
    case IconTapResult::none:
        return;
    case IconTapResult::hideDeveloperMode:
        setDeveloperModeVisible(false);
        deps_.sounds.play(QString::fromLatin1(platform::SystemSounds::kTink));
        return;
    case IconTapResult::promptForDeveloperCode:
        promptDeveloperAccess();
        return;
    }
}

// Ends in one of three ways: cancelled with no sound, accepted, or refused. A refusal leaves the
// flag as it was and does not ask again.
void AboutSettingsView::promptDeveloperAccess()
{
    ModalAlert alert{localized(QStringLiteral("Developer Access"), "NSAlert title: developer password prompt"),
                     localized(QStringLiteral("Enter the developer password to enable debug tools."),
                               "NSAlert message: developer password prompt"),
                     {localized(QStringLiteral("Unlock"), "NSAlert button: unlock developer access"),
                      localized(QStringLiteral("Cancel"), "NSAlert button: cancel")},
                     ModalAlert::Style::informational,
                     localized(QStringLiteral("Password"), "NSAlert: secure text field placeholder")};
    const ModalAlertAnswer answer = runAlert(alert);
    // Buttons are numbered in the order of the list above, so 0 is Unlock and 1 is Cancel.
    // Reordering the list means changing this test.
    if (answer.button != 0) return;
    if (unlocksDeveloperMode(answer.fieldText, developerAccessCode())) {
        setDeveloperModeVisible(true);
        deps_.sounds.play(QString::fromLatin1(platform::SystemSounds::kGlass));
    } else {
        deps_.sounds.play(QString::fromLatin1(platform::SystemSounds::kBasso));
    }
}

void AboutSettingsView::setDeveloperModeVisible(bool visible)
{
    // The readers of the key (the dropdown, the pages) follow it with their own motion.
    developersettings::kDeveloperModeVisible.writeTo(deps_.defaults, visible);
}

// Starts the export and does not wait for it: the report arrives in askWhere, the chosen path in
// the panel's callback, and the write happens in saveReport(). Name and report are therefore held
// by the lambdas, not by the view, and two exports do not mix up their data.
void AboutSettingsView::exportLogs()
{
    // The name is the click's time; the report is the one of the click, too.
    const QString name = diagnosticsFileName(deps_.scheduler.now(), deps_.timeZone);
    const auto askWhere = [this, name](QString report) {
        deps_.savePanel.run(platform::SavePanelRequest{name, {}}, this,
                            [this, report = std::move(report)](std::optional<QString> path) {
                                if (path && !path->isEmpty()) saveReport(report, *path);
                            });
    };
    if (deps_.diagnosticsReport)
        deps_.diagnosticsReport(this, askWhere);
    else
        askWhere(QString());
}

// The first function does the writing and captures only the path and the encoded bytes, so it
// touches neither the view nor its widgets. The second gets the result and may use both.
void AboutSettingsView::saveReport(const QString& report, const QString& path)
{
    deps_.work.run(
        this,
        [path, bytes = report.toUtf8()] {
            // Mode 0600 lets only the file's owner read and write the report.
            const auto written = platform::AtomicFile::write(path, bytes, {0600, std::nullopt});
            return written ? QString() : written.error().describe();
        },
        [this](QString failure) {
            // An empty string is how the writing step reports success, which passes without a
            // message.
            if (failure.isEmpty()) return;
            deps_.log.log(QStringLiteral("Failed to save log file: ") + failure, false);
            // The user asked for the file, so they hear why there is none.
            runAlert(ModalAlert{localized(QStringLiteral("Couldn't Save the Logs"), "About page: export failure alert"),
                                failure,
                                {localized(QStringLiteral("OK"), "About page: export failure alert button")},
                                ModalAlert::Style::warning});
        });
}

// Asks for the newest version at the click. Nothing happens if there is no source for it, if the
// source has no version, or if the version is an empty string.
void AboutSettingsView::showWhatsNew()
{
    if (!deps_.latestReleaseNotesVersion) return;
    const std::optional<QString> version = deps_.latestReleaseNotesVersion();
    if (!version || version->isEmpty()) return;
    if (deps_.showWhatsNew) deps_.showWhatsNew(*version);
}

void AboutSettingsView::openWebsite()
{
    if (const auto url = linkUrl(websiteAddress()); url && deps_.openURL) deps_.openURL(*url);
}

void AboutSettingsView::contactUs()
{
    // The language is read at the click, so a change counts at once even if the page has not been
    // rebuilt yet.
    const QString code = deps_.localization ? deps_.localization->effectiveCode() : QStringLiteral("en");
    if (contactNeedsLanguageNotice(code)) {
        // englishOnlySupportNote is the notice in English with Continue first; only Continue composes the mail.
        if (runAlert(englishOnlySupportNote()).button != 0) return;
    }
    if (deps_.composeSupportMail) deps_.composeSupportMail();
}

void AboutSettingsView::showAcknowledgements()
{
    // One sheet at a time: a second request brings the open one forward. The QPointer turns null
    // when the sheet is deleted, so the next request makes a new one.
    if (acknowledgementsSheet_) {
        acknowledgementsSheet_->raise();
        acknowledgementsSheet_->activateWindow();
        return;
    }
    // A sheet of the settings window: modal to it, closed by the view's own buttons.
    auto* sheet = new QDialog(window(), Qt::Sheet | Qt::Dialog);
    sheet->setObjectName(QStringLiteral("acknowledgementsSheet"));
    // Makes close() delete the sheet as well, which in turn clears acknowledgementsSheet_.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // The lambda can hold the bare sheet pointer because the view that stores it is a child of
    // that sheet and goes with it. The library list is copied into the view.
    layout->addWidget(new AcknowledgementsView(
        AcknowledgementsView::Actions{[sheet] { sheet->close(); }, deps_.openURL}, defaultAckLibraries(), sheet));
    sheet->setFixedSize(AcknowledgementsView::kWidth, AcknowledgementsView::kHeight);
    acknowledgementsSheet_ = sheet;
    // show() returns at once, unlike exec(), so the page's code is not held up while the sheet is
    // open.
    sheet->show();
}

AcknowledgementsView* AboutSettingsView::acknowledgements() const
{
    return acknowledgementsSheet_ ? acknowledgementsSheet_->findChild<AcknowledgementsView*>() : nullptr;
}

// The page's alerts all pass through here, so setting deps_.runAlert replaces the panel for the
// code prompt, the export failure and the language notice alike. Callers compare the answer's
// button with 0, the first in the alert's list.
ModalAlertAnswer AboutSettingsView::runAlert(const ModalAlert& alert) const
{
    return deps_.runAlert ? deps_.runAlert(alert) : runModalAlertPanel(alert);
}

} // namespace settings
