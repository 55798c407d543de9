/*
 * Builds the widget bundle the host works with: three declarations, each joining fixed texts and
 * sizes, an intent schema, a timeline provider and an entry view. A request turns the host's
 * values into an intent, lets the provider make entries and wraps them in handles, whose closures
 * draw them later for whatever environment the host passes. Declarations and schemas refer into
 * the bundle that owns them and are usable only while it lives; the handles hold copies. The
 * system version picks the set of intent types, and with it whether an appearance is offered.
 */
#include "widgets/extension/WidgetDeclarations.h"

#include "widgets/extension/DeviceQueries.h"
#include "widgets/extension/WidgetEntryViews.h"
#include "widgets/extension/WidgetIntents.h"

namespace widgetext {

namespace {

// The fixed face of one widget. The pointers refer to string literals and named constants, so a
// copy of the struct stays valid as long as the code is loaded.
struct DeclarationTexts {
    const char* kind;
    const char* displayName;
    const char* description;
    std::vector<widgetmodel::WidgetFamily> families;
};

const DeclarationTexts kBatteriesTexts{kBatteriesWidgetKind,
                                       "All Batteries",
                                       "Your Mac and all your devices in one widget: rings, list or bars, with names.",
                                       {widgetmodel::WidgetFamily::systemSmall, widgetmodel::WidgetFamily::systemMedium,
                                        widgetmodel::WidgetFamily::systemLarge,
                                        widgetmodel::WidgetFamily::systemExtraLarge}};
const DeclarationTexts kMacTexts{
    kMacBatteryWidgetKind,
    "Mac Battery",
    "Just this Mac: big percentage, charging state, time remaining and Ambrel's charge limit.",
    {widgetmodel::WidgetFamily::systemSmall, widgetmodel::WidgetFamily::systemMedium}};
const DeclarationTexts kDeviceTexts{kDeviceWidgetKind,
                                    "Device Battery",
                                    "A single device of your choice, front and center.",
                                    {widgetmodel::WidgetFamily::systemSmall}};

// One widget: its intent type, provider and entry view. `draw` is the entry view of the widget's entry type.
template <class Intent, class Entry> class Declaration final : public WidgetDeclaration {
public:
    using Draw = WidgetEntryDrawing (*)(const Entry&, const WidgetHostEnvironment&,
                                        const platform::OperatingSystemVersion&, const ExtensionServices&);

    // The texts are copied, but inputs is kept by reference and must outlive the declaration;
    // Bundle passes its own inputs_ member.
    Declaration(const DeclarationTexts& texts, widgetmodel::IntentSchema schema, Draw draw,
                const WidgetBundleInputs& inputs)
        : texts_(texts), schema_(std::move(schema)), draw_(draw), inputs_(inputs)
    {
    }

    QString kind() const override { return QString::fromLatin1(texts_.kind); }
    QString displayNameKey() const override { return QString::fromLatin1(texts_.displayName); }
    QString descriptionKey() const override { return QString::fromLatin1(texts_.description); }
    std::vector<widgetmodel::WidgetFamily> supportedFamilies() const override { return texts_.families; }
    const widgetmodel::IntentSchema& intent() const override { return schema_; }

    EntryHandle placeholder(const HostContext& context) const override
    {
        return handle(TimelineProvider<Intent>::placeholder(context, inputs_.services));
    }
    EntryHandle snapshot(const widgetmodel::IntentValues& values, const HostContext& context) const override
    {
        return handle(TimelineProvider<Intent>::snapshot(Intent::fromValues(values), context, inputs_.services));
    }
    TimelineHandle timeline(const widgetmodel::IntentValues& values, const HostContext& context) const override
    {
        const auto timeline = TimelineProvider<Intent>::timeline(Intent::fromValues(values), context, inputs_.services);
        TimelineHandle out;
        out.policy = timeline.policy;
        // handle takes its entry by value, so each closure owns its entry and outlasts the local
        // timeline.
        for (const Entry& entry : timeline.entries)
            out.entries.push_back(handle(entry));
        return out;
    }

private:
    EntryHandle handle(Entry entry) const
    {
        // The date and the flag are taken out first because the closure below moves the entry
        // away.
        const QDateTime date = entry.date;
        const bool placeholder = entry.isPlaceholder;
        // The drawing keeps its own copy of the entry and of what it reads; the declaration may go first.
        return {date, placeholder,
                [entry = std::move(entry), draw = draw_, os = inputs_.os, services = inputs_.services](
                    const WidgetHostEnvironment& host) { return draw(entry, host, os, services); }};
    }

    DeclarationTexts texts_;
    widgetmodel::IntentSchema schema_;
    Draw draw_;
    const WidgetBundleInputs& inputs_;
};

// Must stay where it was built: the declarations refer to inputs_, and the schemas hold the
// addresses of devices_ and selections_. A copy would still refer to the first bundle's members,
// so makeWidgetBundle constructs it in place on the heap.
template <class BatteriesIntent, class MacIntent, class DeviceIntent> class Bundle final : public WidgetBundle {
public:
    Bundle(QString name, bool withAppearance, WidgetBundleInputs inputs)
        : name_(std::move(name)), inputs_(std::move(inputs)), devices_(inputs_.services.load),
          selections_(inputs_.services.load),
          batteries_(kBatteriesTexts, batteriesIntentSchema(withAppearance, &selections_, &devices_),
                     &batteriesEntryView, inputs_),
          mac_(kMacTexts, macIntentSchema(withAppearance), &macBatteryEntryView, inputs_),
          device_(kDeviceTexts, deviceIntentSchema(withAppearance, &devices_), &deviceEntryView, inputs_)
    {
    }

    QString name() const override { return name_; }
    // The pointers are borrowed from the bundle: callers must neither delete them nor use them
    // after its release.
    std::vector<const WidgetDeclaration*> widgets() const override { return {&batteries_, &mac_, &device_}; }
    void performRefresh(std::function<void()> done) const override
    {
        // Without a notify centre the refresh is skipped and done, if set, runs at once on the
        // calling thread, before this method returns.
        if (!inputs_.notices) {
            if (done) done();
            return;
        }
        RefreshWidgetsIntent::perform(*inputs_.notices, inputs_.after, std::move(done));
    }

private:
    QString name_;
    // Members are initialised in this declared order, whatever the constructor's list says.
    // inputs_ must come before the queries, which take its load function, and before the
    // declarations, which use both.
    WidgetBundleInputs inputs_;
    DeviceEntityQuery devices_;
    DeviceSelectionQuery selections_;
    Declaration<BatteriesIntent, BatteriesEntry> batteries_;
    Declaration<MacIntent, MacBatteryEntry> mac_;
    Declaration<DeviceIntent, DeviceEntry> device_;
};

} // namespace

std::unique_ptr<WidgetBundle> makeWidgetBundle(WidgetBundleInputs inputs)
{
    // The version is read before either return moves inputs away; just one of the two moves runs.
    if (isModernSystem(inputs.os))
        return std::make_unique<Bundle<BatteriesWidgetIntent, MacBatteryWidgetIntent, DeviceWidgetIntent>>(
            QStringLiteral("AmbrelModernWidgets"), true, std::move(inputs));
    return std::make_unique<
        Bundle<BatteriesWidgetIntentLegacy, MacBatteryWidgetIntentLegacy, DeviceWidgetIntentLegacy>>(
        QStringLiteral("AmbrelLegacyWidgets"), false, std::move(inputs));
}

} // namespace widgetext
