#pragma once

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// The one reading of each setting type, the Mac's typed reads of a present value, so that no two readers of a key can
// differ. nullopt: the value does not count and the declaration's default applies, as for an absent key.
//   bool: always a value (UserDefaults::boolFromValue): true, a non-zero number, or the text "YES" or "true" in any
//     case or a non-zero number; false otherwise.
//   std::int64_t: an integer, a finite double (truncated toward zero) or a numeric text, within the int64 range; a
//     Boolean is not a number here.
//   double: a number or a numeric text; not a Boolean.
//   QString: a text, or a number as its decimal text (UserDefaults::stringFromValue).
//   QDateTime: a date only.
//   QByteArray: data only; a text is not its bytes.
//   QStringList: an array of texts only, in order; an array holding anything else is no list of texts.
//   Value: any value, as stored (for a copy set aside, whatever it held).
template <typename T> std::optional<T> readSetting(const Value& value);
template <> std::optional<bool> readSetting<bool>(const Value& value);
template <> std::optional<std::int64_t> readSetting<std::int64_t>(const Value& value);
template <> std::optional<double> readSetting<double>(const Value& value);
template <> std::optional<QString> readSetting<QString>(const Value& value);
template <> std::optional<QDateTime> readSetting<QDateTime>(const Value& value);
template <> std::optional<QByteArray> readSetting<QByteArray>(const Value& value);
template <> std::optional<QStringList> readSetting<QStringList>(const Value& value);
template <> std::optional<Value> readSetting<Value>(const Value& value);

// Names the reading of T in a declaration; there is only the one.
template <typename T> struct SettingReading {
    std::optional<T> operator()(const Value& value) const { return readSetting<T>(value); }
};

namespace settingread {
inline constexpr SettingReading<bool> macBool{};
inline constexpr SettingReading<std::int64_t> macInteger{};
inline constexpr SettingReading<double> macDouble{};
inline constexpr SettingReading<QString> macString{};
// An older name of macString, which reads the same.
inline constexpr SettingReading<QString> stringOnly{};
inline constexpr SettingReading<QDateTime> dateOnly{};
inline constexpr SettingReading<QByteArray> dataOnly{};
inline constexpr SettingReading<QStringList> textArrayOnly{};
inline constexpr SettingReading<Value> asStored{};
} // namespace settingread

namespace detail {
inline Value settingValue(bool v)
{
    return Value(v);
}
inline Value settingValue(std::int64_t v)
{
    return Value(static_cast<long long>(v));
}
inline Value settingValue(double v)
{
    return Value(v);
}
inline Value settingValue(const QString& v)
{
    return Value(v);
}
inline Value settingValue(const QDateTime& v)
{
    return Value(v);
}
inline Value settingValue(const QByteArray& v)
{
    return Value(v);
}
Value settingValue(const QStringList& v);
inline Value settingValue(const Value& v)
{
    return v;
}

// For the log line of a value that does not count.
QString settingText(bool v);
QString settingText(std::int64_t v);
QString settingText(double v);
QString settingText(const QString& v);
QString settingText(const QDateTime& v);
QString settingText(const QByteArray& v);
QString settingText(const QStringList& v);
QString settingText(const Value& v);
// Logs once, until the key's value changes, that stored does not count for the declaration and fallback applies.
void reportUnusableSetting(const UserDefaults& defaults, const char* name, const Value& stored, const QString& why,
                           const QString& fallback);
} // namespace detail

// Both ends included.
template <typename T> struct SettingRange {
    T lowest;
    T highest;
    constexpr bool contains(const T& v) const { return !(v < lowest) && !(highest < v); }
};

