/*
 * Holds one process-wide context pointer, null until install() sets it; nothing here deletes it.
 */
#include "ui/overlays/OverlayContext.h"

namespace {

const OverlayContext* installed = nullptr;

} // namespace

void OverlayContext::install(const OverlayContext* context)
{
    installed = context;
}

const OverlayContext* OverlayContext::current()
{
    return installed;
}
