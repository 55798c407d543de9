/*
 * Holds the shortcut table and keeps one global hot key in step with it. shortcut() lays store_
 * over the built-in shortcuts, while edits change store_ and end in save(), which announces,
 * persists and registers again. Registration is answered later, so registerHotKey() numbers its
 * attempts and only the answer to the latest one reaches registrationAnswered(). A press arrives
 * in handleHotKey(), which posts the click on the status item. The constructor reads the table and
 * connects but registers nothing.
 */
#include "app/ShortcutManager.h"

#include "foundation/LogManager.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QPointer>

#include <algorithm>

using namespace foundation;

namespace app {

namespace {

// noModifiers has no counterpart here, because registerHotKey() reports it before the system is
// asked. The final return covers a value outside the enumeration.
ShortcutRegistrationError registrationErrorOf(platform::HotKeyError error)
{
    switch (error) {
    case platform::HotKeyError::taken:
        return ShortcutRegistrationError::taken;
    case platform::HotKeyError::invalid:
        return ShortcutRegistrationError::invalid;
    case platform::HotKeyError::unsupported:
        return ShortcutRegistrationError::unsupported;
    case platform::HotKeyError::unavailable:
        return ShortcutRegistrationError::unavailable;
    }
    return ShortcutRegistrationError::unavailable;
}

} // namespace

ShortcutManager::ShortcutManager(Dependencies dependencies, QObject* parent)
    : ShortcutEditing(parent), deps_(std::move(dependencies))
{
    if (const std::optional<QByteArray> data = kKeyboardShortcutsStore.storedIn(deps_.defaults)) {
        auto decoded = decodeShortcutStore(*data);
        // An unreadable table is ignored without a word and kept as stored until the user changes a shortcut;
        // meanwhile every action has its built-in one. (A value that is not data at all the declaration logs once.)
        if (decoded) store_ = std::move(decoded).value();
    }
    connect(&deps_.hotKeys, &platform::HotKeys::pressed, this, &ShortcutManager::handleHotKey);
}

ShortcutManager::~ShortcutManager()
{
    // This releases only a hot key already granted. One still being asked for is given back by the
    // callback in registerHotKey(), which then finds its QPointer null.
    if (hotKeyRef_) deps_.hotKeys.unregisterHotKey(*hotKeyRef_);
}

void ShortcutManager::setCapturing(bool capturing)
{
    if (isCapturing_ == capturing) return;
    isCapturing_ = capturing;
    Q_EMIT isCapturingChanged(capturing);
}

std::optional<AmbrelShortcut> ShortcutManager::shortcut(ShortcutAction action) const
{
    const QString raw = rawValue(action);
    // Checked before the assigned table, so a cleared action stays without a shortcut even if a
    // stored table lists it in both places.
    if (std::find(store_.cleared.begin(), store_.cleared.end(), raw) != store_.cleared.end()) return std::nullopt;
    if (const auto it = store_.assigned.find(raw); it != store_.assigned.end()) return it->second;
    return defaultShortcut(action);
}

void ShortcutManager::setShortcut(const AmbrelShortcut& shortcut, ShortcutAction action)
{
    const QString raw = rawValue(action);
    // Needed because shortcut() looks at the cleared list first: an entry left there would hide
    // the new assignment. Clashes are not checked here; conflictingAction() finds them.
    std::erase(store_.cleared, raw);
    store_.assigned[raw] = shortcut;
    save();
    deps_.log.log(QStringLiteral("Shortcut set: ") + raw + QStringLiteral(" = ") + displayString(shortcut));
}

void ShortcutManager::clearShortcut(ShortcutAction action)
{
    const QString raw = rawValue(action);
    store_.assigned.erase(raw);
    // Keeps a second clear of the same action from adding a duplicate entry.
    if (std::find(store_.cleared.begin(), store_.cleared.end(), raw) == store_.cleared.end())
        store_.cleared.push_back(raw);
    save();
    deps_.log.log(QStringLiteral("Shortcut removed: ") + raw);
}

void ShortcutManager::resetToDefaults()
{
    store_ = Store{};
    save();
    deps_.log.log(QStringLiteral("Shortcuts reset to defaults"));
}

void ShortcutManager::save()
{
    // Receivers run before the write and the registration: shortcut() already gives them the new
    // value, while the defaults and the hot key are still the old ones.
    Q_EMIT storeChanged();
    kKeyboardShortcutsStore.writeTo(deps_.defaults, encodeShortcutStore(store_));
    registerHotKey();
}

std::optional<ShortcutAction> ShortcutManager::conflictingAction(std::uint16_t keyCode, std::uint64_t modifiers,
                                                                 ShortcutAction editing) const
{
    for (const ShortcutAction action : allShortcutActions()) {
        if (action == editing) continue;
        // Compares effective shortcuts, so a built-in one the user never touched can conflict as
        // well. The mask has to match exactly: the same key with one more modifier is no conflict.
        const auto current = shortcut(action);
        if (current && current->keyCode == keyCode && current->modifiers == modifiers) return action;
    }
    return std::nullopt;
}

// The attempt number rises even when the method returns early below. Clearing openDropdown while
// an answer is on its way therefore discards that answer; otherwise a late success would bring the
// cleared shortcut back.
void ShortcutManager::registerHotKey()
{
    // A newer attempt makes every answer still on its way stale.
    const std::uint64_t attempt = ++registrationAttempt_;
    // Given back before the new one is requested, also when an edit to another action left this
    // combination unchanged.
    if (hotKeyRef_) {
        deps_.hotKeys.unregisterHotKey(*hotKeyRef_);
        hotKeyRef_.reset();
    }
    const auto wanted = shortcut(ShortcutAction::openDropdown);
    if (!wanted) {
        setRegistrationError(std::nullopt);
        return;
    }
    const std::uint32_t carbon = platform::carbonModifiers(wanted->modifiers);
    // A hot key without a modifier would take that plain key away from every application: it is kept out, silently
    // (registrationError() tells).
    if (carbon == 0) {
        setRegistrationError(ShortcutRegistrationError::noModifiers);
        return;
    }
    // A reference of its own, since the callback may have to unregister after the manager and its
    // deps_ are gone.
    platform::HotKeys& hotKeys = deps_.hotKeys;
    hotKeys.registerHotKey({wanted->keyCode, carbon}, kHotKeyId,
                           [self = QPointer<ShortcutManager>(this), &hotKeys, attempt, shown = displayString(*wanted)](
                               platform::Result<platform::HotKeyRef, platform::HotKeyError> registered) {
                               // Two quick edits make attempts 1 and 2. Answer 1 finds
                               // registrationAttempt_ at 2 and gives its hot key back; answer 2
                               // matches and is kept.
                               if (!self || attempt != self->registrationAttempt_) {
                                   // Nobody wants this one any more (the manager went, or another shortcut is being
                                   // registered).
                                   if (registered) hotKeys.unregisterHotKey(registered.value());
                                   return;
                               }
                               self->registrationAnswered(registered, shown);
                           });
}

void ShortcutManager::registrationAnswered(
    const platform::Result<platform::HotKeyRef, platform::HotKeyError>& registered, const QString& shown)
{
    if (!registered) {
        deps_.log.log(QStringLiteral("⚠️ Global shortcut registration failed (%1) for ")
                          .arg(platform::hotKeyStatus(registered.error())) +
                      shown);
        setRegistrationError(registrationErrorOf(registered.error()));
        return;
    }
    // hotKeyRef_ is empty at this point, as registerHotKey() reset it, so no older hot key is
    // lost. It is set before the error is cleared, so a receiver of registrationErrorChanged
    // already sees the key as registered.
    hotKeyRef_ = registered.value();
    setRegistrationError(std::nullopt);
    deps_.log.log(QStringLiteral("Global shortcut registered: ") + shown);
}

void ShortcutManager::handleHotKey(platform::HotKeyId id)
{
    if (id != kHotKeyId) return;
    // Capturing is tested inside the task, so what counts is the state when the click is due, not
    // when the key was pressed. The QPointer covers a manager destroyed in between.
    deps_.scheduler.post([self = QPointer<ShortcutManager>(this)] {
        if (!self || self->isCapturing_) return;
        if (self->deps_.clickStatusItem) self->deps_.clickStatusItem();
        // The click opens the panel synchronously, so this line follows the panel on screen.
        self->deps_.log.log(QStringLiteral("Global shortcut: status item clicked"));
    });
}

void ShortcutManager::setRegistrationError(std::optional<ShortcutRegistrationError> error)
{
    // Signals only a change: two refusals in a row for the same reason emit once.
    if (registrationError_ == error) return;
    registrationError_ = error;
    Q_EMIT registrationErrorChanged(error);
}

} // namespace app
