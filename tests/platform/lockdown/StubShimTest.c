/* The x86-64 variant's shim answers exactly as its stubs must: unavailable, no results, code 1 and no detail for
 * every read, status 0 for Wi-Fi sync. Exits nonzero on the first difference. */
#include "platform/lockdown/LockdownShim.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition);                                            \
            ++failures;                                                                                                \
        }                                                                                                              \
    } while (0)

static void neverCalled(int32_t event, const char* udid, int32_t connection, void* context)
{
    (void)event;
    (void)udid;
    (void)connection;
    (void)context;
    ++failures;
}

int main(void)
{
    /* Codes start at a value no stub gives, details at a pointer, so a stub that leaves them is caught. */
    char marker = 'x';
    int32_t code = 77;
    char* detail = &marker;
    void* handle = NULL;
    char* text = NULL;

    CHECK(lockdownShimAvailable() == 0);
    CHECK(lockdownShimCopyDeviceList() == NULL);

    handle = lockdownShimSubscribeDeviceEvents(neverCalled, &marker);
    CHECK(handle == NULL);
    lockdownShimStopDeviceEvents(handle);

    CHECK(lockdownShimCopyDeviceValues("00008110-001A2B3C4D5E6F01", &code) == NULL);
    CHECK(code == 1);

    code = 77;
    detail = &marker;
    CHECK(lockdownShimCopyBatteryRegistry("00008110-001A2B3C4D5E6F01", &detail, &code) == NULL);
    CHECK(code == 1);
    CHECK(detail == NULL);

    code = 77;
    detail = &marker;
    CHECK(lockdownShimCopyCompanionValues("00008110-001A2B3C4D5E6F01", "BatteryCurrentCapacity,BatteryIsCharging",
                                          &detail, &code) == NULL);
    CHECK(code == 1);
    CHECK(detail == NULL);

    detail = &marker;
    CHECK(lockdownShimEnableWifiSync("00008110-001A2B3C4D5E6F01", &detail) == 0);
    CHECK(detail == NULL);

    /* Free takes NULL and what malloc gave. */
    lockdownShimFree(NULL);
    text = malloc(8);
    if (text) strcpy(text, "freed");
    lockdownShimFree(text);

    if (failures) fprintf(stderr, "%d difference(s) from the stubs\n", failures);
    return failures ? EXIT_FAILURE : EXIT_SUCCESS;
}
