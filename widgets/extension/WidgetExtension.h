#pragma once

#include "ui/kit/ColorScheme.h"
#include "widgets/model/AppIntents.h"
#include "widgets/model/WidgetConfiguration.h"
#include "widgets/views/WidgetDrawing.h"
#include "widgets/views/WidgetTheme.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The interface between the widget host (ambrel-widgethost) and the widget extension (libAmbrelWidgets.so), the
// stand-in for the system's extension point: the host loads the plug-in, checks its ABI version, calls its C entry
// with what the extension may know of the host, and gets the widget bundle chosen for the system version. Both sides
// are built from this header; a plug-in of another version is refused, never called.
//
// Header only, and free of the extension's internals: what crosses the boundary is plain values of the widget model
// and views (both sides link those libraries) and the abstract classes below, so the host links no extension code.

extern "C" {

// What the host hands the extension. The clock is the extension's only time; `after` runs a task after some
// milliseconds of that time, on any thread.
struct AmbrelWidgetHostInfo {
    std::uint32_t abiVersion;
    std::int32_t osMajor;
    std::int32_t osMinor;
    std::int32_t osPatch;
    void* context;
    std::int64_t (*nowMilliseconds)(void* context);
    void (*after)(void* context, std::int64_t milliseconds, void (*task)(void* argument), void* argument);
};
}

namespace widgetext {

// Of the host's context only isPreview is read, and only by the snapshot request.
struct HostContext {
    bool isPreview = false;
};

struct TimelineReloadPolicy {
    enum class Kind { atEnd, after };
    Kind kind = Kind::atEnd;
    // For after.
    QDateTime date;

    friend bool operator==(const TimelineReloadPolicy&, const TimelineReloadPolicy&) = default;
};

// The host's rendering mode; `other` stands for any mode a later system may add.
enum class WidgetRenderingMode { fullColor, accented, vibrant, other };

// What the host tells a widget about where it is drawn.
struct WidgetHostEnvironment {
    widgetmodel::WidgetFamily family = widgetmodel::WidgetFamily::systemSmall;
    WidgetRenderingMode renderingMode = WidgetRenderingMode::fullColor;
    bool showsBackground = true;
    kit::ColorScheme scheme = kit::ColorScheme::light;
    // The host's current locale: the content's language when the snapshot names none.
    QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates);
};

// The link a tap on the refresh button stands for: the host runs the refresh intent instead of opening it.
inline constexpr char kRefreshIntentLink[] = "intent:RefreshWidgetsIntent";

// One entry as drawn: the content in the content area (margins excluded) with the refresh button laid over it and
// the tap link on it, and the container background for the whole widget.
struct WidgetEntryDrawing {
    widgetviews::Node content;
    widgetviews::Node background;
    QUrl tapURL;
    bool refreshButton = false;
    widgetviews::WidgetRenderContext context;
    QString languageCode;
};

inline constexpr std::uint32_t kAbiVersion = 1;
// The plug-in's exported symbols: its ABI version, its entry, and the release of what the entry returned.
inline constexpr char kAbiVersionSymbol[] = "ambrel_widgets_abi_version";
inline constexpr char kEntrySymbol[] = "ambrel_widgets_main";
inline constexpr char kReleaseSymbol[] = "ambrel_widgets_release";

// One entry as the host keeps it: its moment and a drawing for whatever environment the host renders it in.
struct EntryHandle {
    QDateTime date;
    bool isPlaceholder = false;
    std::function<WidgetEntryDrawing(const WidgetHostEnvironment&)> draw;
};

struct TimelineHandle {
    std::vector<EntryHandle> entries;
    TimelineReloadPolicy policy;
};

// One widget of the bundle: kind, names, sizes, its intent, and its provider's three requests. Requests run on the
// host's pool, several at once; the declaration keeps no state between them.
class WidgetDeclaration {
public:
    virtual ~WidgetDeclaration() = default;

    virtual QString kind() const = 0;
    virtual QString displayNameKey() const = 0;
    virtual QString descriptionKey() const = 0;
    virtual std::vector<widgetmodel::WidgetFamily> supportedFamilies() const = 0;
    virtual const widgetmodel::IntentSchema& intent() const = 0;

    virtual EntryHandle placeholder(const HostContext& context) const = 0;
    virtual EntryHandle snapshot(const widgetmodel::IntentValues& values, const HostContext& context) const = 0;
    virtual TimelineHandle timeline(const widgetmodel::IntentValues& values, const HostContext& context) const = 0;
};

class WidgetBundle {
public:
    virtual ~WidgetBundle() = default;

    // "AmbrelModernWidgets" or "AmbrelLegacyWidgets".
    virtual QString name() const = 0;
    // The three widgets in member order.
    virtual std::vector<const WidgetDeclaration*> widgets() const = 0;
    // Runs the refresh intent of a widget's button; `done` when it has completed (any thread).
    virtual void performRefresh(std::function<void()> done) const = 0;

    const WidgetDeclaration* widget(const QString& kind) const
    {
        for (const WidgetDeclaration* w : widgets())
            if (w->kind() == kind) return w;
        return nullptr;
    }
};

} // namespace widgetext

extern "C" {
std::uint32_t ambrel_widgets_abi_version();
// The bundle for the host's system, or null when the host's ABI version is not the plug-in's. Release it with
// ambrel_widgets_release before unloading the plug-in.
widgetext::WidgetBundle* ambrel_widgets_main(const AmbrelWidgetHostInfo* host);
void ambrel_widgets_release(widgetext::WidgetBundle* bundle);
}
