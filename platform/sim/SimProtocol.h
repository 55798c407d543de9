#pragma once

// The wire protocol between ambrel-sim (the simulated Mac) and its clients:
// the stand-in backends of every process, and the ambrel-sim control CLI.
//
// Transport: a Unix stream socket at <runtime folder>/ambrel-sim.sock carrying
// newline-delimited JSON objects (UTF-8, one object per line).
//   request  {"id": <int>, "op": "<op>", ...arguments}
//   reply    {"id": <same>, "ok": true, "result": <json>}
//            {"id": <same>, "ok": false, "error": "<reason>"}
//   event    {"event": "<name>", ...fields}            (only after "subscribe")
// Values from the Mac's dictionaries travel in platform::Value's tagged JSON form.
// Byte buffers (SMC records) travel as base64 text.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace platform::simproto {

inline constexpr const char* kSocketName = "ambrel-sim.sock";

// Envelope fields.
inline constexpr const char* kId = "id";
inline constexpr const char* kOp = "op";
inline constexpr const char* kOk = "ok";
inline constexpr const char* kResult = "result";
inline constexpr const char* kError = "error";
inline constexpr const char* kEvent = "event";

// --- reads used by the platform backends --------------------------------------------------------

// → {"descriptions": [<tagged dictionary> | null, …], "providing": "AC Power" | "Battery Power" | ""}
//   or null when the system gives no snapshot.
inline constexpr const char* kPowerSourcesSnapshot = "powerSources.snapshot";
// The snapshot's reply with the SMC's "TB0T" beside it, so one poll of the battery is one round trip:
// → {"descriptions", "providing" as above, "batteryTemperature": <°C> | null (no such key, a refused read, a value
//    that is not finite)} or null when the system gives no snapshot.
inline constexpr const char* kPowerSourcesReading = "powerSources.reading";

// {"class": <text>} → [<entry id>, …] (ids as decimal text: 64-bit)
inline constexpr const char* kRegistryMatching = "registry.matching";
// {"entry": <id text>} → <text> | null
inline constexpr const char* kRegistryClassName = "registry.className";
// {"entry": <id text>} → <tagged dictionary> | null
inline constexpr const char* kRegistryProperties = "registry.properties";
// {"entry": <id text>, "key": <text>} → <tagged value> | null
inline constexpr const char* kRegistryProperty = "registry.property";
// → <id text>
inline constexpr const char* kRegistryRoot = "registry.root";
// {"entry": <id text>} → [<id text>, …]
inline constexpr const char* kRegistryChildren = "registry.children";

// {"service": <id text>, "type": <int>} → {"kr": <int>, "connection": <int>}
inline constexpr const char* kSmcOpen = "smc.open";
// {"connection": <int>} → {"kr": <int>}
inline constexpr const char* kSmcClose = "smc.close";
// {"connection": <int>, "selector": <int>, "input": <base64>, "outputSize": <int>}
//   → {"kr": <int>, "output": <base64>}
inline constexpr const char* kSmcCall = "smc.call";

// → {"major": <int>, "minor": <int>, "patch": <int>, "versionString": <text>, "lowPowerMode": <bool>,
//    "appleSilicon": <bool>, "hostName": <text>}
inline constexpr const char* kSystemInfo = "system.info";
// {"name": <text>} → {"value": <base64 bytes incl. terminating zero for text>} | null
inline constexpr const char* kSystemSysctl = "system.sysctl";

// The widget host's switches of the simulated Mac: → {"failConfigurations": <bool>} (the setting
// "widgetkit.failConfigurations": the host's list of placed widgets answers with an error).
inline constexpr const char* kWidgetKitState = "widgetkit.state";

// → [{"id": <int>, "builtin": <bool>}, …]
inline constexpr const char* kDisplaysList = "displays.list";
// → <bool>  (false when the display-services library is "missing")
inline constexpr const char* kDisplaysLoad = "displays.load";
// {"display": <int>} → {"status": <int>, "brightness": <double>}
inline constexpr const char* kDisplaysGetBrightness = "displays.getBrightness";
// {"display": <int>, "brightness": <double>} → {"status": <int>}
inline constexpr const char* kDisplaysSetBrightness = "displays.setBrightness";

// → [{"pid": <int>, "bundleIdentifier": <text>, "name": <text>, "bundlePath": <text, may be "">}, …]
inline constexpr const char* kWorkspaceApps = "workspace.apps";
// Opens the application bundle at "path" (bringing a running one forward); recorded, listed by status under
// "workspace.openedApplications". {"path": <text>} → <bool> (false for an empty path)
inline constexpr const char* kWorkspaceOpenApplication = "workspace.openApplication";
// {"pid": <int>} → <bool>
inline constexpr const char* kWorkspaceTerminate = "workspace.terminate";
inline constexpr const char* kWorkspaceForceTerminate = "workspace.forceTerminate";
inline constexpr const char* kWorkspaceIsTerminated = "workspace.isTerminated";
// Installed bundles, answered from the per-app energy model (sim/AppEnergyModel): an app's bundle is its main
// process path up to and including ".app".
// {"bundleIdentifier": <text>} → <bundle path text> | null
inline constexpr const char* kWorkspaceUrlForApplication = "workspace.urlForApplication";
// {"path": <bundle path text>} → <tagged dictionary: "CFBundleName", "CFBundleIdentifier",
//   "CFBundleDisplayName" only when set> | null
inline constexpr const char* kWorkspaceBundleInfo = "workspace.bundleInfo";
// The icon of a file: the energy model's app bundles that carry an icon (`ambrel-sim apps set NAME icon …`) have one,
// drawn `size` pixels square (16…1024); every other path has none.
// {"path": <text>, "size": <int>} → {"png": <base64 PNG>} | null
inline constexpr const char* kWorkspaceIconForFile = "workspace.iconForFile";
// Opens an address in its default application; recorded (the newest 50), listed by status under
// "workspace.openedURLs". {"url": <text>} → <bool> (false for an address that is not a valid absolute URL)
inline constexpr const char* kWorkspaceOpenURL = "workspace.openURL";
// Finder showing one file selected in its folder (activateFileViewerSelectingURLs:); recorded (the newest 50), listed
// by status under "workspace.revealedFiles". {"path": <text>} → <bool> (false for a path that is not absolute)
inline constexpr const char* kWorkspaceRevealFile = "workspace.revealFile";

// The service-management stand-in. The registering executable and its user are what the kernel
// says about the requesting connection, never anything in the request.
// {"plist": <text>} → {"status": <int>}  (0 not registered, 1 enabled, 2 requires approval, 3 not found)
inline constexpr const char* kDaemonStatus = "daemon.status";
// {"plist": <text>} → {"status": <int>}, or {"errorCode": <int>, "errorDescription": <text>} when refused
inline constexpr const char* kDaemonRegister = "daemon.register";
inline constexpr const char* kDaemonUnregister = "daemon.unregister";

// The main application's login item (SMAppService.mainApp), the machine's settings "loginItem.*".
// → {"status": <int>} (0 not registered, 1 enabled, 2 requires approval, 3 not found, or any raw number)
inline constexpr const char* kLoginItemStatus = "loginItem.status";
// → {"status": <int>}, or {"errorCode": <int>, "errorDomain": <text>, "errorDescription": <text>} when refused
inline constexpr const char* kLoginItemRegister = "loginItem.register";
inline constexpr const char* kLoginItemUnregister = "loginItem.unregister";

// The user-notification centre. {"identifier": <text, not empty>, "title": <text>, "body": <text>,
// "sound": <bool>} → true; a request with the identifier of one already delivered replaces it.
inline constexpr const char* kNotificationsAdd = "notifications.add";

// {"events": [<event name>, …], "gate": <bool>?} → true; the connection then receives those events
// (a missing or empty list subscribes to every event). With "gate" (the list must name "clock"), the connection also
// holds the machine's clock back: the ticks never move it further than the lead (SimServer::Options) past the oldest
// "clock.ack" of the gating connections, the first counting as given at the clock's time of subscribing. A follower
// whose main thread stalls then loses no timer to a jump of the clock. Steps and sleeps still move it; the acks
// catch up after them. A gate ends with its connection, or with a subscription without "gate".
inline constexpr const char* kSubscribe = "subscribe";
// {"ms": <machine time>} → true: the gating connection has run everything that fell due up to ms (a later time than
// the clock's counts as the clock's; an earlier one than its last ack changes nothing).
inline constexpr const char* kClockAck = "clock.ack";

// --- control (the CLI and tests) ------------------------------------------------------------------

