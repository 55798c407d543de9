#include "devices/IOBluetoothKVCSource.h"
