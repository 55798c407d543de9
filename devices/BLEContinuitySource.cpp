#include "devices/BLEContinuitySource.h"
