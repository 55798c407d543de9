#include "ui/insights/BatterySpecsView.h"