// Changes of the battery and adapter answer with a brief: {"percent", "state", "currentMa", "onAC"}.
inline constexpr const char* kStatus = "status"; // → a JSON summary of the whole machine
inline constexpr const char* kPlug = "plug";     // {"watts": <double>?}
inline constexpr const char* kUnplug = "unplug";
inline constexpr const char* kLevel = "level";             // {"percent": <double>}
inline constexpr const char* kCurrent = "current";         // {"milliamps": <int> | null} overrides the model
inline constexpr const char* kTemperature = "temperature"; // {"celsius": <double>}
inline constexpr const char* kSpeed = "speed";             // {"factor": <double>} → {"speed"}
inline constexpr const char* kStep = "step";               // {"seconds": <double>} advances the physics now
// → {"ms": <machine time, ms since the epoch>, "speed"}: the simulated Mac's clock, which starts at the wall clock
// when the machine is made and then moves only with the physics (ticks at the speed factor, steps, sleeps).
inline constexpr const char* kClock = "clock";
inline constexpr const char* kLowPowerMode = "lpm"; // {"on": <bool>} → {"lowPowerMode"}
// pmset's Low Power Mode switch: {"on": <bool>} → {"exitStatus", "stderr"}; switches only with exit status 0.
inline constexpr const char* kPmsetLowPowerMode = "pmset.lowPowerMode";
// {"key": <text>} → {"key", "type", "size", "writable", "hex", "value", "gated"?}
inline constexpr const char* kSmcRead = "smc.read";
inline constexpr const char* kSmcWrite = "smc.write";         // {"key": <text>, "hex": <text>} → {"key", "hex"}
inline constexpr const char* kRegistryDump = "registry.dump"; // → the tree as JSON
inline constexpr const char* kSet = "set"; // {"path": <text>, "value": <json>} any other switch → {"path", "value"}
inline constexpr const char* kShutdown = "shutdown"; // stops the daemon
// {"seconds": <double>}: the Mac sleeps that long in simulated time. Sends "screensDidSleep" and "systemWillSleep",
// advances the physics with the adapter as it is and the load of a sleeping Mac, sends "systemDidWake" and
// "screensDidWake", and answers with the brief.
inline constexpr const char* kSleep = "sleep";
// The screens go dark or light up while the Mac stays awake: sends "screensDidSleep" or "screensDidWake" → true.
inline constexpr const char* kScreensSleep = "screens.sleep";
inline constexpr const char* kScreensWake = "screens.wake";
// The Mac has just restarted as far as the kernel tells: kern.boottime becomes now → {"bootTime": <seconds>}
inline constexpr const char* kReboot = "reboot";
// {"key": <text>}: the firmware refuses the key's next write, once (result 1) → {"failNextWrites": [<key>, …]}
inline constexpr const char* kSmcFailOnce = "smc.failOnce";
// The user's answer in Login Items, and what the simulator knows of a daemon; each takes
// {"plist": <text>?} (the helper's by default) and answers with the registration:
// {"plist", "status", "statusName", "executable"?, "uid"?, "sha256"?, "helperPid"?, "approved", "behaviour", "faults"}
inline constexpr const char* kDaemonApprove = "daemon.approve"; // enabled now, or on registration
inline constexpr const char* kDaemonDeny = "daemon.deny";       // back to requiring approval; stops the helper
inline constexpr const char* kDaemonInfo = "daemon.info";
// Faults and behaviours of the helper's daemon (`ambrel-sim helper …`); each answers as daemon.info does.
// {"behaviour": "healthy" | "wedged" | "stale"}: how the daemon that launchd starts answers. A change stops a
// running instance and closes held connections, so the client's next connection meets the new behaviour.
inline constexpr const char* kDaemonBehaviour = "daemon.behaviour";
// {"errorCode": <int ≥ 1>, "errorDescription": <text>, "count": <int ≥ 1>?}: the next registrations are refused
inline constexpr const char* kDaemonRefuseRegister = "daemon.refuseRegister";
// {"seconds": <number ≥ 0>}: every later unregistration takes effect that long afterwards (0: at once)
inline constexpr const char* kDaemonLinger = "daemon.linger";
// status 3 (not found) until the next registration that succeeds
inline constexpr const char* kDaemonNotFound = "daemon.notFound";
// {"status": <int ≥ 4> | null}: reported as the raw status until the next registration that succeeds (null clears)
inline constexpr const char* kDaemonReportStatus = "daemon.reportStatus";
// → [{"identifier", "title", "body", "sound", "time" (ISO 8601, UTC)}, …], the delivered notifications
// oldest first (the newest 50); "status" tells their number as {"notifications": {"count"}}.
inline constexpr const char* kNotificationsList = "notifications.list";

// Events.
inline constexpr const char* kEventPowerSourcesChanged = "powerSourcesChanged";
// {"lowPowerMode": <bool>}: Low Power Mode was switched (the process information's power-state notice). Sent before
// the "powerSourcesChanged" of the same change.
inline constexpr const char* kEventPowerStateChanged = "powerStateChanged";
// Around a "sleep": the system is going to sleep, and has woken up.
inline constexpr const char* kEventSystemWillSleep = "systemWillSleep";
inline constexpr const char* kEventSystemDidWake = "systemDidWake";
// The screens went dark, and lit up again.
inline constexpr const char* kEventScreensDidSleep = "screensDidSleep";
inline constexpr const char* kEventScreensDidWake = "screensDidWake";
// {"ms"}: the machine's clock moved (after each tick, step or sleep). Sent only to a subscriber that names it, so
// the processes that follow every event are not woken by each tick.
inline constexpr const char* kEventClock = "clock";

// Events that a subscription to every event does not receive.
inline bool isNamedOnlyEvent(const QString& event)
{
    return event == QLatin1String(kEventClock);
}

// --- argument keys of the requests above ---------------------------------------------------------

namespace arg {
inline constexpr const char* kEvents = "events";
inline constexpr const char* kGate = "gate";
inline constexpr const char* kMs = "ms";
inline constexpr const char* kClass = "class";
inline constexpr const char* kEntry = "entry";
inline constexpr const char* kKey = "key";
inline constexpr const char* kService = "service";
inline constexpr const char* kType = "type";
inline constexpr const char* kConnection = "connection";
inline constexpr const char* kSelector = "selector";
inline constexpr const char* kInput = "input";
inline constexpr const char* kOutputSize = "outputSize";
inline constexpr const char* kName = "name";
inline constexpr const char* kDisplay = "display";
inline constexpr const char* kBrightness = "brightness";
inline constexpr const char* kPid = "pid";
inline constexpr const char* kWatts = "watts";
inline constexpr const char* kPercent = "percent";
inline constexpr const char* kMilliamps = "milliamps";
inline constexpr const char* kCelsius = "celsius";
inline constexpr const char* kFactor = "factor";
inline constexpr const char* kSeconds = "seconds";
inline constexpr const char* kOn = "on";
inline constexpr const char* kHex = "hex";
inline constexpr const char* kPath = "path";
inline constexpr const char* kBundleIdentifier = "bundleIdentifier";
inline constexpr const char* kValue = "value";
inline constexpr const char* kUrl = "url";
inline constexpr const char* kPlist = "plist";
inline constexpr const char* kIdentifier = "identifier";
inline constexpr const char* kTitle = "title";
inline constexpr const char* kBody = "body";
inline constexpr const char* kSound = "sound";
// the daemon's faults and behaviours
inline constexpr const char* kBehaviour = "behaviour";
inline constexpr const char* kErrorCode = "errorCode";
inline constexpr const char* kErrorDescription = "errorDescription";
inline constexpr const char* kCount = "count";
inline constexpr const char* kStatus = "status";
} // namespace arg

// --- keys of the replies above --------------------------------------------------------------------

