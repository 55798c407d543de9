#include "ui/overlays/BatteryGradientBorder.h"
