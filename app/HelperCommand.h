#pragma once

#include "helper/protocol/AmbrelHelperProtocol.h"
#include "platform/Result.h"
#include "platform/ServiceManagement.h"
#include "platform/Value.h"
#include "platform/XpcConnection.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace app {

// `ambrel --helper CALL [ARGS…]`: one call of the helper's protocol through the real client, for
// support and the developer tools. Runs beside a running app (it takes no single-instance lock).
namespace helpercommand {

// Exit statuses of the command.
enum class Exit : int {
    success = 0,      // a reply whose success (or, for chargingAllowed, whose read) is true
    failureReply = 1, // the helper answered with a failure
    usage = 2,        // an unknown call or a malformed argument
    unreachable = 3,  // not registered or approved, refused, or the connection failed
    timedOut = 4,     // no reply within the call's timeout
};

// What a command prints and how it ends.
struct Outcome {
    Exit exit = Exit::success;
    QString output; // standard output, with its line feed
    QString error;  // standard error, with its line feed
};

// CALL and its arguments as typed by the user: booleans "true"/"false", decimal integers,
// probeSMCKeys's "KEY,KEY" as one string.
platform::Result<helperproto::Call, QString> parseCall(const QStringList& arguments);

// The --help text: every call with its arguments, and the exit statuses.
QString usage();

// A reply (or the transport's error) as printed: "success: true, message: …", the probe's report,
// "protocol 7, helper 1.4.0".
Outcome describeReply(helperproto::Method method,
                      const platform::Result<platform::Value::Array, platform::XpcError>& reply);

// Makes sure the helper's daemon is enabled, registering it when it is not registered: nothing
// when it can be called, else the reason (it waits for approval, say) with Exit::unreachable.
std::optional<Outcome> ensureEnabled(platform::ServiceManagement& services);

// The whole command after "--helper": parse, check the daemon, call over connection, wait for the
// reply on the current thread's event loop.
Outcome run(const QStringList& arguments, platform::ServiceManagement& services, platform::XpcConnection& connection);

} // namespace helpercommand

} // namespace app