namespace reply {
inline constexpr const char* kDescriptions = "descriptions";
inline constexpr const char* kProviding = "providing";
inline constexpr const char* kBatteryTemperature = "batteryTemperature";
inline constexpr const char* kKr = "kr";
inline constexpr const char* kConnection = "connection";
inline constexpr const char* kOutput = "output";
inline constexpr const char* kMajor = "major";
inline constexpr const char* kMinor = "minor";
inline constexpr const char* kPatch = "patch";
inline constexpr const char* kVersionString = "versionString";
inline constexpr const char* kLowPowerMode = "lowPowerMode";
inline constexpr const char* kAppleSilicon = "appleSilicon";
inline constexpr const char* kHostName = "hostName";
inline constexpr const char* kFailConfigurations = "failConfigurations";
inline constexpr const char* kExitStatus = "exitStatus";
inline constexpr const char* kStderr = "stderr";
inline constexpr const char* kValue = "value";
inline constexpr const char* kId = "id";
inline constexpr const char* kBuiltin = "builtin";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kBrightness = "brightness";
inline constexpr const char* kPid = "pid";
inline constexpr const char* kBundleIdentifier = "bundleIdentifier";
inline constexpr const char* kName = "name";
inline constexpr const char* kBundlePath = "bundlePath";
// the brief of a battery or adapter change
inline constexpr const char* kPercent = "percent";
inline constexpr const char* kState = "state";
inline constexpr const char* kCurrentMa = "currentMa";
inline constexpr const char* kOnAC = "onAC";
inline constexpr const char* kSpeed = "speed";
// clock and its event: the machine's time, ms since the epoch
inline constexpr const char* kMs = "ms";
// smc.read and smc.write
inline constexpr const char* kKey = "key";
inline constexpr const char* kType = "type";
inline constexpr const char* kSize = "size";
inline constexpr const char* kWritable = "writable";
inline constexpr const char* kHex = "hex";
inline constexpr const char* kGated = "gated";
inline constexpr const char* kFailNextWrites = "failNextWrites";
// reboot, and the "system" of status: seconds since 1970 (fractions are the microseconds)
inline constexpr const char* kBootTime = "bootTime";
// set, and the "settings" of status: {<path>: {"value", "takes"}}
inline constexpr const char* kPath = "path";
inline constexpr const char* kSettings = "settings";
inline constexpr const char* kTakes = "takes";
// the daemon.* requests
inline constexpr const char* kErrorCode = "errorCode";
inline constexpr const char* kErrorDescription = "errorDescription";
inline constexpr const char* kErrorDomain = "errorDomain";
inline constexpr const char* kPlist = "plist";
inline constexpr const char* kStatusName = "statusName";
inline constexpr const char* kExecutable = "executable";
inline constexpr const char* kUid = "uid";
inline constexpr const char* kSha256 = "sha256";
inline constexpr const char* kHelperPid = "helperPid";
inline constexpr const char* kApproved = "approved";
inline constexpr const char* kBehaviour = "behaviour";
// {"refuseRegister": {"errorCode", "errorDescription", "remaining"}?, "unregisterLingerSeconds",
//  "unregisterPending", "notFoundEpisode", "rawStatus"?}
inline constexpr const char* kFaults = "faults";
inline constexpr const char* kRefuseRegister = "refuseRegister";
inline constexpr const char* kRemaining = "remaining";
inline constexpr const char* kUnregisterLingerSeconds = "unregisterLingerSeconds";
inline constexpr const char* kUnregisterPending = "unregisterPending";
inline constexpr const char* kNotFoundEpisode = "notFoundEpisode";
inline constexpr const char* kRawStatus = "rawStatus";
// notifications.list, and the "notifications" of status
inline constexpr const char* kIdentifier = "identifier";
inline constexpr const char* kTitle = "title";
inline constexpr const char* kBody = "body";
inline constexpr const char* kSound = "sound";
inline constexpr const char* kTime = "time";
inline constexpr const char* kNotifications = "notifications";
inline constexpr const char* kCount = "count";
} // namespace reply

// --- the PowerUI framework (the charge limit of macOS) ---------------------------------------------

// The framework's calls, one request each, as platform::NativeChargeLimitFramework makes them, and the user's
// edits in System Settings. Objects travel as small integers (0 is nil).
namespace powerui {
// {"path": <text>} → <bool>
inline constexpr const char* kLoad = "powerui.load";
// {"name": <text>} → "found" | "absent" | "notAnObjectClass"
inline constexpr const char* kClass = "powerui.class";
// {"selector": <text>} → {"typeEncoding": <text> | null} | null (no such instance method)
inline constexpr const char* kMethod = "powerui.method";
// {"selector": <text>} → <bool>
inline constexpr const char* kClassMethod = "powerui.classMethod";
// → {"kind": "object" | "nil" | "notAnObject", "object": <int>}
inline constexpr const char* kAlloc = "powerui.alloc";
// {"object": <int>, "clientName": <text>} → as alloc
inline constexpr const char* kInit = "powerui.init";
// {"object": <int>, "selector": <text>} → <bool>
inline constexpr const char* kImplementation = "powerui.implementation";
// {"object": <int>, "selector": <text>, "limit": <int>? (setMCLLimit:error:)}
//   → {"result": <tagged value>, "errorCode": <int>?, "errorDescription": <text>?}
inline constexpr const char* kInvoke = "powerui.invoke";
// The user in System Settings → Battery: {"action": "status" | "setLimit" | "off" | "on" | "lift", "limit": <int>?}
//   → {"present", "supported", "enabled", "limit", "lifted", "heldLimit"}
inline constexpr const char* kUser = "powerui.user";

inline constexpr const char* kActionStatus = "status";
inline constexpr const char* kActionSetLimit = "setLimit";
inline constexpr const char* kActionOff = "off";
inline constexpr const char* kActionOn = "on";
inline constexpr const char* kActionLift = "lift";

inline constexpr const char* kKindObject = "object";
inline constexpr const char* kKindNil = "nil";
inline constexpr const char* kKindNotAnObject = "notAnObject";
inline constexpr const char* kClassFound = "found";
inline constexpr const char* kClassAbsent = "absent";
inline constexpr const char* kClassNotAnObjectClass = "notAnObjectClass";

// argument and reply keys
inline constexpr const char* kPath = "path";
inline constexpr const char* kName = "name";
inline constexpr const char* kSelector = "selector";
inline constexpr const char* kObject = "object";
inline constexpr const char* kClientName = "clientName";
inline constexpr const char* kLimit = "limit";
inline constexpr const char* kAction = "action";
inline constexpr const char* kKind = "kind";
inline constexpr const char* kTypeEncoding = "typeEncoding";
inline constexpr const char* kResult = "result";
inline constexpr const char* kErrorCode = "errorCode";
inline constexpr const char* kErrorDescription = "errorDescription";
} // namespace powerui

// --- the password prompt for administrator rights ---------------------------------------------------

// The asking process shows the prompt through the Mac, which counts it and answers as scripted; once granted the
// asker runs the tool itself (as the Mac's root would), the tool's path mapped onto the simulated Mac's own.
namespace auth {
// {"tool": <absolute path>, "arguments": [<text>, …]} → {"authorization": "granted" | "cancelled" | "failed"}
inline constexpr const char* kPrompt = "auth.prompt";
// {"answer": "grant" | "cancel" | "fail"}: the simulated user's answer to every later prompt
//   → {"answer", "prompts", "lastTool"?}, also the "authorization" of status
inline constexpr const char* kSetAnswer = "auth.answer";

inline constexpr const char* kGrant = "grant";
inline constexpr const char* kCancel = "cancel";
inline constexpr const char* kFail = "fail";
inline constexpr const char* kGranted = "granted";
inline constexpr const char* kCancelled = "cancelled";
inline constexpr const char* kFailed = "failed";

// argument and reply keys
inline constexpr const char* kTool = "tool";
inline constexpr const char* kArguments = "arguments";
inline constexpr const char* kAuthorization = "authorization";
inline constexpr const char* kAnswer = "answer";
inline constexpr const char* kPrompts = "prompts";
inline constexpr const char* kLastTool = "lastTool";
} // namespace auth

// --- the power manager's assertions ---------------------------------------------------------------

// An assertion belongs to the process behind the requesting connection (what the kernel says about the socket,
// never anything in the request) and goes when that process's last connection closes.
namespace assertions {
// {"type": <text>, "name": <text>} → {"assertion": <int, never 0>}; an unknown type or a bad name is an error reply
inline constexpr const char* kCreate = "assertions.create";
// {"assertion": <int>} → <bool> (false: the process holds no such assertion)
inline constexpr const char* kRelease = "assertions.release";
// → [{"id", "type", "name", "pid"}, …], oldest first; also the "powerAssertions" of status
inline constexpr const char* kList = "assertions.list";

// argument and reply keys ("id" is the envelope's)
inline constexpr const char* kType = "type";
inline constexpr const char* kName = "name";
inline constexpr const char* kAssertion = "assertion";
} // namespace assertions

// --- the trackpad's haptics and the interface preferences -------------------------------------------

namespace haptics {
// {"pattern": "generic" | "alignment" | "levelChange"} → true; the Mac records it with the time it was played
inline constexpr const char* kPerform = "haptics.perform";
// → [{"pattern", "time" (ISO 8601, UTC)}, …], oldest first (the newest 200); "status" tells their number as
// {"haptics": {"count"}}
inline constexpr const char* kList = "haptics.list";
// → true; the recorded list is emptied
inline constexpr const char* kClear = "haptics.clear";

inline constexpr const char* kGeneric = "generic";
inline constexpr const char* kAlignment = "alignment";
inline constexpr const char* kLevelChange = "levelChange";

// argument and reply keys
inline constexpr const char* kPattern = "pattern";
inline constexpr const char* kTime = "time";
} // namespace haptics

// --- the system's named sounds and its beep -------------------------------------------------------

