#include "devices/IORegHIDSource.h"
