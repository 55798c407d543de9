/*
 * Converts battery alerts and the power-source alert to and from JSON, and puts alerts in their
 * display order. A stored list is parsed as one array and then decoded element by element through
 * BatteryAlert::fromJson, which collects good alerts and error records side by side. Enum fields
 * pass through rawValue in both directions. Sorting works on indices first and moves the alerts
 * afterwards. The functions share no state, so their results depend only on their arguments and,
 * for display names, on the chosen language.
 */
#include "battery/BatteryAlert.h"

#include "foundation/Localized.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

#include <algorithm>
#include <numeric>

using namespace foundation;

namespace battery {

namespace {

// The overload of rawValue is picked by the enum type, so one search serves all three enums. It
// finds only values listed in the array passed in, which therefore has to hold every enumerator.
template <typename Enum, std::size_t N> std::optional<Enum> fromRaw(const std::array<Enum, N>& all, const QString& raw)
{
    for (const Enum e : all) {
        if (rawValue(e) == raw) return e;
    }
    return std::nullopt;
}

// Two kinds of failure leave here: the error of requiredString is passed on unchanged, while text
// that matches no enumerator is reported under this key together with the text. A "type" of "full"
// gives the key "type" and the problem: unknown value "full".
template <typename Enum, std::size_t N>
platform::Result<Enum, DecodingError> requiredEnum(const QJsonObject& object, const char* key,
                                                   const std::array<Enum, N>& all)
{
    auto text = JsonFields::requiredString(object, key);
    if (!text) return platform::Result<Enum, DecodingError>::failure(text.error());
    if (auto e = fromRaw(all, text.value())) return platform::Result<Enum, DecodingError>::success(*e);
    return platform::Result<Enum, DecodingError>::failure(
        {QString::fromUtf8(key), QStringLiteral("unknown value \"") + text.value() + QLatin1Char('"')});
}

// Both errors carry an empty key, because they concern the whole document and not one field.
platform::Result<QJsonObject, DecodingError> parseObject(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return platform::Result<QJsonObject, DecodingError>::failure({QString(), error.errorString()});
    if (!doc.isObject())
        return platform::Result<QJsonObject, DecodingError>::failure({QString(), QStringLiteral("not a JSON object")});
    return platform::Result<QJsonObject, DecodingError>::success(doc.object());
}

} // namespace

// The rawValue texts serve the encoder and the decoder alike. Renaming one would make alerts
// stored with the old text fail to decode, and decodeAlertList would then put them among the
// rejected.
QString rawValue(AlertType type)
{
    switch (type) {
    case AlertType::lowBattery:
        return QStringLiteral("lowBattery");
    case AlertType::charged:
        return QStringLiteral("charged");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; the result is
    // then a null string.
    return {};
}

QString rawValue(AlertPosition position)
{
    switch (position) {
    case AlertPosition::top:
        return QStringLiteral("top");
    case AlertPosition::center:
        return QStringLiteral("center");
    }
    return {};
}

QString rawValue(AlertColor color)
{
    switch (color) {
    case AlertColor::red:
        return QStringLiteral("red");
    case AlertColor::orange:
        return QStringLiteral("orange");
    case AlertColor::yellow:
        return QStringLiteral("yellow");
    case AlertColor::green:
        return QStringLiteral("green");
    }
    return {};
}

std::optional<AlertType> alertTypeFromRawValue(const QString& raw)
{
    return fromRaw(allAlertTypes, raw);
}
std::optional<AlertPosition> alertPositionFromRawValue(const QString& raw)
{
    return fromRaw(allAlertPositions, raw);
}
std::optional<AlertColor> alertColorFromRawValue(const QString& raw)
{
    return fromRaw(allAlertColors, raw);
}

QString displayName(AlertType type)
{
    switch (type) {
    case AlertType::lowBattery:
        return localized("Low Battery Alert", "AlertType.lowBattery displayName");
    case AlertType::charged:
        return localized("Charged Alert", "AlertType.charged displayName");
    }
    return {};
}

QString displayName(AlertPosition position)
{
    switch (position) {
    case AlertPosition::top:
        return localized("Top of Screen", "AlertPosition.top displayName");
    case AlertPosition::center:
        return localized("Center of Screen", "AlertPosition.center displayName");
    }
    return {};
}

QString displayName(AlertColor color)
{
    switch (color) {
    case AlertColor::red:
        return localized("Red", "AlertColor.red displayName");
    case AlertColor::orange:
        return localized("Orange", "AlertColor.orange displayName");
    case AlertColor::yellow:
        return localized("Yellow", "AlertColor.yellow displayName");
    case AlertColor::green:
        return localized("Green", "AlertColor.green displayName");
    }
    return {};
}

bool BatteryAlert::matchesDeviceIdentifiers(const QSet<QString>& aliasIDs) const
{
    // The presence test must come first: dereferencing an empty optional is undefined behaviour,
    // and the && skips the lookup for a Mac alert.
    return deviceIdentifier.has_value() && aliasIDs.contains(*deviceIdentifier);
}

QByteArray BatteryAlert::toJson() const
{
    OrderedJsonObject o;
    o.add("id", canonicalUuidText(id))
        .add("isEnabled", isEnabled)
        .add("type", rawValue(type))
        .add("percentage", percentage)
        .add("color", rawValue(color))
        .add("position", rawValue(position))
        .add("showGlow", showGlow)
        .add("keepUntilDismissed", keepUntilDismissed)
        .add("soundFilename", soundFilename);
    // The key is left out for a Mac alert instead of being written as empty text, since the
    // presence of an identifier, not its content, is what isMacAlert tests.
    if (deviceIdentifier) o.add("deviceIdentifier", *deviceIdentifier);
    o.add("useAsChargeLimit", useAsChargeLimit);
    return o.toJson();
}

// Decodes all or nothing: the first field that fails ends the work and the partly filled alert is
// dropped. Only keepUntilDismissed, deviceIdentifier and useAsChargeLimit go through the optional
// readers; every other key has to be there.
platform::Result<BatteryAlert, DecodingError> BatteryAlert::fromJson(const QJsonObject& object)
{
    using R = platform::Result<BatteryAlert, DecodingError>;
    BatteryAlert a;

    auto id = JsonFields::requiredUuid(object, "id");
    if (!id) return R::failure(id.error());
    a.id = id.value();

    auto isEnabled = JsonFields::requiredBool(object, "isEnabled");
    if (!isEnabled) return R::failure(isEnabled.error());
    a.isEnabled = isEnabled.value();

    auto type = requiredEnum(object, "type", allAlertTypes);
    if (!type) return R::failure(type.error());
    a.type = type.value();

    auto percentage = JsonFields::requiredInteger(object, "percentage");
    if (!percentage) return R::failure(percentage.error());
    a.percentage = percentage.value();

    auto color = requiredEnum(object, "color", allAlertColors);
    if (!color) return R::failure(color.error());
    a.color = color.value();

    auto position = requiredEnum(object, "position", allAlertPositions);
    if (!position) return R::failure(position.error());
    a.position = position.value();

    auto showGlow = JsonFields::requiredBool(object, "showGlow");
    if (!showGlow) return R::failure(showGlow.error());
    a.showGlow = showGlow.value();

    // Two layers are unwrapped here: the Result tells whether reading failed, which rejects the
    // whole alert, and the optional inside it tells whether there was a value. No value means
    // false.
    auto keep = JsonFields::optionalBool(object, "keepUntilDismissed");
    if (!keep) return R::failure(keep.error());
    a.keepUntilDismissed = keep.value().value_or(false);

    auto sound = JsonFields::requiredString(object, "soundFilename");
    if (!sound) return R::failure(sound.error());
    a.soundFilename = sound.value();

    auto device = JsonFields::optionalString(object, "deviceIdentifier");
    if (!device) return R::failure(device.error());
    // The optional is copied as it is, without a fallback text, because any text at all would turn
    // a Mac alert into a device alert.
    a.deviceIdentifier = device.value();

    auto link = JsonFields::optionalBool(object, "useAsChargeLimit");
    if (!link) return R::failure(link.error());
    a.useAsChargeLimit = link.value().value_or(false);

    return R::success(std::move(a));
}

// Takes in every field that operator== compares, so that equal alerts hash equally. A field added
// to the struct has to be added here as well.
size_t qHash(const BatteryAlert& alert, size_t seed) noexcept
{
    // deviceIdentifier goes in as a presence marker and then its text, so an absent
    // identifier and an empty one differ.
    return qHashMulti(seed, alert.id, alert.isEnabled, static_cast<int>(alert.type),
                      static_cast<qint64>(alert.percentage), static_cast<int>(alert.color),
                      static_cast<int>(alert.position), alert.showGlow, alert.keepUntilDismissed, alert.soundFilename,
                      alert.deviceIdentifier.has_value(), alert.deviceIdentifier.value_or(QString()),
                      alert.useAsChargeLimit);
}

// Each rule decides only when the earlier ones tie. Mac alerts of low 10, charged 80, low 20 and
// charged 60 come out as low 20, low 10, charged 60, charged 80, and a device alert at low 50
// still follows them all.
bool alertOrderPrecedes(const BatteryAlert& a, const BatteryAlert& b)
{
    if (a.isMacAlert() != b.isMacAlert()) return a.isMacAlert();
    if (a.type != b.type) return a.type == AlertType::lowBattery;
    // The comparisons are strict, so two alerts with the same percentage precede each other in
    // neither direction. The standard sort requires this; with >= or <= its behaviour would be
    // undefined.
    return a.type == AlertType::lowBattery ? a.percentage > b.percentage : a.percentage < b.percentage;
}

void sortInAlertOrder(std::vector<BatteryAlert>& alerts)
{
    stableSortAlerts(alerts, alertOrderPrecedes);
}

void stableSortAlerts(std::vector<BatteryAlert>& alerts,
                      const std::function<bool(const BatteryAlert&, const BatteryAlert&)>& precedes)
{
    // Positions are sorted in place of alerts. For charged alerts at 80, 60 and 80 the order
    // starts as 0, 1, 2 and becomes 1, 0, 2, with the two equal alerts still in their first
    // sequence.
    std::vector<std::size_t> order(alerts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return precedes(alerts[a], alerts[b]); });
    std::vector<BatteryAlert> sorted;
    sorted.reserve(alerts.size());
    // Moving starts only after the sort has ended, because the comparison reads the alerts through
    // their indices and must find them intact. Each index occurs once, so no alert is moved from
    // twice.
    for (const std::size_t i : order)
        sorted.push_back(std::move(alerts[i]));
    alerts = std::move(sorted);
}

// Failure is kept for data that is no array; trouble within an element goes to the rejected list
// and the loop carries on. Accepted alerts keep their stored order, without sorting.
platform::Result<DecodedAlertList, DecodingError> decodeAlertList(const QByteArray& data)
{
    using R = platform::Result<DecodedAlertList, DecodingError>;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) return R::failure({QString(), error.errorString()});
    if (!doc.isArray()) return R::failure({QString(), QStringLiteral("not a JSON array")});