namespace sounds {
// {"sound": "Tink" | "Glass" | "Basso" | "beep"} → true; the Mac records it with the time it was played
inline constexpr const char* kPlay = "sounds.play";
// → [{"sound", "time" (ISO 8601, UTC)}, …], oldest first (the newest 200); "status" tells their number as
// {"sounds": {"count"}}
inline constexpr const char* kList = "sounds.list";
// → true; the recorded list is emptied
inline constexpr const char* kClear = "sounds.clear";

// The beep's name on the wire; the named sounds go by their own names.
inline constexpr const char* kBeep = "beep";

// argument and reply keys
inline constexpr const char* kSound = "sound";
inline constexpr const char* kTime = "time";
} // namespace sounds

namespace interface {
// → {"scrollerStyle": "overlay" | "legacy", "reduceMotion": bool}, the settings "system.scrollerStyle" and
// "accessibility.reduceMotion"
inline constexpr const char* kPreferences = "interface.preferences";

inline constexpr const char* kScrollerStyle = "scrollerStyle";
inline constexpr const char* kOverlay = "overlay";
inline constexpr const char* kLegacy = "legacy";
inline constexpr const char* kReduceMotion = "reduceMotion";
} // namespace interface

// --- the Accessibility API over Notification Center -------------------------------------------------

// Elements travel as JSON numbers (0: none). Without trust every read answers null or [] and every action false.
namespace accessibility {
// → <bool>, whether the asking process is a trusted Accessibility client
inline constexpr const char* kTrusted = "ax.trusted";
// → <bool>, the same query with the system's prompt: when not trusted, the prompt is shown (recorded, with its
// time, under "accessibility.prompts" of status); the trust itself changes only when the user grants it
inline constexpr const char* kTrustedWithPrompt = "ax.trustedWithPrompt";
// {"pid": <int>} → <element>
inline constexpr const char* kApplication = "ax.application";
// {"element": <int>, "name": <text>} → <tagged value> | null
inline constexpr const char* kAttribute = "ax.attribute";
// {"element": <int>} → [<element>, …]
inline constexpr const char* kChildren = "ax.children";
// {"element": <int>} → [<action name>, …]
inline constexpr const char* kActions = "ax.actions";
// {"element": <int>, "action": <text>} → <text> | null
inline constexpr const char* kActionDescription = "ax.actionDescription";
// {"element": <int>, "action": <text>} → <bool>, whether an element took it
inline constexpr const char* kPerform = "ax.perform";

// Control (`ambrel-sim ax …`).
// {"on": <bool>} → {"trusted"}: the user grants or revokes the Accessibility permission
inline constexpr const char* kSetTrusted = "ax.setTrusted";
// {"language": "en" | "de"} → {"language"}: the language of the action descriptions and the battery alert
inline constexpr const char* kSetLanguage = "ax.setLanguage";
// macOS's own low-battery alert → {"element"}
inline constexpr const char* kPostBatteryAlert = "ax.postBatteryAlert";
// {"sender": <bundle identifier>, "title": <text>, "body": <text>, "banner": <bool>?} → {"element"}
inline constexpr const char* kPost = "ax.post";
// → {"trusted", "language", "shown": [{"element", "sender", "subrole", "title", "body"}, …] (newest first),
//    "performed": [{"element", "action", "description", "target", "sender", "effect", "time"}, …] (oldest first)}
inline constexpr const char* kList = "ax.list";
// → true; no notification on screen, no action remembered
inline constexpr const char* kClear = "ax.clear";

// argument and reply keys
inline constexpr const char* kPid = "pid";
inline constexpr const char* kElement = "element";
inline constexpr const char* kName = "name";
inline constexpr const char* kAction = "action";
inline constexpr const char* kOn = "on";
inline constexpr const char* kLanguage = "language";
inline constexpr const char* kSender = "sender";
inline constexpr const char* kTitle = "title";
inline constexpr const char* kBody = "body";
inline constexpr const char* kBanner = "banner";
inline constexpr const char* kTrustedKey = "trusted";
inline constexpr const char* kShown = "shown";
inline constexpr const char* kPerformed = "performed";
} // namespace accessibility

// --- per-app energy: the statistics library and the process table ---------------------------------

// The apps whose energy the statistics library reports (sim/AppEnergyModel), apart from the workspace's running
// applications (the setting "apps.list"); CLI `ambrel-sim apps …`.
namespace energy {
// → {"state": "loaded" | "libraryMissing" | "symbolMissing"}, as `ambrel-sim apps library` set it
inline constexpr const char* kStatisticsLoad = "statistics.load";
// {"count": <int>, "seconds": <number>} → the library's result as tagged JSON (platform::Value), or null
inline constexpr const char* kTopCoalitions = "statistics.topCoalitions";
// → [{"name", "bundleId", "power" (W), "processes": [{"pid", "path", "argv": [<text>…], "billedEnergy"}]}, …]
inline constexpr const char* kAppsList = "energy.apps";
// {"name", "bundleId", "power"?} → true; an app of that name or bundle identifier already running is an error
inline constexpr const char* kAppsAdd = "energy.addApp";
// {"name", "path", "argv": [<text>…]?} → true: a further process of the app (argv absent: unreadable arguments)
inline constexpr const char* kAppsAddProcess = "energy.addProcess";
// {"name"} → true; an unknown app is an error
inline constexpr const char* kAppsRemove = "energy.removeApp";
// {"name", "power"} → true
inline constexpr const char* kAppsSetPower = "energy.setPower";
// {"name", "displayName": <text>} → true; the app's bundle then shows it as "CFBundleDisplayName" (an empty text
// too, so the fallback to "CFBundleName" can be seen)
inline constexpr const char* kAppsSetDisplayName = "energy.setDisplayName";
// {"state": "loaded" | "libraryMissing" | "symbolMissing"} → true
inline constexpr const char* kAppsLibrary = "energy.library";
// {"name", "top": <RRGGBB>, "bottom": <RRGGBB>} → true; the app's bundle then has an icon, a tile shaded from the top
// colour to the bottom one ("workspace.iconForFile")
inline constexpr const char* kAppsSetIcon = "energy.setIcon";
// → [{"pid", "path" (absent: unreadable), "argv": [<text>…] (absent: unreadable), "billedEnergy" (nJ, as text)}]
inline constexpr const char* kProcessesList = "processes.list";

inline constexpr const char* kLoaded = "loaded";
inline constexpr const char* kLibraryMissing = "libraryMissing";
inline constexpr const char* kSymbolMissing = "symbolMissing";

// argument and reply keys
inline constexpr const char* kState = "state";
inline constexpr const char* kCount = "count";
inline constexpr const char* kSeconds = "seconds";
inline constexpr const char* kName = "name";
inline constexpr const char* kBundleId = "bundleId";
inline constexpr const char* kPower = "power";
inline constexpr const char* kDisplayName = "displayName";
inline constexpr const char* kIcon = "icon";
inline constexpr const char* kIconTop = "top";
inline constexpr const char* kIconBottom = "bottom";
inline constexpr const char* kIconSize = "size";
inline constexpr const char* kIconPng = "png";
inline constexpr const char* kProcesses = "processes";
inline constexpr const char* kPid = "pid";
inline constexpr const char* kPath = "path";
inline constexpr const char* kArgv = "argv";
inline constexpr const char* kBilledEnergy = "billedEnergy";
} // namespace energy

// --- global hot keys ------------------------------------------------------------------------------

// RegisterEventHotKey on the simulated Mac. A registration belongs to the process behind the requesting connection
// and goes when that process's last connection closes. Combinations travel as the Mac's virtual key code and
// Carbon's modifier bits (platform/MacKeys.h).
namespace hotkeys {
// {"keyCode": <int>, "modifiers": <int>, "signature": <int>, "number": <int>}
//   → {"hotKey": <int, never 0>} | {"status": <OSStatus>} when refused: -9878 another program holds the combination
inline constexpr const char* kRegister = "hotkeys.register";
// {"hotKey": <int>} → <bool> (false: the process holds no such hot key)
inline constexpr const char* kUnregister = "hotkeys.unregister";
// The user presses a combination (`ambrel-sim key COMBO`): {"keyCode", "modifiers"} → {"delivered": <bool>,
// "time" (ISO 8601 with milliseconds, UTC), "pid"?}; a registered one sends kEventPressed to its owner's subscribers.
inline constexpr const char* kPress = "hotkeys.press";
// Another program holds, or lets go of, a combination: {"keyCode", "modifiers"} → true
inline constexpr const char* kHold = "hotkeys.hold";
inline constexpr const char* kRelease = "hotkeys.release";
// → {"registered": [{"hotKey", "keyCode", "modifiers", "combo", "signature", "number", "pid"}, …],
//    "held": [{"keyCode", "modifiers", "combo"}, …]}
inline constexpr const char* kList = "hotkeys.list";

// {"hotKey", "signature", "number"}: sent to every subscriber; a process acts only on a hotKey it registered.
inline constexpr const char* kEventPressed = "hotKeyPressed";

// argument and reply keys
inline constexpr const char* kKeyCode = "keyCode";
inline constexpr const char* kModifiers = "modifiers";
inline constexpr const char* kSignature = "signature";
inline constexpr const char* kNumber = "number";
inline constexpr const char* kHotKey = "hotKey";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kDelivered = "delivered";
inline constexpr const char* kTime = "time";
inline constexpr const char* kPid = "pid";
inline constexpr const char* kCombo = "combo";
inline constexpr const char* kRegistered = "registered";
inline constexpr const char* kHeld = "held";
} // namespace hotkeys

