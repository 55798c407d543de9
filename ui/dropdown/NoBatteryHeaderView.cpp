#include "ui/dropdown/NoBatteryHeaderView.h"
