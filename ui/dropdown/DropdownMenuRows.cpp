/*
 * Builds the dropdown's column of menu rows and builds it again when something that decides the
 * rows or their wording changes. menuRowOrder() turns the battery state and the language to ask
 * about into a list of kinds; rebuild() empties the layout and fills it from that list, with
 * makeRow() creating the widgets. The Low Power Mode row is the exception: it is made once and put
 * back into each new column. Clicks on the buttons made here go out through the environment's
 * actions or, for translation feedback, its manager.
 */
#include "ui/dropdown/DropdownMenuRows.h"

#include "battery/BatteryService.h"
#include "foundation/LocalizationManager.h"
#include "foundation/Localized.h"
#include "ui/dropdown/DropdownEnvironment.h"
#include "ui/dropdown/LowPowerModeToggleRow.h"
#include "ui/dropdown/MacOSMenuButton.h"
#include "ui/kit/SystemColor.h"
#include "ui/kit/SystemFont.h"
#include "ui/whatsnew/TranslationFeedbackManager.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace kit;
using namespace whatsnew;
using namespace foundation;
using namespace battery;

namespace dropdown {

namespace {

// The text-presentation star that marks the build.
const QString kBuildSuffix = QString::fromUtf8("\u2734\uFE0E");

// The platform's thin separator line, inset on the leading edge so it starts under the rows' titles.
class MenuRowDivider final : public QWidget {
public:
    explicit MenuRowDivider(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("divider"));
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The max() keeps the line's width from going negative while the widget is narrower than
        // the inset, as it can be before it is laid out.
        painter.fillRect(
            QRect(DropdownMenuRows::kDividerInset, 0, std::max(0, width() - DropdownMenuRows::kDividerInset), height()),
            systemColor(SystemColor::separator, colorSchemeOf(this)));
    }
    void changeEvent(QEvent* event) override
    {
        // The colour is looked up at each paint and not stored, so a repaint is enough to follow a
        // new appearance.
        if (event->type() == QEvent::PaletteChange) update();
        QWidget::changeEvent(event);
    }
};

// The version at the footer's trailing end, coloured for the window's appearance.
class VersionLabel final : public QLabel {
public:
    VersionLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        setObjectName(QStringLiteral("versionLabel"));
        setFont(systemFont(9, FontWeight::medium, FontDesign::monospaced));
        setContentsMargins(0, 10, 12, 10);
        applyColor();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // Setting our own palette sends a palette change too; only the window's counts.
        if (event->type() == QEvent::PaletteChange && !applying_) applyColor();
        QLabel::changeEvent(event);
    }

private:
    void applyColor()
    {
        // setPalette() delivers its palette change before it returns, so the flag has to be up
        // around the call; without it changeEvent() would call back in here. Unlike the divider,
        // this label stores its colour in the palette and must set it again when the appearance
        // changes.
        applying_ = true;
        QPalette p = palette();
        p.setColor(QPalette::WindowText, menuFooterVersionColor(colorSchemeOf(this)));
        setPalette(p);
        applying_ = false;
    }
    bool applying_ = false;
};

// Runs an action of the environment when the shell gave one.
template <typename F, typename... Args> void run(const F& action, Args&&... args)
{
    if (action) action(std::forward<Args>(args)...);
}

} // namespace

bool showsBatterySettingsRow(bool simulateNoBattery, bool detectedHasBattery)
{
    // The simulation can only take the row away: with it off, a Mac without a detected battery
    // still gets none.
    return !simulateNoBattery && detectedHasBattery;
}

std::vector<MenuRowKind> menuRowOrder(bool showsBatterySettings, std::optional<AppLanguage> languageToAsk)
{
    using K = MenuRowKind;
    // Each optional row is inserted together with one divider, so two dividers never meet and none
    // is missing between rows. With neither optional row the list has 9 entries, with one 11, with
    // both 13; it starts with the settings row and ends with the footer.
    std::vector<K> rows{K::settings};
    if (showsBatterySettings) rows.insert(rows.end(), {K::divider, K::batterySettings});
    rows.insert(rows.end(), {K::divider, K::lowPowerMode, K::divider, K::checkForUpdates, K::divider});
    if (languageToAsk) rows.insert(rows.end(), {K::translationFeedback, K::divider});
    rows.insert(rows.end(), {K::sendFeedback, K::divider, K::footer});
    return rows;
}

