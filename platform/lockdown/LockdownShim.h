/* The lockdown shim: an outside C library that reads values from paired iPhones and iPads, and from an Apple Watch
 * through its iPhone, over USB or Wi-Fi. Texts it returns are newly allocated NUL-terminated UTF-8 strings owned by
 * the caller and released with lockdownShimFree; NULL means no result. Codes are signed 32-bit: 0 success, 1 device
 * not reachable, negative codes are lockdown service codes. Callers set a detail pointer to NULL and a code to 0
 * first. Every entry may be called from any thread at once. */
#ifndef AMBREL_LOCKDOWN_SHIM_H
#define AMBREL_LOCKDOWN_SHIM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* event: 0 removed, 1 added, 2 paired; connection nonzero for USB, zero for network; context is the subscriber's
 * pointer, not retained. Raised on a thread of the shim's own. */
typedef void (*lockdownShimDeviceEventCallback)(int32_t event, const char* udid, int32_t connection, void* context);

/* Nonzero when the shim is usable. */
int lockdownShimAvailable(void);
/* One line per device, "\n" between lines, "\t" between fields: UDID, transport word ("USB" or "WiFi"; missing
 * means USB). */
char* lockdownShimCopyDeviceList(void);
/* An opaque handle, NULL when events are unavailable. */
void* lockdownShimSubscribeDeviceEvents(lockdownShimDeviceEventCallback callback, void* context);
/* Ends a subscription. Returns only when no callback of it runs or will run. */
void lockdownShimStopDeviceEvents(void* handle);
/* The device's lockdown values as an XML property list. */
char* lockdownShimCopyDeviceValues(const char* udid, int32_t* error);
/* A property list of the battery registry entry. */
char* lockdownShimCopyBatteryRegistry(const char* udid, char** detail, int32_t* error);
/* A property-list dictionary with "Watches" and "RegistryError" for the watches paired with the phone. */
char* lockdownShimCopyCompanionValues(const char* phoneUdid, const char* keys, char** detail, int32_t* status);
/* Switches Wi-Fi sync on; the status of the attempt. */
int32_t lockdownShimEnableWifiSync(const char* udid, char** detail);
/* NULL is ignored. */
void lockdownShimFree(char* text);

#ifdef __cplusplus
}
#endif

#endif