    DecodedAlertList list;
    const QJsonArray array = doc.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The position counts from zero in the stored array, including rejected elements, so it
        // can differ from the place in the decoded list.
        const QString index = QStringLiteral("[") + QString::number(i) + QLatin1Char(']');
        if (!array[i].isObject()) {
            list.rejected.push_back({index, QStringLiteral("not a JSON object")});
            continue;
        }
        auto alert = BatteryAlert::fromJson(array[i].toObject());
        if (alert) {
            list.alerts.push_back(std::move(alert).value());
        } else {
            // Joins position and field into one path: a bad color in the third element is reported
            // as "[2].color". An element that is no object has no field to name and is reported as
            // "[2]".
            list.rejected.push_back({index + QLatin1Char('.') + alert.error().key, alert.error().problem});
        }
    }
    // Success does not mean that every alert was read: an array whose elements all failed also
    // ends here, with no alerts. Callers have to look at the rejected list before they overwrite
    // the stored data.
    return R::success(std::move(list));
}

// Joins elements that are already encoded, which keeps the key order set by toJson; going through
// QJsonObject would sort the keys by name.
QByteArray encodeAlertList(const std::vector<BatteryAlert>& alerts)
{
    std::vector<QByteArray> elements;
    elements.reserve(alerts.size());
    for (const BatteryAlert& a : alerts)
        elements.push_back(a.toJson());
    return jsonArray(elements);
}