QString menuFooterVersionText(const std::optional<QString>& shortVersion)
{
    // The version is filled in first and the mark second, so "2.3" reads as v2.3 followed by the
    // star; without a version it starts with v1.0.
    return formatLocalized(localized(QStringLiteral("v%@%@"), "Dropdown footer: the app version, then the build mark"),
                           {shortVersion.value_or(QStringLiteral("1.0")), kBuildSuffix});
}

QColor menuFooterVersionColor(ColorScheme scheme)
{
    return scheme == ColorScheme::light ? withOpacity(systemColor(SystemColor::label, scheme), 0.55)
                                        : withOpacity(systemColor(SystemColor::secondaryLabel, scheme), 0.6);
}

DropdownMenuRows::DropdownMenuRows(DropdownEnvironment& env, QWidget* parent) : QWidget(parent), env_(env)
{
    setObjectName(QStringLiteral("menuRows"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Must exist before the first rebuild(), which places this widget in the layout and tells it
    // apart from the rows to delete.
    lowPowerRow_ = new LowPowerModeToggleRow(env_, this);

    // The two battery signals decide the battery row, the feedback signal the translation row, and
    // the language signal the titles. Each one triggers a full rebuild, so no handler needs to
    // know what the others changed.
    connect(&env_.battery, &BatteryService::simulateNoBatteryChanged, this, &DropdownMenuRows::rebuild);
    connect(&env_.battery, &BatteryService::detectedHasBatteryChanged, this, &DropdownMenuRows::rebuild);
    connect(&env_.translationFeedback, &TranslationFeedbackManager::changed, this, &DropdownMenuRows::rebuild);
    connect(&env_.localization, &LocalizationManager::languageChanged, this, &DropdownMenuRows::rebuild);
    // The signals report later changes only, so the first column is filled here.
    rebuild();
}

void DropdownMenuRows::rebuild()
{
    // Read once and used for both the order and the subtitle, so the translation row cannot appear
    // for one language and name another.
    const std::optional<AppLanguage> languageToAsk = env_.translationFeedback.languageToAsk();
    std::vector<MenuRowKind> kinds = menuRowOrder(
        showsBatterySettingsRow(env_.battery.simulateNoBattery(), env_.battery.detectedHasBattery()), languageToAsk);

    // Every row but the Low Power Mode one is rebuilt (its titles follow the language); that one keeps its state.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* row = item->widget(); row && row != lowPowerRow_) {
            // Deletion waits for the event loop, and until then the old row is still a child of
            // this widget; hidden, it does not show among the new rows.
            row->hide();
            // Later: the rebuild may run inside one of these rows' own signals.
            row->deleteLater();
        }
        // takeAt() hands the layout item over to the caller. Deleting the item leaves its widget
        // alone, which is why the Low Power Mode row survives and the other rows need their own
        // deleteLater().
        delete item;
    }
    for (MenuRowKind kind : kinds)
        layout_->addWidget(kind == MenuRowKind::lowPowerMode ? lowPowerRow_ : makeRow(kind, languageToAsk));
    // Moved only after the loop, which still reads the local list.
    kinds_ = std::move(kinds);
}

