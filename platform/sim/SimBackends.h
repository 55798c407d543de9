#pragma once

#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "platform/sim/SimChannel.h"

#include <QtCore/QString>

#include <memory>

namespace platform {

// The backends of the simulated Mac over one channel: power sources, registry, SMC, system
// info, workspace, displays, service management, sleep and wake, power assertions, user notifications, haptics,
// interface preferences, the statistics library, the process table, global hot keys and the system sounds (the rest
// of the list is the caller's to fill). The channel is the list's keepAlive, so it goes after the backends that use
// it. log receives what the backends report in the background. The system sounds are recorded by the simulator and,
// with an audio factory, also played aloud.
Platform::Backends simBackends(std::shared_ptr<SimChannel> channel, Scheduler& scheduler, Platform::LogSink log = {},
                               AudioPlayerFactory audio = {});

// simBackends() over the ambrel-sim serving paths.runtime(), started when none does
// (SimLauncher), with a SimSupervisor that brings a simulator back when it is lost. log gets
// the start and the supervisor's lines; it may be called from any thread. With notices (which must outlive the
// backends: the caller puts it in their darwinNotifyCenter), the list has the widget host's centre too.
Result<Platform::Backends, QString> connectSimulatedMac(const Paths& paths, Scheduler& scheduler, Platform::LogSink log,
                                                        AudioPlayerFactory audio = {},
                                                        DarwinNotifyCenter* notices = nullptr);

// The SMC and the registry it is found in, over the ambrel-sim serving paths.runtime() (started when none does, as
// connectSimulatedMac() does), and nothing else: no event is subscribed to, and no supervisor or worker thread runs.
// For the privileged helper, which asks the simulator only while it serves a request; its channel follows whatever
// simulator answers next, and the application's supervisor brings a lost one back.
Result<Platform::Backends, QString> connectSimulatedSmc(const Paths& paths, const Platform::LogSink& log);

} // namespace platform