// One user-defaults key, declared once in the subsystem that owns it: the key's name (the stored contract, never
// renamed), its type, what an absent or unusable value reads as, and the values it accepts (none: every value). A
// stored value counts when its type's one reading (readSetting) gives a value inside the range; otherwise, for every
// reader alike, the default applies and the value is logged once. A write outside the range is refused.
template <typename T> struct SettingKey {
    const char* name;
    T defaultValue;
    SettingReading<T> read{};
    std::optional<SettingRange<T>> range = std::nullopt;

    QString key() const { return QString::fromLatin1(name); }
    // The effective value of the key in defaults, read now.
    T readFrom(const UserDefaults& defaults) const { return storedIn(defaults).value_or(defaultValue); }
    // The value as stored, when it is present and counts; no default applied.
    std::optional<T> storedIn(const UserDefaults& defaults) const
    {
        const std::optional<Value> stored = defaults.object(key());
        if (!stored) return std::nullopt;
        const std::optional<T> value = read(*stored);
        if (value && accepts(*value)) return value;
        QString why = QStringLiteral("does not read as this setting's type");
        if (value)
            why = QStringLiteral("is outside %1...%2")
                      .arg(detail::settingText(range->lowest), detail::settingText(range->highest));
        detail::reportUnusableSetting(defaults, name, *stored, why, detail::settingText(defaultValue));
        return std::nullopt;
    }
    // The value as stored in a domain another process owns, under the same reading and range; nothing is logged
    // (the owner logs what it cannot use).
    std::optional<T> storedIn(const UserDefaults::ReadOnly& defaults) const
    {
        const std::optional<Value> stored = defaults.object(key());
        if (!stored) return std::nullopt;
        const std::optional<T> value = read(*stored);
        return value && accepts(*value) ? value : std::nullopt;
    }
    // The value present under the key (stored, else registered) as it is, unread and not logged: for an owner that
    // sets a value it cannot use aside before overwriting it, and says so itself.
    std::optional<Value> presentIn(const UserDefaults& defaults) const { return defaults.object(key()); }
    bool accepts(const T& value) const
    {
        // A type without an order (a Value kept as stored) takes no range.
        if constexpr (requires { value < value; })
            return !range || range->contains(value);
        else
            return true;
    }
    // Stores value; false, and nothing stored, when the range refuses it.
    bool writeTo(UserDefaults& defaults, const T& value) const
    {
        if (!accepts(value)) return false;
        defaults.set(key(), detail::settingValue(value));
        return true;
    }
    void removeFrom(UserDefaults& defaults) const { defaults.removeObject(key()); }
};

// A declared key bound to one defaults domain: typed reads and writes, and change handlers called with the old and
// the new effective value. A change is a change of the value as read (default applied), whoever wrote it: this
// process through set(), another writer of the same domain object, or another process whose write reaches this one
// through UserDefaults::reload() (the app's file watcher calls it). A write of the value already in effect, a stored
// value equal to the default, or the same number rewritten in another numeric type is no change.
//
// Handlers run in the order they were added, within the key observer of UserDefaults. One that writes the key itself
// starts a new delivery to every handler; the handlers after it in the older delivery are skipped, so each handler
// sees the newest value once. Main thread only; defaults must outlive this object.
template <typename T> class Setting {
public:
    using ChangeHandler = std::function<void(const T& oldValue, const T& newValue)>;

    Setting(UserDefaults& defaults, const SettingKey<T>& declaration)
        : defaults_(defaults), declaration_(declaration), state_(std::make_shared<State>())
    {
        state_->seen = declaration_.readFrom(defaults_);
        keyObserver_ = defaults_.observe(declaration_.key(), [this](const QString&, const Value&) { observed(); });
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    const SettingKey<T>& declaration() const { return declaration_; }
    T get() const { return declaration_.readFrom(defaults_); }
    std::optional<T> stored() const { return declaration_.storedIn(defaults_); }
    // Stored, or registered as a default (UserDefaults::contains).
    bool contains() const { return defaults_.contains(declaration_.key()); }

    // Stores value; false, and nothing stored, when the declaration's range refuses it.
    bool set(const T& value) { return declaration_.writeTo(defaults_, value); }
    void remove() { defaults_.removeObject(declaration_.key()); }

    // The token removes the handler, also after this object died.
    [[nodiscard]] ObserverToken onChange(ChangeHandler handler)
    {
        const int id = ++state_->nextId;
        state_->handlers.push_back({id, std::make_shared<ChangeHandler>(std::move(handler))});
        return ObserverToken([weak = std::weak_ptr<State>(state_), id] {
            if (auto state = weak.lock()) std::erase_if(state->handlers, [id](const Entry& e) { return e.id == id; });
        });
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<ChangeHandler> handler;
    };
    struct State {
        T seen{};
        int nextId = 0;
        std::uint64_t generation = 0;
        std::vector<Entry> handlers;
    };

    void observed()
    {
        T now = get();
        if (now == state_->seen) return;
        T old = std::exchange(state_->seen, now);
        const std::uint64_t generation = ++state_->generation;
        const std::shared_ptr<State> state = state_; // a handler may destroy this Setting
        const std::vector<Entry> handlers = state->handlers;
        for (const Entry& entry : handlers) {
            if (state->generation != generation) return;
            const bool stillAdded = std::any_of(state->handlers.begin(), state->handlers.end(),
                                                [&](const Entry& e) { return e.id == entry.id; });
            if (stillAdded) (*entry.handler)(old, now);
        }
    }

    UserDefaults& defaults_;
    SettingKey<T> declaration_;
    std::shared_ptr<State> state_;
    ObserverToken keyObserver_;
};

} // namespace platform