QWidget* DropdownMenuRows::makeRow(MenuRowKind kind, const std::optional<AppLanguage>& languageToAsk)
{
    // The actions reach the environment only: closing the key window may take this column with it.
    DropdownEnvironment* env = &env_;
    const DynamicColor primary = dynamicColor(SystemColor::label);
    MacOSMenuButton* row = nullptr;
    switch (kind) {
    case MenuRowKind::settings:
        row =
            new MacOSMenuButton("gearshape.fill"_sym,
                                localized(QStringLiteral("Settings..."), "Dropdown row that opens the settings window"),
                                std::nullopt, primary, true, [env] {
                                    // The key window is closed first, as in the other rows that
                                    // close it: the action after it may bring up a window that
                                    // becomes key, and a later close would hit that one.
                                    run(env->actions.closeKeyWindow);
                                    run(env->actions.openSettingsWindow);
                                });
        row->setObjectName(QStringLiteral("settingsRow"));
        break;
    case MenuRowKind::batterySettings:
        row = new MacOSMenuButton("battery.100"_sym,
                                  localized(QStringLiteral("Battery Settings..."),
                                            "Dropdown row that opens the Battery pane of System Settings"),
                                  std::nullopt, primary, true, [env] {
                                      run(env->actions.closeKeyWindow);
                                      run(env->actions.openURL, QUrl(QString::fromLatin1(kBatterySettingsURL)));
                                  });
        row->setObjectName(QStringLiteral("batterySettingsRow"));
        break;
    case MenuRowKind::checkForUpdates:
        row = new MacOSMenuButton(
            "arrow.triangle.2.circlepath"_sym,
            localized(QStringLiteral("Check for Updates..."), "Dropdown row that checks for a new version of the app"),
            std::nullopt, primary, false, [env] { run(env->actions.checkForUpdates); });
        row->setObjectName(QStringLiteral("checkForUpdatesRow"));
        break;
    case MenuRowKind::translationFeedback: {
        // menuRowOrder() lists this row only when there is a language to ask about, so the empty
        // name is just a fallback. A native name of "Deutsch" gives "Help us improve the Deutsch
        // version" in the untranslated text.
        const QString subtitle = formatLocalized(
            localized(QStringLiteral("Help us improve the %@ version"),
                      "Dropdown translation nudge subtitle; %@ is the language's native name (a translation may drop "
                      "the placeholder and name the language directly)"),
            {languageToAsk ? languageToAsk->nativeName() : QString()});
        row = new MacOSMenuButton(
            "globe"_sym,
            localized(QStringLiteral("Translation feedback?"), "Dropdown row inviting feedback on the translation"),
            subtitle, dynamicColor(SystemColor::blue), true, [env] {
                run(env->actions.closeKeyWindow);
                env->translationFeedback.showFeedbackWindow();
            });
        row->setObjectName(QStringLiteral("translationFeedbackRow"));
        break;
    }
    case MenuRowKind::sendFeedback:
        row = new MacOSMenuButton(
            "captions.bubble"_sym,
            localized(QStringLiteral("Send Us Feedback"), "Dropdown row that composes the feedback mail"), std::nullopt,
            primary, false, [env] {
                run(env->actions.closeKeyWindow);
                run(env->actions.confirmFeedbackMail);
            });
        row->setObjectName(QStringLiteral("sendFeedbackRow"));
        break;
    case MenuRowKind::footer:
        // This case and the two below return directly: their widgets already have a parent, and
        // row is still null here, so they must not reach the setParent() call after the switch.
        return makeFooter();
    case MenuRowKind::divider:
        return new MenuRowDivider(this);
    case MenuRowKind::lowPowerMode:
        // rebuild() places this row without calling makeRow(); returning the kept widget here
        // means no second toggle is ever created.
        return lowPowerRow_;
    }
    // The buttons above are created without a parent; from here on this column owns them.
    row->setParent(this);
    return row;
}

QWidget* DropdownMenuRows::makeFooter()
{
    DropdownEnvironment* env = &env_;
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("footer"));
    auto* quit = new MacOSMenuButton(
        "power"_sym,
        localized(QStringLiteral("Quit Ambrel"), "Dropdown footer row that quits the app; keep the name Ambrel"),
        std::nullopt, dynamicColor(SystemColor::red), false,
        [env] { run(env->actions.terminate, QString::fromLatin1(kQuitReason)); }, footer);
    quit->setObjectName(QStringLiteral("quitRow"));
    // The row and the space beside it share what the version leaves, but the title is never cut for the space.
    quit->setMinimumWidth(quit->sizeHint().width());
    // Asked at each rebuild. An unset function and a bundle without a version both end as none,
    // which menuFooterVersionText() shows as 1.0.
    const std::optional<QString> version = env_.actions.shortVersion ? env_.actions.shortVersion() : std::nullopt;
    auto* label = new VersionLabel(menuFooterVersionText(version), footer);

    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    // The platform's default spacing between neighbouring controls.
    row->setSpacing(8);
    // The button and the stretch after it have equal factors and the label has none, so the label
    // keeps its own width at the trailing end while the other two absorb changes in the footer's
    // width.
    row->addWidget(quit, 1, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(label, 0, Qt::AlignVCenter);
    return footer;
}

} // namespace dropdown