// --- the application runtime: activation policy, notification permission, the update framework ---------------

// What the window server, the notification centre and the update framework know of each application process
// (sim/AppRuntimeModel). Everything belongs to the process behind the requesting connection and goes when its last
// connection closes. The simulator never downloads or runs anything for an update: an update exists only once
// `ambrel-sim update offer` says so.
namespace appruntime {
// {"policy": "regular" | "accessory"} → true
inline constexpr const char* kSetActivationPolicy = "app.setActivationPolicy";
// → true; counted per process
inline constexpr const char* kActivate = "app.activate";
// {"alert", "badge", "sound": <bool>} → {"granted": <bool>}, as the simulated user answers (`ambrel-sim
// notifications allow|deny`; allowed until told otherwise)
inline constexpr const char* kRequestAuthorization = "notifications.requestAuthorization";
// {"answer": "allow" | "deny"} → true
inline constexpr const char* kSetAuthorizationAnswer = "notifications.authorizationAnswer";
// {"gentleReminders": <bool>, "feedURL": <text> | null} → true; the process's updater has started
inline constexpr const char* kUpdaterStart = "updater.start";
// → true; a check the user started, counted per process
inline constexpr const char* kUpdaterCheck = "updater.check";
// The framework finds an update (`ambrel-sim update offer VERSION [--user]`): {"version", "userInitiated"} →
// {"delivered": <number of started updaters told>}; sends kEventWillShowUpdate
inline constexpr const char* kUpdaterOffer = "updater.offer";
// The framework's update session ends (`ambrel-sim update finish`) → {"delivered"}; sends kEventSessionFinished
inline constexpr const char* kUpdaterFinish = "updater.finish";
// → {"applications": [...], "notificationAuthorization": {...}, "updater": {...}}, also under `status`
inline constexpr const char* kStatus = "appruntime.status";

// {"version", "userInitiated"}: to every subscriber; only a process whose updater started acts on it
inline constexpr const char* kEventWillShowUpdate = "updaterWillShowUpdate";
// no fields
inline constexpr const char* kEventSessionFinished = "updaterSessionFinished";

inline constexpr const char* kRegular = "regular";
inline constexpr const char* kAccessory = "accessory";
inline constexpr const char* kAllow = "allow";
inline constexpr const char* kDeny = "deny";

// argument and reply keys
inline constexpr const char* kPolicy = "policy";
inline constexpr const char* kAlert = "alert";
inline constexpr const char* kBadge = "badge";
inline constexpr const char* kSound = "sound";
inline constexpr const char* kGranted = "granted";
inline constexpr const char* kAnswer = "answer";
inline constexpr const char* kGentleReminders = "gentleReminders";
inline constexpr const char* kFeedURL = "feedURL";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kUserInitiated = "userInitiated";
inline constexpr const char* kDelivered = "delivered";
inline constexpr const char* kApplications = "applications";
inline constexpr const char* kNotificationAuthorization = "notificationAuthorization";
inline constexpr const char* kUpdater = "updater";
inline constexpr const char* kPid = "pid";
inline constexpr const char* kActivations = "activations";
inline constexpr const char* kStarted = "started";
inline constexpr const char* kUserChecks = "userChecks";
inline constexpr const char* kRequests = "requests";
inline constexpr const char* kLastOffer = "lastOffer";
inline constexpr const char* kInSession = "inSession";
} // namespace appruntime

