#include "ui/dropdown/BatteryStatusHeaderRules.h"
