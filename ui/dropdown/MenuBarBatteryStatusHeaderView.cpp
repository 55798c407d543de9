#include "ui/dropdown/MenuBarBatteryStatusHeaderView.h"
