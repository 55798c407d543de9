/* The lockdown shim of the x86-64 variant: every entry answers that the shim is unavailable. */
#include "platform/lockdown/LockdownShim.h"

#include <stdlib.h>

int lockdownShimAvailable(void)
{
    return 0;
}

char* lockdownShimCopyDeviceList(void)
{
    return NULL;
}

/* NULL is the interface's answer for no events; the callback is never called and context is never
   touched. */
void* lockdownShimSubscribeDeviceEvents(lockdownShimDeviceEventCallback callback, void* context)
{
    (void)callback;
    (void)context;
    return NULL;
}

/* No subscription ever exists here, so returning at once keeps the promise that no callback runs
   afterwards. */
void lockdownShimStopDeviceEvents(void* handle)
{
    (void)handle;
}

char* lockdownShimCopyDeviceValues(const char* udid, int32_t* error)
{
    (void)udid;
    /* 1 is the interface's code for a device that is not reachable; a caller may pass NULL when it
       does not want the code. */
    if (error) *error = 1;
    return NULL;
}

char* lockdownShimCopyBatteryRegistry(const char* udid, char** detail, int32_t* error)
{
    (void)udid;
    if (detail) *detail = NULL;
    if (error) *error = 1;
    return NULL;
}

char* lockdownShimCopyCompanionValues(const char* phoneUdid, const char* keys, char** detail, int32_t* status)
{
    (void)phoneUdid;
    (void)keys;
    if (detail) *detail = NULL;
    if (status) *status = 1;
    return NULL;
}

int32_t lockdownShimEnableWifiSync(const char* udid, char** detail)
{
    (void)udid;
    if (detail) *detail = NULL;
    return 0;
}

void lockdownShimFree(char* text)
{
    /* free ignores NULL, as the interface promises. */
    free(text);
}
