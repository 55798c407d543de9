#include "ui/overlays/BatteryNotificationMonitor.h"
