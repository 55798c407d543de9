/*
 * Keeps the placed widgets, their timelines and their pictures on disk in step with commands, the
 * host clock and the reload notice. Plug-in work that may take long runs on the pool with copies
 * of what it needs; its result is posted to the scheduler, where widgets_ and env_ are changed. An
 * answered timeline is drawn and leads to plan, which sets one timer for the next moment something
 * falls due; tick deals with that moment and plans again. Posted closures test the shared alive
 * flag before they touch the host. start loads the stored state, so it comes before any command.
 */
#include "widgets/host/WidgetHost.h"

#include "platform/AtomicFile.h"
#include "platform/SafeFile.h"
#include "platform/WidgetCenter.h"
#include "widgets/host/WidgetHostRender.h"
#include "widgets/views/WidgetGallery.h"
#include "widgets/views/WidgetResourceTexts.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>

#include <cstdio>

namespace widgethost {

namespace {

QJsonObject failure(const QString& message)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}};
}

QJsonObject success(QJsonObject fields = {})
{
    // Set after the caller's fields, so an `ok` among them is overwritten.
    fields[QStringLiteral("ok")] = true;
    return fields;
}

// Times go out in UTC whatever zone they came in: 14:00 at UTC+2 ends in T12:00:00.000Z.
QString isoMs(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// A picture is drawn again at every start, so a power cut may cost one but never a stored setting: it is replaced by
// a rename (a reader sees the old file or the new one) without the two fsyncs AtomicFile spends on durability.
bool replaceRender(const QString& path, const QByteArray& bytes)
{
    // The temporary file lies beside its target, so the rename stays within one file system, where
    // it is a single step.
    const QString temporary = path + QStringLiteral(".new");
    // A file left by an interrupted run would make the NewOnly open below fail, so it goes first.
    QFile::remove(temporary);
    QFile file(temporary);
    // NewOnly: O_EXCL, so a link left at the temporary name is never written through.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // write may only fill Qt's buffer, so a full disk can first show at flush; a short write
    // counts as a failure too.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // ::rename replaces an existing target, which QFile::rename refuses to do. After any failure
    // the temporary file is removed and the old picture stays.
    if (!written || file.error() != QFileDevice::NoError ||
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

WidgetHost::WidgetHost(const widgetext::WidgetBundle& bundle, platform::Scheduler& scheduler, HostClock& clock,
                       platform::DarwinNotifyCenter& notices, Options options, LogSink log)
    : bundle_(bundle), scheduler_(scheduler), clock_(clock), notices_(notices), options_(std::move(options)),
      log_(std::move(log))
{
    // At most four plug-in calls run at once; further ones wait in the pool's queue.
    pool_.setMaxThreadCount(4);
    // Requests come minutes apart; a thread that ended after Qt's 30 s idle default would be made anew each time.
    pool_.setExpiryTimeout(-1);
}

WidgetHost::~WidgetHost()
{
    *alive_ = false;
    // The flag has fallen by now, so results already posted do nothing when their turn comes. The
    // wait below is needed because running pool tasks still reach bundle_ and scheduler_ through
    // this object, and the members must not go before they end.
    if (reloadObserver_) notices_.removeObserver(*reloadObserver_);
    pool_.waitForDone();
}

void WidgetHost::log(const QString& line) const
{
    if (log_) log_(line);
}

void WidgetHost::start()
{
    // The renders folder must exist before the first render below; mkpath makes the state folder
    // on the way and succeeds if both are there.
    QDir().mkpath(options_.stateFolder + u'/' + QString::fromLatin1(kRendersFolder));
    loadState();
    const auto alive = alive_;
    reloadObserver_ = notices_.addObserver(QString::fromLatin1(platform::kReloadAllTimelinesNotice), [this, alive] {
        // The centre's receive thread: hop to the main thread before touching anything.
        scheduler_.post([this, alive] {
            if (*alive) reloadAll(QStringLiteral("reloadAllTimelines"));
        });
    });
    // Redraws for what changes without a new entry, such as the background. render compares before
    // it writes, so an unchanged widget costs no file write.
    repaint_ = scheduler_.scheduleRepeating(options_.repaintInterval, [this] { renderAll(); });
    for (auto& widget : widgets_) {
        // No timeline has come yet, so this draws the placeholder; the answer to the request
        // replaces it later.
        render(*widget);
        requestTimeline(*widget);
    }
    log(QStringLiteral("serving %1 with %2 placed widgets").arg(bundle_.name()).arg(widgets_.size()));
}

void WidgetHost::moveAside(const QString& path, const QString& problem)
{
    const QString aside = path + QStringLiteral(".corrupt-") + clock_.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Renaming keeps the unreadable file and frees its name, so the next save starts a new one
    // instead of overwriting what the user had.
    QFile::rename(path, aside);
    log(QStringLiteral("⚠️ %1 %2; moved aside to %3").arg(QFileInfo(path).fileName(), problem, aside));
}

void WidgetHost::loadState()
{
    const QString placedPath = options_.stateFolder + u'/' + QString::fromLatin1(kPlacedFile);
    platform::SafeFile::Options limits;
    limits.maxBytes = kMaxStateFileBytes;
    if (auto bytes = platform::SafeFile::readAll(placedPath, limits)) {
        auto parsed = parsePlaced(bytes.value());
        if (!parsed) {
            moveAside(placedPath, parsed.error());
        } else {
            for (const QString& line : parsed.value().dropped)
                log(QStringLiteral("⚠️ placed.json: ") + line);
            for (const PlacedWidget& placed : parsed.value().widgets) {
                // A refused widget keeps its id, so a new one never takes it.
                bool numeric = false;
                // The id is a letter and a number: `w7` lifts nextId_ to 8, and a later `w3`
                // leaves it there, since max takes the larger. An id that is no number leaves
                // nextId_ as it was. This comes before both refusals, so refused widgets count
                // too.
                const int n = placed.id.mid(1).toInt(&numeric);
                if (numeric) nextId_ = std::max(nextId_, n + 1);
                const widgetext::WidgetDeclaration* decl = declaration(placed.kind);
                if (!decl) {
                    log(QStringLiteral("⚠️ placed.json: %1 is no widget of this bundle; not shown")
                            .arg(placed.kind));
                    // Kept out of widgets_, so it is neither drawn nor asked for a timeline, but
                    // savePlaced writes it back. A later start with a bundle that has this kind
                    // can show it again.
                    refused_.push_back(placed);
                    continue;
                }
                // As `place` refuses it. supportedFamilies() hands out a new vector each call: search one.
                const std::vector<widgetmodel::WidgetFamily> families = decl->supportedFamilies();
                if (std::find(families.begin(), families.end(), placed.family) == families.end()) {
                    log(QStringLiteral("⚠️ placed.json: %1 does not come in %2; not shown")
                            .arg(placed.kind, rawValue(placed.family)));
                    refused_.push_back(placed);
                    continue;
                }
                auto widget = std::make_unique<Widget>();
                widget->placed = placed;
                widget->placeholder = decl->placeholder({});
                widgets_.push_back(std::move(widget));
            }
            // What the file holds, as savePlaced would write it: loading alone rewrites nothing.
            std::vector<PlacedWidget> stored;
            for (const auto& w : widgets_)
                stored.push_back(w->placed);
            // Shown widgets first, then refused ones, the same order as in savePlaced. With
            // another order the bytes would differ and the save at the end of loading would write
            // the file for nothing.
            stored.insert(stored.end(), refused_.begin(), refused_.end());
            writtenPlaced_ = serializePlaced(stored);
        }
    } else if (bytes.error().code != platform::SafeFileError::Code::notFound) {
        // A missing file is normal at a first start and passes without a word; any other read
        // error sets the file aside.
        moveAside(placedPath, bytes.error().problem);
    }

    const QString envPath = options_.stateFolder + u'/' + QString::fromLatin1(kEnvFile);
    if (auto bytes = platform::SafeFile::readAll(envPath, limits)) {
        QStringList dropped;
        auto parsed = parseEnvironment(bytes.value(), &dropped);
        if (!parsed) {
            moveAside(envPath, parsed.error());
        } else {
            env_ = parsed.value();
            // Taken from the parsed settings and not from the file's bytes, so an `env` command
            // that changes nothing writes nothing.
            writtenEnvironment_ = serializeEnvironment(env_);
            if (!dropped.isEmpty())
                log(QStringLiteral("⚠️ env.json: dropped %1").arg(dropped.join(QStringLiteral(", "))));
        }
    } else if (bytes.error().code != platform::SafeFileError::Code::notFound) {
        moveAside(envPath, bytes.error().problem);
    }
    // The mirror is brought up to date only when it differs from what the widgets are.
    if (auto bytes = platform::SafeFile::readAll(options_.stateFolder + QStringLiteral("/configurations.json"), limits))
        writtenConfigurations_ = bytes.value();
    // Both files are compared with what was noted above. If placed.json was missing or moved
    // aside, writtenPlaced_ has not been set from it, and if the mirror could not be read, its
    // noted bytes stay as they were, so both are then written afresh.
    savePlaced();
}

bool WidgetHost::writeIfChanged(const QString& name, const QByteArray& bytes, QByteArray& written)
{
    // Equal bytes count as success without touching the disk. `written` moves on only after a good
    // write, so after a failure the next save with the same content tries again.
    if (bytes == written) return true;
    if (!platform::AtomicFile::write(options_.stateFolder + u'/' + name, bytes)) {
        log(QStringLiteral("⚠️ %1 could not be written").arg(name));
        return false;
    }
    written = bytes;
    return true;
}

void WidgetHost::savePlaced()
{
    std::vector<PlacedWidget> placed;
    std::vector<platform::WidgetConfigurationInfo> configurations;
    for (const auto& w : widgets_) {
        placed.push_back(w->placed);
        configurations.push_back({w->placed.kind, rawValue(w->placed.family), w->placed.values});
    }
    // Refused widgets go into placed.json only; the mirror's list was filled from widgets_ alone
    // and leaves them out.
    placed.insert(placed.end(), refused_.begin(), refused_.end());
    writeIfChanged(QString::fromLatin1(kPlacedFile), serializePlaced(placed), writtenPlaced_);
    // The mirror the application's widget centre reads: the widgets shown.
    writeIfChanged(QStringLiteral("configurations.json"), platform::fromWidgetConfigurations(configurations),
                   writtenConfigurations_);
}

void WidgetHost::saveEnvironment()
{
    writeIfChanged(QString::fromLatin1(kEnvFile), serializeEnvironment(env_), writtenEnvironment_);
}

WidgetHost::Widget* WidgetHost::find(const QString& id)
{
    for (auto& w : widgets_)
        if (w->placed.id == id) return w.get();
    return nullptr;
}

const widgetext::WidgetDeclaration* WidgetHost::declaration(const QString& kind) const
{
    return bundle_.widget(kind);
}

// Picks the last entry whose date has come; the entries must be in ascending order for that to be
// the newest. With entries at 10:00, 10:15 and 10:30 and a clock at 10:20, the loop ends on 10:15.
// Before 10:00 the first entry is shown early, and without a timeline or with an empty one the
// placeholder is. The result points into the widget, so it is good only until its entries are
// replaced or the widget is removed.
const widgetext::EntryHandle* WidgetHost::currentEntry(const Widget& widget) const
{
    if (!widget.hasTimeline || widget.entries.empty()) return &widget.placeholder;
    const QDateTime now = clock_.now();
    const widgetext::EntryHandle* shown = &widget.entries.front();
    for (const auto& entry : widget.entries)
        if (entry.date <= now) shown = &entry;
    return shown;
}

void WidgetHost::requestTimeline(Widget& widget)
{
    const widgetext::WidgetDeclaration* decl = declaration(widget.placed.kind);
    if (!decl) return;
    const std::uint64_t generation = ++widget.generation;
    // Copied here because the pool thread must not read the widget, which a command may change or
    // remove while the request runs.
    const QString id = widget.placed.id;
    const QJsonObject values = widget.placed.values;
    const QLocale locale(env_.locale);
    const auto alive = alive_;
    // Only writes a log line: the request is neither repeated nor given up, and an answer that
    // comes later is still taken if no newer request has gone out.
    widget.timeout = scheduler_.schedule(options_.requestTimeout, [this, id, generation] {
        Widget* w = find(id);
        if (w && w->answered < generation)
            log(QStringLiteral("⚠️ %1: timeline request unanswered after %2 s; keeping the last entry")
                    .arg(id)
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(options_.requestTimeout).count()));
    });
    pool_.start([this, alive, decl, id, generation, values, locale] {
        // A fresh intent from the stored values for every request: entity ids resolved anew.
        const widgetmodel::IntentValues intent = widgetmodel::intentValuesFromJson(decl->intent(), values, locale);
        // Held by a shared pointer, so copying the posted closure copies no entries; applyTimeline
        // then moves them out.
        auto timeline = std::make_shared<widgetext::TimelineHandle>(decl->timeline(intent, {}));
        scheduler_.post([this, alive, id, generation, timeline] {
            if (*alive) applyTimeline(id, generation, std::move(*timeline));
        });
    });
}

void WidgetHost::applyTimeline(const QString& id, std::uint64_t generation, widgetext::TimelineHandle timeline)
{
    Widget* widget = find(id);
    // An answer overtaken by a newer request is dropped; the newer one decides.
    if (!widget || generation < widget->generation) return;
    // answered equal to generation means that no request is open, which tick tests before it asks
    // again.
    widget->answered = generation;
    widget->timeout.cancel();
    widget->entries = std::move(timeline.entries);
    widget->policy = timeline.policy;
    widget->hasTimeline = true;
    // If render returns early because the entry has no drawing, the -1 stays and the next tick
    // tries to draw again.
    widget->shownEntryMs = -1;
    render(*widget);
    plan();
}

void WidgetHost::reloadAll(const QString& reason)
{
    QFile logFile(options_.stateFolder + u'/' + QString::fromLatin1(kReloadsLog));
    // A log that cannot be opened does not stop the reload; the line is simply left out.
    if (logFile.open(QIODevice::Append | QIODevice::Text))
        logFile.write((isoMs(clock_.now()) + u' ' + reason + u'\n').toUtf8());
    for (auto& widget : widgets_)
        requestTimeline(*widget);
}

// May be called from a plug-in's thread, so hostTimers_ is touched only in the posted closure. The
// delay counts from when that closure runs, in host time: 5000 ms asked for at 100000 falls due at
// 105000, and `advance 10` reaches it at once.
void WidgetHost::runAfterHostTime(qint64 milliseconds, std::function<void()> task)
{
    const auto alive = alive_;
    scheduler_.post([this, alive, milliseconds, task = std::move(task)]() mutable {
        if (!*alive) return;
        hostTimers_.emplace(clock_.nowMilliseconds() + milliseconds, std::move(task));
        plan();
    });
}

void WidgetHost::plan()
{
    const qint64 now = clock_.nowMilliseconds();
    std::optional<qint64> next;
    auto consider = [&](qint64 at) {
        if (!next || at < *next) next = at;
    };
    // The timers are ordered by due time, so the first one is the earliest.
    if (!hostTimers_.empty()) consider(hostTimers_.begin()->first);
    for (const auto& w : widgets_) {
        if (!w->hasTimeline) continue;
        // The entries ascend, so the first one still ahead is this widget's next change and the
        // rest need no look.
        for (const auto& entry : w->entries)
            if (entry.date.toMSecsSinceEpoch() > now) {
                consider(entry.date.toMSecsSinceEpoch());
                break;
            }
        // The moment to ask for a new timeline: the policy's own date for `after`, otherwise the
        // date of the last entry. tick works out the same moment, and the two must agree, or the
        // timer would wake for nothing or miss a reload.
        if (w->policy.kind == widgetext::TimelineReloadPolicy::Kind::after)
            consider(w->policy.date.toMSecsSinceEpoch());
        else if (!w->entries.empty())
            consider(w->entries.back().date.toMSecsSinceEpoch());
    }
    // The old timer goes even when nothing is due any more, so one timer at most is waiting and
    // callers may plan as often as they like.
    planned_.cancel();
    if (!next) return;
    planned_ = scheduler_.schedule(platform::Duration(std::max<qint64>(*next - now, 0)), [this] { tick(); });
}

void WidgetHost::tick()
{
    const qint64 now = clock_.nowMilliseconds();
    while (!hostTimers_.empty() && hostTimers_.begin()->first <= now) {
        // Taken out of the map before it runs, so a task that leads to another tick is not found
        // and run a second time. The loop reads begin() anew each round, so it holds no iterator
        // across the call.
        auto task = std::move(hostTimers_.begin()->second);
        hostTimers_.erase(hostTimers_.begin());
        if (task) task();
    }
    for (auto& w : widgets_) {
        if (!w->hasTimeline) continue;
        const qint64 due = w->policy.kind == widgetext::TimelineReloadPolicy::Kind::after
                               ? w->policy.date.toMSecsSinceEpoch()
                               : (w->entries.empty() ? now : w->entries.back().date.toMSecsSinceEpoch());
        const widgetext::EntryHandle* entry = currentEntry(*w);
        // Draws only when the current entry differs by date from the one last drawn, for example
        // when 10:15 passes and the 10:00 entry gives way.
        if (entry && entry->date.toMSecsSinceEpoch() != w->shownEntryMs) render(*w);
        // While an answer is outstanding the two numbers differ and nothing more is asked, so
        // ticks for other widgets do not pile up requests for this one.
        if (due <= now && w->answered == w->generation) {
            // Asked again once; the answer re-plans.
            w->hasTimeline = w->hasTimeline && !w->entries.empty();
            requestTimeline(*w);
        }
    }
    plan();
}

void WidgetHost::render(Widget& widget, bool force)
{
    const widgetext::EntryHandle* entry = currentEntry(widget);
    if (!entry || !entry->draw) return;
    // The placeholder is marked -1 while there is no timeline, so its own date is not taken for
    // that of a drawn entry.
    widget.shownEntryMs = widget.hasTimeline ? entry->date.toMSecsSinceEpoch() : -1;
    const widgetext::WidgetEntryDrawing drawing = entry->draw(hostEnvironmentFor(env_, widget.placed.family));
    const qint64 entryMs = entry->date.toMSecsSinceEpoch();
    // The background is laid out apart from the rest, to compare it before the full layout is
    // done.
    const QJsonObject background =
        widgetviews::dump(widgetviews::layout(drawing.background, widgetviews::widgetFamilySize(widget.placed.family)));
    // The minute's repaint of the entry on disk: only the background can have changed.
    if (!force && !widget.written.isEmpty() && widget.writtenGeneration == widget.generation &&
        widget.writtenEntryMs == entryMs && widget.writtenPlaceholder == entry->isPlaceholder &&
        widget.writtenEnvironment == env_ && widget.writtenBackground == background)
        return;
    LaidOutEntry laidOut = layOutEntry(drawing, widget.placed.family, env_);
    // Part of the fingerprint because the JSON carries this flag: a placeholder and a real entry
    // that look the same must still be written separately.
    laidOut.fingerprint[QStringLiteral("isPlaceholder")] = entry->isPlaceholder;
    // Noted even if the fingerprint then turns out unchanged, so the next repaint can stop at the
    // first comparison without a full layout.
    widget.writtenGeneration = widget.generation;
    widget.writtenEntryMs = entryMs;
    widget.writtenPlaceholder = entry->isPlaceholder;
    widget.writtenEnvironment = env_;
    widget.writtenBackground = background;
    // Most steps (a reload of the same snapshot, an entry at a threshold this widget does not show) draw what is on
    // disk.
    if (!force && laidOut.fingerprint == widget.written) return;
    QJsonObject& tree = laidOut.tree;
    tree[QStringLiteral("id")] = widget.placed.id;
    tree[QStringLiteral("kind")] = widget.placed.kind;
    // The entry that first drew this picture.
    tree[QStringLiteral("entryDate")] = isoMs(entry->date);
    tree[QStringLiteral("isPlaceholder")] = entry->isPlaceholder;
    tree[QStringLiteral("bundle")] = bundle_.name();
    const QString stem = options_.stateFolder + u'/' + QString::fromLatin1(kRendersFolder) + u'/' + widget.placed.id;
    QByteArray png;
    // The lambda holds png and the other locals by reference and png is read right after, so this
    // call must not return before the painting is done.
    paintOnPooledThread([&] { png = encodePng(paintLaidOutEntry(laidOut, drawing, widget.placed.family, env_)); });
    // The picture comes first and the JSON only if that worked, so a reader who sees the new JSON
    // finds its picture already in place.
    if (replaceRender(stem + QStringLiteral(".png"), png) &&
        replaceRender(stem + QStringLiteral(".json"), QJsonDocument(tree).toJson(QJsonDocument::Indented))) {
        widget.written = std::move(laidOut.fingerprint);
    } else {
        // An empty fingerprint makes both comparisons above fail, so the next repaint writes again
        // even if nothing else has changed.
        widget.written = {};
        log(QStringLiteral("⚠️ %1: render could not be written").arg(widget.placed.id));
    }
    // Sent after a failed write as well: shownWidgets draws from the entries in memory and not
    // from the files.
    Q_EMIT widgetRedrawn(widget.placed.id);
    Q_EMIT widgetsChanged();
}

void WidgetHost::renderAll(bool force)
{
    for (auto& w : widgets_)
        render(*w, force);
}

std::vector<WidgetHost::Shown> WidgetHost::shownWidgets() const
{
    std::vector<Shown> out;
    for (const auto& w : widgets_) {
        const widgetext::EntryHandle* entry = currentEntry(*w);
        // An entry without a drawing is left out, so the result may be shorter than widgets_ and
        // positions in the two need not match.
        if (!entry || !entry->draw) continue;
        out.push_back({w->placed, entry->draw(hostEnvironmentFor(env_, w->placed.family))});
    }
    return out;
}

QJsonObject WidgetHost::click(const QString& id, QPointF point)
{
    Widget* widget = find(id);
    if (!widget) return failure(QStringLiteral("no widget %1").arg(id));
    const widgetext::EntryHandle* entry = currentEntry(*widget);
    if (!entry || !entry->draw) return failure(QStringLiteral("%1 shows nothing yet").arg(id));
    // Drawn anew from the current entry and settings, as render does, so the point is tested
    // against the layout those give now.
    const widgetext::WidgetEntryDrawing drawing = entry->draw(hostEnvironmentFor(env_, widget->placed.family));
    const QString target = clickTarget(drawing, widget->placed.family, point);
    if (target == QLatin1String(widgetext::kRefreshIntentLink)) {
        const auto alive = alive_;
        pool_.start([this, alive, id] {
            // The refresh reports back through a callback whose thread is not ours to choose,
            // hence the post. The widget is looked up again by id, as it may have been removed
            // meanwhile. The reply below does not wait for any of this.
            bundle_.performRefresh([this, alive, id] {
                // As the system does for an interactive widget: its timeline is asked for again afterwards.
                scheduler_.post([this, alive, id] {
                    if (!*alive) return;
                    if (Widget* w = find(id)) requestTimeline(*w);
                });
            });
        });
        log(QStringLiteral("%1: refresh intent").arg(id));
        return success({{QStringLiteral("action"), QStringLiteral("intent")},
                        {QStringLiteral("intent"), QStringLiteral("RefreshWidgetsIntent")}});
    }
    // The opener is started detached, so a slow one does not hold up the host. Without one the
    // click is still logged and answered with its target.
    if (!options_.opener.isEmpty()) QProcess::startDetached(options_.opener, {target});
    log(QStringLiteral("%1: open %2").arg(id, target));
    return success({{QStringLiteral("action"), QStringLiteral("open")}, {QStringLiteral("url"), target}});
}

QJsonObject WidgetHost::list() const
{
    QJsonArray out;
    for (const auto& w : widgets_) {
        const widgetext::EntryHandle* entry = currentEntry(*w);
        const widgetext::WidgetDeclaration* decl = declaration(w->placed.kind);
        // The title is looked up in the present locale at each call, so an `env` change shows
        // without a reload. While hasTimeline is false, entryDate is the placeholder's date.
        out.append(QJsonObject{{QStringLiteral("id"), w->placed.id},
                               {QStringLiteral("title"),
                                decl ? widgetviews::widgetResourceText(
                                           widgetviews::WidgetTranslator::forLanguage(QLocale(env_.locale).bcp47Name()),
                                           decl->displayNameKey())
                                     : QString()},
                               {QStringLiteral("kind"), w->placed.kind},
                               {QStringLiteral("family"), rawValue(w->placed.family)},
                               {QStringLiteral("values"), w->placed.values},
                               {QStringLiteral("entries"), static_cast<qint64>(w->entries.size())},
                               {QStringLiteral("hasTimeline"), w->hasTimeline},
                               {QStringLiteral("entryDate"), entry ? isoMs(entry->date) : QString()}});
    }
    return success({{QStringLiteral("widgets"), out},
                    {QStringLiteral("bundle"), bundle_.name()},
                    {QStringLiteral("now"), isoMs(clock_.now())}});
}

// Fills in the query's default for each entity parameter that has no stored value. A stored value
// stays, even an empty one, and a query without a default leaves the key out. It asks the queries,
// so place runs it on the pool.
QJsonObject withDefaultEntities(const widgetmodel::IntentSchema& schema, QJsonObject stored, const QLocale& locale)
{
    for (const widgetmodel::ParameterSpec& p : schema.parameters)
        if (p.kind == widgetmodel::ParameterSpec::Kind::entity && p.query && !stored.contains(p.id))
            if (const auto d = p.query->defaultResult(locale)) stored[p.id] = d->id;
    return stored;
}

void WidgetHost::place(const ControlCommand& command, Reply reply)
{
    if (command.arguments.size() < 2) return reply(failure(QStringLiteral("place KIND FAMILY [key=value…]")));
    const QString kind = kindFromArgument(command.arguments.at(0));
    const widgetext::WidgetDeclaration* decl = declaration(kind);
    if (!decl) return reply(failure(QStringLiteral("no widget of kind %1").arg(kind)));
    const auto family = familyFromArgument(command.arguments.at(1));
    const auto families = decl->supportedFamilies();
    if (!family || std::find(families.begin(), families.end(), *family) == families.end())
        return reply(failure(QStringLiteral("%1 does not come in %2").arg(kind, command.arguments.at(1))));
    auto values = valuesFromArguments(decl->intent(), command.arguments.mid(2));
    if (!values) return reply(failure(values.error()));
    // Taken after the checks, so a refused command uses up no number, and before the pool starts,
    // so two placements under way at once get different ids.
    const QString id = QStringLiteral("w%1").arg(nextId_++);
    const QLocale locale(env_.locale);
    const auto alive = alive_;
    pool_.start([this, alive, decl, id, family, stored = values.value(), locale, reply]() mutable {
        stored = withDefaultEntities(decl->intent(), std::move(stored), locale);
        scheduler_.post([this, alive, decl, id, family, stored, reply] {
            if (!*alive) return;
            auto widget = std::make_unique<Widget>();
            widget->placed = {id, decl->kind(), *family, stored};
            widget->placeholder = decl->placeholder({});
            // Refers to the Widget on the heap, so it stays good when the owning pointer moves
            // into widgets_ and when the vector grows.
            Widget& w = *widget;
            widgets_.push_back(std::move(widget));
            savePlaced();
            // Shows the placeholder until the timeline comes. The widget is saved by then, and the
            // reply goes out without waiting for the timeline.
            render(w);
            requestTimeline(w);
            reply(success({{QStringLiteral("id"), id}, {QStringLiteral("values"), stored}}));
        });
    });
}

void WidgetHost::readEditorState(const QString& id, std::function<void(std::optional<EditorState>)> done)
{
    const Widget* widget = find(id);
    const widgetext::WidgetDeclaration* decl = widget ? declaration(widget->placed.kind) : nullptr;
    const auto alive = alive_;
    // Always later, as a read is: the caller has shown what waits for it.
    if (!decl)
        return scheduler_.post([alive, done = std::move(done)] {
            if (*alive) done(std::nullopt);
        });
    const QJsonObject stored = widget->placed.values;
    const QLocale locale(env_.locale);
    pool_.start([this, alive, decl, id, stored, locale, done = std::move(done)]() mutable {
        auto state = std::make_shared<EditorState>();
        state->id = id;
        state->declaration = decl;
        state->values = widgetmodel::intentValuesFromJson(decl->intent(), stored, locale);
        state->visible = decl->intent().visibleParameters(state->values);
        // Queries run for hidden parameters too, since a changed value may bring them into view.
        // They may be slow, which is why the state is built here on the pool.
        for (const widgetmodel::ParameterSpec& p : decl->intent().parameters)
            if (p.query) state->suggestions[p.id] = p.query->suggestedEntities(locale);
        // done runs on the scheduler, not on the pool thread. If the host has gone it is not
        // called at all, so a caller must not rely on it for cleaning up.
        scheduler_.post([alive, state, done = std::move(done)] {
            if (*alive) done(std::move(*state));
        });
    });
}

void WidgetHost::renderGallery(Reply reply)
{
    const auto alive = alive_;
    // A copy, so one run draws all its pictures with the settings from when it was asked for, even
    // if `env` changes them meanwhile.
    const HostEnvironment env = env_;
    pool_.start([this, alive, env, reply] {
        struct Item {
            QString name;
            widgetmodel::WidgetFamily family;
            widgetext::EntryHandle entry;
        };
        auto items = std::make_shared<std::vector<Item>>();
        // One picture for each kind and family. The file name takes the last dotted part of the
        // kind, so `a.b.Clock` gives a name that starts with `Clock-`.
        for (const widgetext::WidgetDeclaration* decl : bundle_.widgets())
            for (widgetmodel::WidgetFamily family : decl->supportedFamilies())
                items->push_back({decl->kind().section(u'.', -1) + u'-' + rawValue(family), family,
                                  decl->snapshot({}, widgetext::HostContext{true})});
        scheduler_.post([this, alive, env, items, reply] {
            if (!*alive) return;
            QJsonArray written;
            const QString folder =
                options_.stateFolder + u'/' + QString::fromLatin1(kRendersFolder) + QStringLiteral("/gallery");
            QDir().mkpath(folder);
            for (const Item& item : *items) {
                const RenderedEntry r =
                    renderEntry(item.entry.draw(hostEnvironmentFor(env, item.family)), item.family, env);
                const QString path = folder + u'/' + item.name + QStringLiteral(".png");
                // The reply lists only the pictures that were saved, so a caller can tell from the
                // list which ones exist.
                if (r.image.save(path)) written.append(path);
            }
            reply(success({{QStringLiteral("written"), written}}));
        });
    });
}

// Each path gives one reply. `place` and `gallery` take the reply along and answer from a posted
// closure once their pool work is done; the others answer before this returns.
void WidgetHost::handle(const ControlCommand& command, Reply reply)
{
    const QString& name = command.name;
    const QStringList& args = command.arguments;
    if (name == QLatin1String("place")) return place(command, std::move(reply));
    if (name == QLatin1String("list")) return reply(list());
    if (name == QLatin1String("gallery")) return renderGallery(std::move(reply));
    if (name == QLatin1String("remove")) {
        if (args.size() != 1) return reply(failure(QStringLiteral("remove ID")));
        const auto it =
            std::find_if(widgets_.begin(), widgets_.end(), [&](const auto& w) { return w->placed.id == args.at(0); });
        if (it == widgets_.end()) return reply(failure(QStringLiteral("no widget %1").arg(args.at(0))));
        // An answer still under way finds no widget with this id and is dropped.
        widgets_.erase(it);
        QFile::remove(options_.stateFolder + QStringLiteral("/renders/") + args.at(0) + QStringLiteral(".png"));
        QFile::remove(options_.stateFolder + QStringLiteral("/renders/") + args.at(0) + QStringLiteral(".json"));
        savePlaced();
        // The waiting timer may have been set for the removed widget's next entry, so it is worked
        // out again.
        plan();
        Q_EMIT widgetsChanged();
        return reply(success());
    }
    if (name == QLatin1String("configure")) {
        if (args.isEmpty()) return reply(failure(QStringLiteral("configure ID key=value…")));
        Widget* widget = find(args.at(0));
        if (!widget) return reply(failure(QStringLiteral("no widget %1").arg(args.at(0))));
        // The declaration needs no null test: loadState and place put only kinds that the bundle
        // declares into widgets_.
        auto values =
            valuesFromArguments(declaration(widget->placed.kind)->intent(), args.mid(1), widget->placed.values);
        if (!values) return reply(failure(values.error()));
        widget->placed.values = values.value();
        savePlaced();
        // The old picture stays until the answer to this request arrives; the reply gives the new
        // values at once.
        requestTimeline(*widget);
        return reply(success({{QStringLiteral("values"), widget->placed.values}}));
    }
    if (name == QLatin1String("env")) {
        // Settings are applied to a copy, so they count together or not at all: if the third
        // argument is bad, the first two leave no trace.
        HostEnvironment changed = env_;
        for (const QString& arg : args) {
            // Splits at the first equals sign, so `a=b=c` sets a to `b=c`. A position of -1 (no
            // sign) and 0 (no key) are both refused.
            const qsizetype eq = arg.indexOf(u'=');
            if (eq <= 0) return reply(failure(QStringLiteral("\"%1\" is not key=value").arg(arg)));
            const auto applied = applyEnvironmentSetting(changed, arg.left(eq), arg.mid(eq + 1));
            if (!applied) return reply(failure(applied.error()));
        }
        env_ = changed;
        saveEnvironment();
        // Draws the present entries with the new settings; no new timeline is asked for.
        renderAll();
        // The wallpaper follows the scheme too.
        Q_EMIT widgetsChanged();
        return reply(success({{QStringLiteral("env"), QJsonDocument::fromJson(serializeEnvironment(env_)).object()}}));
    }
    if (name == QLatin1String("render-now")) {
        // Forced, so every widget that has a drawing is written again even if it matches what is
        // on disk.
        renderAll(true);
        return reply(success());
    }
    if (name == QLatin1String("click")) {
        bool okX = false, okY = false;
        if (args.size() != 3) return reply(failure(QStringLiteral("click ID X Y")));
        const double x = args.at(1).toDouble(&okX), y = args.at(2).toDouble(&okY);
        if (!okX || !okY) return reply(failure(QStringLiteral("click takes points as numbers")));
        return reply(click(args.at(0), {x, y}));
    }
    if (name == QLatin1String("reload")) {
        reloadAll(QStringLiteral("reload"));
        return reply(success());
    }
    if (name == QLatin1String("advance")) {
        bool ok = false;
        // ok stays false unless there is exactly one argument and it is a number, so a missing
        // argument gets the same answer as a bad one.
        const double seconds = args.size() == 1 ? args.at(0).toDouble(&ok) : 0;
        if (!ok || seconds < 0 || seconds > 365.0 * 86400) return reply(failure(QStringLiteral("advance SECONDS")));
        // Seconds may have a fraction: 1.5 becomes 1500 ms, and anything below a millisecond is
        // cut off.
        clock_.advance(static_cast<qint64>(seconds * 1000));
        // Called directly, so timers and entries that have now come due are dealt with before the
        // reply. Timelines asked for on the way arrive later.
        tick();
        return reply(success({{QStringLiteral("now"), isoMs(clock_.now())}}));
    }
    if (name == QLatin1String("fail-configurations")) {
        if (args.size() != 1 || (args.at(0) != QLatin1String("on") && args.at(0) != QLatin1String("off")))
            return reply(failure(QStringLiteral("fail-configurations on|off")));
        if (options_.simulatorControl.isEmpty())
            return reply(failure(QStringLiteral("no simulated Mac to set the switch on")));
        // The switch belongs to another program, so it is set by that program's command: `on` runs
        // it with `set widgetkit.failConfigurations true`.
        QProcess::startDetached(options_.simulatorControl,
                                {QStringLiteral("set"), QStringLiteral("widgetkit.failConfigurations"),
                                 args.at(0) == QLatin1String("on") ? QStringLiteral("true") : QStringLiteral("false")});
        return reply(success());
    }
    // Only the first 64 characters of an unknown name are repeated, which keeps the reply short
    // whatever was sent.
    reply(failure(QStringLiteral("unknown command \"%1\"").arg(name.left(64))));
}

} // namespace widgethost
