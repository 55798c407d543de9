#include "platform/UserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/BackgroundWork.h"
#include "platform/SafeFile.h"
#include "platform/Scheduler.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Value's == says NaN differs from itself; the tagged form settles that case, so
// writing the same NaN twice is not a change.
bool sameValue(const Value& a, const Value& b)
{
    return a == b || (a.type() == b.type() && a.toTaggedJson() == b.toTaggedJson());
}

bool sameEffective(const std::optional<Value>& a, const std::optional<Value>& b)
{
    if (a.has_value() != b.has_value()) return false;
    return !a || sameValue(*a, *b);
}

// An exclusive lock on the domain's folder for one read-merge-write, so two processes writing one domain never
// interleave. The folder itself is locked, so no lock file is left beside the domains. Without it (an unreadable
// folder) the write goes ahead unlocked.
class DomainLock {
public:
    explicit DomainLock(const QString& filePath)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
        fd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~DomainLock()
    {
        if (fd_ >= 0) ::close(fd_); // closing releases the lock
    }
    DomainLock(const DomainLock&) = delete;
    DomainLock& operator=(const DomainLock&) = delete;

private:
    int fd_ = -1;
};

std::optional<Value> lookup(const Value::Dictionary& dict, const QString& key)
{
    auto it = dict.find(key);
    if (it == dict.end()) return std::nullopt;
    return it->second;
}

// Truncates toward zero; NaN, infinities and doubles beyond the int64 range give 0.
std::int64_t truncatedInteger(double d)
{
    constexpr double kLimit = 9223372036854775808.0; // 2^63, exact as a double
    if (!std::isfinite(d) || d < -kLimit || d >= kLimit) return 0;
    return static_cast<std::int64_t>(d);
}

std::optional<std::int64_t> parseInteger(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return static_cast<std::int64_t>(n);
}

std::optional<double> parseDouble(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

bool isTrue(double d)
{
    return d != 0.0 && !std::isnan(d);
}

// The user's own settings: private to them, as on the Mac.
constexpr mode_t kFileMode = 0600;

// rename(2) replaces an existing name; RENAME_NOREPLACE keeps an earlier aside copy
// safe from a name taken since asideName() looked. File systems without the flag get
// the plain rename.
bool renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL) return false;
    return ::rename(source.constData(), target.constData()) == 0;
}

struct FileContents {
    // unreadable: the read itself failed (out of descriptors, an I/O or permission error), so nothing is known
    // about what the file holds.
    enum class State { missing, good, partial, bad, unreadable };
    State state = State::missing;
    Value::Dictionary values;
    QStringList badKeys;
    QString problem; // what is wrong with the file, for partial, bad and unreadable, and a dangling link's note
    std::optional<QByteArray> bytes; // as read; unset when the file could not be read
};