// --- Bluetooth: the radio, the app's permission, the centrals and the advertisers ------------------------------------
// CoreBluetooth on the simulated Mac (sim/BluetoothModel). A central belongs to the process behind the requesting
// connection and goes when that process's last connection closes; its ref is never 0 and never reused. States travel
// as CBManagerState's raw values (unknown 0 … poweredOn 5), the permission as CBManager.authorization's (notDetermined
// 0 … allowedAlways 3); the CLI's requests take and show their names.
namespace bluetooth {
// → {"central": <int>, "state": <int>}; the backend reports that first state itself, after the call has returned
inline constexpr const char* kCreateCentral = "bt.createCentral";
// {"central"} → <bool> (false: the process holds no such central)
inline constexpr const char* kReleaseCentral = "bt.releaseCentral";
// {"central", "allowDuplicates": <bool>} → {"scanning": <bool>}; false: no such central. The in-range advertisers
// are heard at once (as events, before the reply) while the radio is powered on.
inline constexpr const char* kScan = "bt.scan";
// {"central"} → <bool>
inline constexpr const char* kStopScan = "bt.stopScan";
// → {"state": <int>}
inline constexpr const char* kReadState = "bt.state";
// → {"authorization": <int>}
inline constexpr const char* kReadAuthorization = "bt.authorization";

// The CLI and tests. Each answers as kStatus does.
// {"state": "poweredOn" | "poweredOff" | "resetting" | "unsupported" | "unauthorized" | "unknown"}: tells every central
inline constexpr const char* kPower = "bt.power";
// {"authorization": "notDetermined" | "restricted" | "denied" | "allowedAlways"}
inline constexpr const char* kSetAuthorization = "bt.auth";
// → {"state", "authorization" (names), "centrals": [{"central", "pid", "scanning", "allowDuplicates"}, …],
//    "advertisers": [{"id", "identifier", "name" (null: none), "hex", "intervalSeconds", "inRange", "pairing"?}, …],
//    "peripherals" and "connections" as kGattList shows them}; also under "bluetooth" in `status`
inline constexpr const char* kStatus = "bt.status";
// {"advertiser": <id text>, "name": <text> | null?, "hex": <text>? | "pairing": {"model": <kind name | hex id>, "left",
// "right",
//  "case": <0…100 | "none" | null>?, "charging": [<"left" | "right" | "case">, …]?, "swap": <bool>?},
//  "intervalSeconds": <number > 0>?, "inRange": <bool>?}. An empty "hex" sends no manufacturer data at all.
inline constexpr const char* kAdd = "ble.add";
// As kAdd; only the fields given change ("pairing" fields too, over the advertiser's last readable form).
inline constexpr const char* kSet = "ble.set";
// {"advertiser", "inRange": <bool>}
inline constexpr const char* kRange = "ble.range";
// {"advertiser"}
inline constexpr const char* kRemove = "ble.remove";

// {"central", "state": <int>}: to every subscriber, once per central; a process acts only on its own centrals. A
// state other than poweredOn has ended the central's scan.
inline constexpr const char* kEventStateChanged = "bluetoothStateChanged";
// {"central", "discoveries": [{"identifier": <uuid text>, "name": <text>? (missing: none), "advertisementData":
//  <tagged dictionary, "kCBAdvDataManufacturerData" as data>, "rssi": <int>}, …]}: the advertisements one scanning
//  central heard at one moment of the Mac (a step of its clock, the start of the scan), in the order heard
inline constexpr const char* kEventDiscovered = "bluetoothDiscovered";
inline constexpr const char* kDiscoveries = "discoveries";
// {"authorization": <int>}: to every subscriber, once per change of the permission (kSetAuthorization)
inline constexpr const char* kEventAuthorizationChanged = "bluetoothAuthorizationChanged";

// --- LE peripherals with a GATT database (sim/GattPeripheralModel) ---
// A peripheral is named by its identifier in UUID text, under "peripheral" ("id" is the envelope's). Attribute types
// travel as text ("180F", or the full upper-case form), values as base64. Replies come at once; the outcome of a
// connect, discovery or read arrives as an event of the central that asked, and the backend emits it only after the
// call has returned.
// {"central", "services": [<uuid text>, …]} → [{"identifier", "name"?}, …]: linked peripherals exposing any of them
inline constexpr const char* kRetrieveConnected = "bt.retrieveConnected";
// {"central", "identifiers": [<uuid text>, …]} → [{"identifier", "name"?}, …], one per identifier, known or not
inline constexpr const char* kRetrievePeripherals = "bt.retrievePeripherals";
// {} → [{"identifier", "name"?, "services": [<uuid text>, …], "linked": <bool>}, …]: every peripheral, in the order
// added, with the services its database serves now; what a backend answers its listings from
inline constexpr const char* kListPeripherals = "bt.peripherals";
// {}: to every subscriber, after a peripheral was added, changed or removed (kGattAdd, kGattSet, kGattLink,
// kGattBehave, kGattRemove, a scenario's peripherals); the backend lists them again
inline constexpr const char* kEventPeripheralsChanged = "bluetoothPeripheralsChanged";
// {"central", "peripheral"} → {"state": <CBPeripheralState raw>}: connecting, or disconnected when ignored (no such
// central, radio not powered on)
inline constexpr const char* kConnect = "bt.connect";
// {"central", "peripheral"} → {"wasConnected": <bool>}; only a link that was established gets kEventDisconnected
inline constexpr const char* kCancelConnection = "bt.cancelConnection";
// {"central", "peripheral", "services": [<uuid text>, …] (empty: all)} → <bool> (false: not connected, nothing follows)
inline constexpr const char* kDiscoverServices = "bt.discoverServices";
// {"central", "peripheral", "service"} → <bool>
inline constexpr const char* kDiscoverCharacteristics = "bt.discoverCharacteristics";
// {"central", "peripheral", "service", "characteristic"} → <bool>
inline constexpr const char* kReadValue = "bt.read";
// {"central", "peripheral", "service", "characteristic", "enabled": <bool>} → {"notifying": <bool>}
inline constexpr const char* kSetNotify = "bt.setNotify";

// The CLI (`ambrel-sim gatt …`) and tests; each answers as kGattList does.
// → {"peripherals": [<peripheral JSON form, see sim/README.md>, …], "connections": [{"central", "pid",
//    "identifier", "state": "connecting" | "connected", "notifying": ["180F/2A19", …]}, …]}; also in kStatus
inline constexpr const char* kGattList = "gatt.list";
// {"peripheral", and the fields of the peripheral JSON form but "identifier"}
inline constexpr const char* kGattAdd = "gatt.add";
// {"peripheral", "battery"?: <0…255>, "status"?: "charging" | "discharging" | null, "model"?: <text> | null, …};
// a changed value is pushed to the centrals subscribed to it
inline constexpr const char* kGattSet = "gatt.set";
// {"peripheral", "linked": <bool>}
inline constexpr const char* kGattLink = "gatt.link";
// {"peripheral", "behaviour": "connect-after" | "silent" | "fail" | "drop-after" | "discovery-error" | "no-services" |
//  "read-error" | "empty-level" | "short-status" | "bad-utf8" | "modify-services" | "normal", "seconds"?, "text"?}
inline constexpr const char* kGattBehave = "gatt.behave";
// {"peripheral"}; its established links end with kEventDisconnected and an error, its pending connects wait on
inline constexpr const char* kGattRemove = "gatt.remove";

// Events, each with {"central", "identifier"}:
inline constexpr const char* kEventConnected = "gattConnected";
// + {"error": <text>}
inline constexpr const char* kEventFailedToConnect = "gattFailedToConnect";
// + {"error"?: <text>} (missing: none)
inline constexpr const char* kEventDisconnected = "gattDisconnected";
// + {"services": [<uuid text>, …] | null, "error"?}
inline constexpr const char* kEventServicesDiscovered = "gattServicesDiscovered";
// + {"service", "characteristics": [{"uuid", "properties": <int>}, …] | null, "error"?}
inline constexpr const char* kEventCharacteristicsDiscovered = "gattCharacteristicsDiscovered";
// + {"service", "characteristic", "value"?: <base64> (missing on an error), "error"?}: a read or a notification
inline constexpr const char* kEventValueUpdated = "gattValueUpdated";
// + {"invalidated": [<uuid text>, …]}
inline constexpr const char* kEventServicesModified = "gattServicesModified";

// their keys
inline constexpr const char* kPeripheral = "peripheral";
inline constexpr const char* kPeripherals = "peripherals";
inline constexpr const char* kConnections = "connections";
inline constexpr const char* kIdentifiers = "identifiers";
inline constexpr const char* kServices = "services";
inline constexpr const char* kService = "service";
inline constexpr const char* kCharacteristic = "characteristic";
inline constexpr const char* kCharacteristics = "characteristics";
inline constexpr const char* kUuid = "uuid";
inline constexpr const char* kProperties = "properties";
inline constexpr const char* kValue = "value";
inline constexpr const char* kEnabled = "enabled";
inline constexpr const char* kNotifying = "notifying";
inline constexpr const char* kWasConnected = "wasConnected";
inline constexpr const char* kInvalidated = "invalidated";
inline constexpr const char* kErrorText = "error";
inline constexpr const char* kBattery = "battery";
inline constexpr const char* kNotify = "notify";
inline constexpr const char* kStatusField = "status";
inline constexpr const char* kMaker = "maker";
inline constexpr const char* kModelNumber = "model";
inline constexpr const char* kHid = "hid";
inline constexpr const char* kBatteryService = "batteryService";
inline constexpr const char* kLinked = "linked";
inline constexpr const char* kConnectMode = "connect";
inline constexpr const char* kConnectDelaySeconds = "connectDelaySeconds";
inline constexpr const char* kFailText = "failText";
inline constexpr const char* kDropAfterSeconds = "dropAfterSeconds";
inline constexpr const char* kDropText = "dropText";
inline constexpr const char* kFaults = "faults";
inline constexpr const char* kBehaviour = "behaviour";
inline constexpr const char* kSeconds = "seconds";
inline constexpr const char* kText = "text";

// argument and reply keys
inline constexpr const char* kCentral = "central";
inline constexpr const char* kState = "state";
inline constexpr const char* kAuthorization = "authorization";
inline constexpr const char* kAllowDuplicates = "allowDuplicates";
inline constexpr const char* kScanning = "scanning";
inline constexpr const char* kPid = "pid";
inline constexpr const char* kCentrals = "centrals";
inline constexpr const char* kAdvertisers = "advertisers";
inline constexpr const char* kIdentifier = "identifier";
inline constexpr const char* kName = "name";
inline constexpr const char* kAdvertisementData = "advertisementData";
inline constexpr const char* kRssi = "rssi";
// An advertiser's id: "advertiser" in a request ("id" is the envelope's), "id" in its JSON form (status, settings).
inline constexpr const char* kAdvertiser = "advertiser";
inline constexpr const char* kAdvertiserId = "id";
inline constexpr const char* kHex = "hex";
inline constexpr const char* kPairing = "pairing";
inline constexpr const char* kModel = "model";
inline constexpr const char* kLeft = "left";
inline constexpr const char* kRight = "right";
inline constexpr const char* kCase = "case";
inline constexpr const char* kCharging = "charging";
inline constexpr const char* kSwap = "swap";
inline constexpr const char* kNone = "none";
inline constexpr const char* kIntervalSeconds = "intervalSeconds";
inline constexpr const char* kInRange = "inRange";
} // namespace bluetooth

