#include "ui/overlays/BatteryNotificationMatcher.h"