FileContents readDomainFile(const QString& path)
{
    FileContents out;
    auto bad = [&out](QString problem) {
        out.state = FileContents::State::bad;
        out.problem = std::move(problem);
        return out;
    };

    // The safe reader: a FIFO or a link to a device in place of the file must neither
    // block the start nor be read without end; such a file is bad like a corrupt one.
    auto read = SafeFile::readAll(path);
    if (!read) {
        switch (read.error().code) {
        case SafeFileError::Code::notFound:
            return out;
        case SafeFileError::Code::danglingLink:
            // The user's link to a file not there (yet): an empty domain, written through the link.
            out.problem = read.error().problem;
            return out;
        case SafeFileError::Code::notRegular:
        case SafeFileError::Code::tooLarge:
            return bad(read.error().problem);
        default:
            // EMFILE, EIO, EACCES, …: a file that was not read is not corrupt, whatever it holds.
            out.state = FileContents::State::unreadable;
            out.problem = read.error().problem;
            return out;
        }
    }
    out.bytes = std::move(read).value();
    const QByteArray& bytes = *out.bytes;

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return bad(
            QStringLiteral("is not valid JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset));
    if (!doc.isObject()) return bad(QStringLiteral("does not hold a JSON object"));

    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto decoded = Value::fromTaggedJson(it.value());
        if (!decoded)
            out.badKeys << it.key();
        else if (!decoded->isNull()) // a null entry stores nothing
            out.values.emplace(it.key(), std::move(*decoded));
    }
    if (out.badKeys.isEmpty()) {
        out.state = FileContents::State::good;
    } else {
        out.state = FileContents::State::partial;
        out.problem =
            QStringLiteral("has values that do not decode under %1").arg(out.badKeys.join(QStringLiteral(", ")));
    }
    return out;
}

// Sets each changed key's value in values, or removes the key when it was removed.
void layChangesOver(Value::Dictionary& values, const std::map<QString, std::optional<Value>>& changes)
{
    for (const auto& [key, value] : changes) {
        if (value)
            values.insert_or_assign(key, *value);
        else
            values.erase(key);
    }
}

// One read-merge-write of the domain's file: stored is written as it is when the file is missing or not good;
// over a good file, only changed is laid. Any thread.
UserDefaults::WriteOutcome writeDomain(const QString& filePath, const Value::Dictionary& stored,
                                       const std::map<QString, std::optional<Value>>& changed)
{
    using Outcome = UserDefaults::WriteOutcome;
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder))
        return {Outcome::State::failed, QStringLiteral("cannot create the folder %1").arg(folder)};

    // Another process may have written the file since it was read: its keys stay, ours are laid over them.
    const DomainLock lock(filePath);
    Value::Dictionary merged = stored;
    FileContents onDisk = readDomainFile(filePath);
    if (onDisk.state == FileContents::State::unreadable) return {Outcome::State::unreadable, onDisk.problem};
    if (onDisk.state == FileContents::State::good) {
        merged = std::move(onDisk.values);
        layChangesOver(merged, changed);
    }

    QJsonObject object;
    for (const auto& [key, value] : merged)
        object.insert(key, value.toTaggedJson());

    // Not QSaveFile: on Qt 6.4 its commit() succeeds after a failed buffered flush
    // and renames an empty file over the good one when the disk is full.
    const auto written = AtomicFile::write(filePath, QJsonDocument(object).toJson(QJsonDocument::Indented),
                                           {.mode = kFileMode, .root = {}});
    if (!written) return {Outcome::State::failed, written.error().problem};
    return {Outcome::State::written, {}};
}

} // namespace

struct UserDefaults::Observers {
    struct Entry {
        std::uint64_t id;
        KeyObserver callback;
        bool removed = false;
    };

    std::map<QString, std::vector<std::shared_ptr<Entry>>> byKey;
    // Observers of every key.
    std::vector<std::shared_ptr<Entry>> anyKey;
    std::uint64_t nextId = 1;

    void removeAny(std::uint64_t id)
    {
        for (auto e = anyKey.begin(); e != anyKey.end(); ++e) {
            if ((*e)->id == id) {
                (*e)->removed = true;
                anyKey.erase(e);
                break;
            }
        }
    }

    void remove(const QString& key, std::uint64_t id)
    {
        auto it = byKey.find(key);
        if (it == byKey.end()) return;
        auto& list = it->second;
        for (auto e = list.begin(); e != list.end(); ++e) {
            if ((*e)->id == id) {
                (*e)->removed = true;
                list.erase(e);
                break;
            }
        }
        if (list.empty()) byKey.erase(it);
    }
};

std::optional<Value> UserDefaults::ReadOnly::object(const QString& key) const
{
    FileContents contents = readDomainFile(filePath_);
    // A partial file's good keys are as good as in the owner's reading; a bad or unreadable one holds nothing.
    if (contents.state != FileContents::State::good && contents.state != FileContents::State::partial)
        return std::nullopt;
    return lookup(contents.values, key);
}

std::optional<QString> UserDefaults::ReadOnly::stringForKey(const QString& key) const
{
    const std::optional<Value> value = object(key);
    return value ? stringFromValue(*value) : std::nullopt;
}

UserDefaults::UserDefaults(QString domain, QString filePath, LogSink logSink, const Scheduler* clock,
                           Scheduler* writeScheduler, Scheduler* laterWrites, SerialQueue* writeQueue)
    : domain_(std::move(domain)), filePath_(std::move(filePath)), log_(std::move(logSink)), clock_(clock),
      writeScheduler_(writeScheduler), laterWrites_(laterWrites), writeQueue_(writeScheduler ? writeQueue : nullptr),
      observers_(std::make_shared<Observers>())
{
    load();
}