// --- classic Bluetooth: the paired devices and their notifications ---------------------------------------------------
// The paired devices of sim/ClassicBluetoothModel. A device is named to the backend by its handle ("classic-<n>",
// stable while it stays paired); the control requests name it by its address (compared without letter case, ":"
// and "-" alike), else by its handle, else by its exact name. Registrations belong to the process behind the
// requesting connection and go when its last connection closes.
namespace classic {
// → [{"handle", "name"?, "address"?, "cod": <int>, "connected": <bool>}, …] in pairing order, or null while the
// system gives no list ("classic.listUnavailable")
inline constexpr const char* kPaired = "classic.paired";
// {"handle", "key"} → <tagged value> | null (no such property, or no such device); a level keeps the type it was
// given (a number, a string, null, …)
inline constexpr const char* kProperty = "classic.property";
// → {"notification": <int, never 0>}: connect notifications of every device
inline constexpr const char* kRegisterConnect = "classic.registerConnect";
// {"handle"} → {"notification": <int> | null (no such device)}: that device's disconnect notifications
inline constexpr const char* kRegisterDisconnect = "classic.registerDisconnect";
// {"notification"} → <bool> (false: the process holds no such registration)
inline constexpr const char* kUnregister = "classic.unregister";
// → {"paired": <as kPaired>, "properties": {<handle>: {<property key>: <tagged value>, …}, …}}: the list and every
// level property of every device at once, what a backend answers its reads from
inline constexpr const char* kSnapshot = "classic.snapshot";

// Control (`ambrel-sim classic …`).
// → {"listUnavailable", "devices": [{"handle", "address"?, "name"?, "cod", "connected", "levels": {slot: value}}],
//    "registrations": [{"notification", "pid", "kind": "connect" | "disconnect", "handle"?}]}; also under `status`
inline constexpr const char* kList = "classic.list";
// {"address"? (absent: none), "name"?, "cod": <int>, "connected"?: <bool>, "levels"?: {slot: <any JSON>}}
//   → the device as kList shows it; an address already paired is refused
inline constexpr const char* kAdd = "classic.add";
// {"device"} → true; its disconnect registrations go with it
inline constexpr const char* kRemove = "classic.remove";
// {"device"} → {"delivered": <registrations told>}; sends kEventConnected once per connect registration (none when
// it was connected already)
inline constexpr const char* kConnect = "classic.connect";
// {"device"} → {"delivered"}; sends kEventDisconnected once per disconnect registration of that device
inline constexpr const char* kDisconnect = "classic.disconnect";
// {"device", "name"?: <text> | null, "cod"?, "levels"?: {slot: <any JSON>}, "removeLevels"?: [slot, …]}
//   → the device as kList shows it
inline constexpr const char* kSet = "classic.set";

// {"notification", "device": {as in kPaired}}: to every subscriber; a process acts only on a notification it holds
inline constexpr const char* kEventConnected = "classicDeviceConnected";
inline constexpr const char* kEventDisconnected = "classicDeviceDisconnected";
// {}: to every subscriber, after a device was paired, changed or removed, or the list turned (un)available (kAdd,
// kSet, kRemove, the "classic.devices" and "classic.listUnavailable" settings); a backend reads its snapshot again
inline constexpr const char* kEventDevicesChanged = "classicDevicesChanged";

// The level slots and the device properties that carry them.
inline constexpr const char* kSlotSingle = "single";
inline constexpr const char* kSlotLeft = "left";
inline constexpr const char* kSlotRight = "right";
inline constexpr const char* kSlotCase = "case";
inline constexpr const char* kSlotHeadset = "headset";
inline constexpr const char* kPropertySingle = "batteryPercentSingle";
inline constexpr const char* kPropertyLeft = "batteryPercentLeft";
inline constexpr const char* kPropertyRight = "batteryPercentRight";
inline constexpr const char* kPropertyCase = "batteryPercentCase";
inline constexpr const char* kPropertyHeadset = "batteryPercentHeadset";

// argument and reply keys
inline constexpr const char* kHandle = "handle";
inline constexpr const char* kName = "name";
inline constexpr const char* kAddress = "address";
inline constexpr const char* kCod = "cod";
inline constexpr const char* kConnected = "connected";
inline constexpr const char* kLevels = "levels";
inline constexpr const char* kRemoveLevels = "removeLevels";
inline constexpr const char* kKey = "key";
inline constexpr const char* kDevice = "device";
inline constexpr const char* kDevices = "devices";
inline constexpr const char* kPairedList = "paired";
inline constexpr const char* kProperties = "properties";
inline constexpr const char* kNotification = "notification";
inline constexpr const char* kDelivered = "delivered";
inline constexpr const char* kListUnavailable = "listUnavailable";
inline constexpr const char* kRegistrations = "registrations";
inline constexpr const char* kPid = "pid";
inline constexpr const char* kKind = "kind";
inline constexpr const char* kKindConnect = "connect";
inline constexpr const char* kKindDisconnect = "disconnect";
} // namespace classic

// --- the registry's HID entries and its notification ports ----------------------------------------------------------
// The HID accessories in the registry (sim/HidDeviceModel) and the registry's notification ports, as the HID battery
// reader uses them. A device is its service entry of the given class plus, for any class but "IOHIDDevice" and
// "IOHIDInterface", the "IOHIDDevice" entry beside it. A port belongs to the process behind the requesting connection
// and goes, with its notifications, when that process's last connection closes. Notification ids are unique across
// processes; events go to every subscriber, and a process acts only on the ids it added.
namespace hid {
// {"class": <text>} → {"entries": [<id text>, …]} | {"failure": "noMatchingDictionary" | "listingFailed"}
inline constexpr const char* kLookup = "registry.lookup";
// {"class": <text>} → {"entries": [{"entry": <id text>, "properties": <tagged dictionary>}, …]} | {"failure": …} as
//   kLookup: the lookup and every entry's properties in one round trip; an entry whose properties cannot be read is
//   left out. {"classes": [<text>, …]} (at most kMaxLookupClasses) → {"listings": [<the reply for one class>, …]}:
//   several classes in one round trip, answered in the order asked.
inline constexpr const char* kLookupProperties = "registry.lookupProperties";
inline constexpr int kMaxLookupClasses = 64;
// {"class": <text>, "keys": [<text>, …] (at most kMaxPropertyKeys)} → the reply of kLookupProperties for the class,
//   each dictionary holding only those of the keys it has. {"classes": [<text>, …] (at most kMaxLookupClasses), "keys"}
//   → {"listings": [<the reply for one class>, …]}: several classes in one round trip, answered in the order asked.
inline constexpr const char* kLookupNamedProperties = "registry.lookupNamedProperties";
inline constexpr int kMaxPropertyKeys = 256;
// → {"port": <int, never 0>} | null (the "notificationPort" failure)
inline constexpr const char* kCreatePort = "registry.port.create";
// {"port": <int>} → <bool>; releases the port's notifications too
inline constexpr const char* kDestroyPort = "registry.port.destroy";
// {"port": <int>, "type": "IOServiceMatched" | "IOServiceTerminate", "class": <text>}
//   → {"notification": <int, never 0>} | null (no such port, or no matching dictionary for the class). Armed: the
//   services present now are never reported as matched.
inline constexpr const char* kAddNotification = "registry.notify.add";
// {"port": <int>, "entry": <id text>} → {"notification"} | null (no such port or entry): "IOGeneralInterest"
inline constexpr const char* kAddInterest = "registry.notify.addInterest";
// {"notification": <int>} → <bool>
inline constexpr const char* kRelease = "registry.notify.release";

// Control (`ambrel-sim hid …`).
// → [<device>, …]: {"id", "class", "product"?, "vid", "pid", "address"?, "percent"?, "flags"?, "usage"?,
//   "transport", "entries": [<id text>, …]}
inline constexpr const char* kList = "hid.list";
// {"class", "vid", "pid", "product"?, "address"?, "percent"?, "flags"?, "usage": "PAGE/USAGE"?, "transport"?,
//  "device"? (the id to give it)} → {"id": <text>}; numbers as JSON numbers or decimal or "0x" hex text. Sends
//  kEventMatched. A device is named "device" in arguments: "id" is the envelope's.
inline constexpr const char* kAdd = "hid.add";
// {"device", "percent": <int> | null?, "flags"?, "product"?} → <device>; sends kEventInterest (a property change)
inline constexpr const char* kSet = "hid.set";
// {"device"} → {"delivered": <number of interest notifications reached>}; sends kEventInterest (a property change)
inline constexpr const char* kInterest = "hid.interest";
// {"device"} → true; sends kEventTerminated
inline constexpr const char* kRemove = "hid.remove";
// {"failure": "notificationPort" | "matching" | "listing" | "properties" | "off", "class"? (matching, listing),
//  "device"? (properties)} → {"notificationPort", "matching": [...], "listing": [...], "properties": [...]}
inline constexpr const char* kFail = "hid.fail";

// {"notification", "entries": [<id text>, …]}: services of the notification's class appeared, or went.
inline constexpr const char* kEventMatched = "registry.servicesMatched";
inline constexpr const char* kEventTerminated = "registry.servicesTerminated";
// {"notification", "entry": <id text>, "messageType": <int>}
inline constexpr const char* kEventInterest = "registry.generalInterest";

inline constexpr const char* kMatchedType = "IOServiceMatched";
inline constexpr const char* kTerminatedType = "IOServiceTerminate";
inline constexpr const char* kNoMatchingDictionary = "noMatchingDictionary";
inline constexpr const char* kListingFailed = "listingFailed";
inline constexpr const char* kFailNotificationPort = "notificationPort";
inline constexpr const char* kFailMatching = "matching";
inline constexpr const char* kFailListing = "listing";
inline constexpr const char* kFailProperties = "properties";
inline constexpr const char* kFailOff = "off";

// argument and reply keys
inline constexpr const char* kClass = "class";
inline constexpr const char* kClasses = "classes";
inline constexpr const char* kKeys = "keys";
inline constexpr const char* kListings = "listings";
inline constexpr const char* kEntries = "entries";
inline constexpr const char* kEntry = "entry";
inline constexpr const char* kFailure = "failure";
inline constexpr const char* kProperties = "properties";
inline constexpr const char* kPort = "port";
inline constexpr const char* kType = "type";
inline constexpr const char* kNotification = "notification";
inline constexpr const char* kMessageType = "messageType";
// A device is "id" in replies and settings, "device" in arguments.
inline constexpr const char* kId = "id";
inline constexpr const char* kDevice = "device";
inline constexpr const char* kProduct = "product";
inline constexpr const char* kVendorId = "vid";
inline constexpr const char* kProductId = "pid";
inline constexpr const char* kAddress = "address";
inline constexpr const char* kPercent = "percent";
inline constexpr const char* kFlags = "flags";
inline constexpr const char* kUsage = "usage";
inline constexpr const char* kTransport = "transport";
inline constexpr const char* kDelivered = "delivered";
} // namespace hid

