#pragma once

#include "platform/Result.h"
#include "widgets/extension/WidgetExtension.h"
#include "widgets/model/WidgetConfiguration.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <vector>

// The widget host's state files and control lines as plain values: what is read from disk or a socket is checked
// here, and every fault becomes an error or a dropped entry, never a crash. The host's files live in
// <Application Support>/ambrel-widgethost/ (platform::widgetHostStateFolder).

namespace widgethost {

inline constexpr char kPlacedFile[] = "placed.json";
inline constexpr char kEnvFile[] = "env.json";
inline constexpr char kReloadsLog[] = "reloads.log";
inline constexpr char kRendersFolder[] = "renders";
inline constexpr char kSocketName[] = "ambrel-widgethost.sock";
// Held (flock) by the serving host: only its holder replaces or removes the socket file.
inline constexpr char kLockName[] = "ambrel-widgethost.lock";
// A control line is one command; anything longer is refused before it is parsed.
inline constexpr qsizetype kMaxControlLineBytes = 16 * 1024;
// State files are small; a larger one is damaged and treated like a corrupt one.
inline constexpr qint64 kMaxStateFileBytes = qint64(1) << 20;

// One placed widget: its id, kind, family and the parameter values the host stores (entity ids, enumeration raw
// values, Booleans).
struct PlacedWidget {
    QString id;
    QString kind;
    widgetmodel::WidgetFamily family = widgetmodel::WidgetFamily::systemSmall;
    QJsonObject values;

    friend bool operator==(const PlacedWidget&, const PlacedWidget&) = default;
};

struct PlacedList {
    std::vector<PlacedWidget> widgets;
    // Why entries were dropped, one line each.
    QStringList dropped;
};

// placed.json: {"widgets": [{"id", "kind", "family", "values"}]}. A document that is not such an object is an error
// (the caller moves it aside); an entry without a text id and kind, a known family and an object of values is
// dropped, and so is an entry whose id repeats.
platform::Result<PlacedList, QString> parsePlaced(const QByteArray& json);
QByteArray serializePlaced(const std::vector<PlacedWidget>& widgets);

// How the host renders widgets: env.json's renderingMode, showsBackground, colorScheme, accentColor and locale.
struct HostEnvironment {
    widgetext::WidgetRenderingMode mode = widgetext::WidgetRenderingMode::fullColor;
    bool showsBackground = true;
    kit::ColorScheme scheme = kit::ColorScheme::light;
    QColor accent = QColor(0x0A, 0x84, 0xFF);
    QString locale = QStringLiteral("en_US");

    friend bool operator==(const HostEnvironment&, const HostEnvironment&) = default;
};

// Unknown keys are ignored; a key whose value does not fit is dropped (its default stays) and named in `dropped`.
// A document that is not an object is an error.
platform::Result<HostEnvironment, QString> parseEnvironment(const QByteArray& json, QStringList* dropped = nullptr);
QByteArray serializeEnvironment(const HostEnvironment& env);
// One k=v setting of the env command; an error for an unknown key or a value that does not fit.
platform::Result<void, QString> applyEnvironmentSetting(HostEnvironment& env, const QString& key, const QString& value);

QString rawValue(widgetext::WidgetRenderingMode mode);
std::optional<widgetext::WidgetRenderingMode> renderingModeFromRaw(const QString& raw);
std::optional<widgetmodel::WidgetFamily> familyFromArgument(const QString& raw);
// The host's kind names: the full kind, or its last part ("batteries", "mac", "device").
QString kindFromArgument(const QString& raw);

// One control line: a JSON array of strings, the command and its arguments.
struct ControlCommand {
    QString name;
    QStringList arguments;
};
platform::Result<ControlCommand, QString> parseControlLine(const QByteArray& line);
QByteArray controlLine(const QStringList& commandAndArguments);

// k=v arguments of place and configure, turned into stored values by the intent's parameters: true/false for a
// Boolean, a case's raw value, an entity id, a comma-separated list of ids; "none" unsets. An error names the first
// argument that does not fit.
platform::Result<QJsonObject, QString> valuesFromArguments(const widgetmodel::IntentSchema& schema,
                                                           const QStringList& arguments, QJsonObject base = {});

} // namespace widgethost
