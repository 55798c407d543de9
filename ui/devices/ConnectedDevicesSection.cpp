#include "ui/devices/ConnectedDevicesSection.h"