// The iPhones and iPads of the simulated Mac and the watches paired with them, as the lockdown shim reads them
// (platform/lockdown). Phones are named by UDID ("udid" in arguments). A phone's answer carries "code" (0 success,
// 1 not reachable, negative lockdown codes: -17 locked, -18 pairing denied, -19 pairing pending, -20 not paired)
// and "delayMs", how long the phone takes over the call: the shim waits that long before it returns.
namespace lockdown {
// → <bool>: false while `phone shim off`
inline constexpr const char* kAvailable = "lockdown.available";
// → [{"udid", "transport": "USB" | "WiFi"}, …] (a phone on both links is listed once, as "USB"), or null while off
inline constexpr const char* kDevices = "lockdown.devices";
// {"udid"} → {"code", "delayMs", "values": <tagged dictionary> (code 0 only)}
inline constexpr const char* kValues = "lockdown.values";
// {"udid"} → {"code", "delayMs", "detail"?, "registry": <tagged dictionary> (code 0 only)}
inline constexpr const char* kBattery = "lockdown.battery";
// {"udid", "keys": [<text>, …]} → {"code", "delayMs", "detail"?, "answer": <tagged dictionary> (code 0 only):
//   {"Watches": [{"UDID", <key>: <value>…, "Errors": {<key>: <text>}, "ElapsedMs": {<key>: <int>}}],
//    "RegistryError"?: <text>}}
inline constexpr const char* kCompanion = "lockdown.companion";
// {"udid"} → {"status", "delayMs", "detail"?}; status 0 when the phone is not reachable, its code when refused
inline constexpr const char* kWifiSync = "lockdown.wifiSync";

// {"kind": 0 removed | 1 added | 2 paired, "udid", "usb": <bool>}: one per link that comes or goes, and one when a
// phone is trusted. Not sent while the shim is off.
inline constexpr const char* kEventDevice = "lockdown.deviceEvent";

// Control (`ambrel-sim phone …`, `ambrel-sim watch …`). Each answers the phone or watch as `phone` lists it.
// → {"shim": <bool>, "phones": [<phone>, …]}
inline constexpr const char* kList = "phone.list";
// {"udid", "name", "type", "class"? "iPhone" | "iPad", "usb"?, "wifi"?} → <phone>; sends kEventDevice per link
inline constexpr const char* kAdd = "phone.add";
// {"udid", "link": "usb" | "wifi", "on": <bool>} → <phone>; sends kEventDevice when the link changes
inline constexpr const char* kLink = "phone.link";
// {"udid"} → <phone>: pairing becomes ok; sends kEventDevice (paired)
inline constexpr const char* kTrust = "phone.trust";
// {"udid"} → true; sends kEventDevice (removed) per link it had
inline constexpr const char* kRemove = "phone.remove";
// {"udid", "on": <bool>} → <phone>
inline constexpr const char* kLock = "phone.lock";
// {"udid", "state": "ok" | "pending" | "denied" | "unpaired"} → <phone>; becoming ok sends kEventDevice (paired)
inline constexpr const char* kPairing = "phone.pairing";
// {"udid", "seconds": <number> | null} → <phone>: every call about the phone takes that long
inline constexpr const char* kHang = "phone.hang";
// {"udid", "status": <int>, "detail"?: <text>} → <phone>: what switching Wi-Fi sync on answers
inline constexpr const char* kWifiSyncSet = "phone.wifisync";
// {"udid", "text": <text> | null} → <phone>: the watch registry cannot be read (no watches, "RegistryError")
inline constexpr const char* kRegistryError = "phone.registryError";
// {"on": <bool>} → <bool>
inline constexpr const char* kShim = "phone.shim";
// {"phone", "udid", "level": <int>, "charging"?, "name"?, "type"?} → <watch>
inline constexpr const char* kWatchAdd = "watch.add";
// {"udid", "level"?: <int>, "charging"?: <bool>} → <watch>
inline constexpr const char* kWatchSet = "watch.set";
// {"udid", "key", "text": <text> | null} → <watch>: reading key fails with text
inline constexpr const char* kWatchError = "watch.error";
// {"udid"} → true
inline constexpr const char* kWatchRemove = "watch.remove";
// {"udid", "gauge": {"design", "full", "nominal"?, "cycles"?, "temp"?, "percent"?, "percentStyle"?, "wrapped"?,
// "pack"?, "health"?} | null} → <phone>: the battery registry entry built from those figures, or the default one
inline constexpr const char* kPhoneBattery = "phone.battery";

// The device tools (idevice_id, ideviceinfo, idevicediagnostics) that ambrel-sim installs in the simulated tool
// folder and answers as (`ambrel-sim tools …`).
// → {"installed": <bool>, "faults": {<tool>: "none" | "hang" | "flood-stderr" | "garbage" | "noexec"}}
inline constexpr const char* kToolsList = "tools.list";
// {"on": <bool>} → <tools>: installed in the folder, or taken out of it
inline constexpr const char* kToolsInstall = "tools.install";
// {"fault", "tool": <name> | null} → <tools>: the tool's next runs have the fault ("none" answers again); a null
// tool clears that fault from every tool
inline constexpr const char* kToolsFault = "tools.fault";
// {"tool", "arguments": [<text>, …]} → {"stdout", "stderr", "exitStatus", "delayMs", "fault"}: one run of the tool
inline constexpr const char* kToolsRun = "tools.run";

// argument and reply keys
inline constexpr const char* kUdid = "udid";
inline constexpr const char* kTransport = "transport";
inline constexpr const char* kCode = "code";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kDelayMs = "delayMs";
inline constexpr const char* kDetail = "detail";
inline constexpr const char* kValuesKey = "values";
inline constexpr const char* kRegistry = "registry";
inline constexpr const char* kAnswer = "answer";
inline constexpr const char* kKeys = "keys";
inline constexpr const char* kKind = "kind";
inline constexpr const char* kUsb = "usb";
inline constexpr const char* kWifi = "wifi";
inline constexpr const char* kLinkKey = "link";
inline constexpr const char* kOn = "on";
inline constexpr const char* kName = "name";
inline constexpr const char* kType = "type";
inline constexpr const char* kClass = "class";
inline constexpr const char* kState = "state";
inline constexpr const char* kSeconds = "seconds";
inline constexpr const char* kText = "text";
inline constexpr const char* kKey = "key";
inline constexpr const char* kPhone = "phone";
inline constexpr const char* kLevel = "level";
inline constexpr const char* kCharging = "charging";
inline constexpr const char* kShimKey = "shim";
inline constexpr const char* kPhones = "phones";
inline constexpr const char* kGauge = "gauge";
inline constexpr const char* kTool = "tool";
inline constexpr const char* kFault = "fault";
inline constexpr const char* kArguments = "arguments";
inline constexpr const char* kStdout = "stdout";
inline constexpr const char* kStderr = "stderr";
inline constexpr const char* kExitStatus = "exitStatus";

inline constexpr const char* kTransportUsb = "USB";
inline constexpr const char* kTransportWifi = "WiFi";
} // namespace lockdown

// --- the save panel -----------------------------------------------------------------------------------

namespace savepanel {
// The panel shown to the user: answered at once with the answer set beforehand by "savePanel.answer", which one panel
// uses up (the next one is cancelled again, as by default); the request is recorded (the newest 50).
// {"proposedName": <text>, "allowedExtensions": [<text>, …]} → {"path": <text>} | {"cancelled": true}
inline constexpr const char* kRun = "savePanel.run";
// {"path": <absolute text>} → true: the next panel saves there (`ambrel-sim save-panel answer PATH`)
inline constexpr const char* kAnswer = "savePanel.answer";
// → true: the next panel is cancelled (`ambrel-sim save-panel cancel`)
inline constexpr const char* kCancel = "savePanel.cancel";
// → {"next": <path text> | null, "shown": [{"proposedName", "allowedExtensions"}, …] oldest first}; also the
// "savePanel" of status
inline constexpr const char* kList = "savePanel.list";

// argument and reply keys
inline constexpr const char* kProposedName = "proposedName";
inline constexpr const char* kAllowedExtensions = "allowedExtensions";
inline constexpr const char* kPath = "path";
inline constexpr const char* kCancelled = "cancelled";
inline constexpr const char* kNext = "next";
inline constexpr const char* kShown = "shown";
} // namespace savepanel

// A reply's whole-number field; none when it is missing, not a number or has a fraction.
inline std::optional<std::int64_t> integerField(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble() || static_cast<double>(value.toInteger()) != value.toDouble()) return std::nullopt;
    return value.toInteger();
}

} // namespace platform::simproto
