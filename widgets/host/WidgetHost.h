#pragma once

#include "platform/DarwinNotifyCenter.h"
#include "platform/Scheduler.h"
#include "widgets/extension/WidgetExtension.h"
#include "widgets/host/WidgetHostState.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QThreadPool>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

// The stand-in for the system's widget host: keeps the placed widgets and their values, asks the extension's bundle
// for timelines on a thread pool (requests of several widgets overlap on purpose, as the system's do), shows each
// widget's latest entry whose date has come, asks again as the reload policy says and whenever the application asks
// for a reload, renders every widget to <state>/renders/<id>.png and .json, and hands clicks to the refresh intent
// or to the application. Its clock is the system's plus an offset that `advance` moves; the extension's only time.
//
// At rest it writes nothing: a widget's picture is painted and written only when its laid-out tree (with its
// background and the host's environment) differs from the one last written, and a state file only when its bytes
// change. Stored widgets this bundle refuses at load stay in placed.json as they were.
//
// Main thread; the pool's results and the notice's callback hop back to it through the scheduler.
namespace widgethost {

// The host's clock: any thread.
class HostClock {
public:
    explicit HostClock(const platform::Scheduler& scheduler) : scheduler_(scheduler) {}
    qint64 nowMilliseconds() const { return scheduler_.now().toMSecsSinceEpoch() + offset_.load(); }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMilliseconds(), Qt::UTC); }
    void advance(qint64 milliseconds) { offset_ += milliseconds; }

private:
    const platform::Scheduler& scheduler_;
    std::atomic<qint64> offset_{0};
};

// The stored values with every unset entity parameter at its query's default result, as when the user adds a
// widget. May read (the queries'), so off the main thread in a serving host.
QJsonObject withDefaultEntities(const widgetmodel::IntentSchema& schema, QJsonObject stored, const QLocale& locale);

class WidgetHost final : public QObject {
    Q_OBJECT
public:
    using LogSink = std::function<void(const QString&)>;
    using Reply = std::function<void(QJsonObject reply)>;

    struct Options {
        QString stateFolder;
        // The program a tap link is handed to (`ambrel <url>`); empty: the link is only reported.
        QString opener;
        // The program that sets the simulated Mac's switches (fail-configurations); empty: unsupported.
        QString simulatorControl;
        // A request not answered within this keeps the last entry and is logged.
        platform::Duration requestTimeout = std::chrono::seconds(10);
        platform::Duration repaintInterval = std::chrono::seconds(60);
    };

    WidgetHost(const widgetext::WidgetBundle& bundle, platform::Scheduler& scheduler, HostClock& clock,
               platform::DarwinNotifyCenter& notices, Options options, LogSink log);
    ~WidgetHost() override;

    // Reads the state files, asks for every widget's timeline and observes the application's reloads.
    void start();
    // Runs one control command; the reply may come later (after a request on the pool).
    void handle(const ControlCommand& command, Reply reply);

    // Runs task on the main thread once the host clock reaches `milliseconds` from now. Any thread.
    void runAfterHostTime(qint64 milliseconds, std::function<void()> task);

    // The widgets in placing order with their current drawing (the desktop window).
    struct Shown {
        PlacedWidget placed;
        widgetext::WidgetEntryDrawing drawing;
    };
    std::vector<Shown> shownWidgets() const;
    const HostEnvironment& environment() const { return env_; }
    // A click at widget points on widget `id`, as the click command.
    QJsonObject click(const QString& id, QPointF point);

    // What the Edit Widget panel shows for widget `id`: its declaration, its values resolved as a request resolves
    // them, the parameters the intent's summary lists for them, and each entity parameter's suggested entities.
    // Read on the pool (the queries read); `done` runs on the main thread, with nothing for an unknown widget.
    struct EditorState {
        QString id;
        const widgetext::WidgetDeclaration* declaration = nullptr;
        widgetmodel::IntentValues values;
        QStringList visible;
        std::map<QString, std::vector<widgetmodel::AppEntity>> suggestions;
    };
    void readEditorState(const QString& id, std::function<void(std::optional<EditorState>)> done);

Q_SIGNALS:
    void widgetsChanged();
    // Widget `id`'s picture changed; comes just before the widgetsChanged of the same redraw. A widgetsChanged
    // without it is a change of more than pictures (a widget removed, the environment).
    void widgetRedrawn(const QString& id);

private:
    struct Widget {
        PlacedWidget placed;
        std::vector<widgetext::EntryHandle> entries;
        widgetext::TimelineReloadPolicy policy;
        bool hasTimeline = false;
        widgetext::EntryHandle placeholder;
        std::uint64_t generation = 0;
        std::uint64_t answered = 0;
        platform::TimerHandle timeout;
        qint64 shownEntryMs = -1;
        // The fingerprint of the picture last written to renders/ (empty: none yet, or the write failed).
        QJsonObject written;
        // What that picture was drawn from: the timeline's generation and entry, the environment and the background's
        // dump. The content is a function of the entry and the environment, so when these match the content's
        // layout is skipped; the background is drawn each time, since its style is read at every drawing.
        std::uint64_t writtenGeneration = 0;
        qint64 writtenEntryMs = -1;
        bool writtenPlaceholder = false;
        HostEnvironment writtenEnvironment;
        QJsonObject writtenBackground;
    };

    Widget* find(const QString& id);
    const widgetext::WidgetDeclaration* declaration(const QString& kind) const;
    const widgetext::EntryHandle* currentEntry(const Widget& widget) const;
    void loadState();
    void savePlaced();
    void saveEnvironment();
    // Writes <state>/name unless `bytes` is what was last written there; `written` follows a successful write.
    bool writeIfChanged(const QString& name, const QByteArray& bytes, QByteArray& written);
    void requestTimeline(Widget& widget);
    void applyTimeline(const QString& id, std::uint64_t generation, widgetext::TimelineHandle timeline);
    void reloadAll(const QString& reason);
    void tick();
    void plan();
    // Writes the widget's picture when it differs from the last one written, or always when `force`.
    void render(Widget& widget, bool force = false);
    void renderAll(bool force = false);
    void renderGallery(Reply reply);
    void place(const ControlCommand& command, Reply reply);
    QJsonObject list() const;
    void moveAside(const QString& path, const QString& problem);
    void log(const QString& line) const;

    const widgetext::WidgetBundle& bundle_;
    platform::Scheduler& scheduler_;
    HostClock& clock_;
    platform::DarwinNotifyCenter& notices_;
    Options options_;
    LogSink log_;
    HostEnvironment env_;
    std::vector<std::unique_ptr<Widget>> widgets_;
    // Stored widgets this bundle refused at load (a kind or size only the other bundle offers): written back with
    // the placed ones, so a start on the other system finds them again.
    std::vector<PlacedWidget> refused_;
    // The state files' bytes as last written (or found at load).
    QByteArray writtenPlaced_, writtenConfigurations_, writtenEnvironment_;
    int nextId_ = 1;
    std::multimap<qint64, std::function<void()>> hostTimers_;
    platform::TimerHandle planned_;
    platform::TimerHandle repaint_;
    std::optional<platform::DarwinNotifyCenter::Token> reloadObserver_;
    // Guards the callbacks that come back from the pool and the notice thread after the host has gone.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    // Last, so it is destroyed first: it waits for the requests still running.
    QThreadPool pool_;
};

} // namespace widgethost
