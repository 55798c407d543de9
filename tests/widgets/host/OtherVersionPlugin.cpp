// A widget extension built against another version of the host's interface: every entry point is there, and its
// version is one past the host's. Its entry answers nothing, so a host that called it would refuse it for another
// reason than its version.

#include "widgets/extension/WidgetExtension.h"

extern "C" {

__attribute__((visibility("default"))) std::uint32_t ambrel_widgets_abi_version()
{
    return widgetext::kAbiVersion + 1;
}

__attribute__((visibility("default"))) widgetext::WidgetBundle* ambrel_widgets_main(const AmbrelWidgetHostInfo*)
{
    return nullptr;
}

__attribute__((visibility("default"))) void ambrel_widgets_release(widgetext::WidgetBundle*) {}
}