UserDefaults::~UserDefaults()
{
    flush();
    // What is queued lands before the object goes; its results find it gone.
    if (writeQueue_) writeQueue_->sync([] {});
}

void UserDefaults::writeSoon()
{
    if (!writeScheduler_) {
        write();
        return;
    }
    if (pendingWrite_.isActive()) return;
    pendingWrite_ = writeScheduler_->schedule(kCoalescedWriteDelay, [this] {
        // A write made meanwhile (a file moved aside and the domain written back) may have taken the burst.
        if (!changed_.empty() || writePending_) write();
    });
}

void UserDefaults::writeLater()
{
    if (!laterWrites_) {
        writeSoon();
        return;
    }
    // A write already asked for takes this change along.
    if (pendingWrite_.isActive() || laterWrite_.isActive()) return;
    laterWrite_ = laterWrites_->schedule(kLaterWriteDelay, [this] {
        if (!changed_.empty() || writePending_) write();
    });
}

void UserDefaults::flush()
{
    if (!pendingWrite_.isActive() && !laterWrite_.isActive()) return;
    pendingWrite_.cancel();
    laterWrite_.cancel();
    if (!changed_.empty() || writePending_) write();
}

std::optional<Value> UserDefaults::object(const QString& key) const
{
    retryFailedRead();
    if (auto v = lookup(stored_, key)) return v;
    return lookup(registered_, key);
}

bool UserDefaults::hasStoredValue(const QString& key) const
{
    retryFailedRead();
    return stored_.count(key) > 0;
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const auto v = object(key);
    return v ? boolFromValue(*v) : false;
}

bool UserDefaults::boolFromValue(const Value& value)
{
    const Value* v = &value;
    switch (v->type()) {
    case Value::Type::boolean:
        return *v->asBool();
    case Value::Type::integer:
    case Value::Type::unsignedInteger:
    case Value::Type::real:
        return isTrue(*v->asNumber());
    case Value::Type::string: {
        // CFPreferences reads "YES" and "true" in any case, and numbers by their value.
        const QString text = v->asString()->trimmed();
        if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) return true;
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (auto n = parseInteger(text)) return *n != 0;
        if (auto d = parseDouble(text)) return isTrue(*d);
        return false;
    }
    default:
        return false;
    }
}

std::int64_t UserDefaults::integerForKey(const QString& key) const
{
    const auto v = object(key);
    return v ? integerFromValue(*v) : 0;
}