QByteArray PowerSourceAlert::toJson() const
{
    return OrderedJsonObject()
        .add("pluggedInEnabled", pluggedInEnabled)
        .add("unpluggedEnabled", unpluggedEnabled)
        .add("pluggedInSoundFilename", pluggedInSoundFilename)
        .add("unpluggedSoundFilename", unpluggedSoundFilename)
        .toJson();
}

// Takes raw bytes, unlike BatteryAlert::fromJson, because this alert is a document of its own and
// not an element of a list. All four members are overwritten before success, so the true defaults
// of the struct never stand in for a missing key.
platform::Result<PowerSourceAlert, DecodingError> PowerSourceAlert::fromJson(const QByteArray& data)
{
    using R = platform::Result<PowerSourceAlert, DecodingError>;
    auto object = parseObject(data);
    if (!object) return R::failure(object.error());
    const QJsonObject& o = object.value();

    PowerSourceAlert p;
    auto pluggedIn = JsonFields::requiredBool(o, "pluggedInEnabled");
    if (!pluggedIn) return R::failure(pluggedIn.error());
    p.pluggedInEnabled = pluggedIn.value();
    auto unplugged = JsonFields::requiredBool(o, "unpluggedEnabled");
    if (!unplugged) return R::failure(unplugged.error());
    p.unpluggedEnabled = unplugged.value();
    auto pluggedInSound = JsonFields::requiredString(o, "pluggedInSoundFilename");
    if (!pluggedInSound) return R::failure(pluggedInSound.error());
    p.pluggedInSoundFilename = pluggedInSound.value();
    auto unpluggedSound = JsonFields::requiredString(o, "unpluggedSoundFilename");
    if (!unpluggedSound) return R::failure(unpluggedSound.error());
    p.unpluggedSoundFilename = unpluggedSound.value();
    return R::success(std::move(p));
}

} // namespace battery
