/*
 * Keeps one window and puts a fresh deck in it for each report. show() builds the deck and its
 * icon shelf, creates the window if none is held, swaps the old deck out and starts the icon
 * lookup; the other two entries only obtain a report and end in show(). The title-bar button
 * merely hides the window, while dismiss() lets go of it, and window_ being null is what tells
 * show() to make another.
 */
#include "ui/report/AmbrelWrappedWindowManager.h"

#include "energy/EnergyStore.h"
#include "foundation/LocalizationManager.h"
#include "platform/BackgroundWork.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "ui/report/AmbrelWrappedView.h"
#include "ui/report/WrappedReportBuilder.h"
#include "ui/report/WrappedSampleReport.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

using namespace energy;

namespace report {

namespace {
constexpr QSize kContentSize(820, 600);
// Icons are drawn at up to 84 points; twice that covers a 2× screen.
constexpr int kIconPixels = 168;
} // namespace

AmbrelWrappedWindowManager::AmbrelWrappedWindowManager(Services services, QObject* parent)
    : QObject(parent), services_(services)
{
}

AmbrelWrappedWindowManager::~AmbrelWrappedWindowManager()
{
    // The window has no parent, so it is deleted here; its decks go with it as children. Doing
    // this in the body means styles_, which the deck reads through a pointer, still exists.
    // Deleting null does nothing.
    delete window_.data();
}

QLocale AmbrelWrappedWindowManager::deckLocale() const
{
    return services_.localization ? QLocale(services_.localization->effectiveCode()) : QLocale();
}

void AmbrelWrappedWindowManager::show(const WrappedReport& report)
{
    // Made before the deck because the context needs its address, then parented to the deck so
    // that both share one lifetime.
    auto* shelf = new WrappedIconShelf;
    QPointer<AmbrelWrappedWindowManager> self(this);
    auto* deck = new AmbrelWrappedView(report,
                                       [self] {
                                           if (self) self->dismiss();
                                       },
                                       {&styles_, services_.defaults, shelf, deckLocale()});
    shelf->setParent(deck);

    if (!window_) {
        auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                Qt::WindowCloseButtonHint);
        window->setObjectName(QStringLiteral("ambrelWrappedWindow"));
        window->setWindowTitle(QStringLiteral("Ambrel Wrapped"));
        // Closing then only hides the window, so window_ stays set and the next show() reuses it
        // where it stands.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        window->setFixedSize(kContentSize);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), kContentSize);
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        window_ = window;
    }
    if (deck_) {
        // Hidden at once, the old deck takes no room in the layout; deferring its deletion lets a
        // handler still running in it finish.
        deck_->hide();
        deck_->deleteLater();
    }
    window_->layout()->addWidget(deck);
    deck_ = deck;
    window_->show();
    window_->raise();
    window_->activateWindow();
    deck->setFocus(Qt::OtherFocusReason);

    if (services_.workspace && services_.background && !report.topApps.empty()) {
        platform::Workspace* workspace = services_.workspace;
        // The task captures its own copy of the apps, since report is a reference that may be gone
        // when it runs.
        services_.background->run(
            shelf, [workspace, apps = report.topApps] { return lookUpWrappedAppIcons(*workspace, apps, kIconPixels); },
            [shelf](WrappedAppIcons icons) { shelf->set(std::move(icons)); });
    }
    Q_EMIT shown();
}

void AmbrelWrappedWindowManager::showSample()
{
    show(wrappedSampleReport());
}

void AmbrelWrappedWindowManager::showCurrentYear(const WrappedReport::BatteryReadings& readings)
{
    // The year is the scheduler's: with no clock there is no current year to show.
    if (!services_.scheduler) return;
    if (!services_.store || !services_.log) {
        const QDateTime now = services_.scheduler->now().toLocalTime();
        const DayKeyFormatter keys;
        show(composeWrappedReport(now.date().year(), readings, {}, wrappedYearWindow(now.date().year(), now, keys),
                                  keys));
        return;
    }
    // The year is taken in the time zone of the store's day keys. At 23:30 UTC on 31 December, a
    // store two hours ahead is already in the next year.
    const int year = services_.scheduler->now().toTimeZone(services_.store->dayKeys().timeZone()).date().year();
    buildWrappedReport(*services_.store, *services_.scheduler, *services_.log, this, year, readings,
                       [this](WrappedReport report) { show(report); });
}

void AmbrelWrappedWindowManager::dismiss()
{
    if (!window_) return;
    // Both members are cleared before close(), so a nested dismiss() returns early and a nested
    // show() makes a new window.
    QWidget* window = window_;
    window_ = nullptr;
    deck_ = nullptr;
    window->close();
    // The deck asking for this is still on the stack.
    window->deleteLater();
}

} // namespace report