std::int64_t UserDefaults::integerFromValue(const Value& value)
{
    const Value* v = &value;
    switch (v->type()) {
    case Value::Type::boolean:
        return *v->asBool() ? 1 : 0;
    case Value::Type::integer:
    case Value::Type::unsignedInteger:
        return v->asInt64().value_or(0);
    case Value::Type::real:
        return truncatedInteger(*v->asDouble());
    case Value::Type::string: {
        const QString text = *v->asString();
        if (auto n = parseInteger(text)) return *n;
        if (auto d = parseDouble(text)) return truncatedInteger(*d);
        return 0;
    }
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const auto v = object(key);
    return v ? doubleFromValue(*v) : 0.0;
}

double UserDefaults::doubleFromValue(const Value& value)
{
    if (auto b = value.asBool()) return *b ? 1.0 : 0.0;
    if (auto d = value.asNumber()) return *d;
    if (auto s = value.asString()) return parseDouble(*s).value_or(0.0);
    return 0.0;
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    const auto v = object(key);
    return v ? stringFromValue(*v) : std::nullopt;
}

std::optional<QString> UserDefaults::stringFromValue(const Value& value)
{
    const Value* v = &value;
    switch (v->type()) {
    case Value::Type::string:
        return v->asString();
    // On the Mac a Boolean is a number object, whose text is "1" or "0".
    case Value::Type::boolean:
        return *v->asBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Value::Type::integer:
        return QString::number(*v->asInt64());
    case Value::Type::unsignedInteger:
        return QString::number(*v->asUInt64());
    case Value::Type::real:
        return QString::number(*v->asDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> UserDefaults::dataForKey(const QString& key) const
{
    const auto v = object(key);
    return v ? v->asData() : std::nullopt;
}

std::optional<Value::Array> UserDefaults::arrayForKey(const QString& key) const
{
    const auto v = object(key);
    if (!v || !v->isArray()) return std::nullopt;
    return *v->asArray();
}

std::optional<Value::Dictionary> UserDefaults::dictionaryForKey(const QString& key) const
{
    const auto v = object(key);
    if (!v || !v->isDictionary()) return std::nullopt;
    return *v->asDictionary();
}

void UserDefaults::set(const QString& key, const Value& value)
{
    store(key, value, false);
}

void UserDefaults::setWrittenLater(const QString& key, const Value& value)
{
    store(key, value, true);
}

void UserDefaults::store(const QString& key, const Value& value, bool later)
{
    if (value.isNull()) {
        removeObject(key);
        return;
    }
    retryFailedRead();
    const auto before = object(key);
    auto it = stored_.find(key);
    const bool changed = it == stored_.end() || !sameValue(it->second, value);
    if (changed) {
        stored_.insert_or_assign(key, value);
        changed_.insert_or_assign(key, value);
    }
    if (writePending_ || (changed && !later))
        writeSoon();
    else if (changed)
        writeLater();
    notifyIfChanged(key, before);
}

void UserDefaults::removeObject(const QString& key)
{
    retryFailedRead();
    const auto before = object(key);
    const bool changed = stored_.erase(key) > 0;
    if (changed) changed_.insert_or_assign(key, std::nullopt);
    if (changed || writePending_) writeSoon();
    notifyIfChanged(key, before);
}

void UserDefaults::removePersistentDomain()
{
    retryFailedRead();
    std::vector<std::pair<QString, std::optional<Value>>> before;
    before.reserve(stored_.size());
    for (const auto& [key, value] : stored_) {
        before.emplace_back(key, object(key));
        changed_.insert_or_assign(key, std::nullopt);
    }
    stored_.clear();
    if (!before.empty() || writePending_) writeSoon();
    for (const auto& [key, value] : before)
        notifyIfChanged(key, value);
}

void UserDefaults::registerDefaults(const Value::Dictionary& defaults)
{
    std::vector<std::pair<QString, std::optional<Value>>> before;
    before.reserve(defaults.size());
    for (const auto& [key, value] : defaults) {
        before.emplace_back(key, object(key));
        if (value.isNull())
            registered_.erase(key);
        else
            registered_.insert_or_assign(key, value);
    }
    for (const auto& [key, value] : before)
        notifyIfChanged(key, value);
}

Value::Dictionary UserDefaults::dictionaryRepresentation() const
{
    retryFailedRead();
    Value::Dictionary out = stored_;
    out.insert(registered_.begin(), registered_.end()); // keeps the stored entry where both exist
    return out;
}

Value::Dictionary UserDefaults::persistentDomain() const
{
    retryFailedRead();
    return stored_;
}

void UserDefaults::reload()
{
    // Written first, so the file read back holds this object's changes over the other process's.
    flush();
    const Value::Dictionary previous = stored_;
    load();
    if (readFailed_) return; // nothing was read, so nothing changed

    std::set<QString> keys;
    for (const auto& entry : previous)
        keys.insert(entry.first);
    for (const auto& entry : stored_)
        keys.insert(entry.first);
    for (const auto& key : keys) {
        auto before = lookup(previous, key);
        if (!before) before = lookup(registered_, key);
        notifyIfChanged(key, before);
    }
}

ObserverToken UserDefaults::observe(const QString& key, KeyObserver observer)
{
    const std::uint64_t id = observers_->nextId++;
    observers_->byKey[key].push_back(std::make_shared<Observers::Entry>(Observers::Entry{id, std::move(observer)}));
    return ObserverToken([weak = std::weak_ptr<Observers>(observers_), key, id] {
        if (auto observers = weak.lock()) observers->remove(key, id);
    });
}

ObserverToken UserDefaults::observeAll(KeyObserver observer)
{
    const std::uint64_t id = observers_->nextId++;
    observers_->anyKey.push_back(std::make_shared<Observers::Entry>(Observers::Entry{id, std::move(observer)}));
    return ObserverToken([weak = std::weak_ptr<Observers>(observers_), id] {
        if (auto observers = weak.lock()) observers->removeAny(id);
    });
}

void UserDefaults::load()
{
    FileContents contents = readDomainFile(filePath_);
    if (contents.state == FileContents::State::unreadable) {
        holdAfterReadFailure(contents.problem);
        return;
    }
    const bool recovered = std::exchange(readFailed_, false);
    switch (contents.state) {
    case FileContents::State::unreadable:
        return;
    case FileContents::State::missing:
    case FileContents::State::good:
        // Writes still on their way may not have reached the file: their changes stand over what it holds.
        for (const Changes& changes : inFlight_)
            layChangesOver(contents.values, changes);
        // Changes made while the file could not be read go over what it holds, and are written now.
        if (recovered) {
            layChangesOver(contents.values, changed_);
        } else {
            changed_.clear();
        }
        stored_ = std::move(contents.values);
        writesHeld_ = false;
        writePending_ = !changed_.empty();
        if (!contents.problem.isEmpty())
            report(QStringLiteral("User defaults domain %1: %2 %3; the domain starts empty and changes are written "
                                  "to the link's target")
                       .arg(domain_, filePath_, contents.problem));
        if (writePending_) write();
        return;
    case FileContents::State::partial:
        // A key whose value fails keeps what memory held: the file only lost it.
        for (const auto& key : contents.badKeys) {
            if (auto kept = lookup(stored_, key)) contents.values.insert_or_assign(key, *kept);
        }
        stored_ = std::move(contents.values);
        keepAside(contents.problem, contents.badKeys, contents.bytes);
        return;
    case FileContents::State::bad:
        keepAside(contents.problem, {}, contents.bytes);
        return;
    }
}

void UserDefaults::holdAfterReadFailure(const QString& problem)
{
    if (readFailed_) return; // reported when it began
    readFailed_ = true;
    const std::optional<std::chrono::milliseconds> now = clock_ ? std::optional(clock_->elapsed()) : std::nullopt;
    const bool sameEpisode = now && lastReadFailure_ && *now - *lastReadFailure_ < kReadFailureQuiet;
    lastReadFailure_ = now;
    if (sameEpisode) return;
    report(QStringLiteral("User defaults domain %1: %2 %3; it is left as it is, the values in memory are kept and it "
                          "is read again at the next read or write")
               .arg(domain_, filePath_, problem));
}

void UserDefaults::retryFailedRead() const
{
    // Reads are const to their callers, but taking the file's values once it can be read is a reload. No
    // UserDefaults is ever made const: its owners hold it mutable and hand out const references.
    if (readFailed_) const_cast<UserDefaults*>(this)->reload();
}

void UserDefaults::keepAside(const QString& problem, const QStringList& droppedKeys,
                             const std::optional<QByteArray>& readBytes)
{
    const QString aside = asideName();
    // The bad file is renamed, never opened again: QFile::rename falls back to copying,
    // which would block on a FIFO or read a link to /dev/zero without end. When the
    // file system refuses the rename, a file that was read is copied instead, after
    // which the atomic write replaces the original.
    bool kept = renameWithoutReplacing(filePath_, aside);
    if (!kept && readBytes) kept = bool(AtomicFile::write(aside, *readBytes, {.mode = kFileMode, .root = {}}));
    const QString head = QStringLiteral("User defaults domain %1: %2 %3").arg(domain_, filePath_, problem);
    if (!kept) {
        writesHeld_ = true;
        report(head + QStringLiteral("; it could not be kept as %1, so it is left untouched and changes stay in memory")
                          .arg(aside));
        return;
    }
    writesHeld_ = false;
    QString outcome;
    if (!droppedKeys.isEmpty())
        outcome = QStringLiteral("took its other keys");
    else if (stored_.empty())
        outcome = QStringLiteral("the domain is empty");
    else
        outcome = QStringLiteral("kept the values in memory");
    report(head + QStringLiteral("; kept it as %1 and %2").arg(aside, outcome));
    for (const auto& [key, value] : stored_)
        changed_.insert_or_assign(key, value);
    if (!stored_.empty()) write();
}

QString UserDefaults::asideName() const
{
    const QDateTime when = clock_ ? clock_->now() : QFileInfo(filePath_).lastModified();
    const QString base =
        filePath_ + QStringLiteral(".corrupt-") + when.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    for (int n = 2;; ++n) {
        const QFileInfo info(candidate);
        if (!info.exists() && !info.isSymLink()) return candidate;
        candidate = base + QLatin1Char('-') + QString::number(n);
    }
}

void UserDefaults::write()
{
    // With the file unread, what it holds is unknown: writing memory over it could lose the user's values.
    if (writesHeld_ || readFailed_) {
        writePending_ = true;
        return;
    }
    if (!writeQueue_) {
        const WriteOutcome outcome = writeDomain(filePath_, stored_, changed_);
        if (outcome.state == WriteOutcome::State::written) changed_.clear();
        settleWrite(outcome);
        return;
    }
    // The queue writes in order; each burst carries only its own changes, laid over what the file holds then.
    inFlight_.push_back(std::exchange(changed_, {}));
    writeQueue_->async([path = filePath_, stored = stored_, changes = inFlight_.back(), scheduler = writeScheduler_,
                        owner = WorkOwner(std::weak_ptr<const void>(lifetime_)), this]() mutable {
        postToOwner(
            *scheduler, std::move(owner), [this](const WriteOutcome& outcome) { landWrite(outcome); },
            writeDomain(path, stored, changes));
    });
}

void UserDefaults::landWrite(const WriteOutcome& outcome)
{
    const Changes sent = std::move(inFlight_.front());
    inFlight_.pop_front();
    if (outcome.state != WriteOutcome::State::written) {
        // Written again with the next write, each key as memory holds it now, unless a newer change already waits.
        for (const auto& entry : sent)
            changed_.try_emplace(entry.first, lookup(stored_, entry.first));
    }
    settleWrite(outcome);
}

void UserDefaults::settleWrite(const WriteOutcome& outcome)
{
    switch (outcome.state) {
    case WriteOutcome::State::written:
        writePending_ = false;
        writeFailureReported_ = false;
        // A change made while the write was on its way keeps its own.
        if (changed_.empty()) laterWrite_.cancel();
        return;
    case WriteOutcome::State::unreadable:
        holdAfterReadFailure(outcome.problem);
        writePending_ = true;
        return;
    case WriteOutcome::State::failed:
        writePending_ = true;
        if (std::exchange(writeFailureReported_, true)) return;
        report(QStringLiteral("User defaults domain %1: could not write %2 (%3); the change is kept in memory")
                   .arg(domain_, filePath_, outcome.problem));
        return;
    }
}

void UserDefaults::notifyIfChanged(const QString& key, const std::optional<Value>& before)
{
    const auto after = object(key);
    if (sameEffective(before, after)) return;
    reportedUnusable_.erase(key);

    const std::shared_ptr<Observers> observers = observers_;
    const Value delivered = after.value_or(Value());
    const auto deliver = [&](const std::vector<std::shared_ptr<Observers::Entry>>& entries) {
        for (const auto& entry : entries) {
            if (entry->removed) continue;
            entry->callback(key, delivered);
            // An observer changed the key again: that change has already reached every
            // observer, so the rest must not be handed the older value.
            if (!sameEffective(object(key), after)) return false;
        }
        return true;
    };
    auto it = observers->byKey.find(key);
    if (it != observers->byKey.end() && !deliver(std::vector(it->second))) return;
    if (!observers->anyKey.empty()) deliver(std::vector(observers->anyKey));
}

void UserDefaults::reportUnusableValue(const QString& key, const Value& value, const QString& message) const
{
    const auto it = reportedUnusable_.find(key);
    if (it != reportedUnusable_.end() && sameValue(it->second, value)) return;
    reportedUnusable_.insert_or_assign(key, value);
    report(message);
}

void UserDefaults::report(const QString& message) const
{
    if (log_) log_(message);
}

} // namespace platform
