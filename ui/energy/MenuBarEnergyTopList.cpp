#include "ui/energy/MenuBarEnergyTopList.h"
