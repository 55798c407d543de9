#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

namespace devices {

// What kind of accessory a device is. The raw value (the case name) is part of stored formats (menu-bar pins,
// the widgets' known-device registry, cached GATT readings), so the names and their order never change.
class DeviceKind {
public:
    enum Value {
        airpods,
        airpodsGen2,
        airpodsGen3,
        airpodsGen4,
        airpodsPro,
        airpodsPro2,
        airpodsMax,
        beats,
        beatsStudioBuds,
        powerbeats,
        powerbeatsPro,
        beatsSolo,
        beatsFit,
        magicMouse,
        magicKeyboard,
        magicTrackpad,
        appleWatch,
        iPhone,
        iPad,
        headphones,
        mouse,
        keyboard,
        gameController,
        other,
    };
    static constexpr std::size_t kCount = 24;

    constexpr DeviceKind(Value value) : value_(value) {}

    // All 24 kinds in declaration order.
    static constexpr std::array<Value, kCount> all()
    {
        return {airpods,    airpodsGen2, airpodsGen3,     airpodsGen4,   airpodsPro,     airpodsPro2,
                airpodsMax, beats,       beatsStudioBuds, powerbeats,    powerbeatsPro,  beatsSolo,
                beatsFit,   magicMouse,  magicKeyboard,   magicTrackpad, appleWatch,     iPhone,
                iPad,       headphones,  mouse,           keyboard,      gameController, other};
    }
    // Exactly one of the 24 raw values, letter case included; nothing for any other text.
    static std::optional<DeviceKind> fromRawValue(const QString& raw);

    constexpr Value value() const { return value_; }
    // The case name: "airpodsGen2", "other", …
    QString rawValue() const;
    // The English fallback name, which is also the localization key: "AirPods (2nd gen)", "Bluetooth Device", …
    QString displayKey() const;
    // The fallback name in the current language, looked up on every call.
    QString displayName() const;
    // AirPods (all but Max), Beats Studio Buds, Powerbeats Pro and Beats Fit: the kinds whose case level gives way
    // to the buds' levels.
    bool isEarbud() const;
    // System symbol names to draw this kind with, best first; later ones are fallbacks for catalogues that lack
    // the earlier ones.
    QStringList symbolCandidates() const;

    // The first candidate for which `symbolExists` answers true, else "battery.100". Nothing is cached: the
    // predicate is asked again on every call. The UI passes its symbol map's lookup; this library does not
    // know the catalogue itself.
    static QString resolveSymbolName(const QStringList& candidates,
                                     const std::function<bool(const QString&)>& symbolExists);

    // True when `name` matches one of `tokens`. The name is lower-cased; "rato" and "maus" match only a whole
    // word (a maximal run of letters and digits), every other token matches anywhere in the lower-cased name,
    // blanks included. Tokens are compared as given, so callers pass lower-case ones. An empty name matches
    // nothing.
    static bool classify(const QString& name, const QStringList& tokens);

    constexpr bool operator==(const DeviceKind&) const = default;

private:
    Value value_;
};

std::size_t qHash(DeviceKind kind, std::size_t seed = 0) noexcept;

// The words the HID and GATT readers try against a device's name with DeviceKind::classify, lower-case, in
// several languages.
const QStringList& trackpadNameWords();
const QStringList& mouseNameWords();
const QStringList& keyboardNameWords();

// A device name with spaces, tabs and every other horizontal whitespace (Unicode Zs) trimmed from both ends; line
// breaks stay.
QString trimmedHorizontalWhitespace(const QString& text);

} // namespace devices
