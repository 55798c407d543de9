#include "ui/dropdown/LowPowerModeToggleRow.h"
