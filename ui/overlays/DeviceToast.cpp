#include "ui/overlays/DeviceToast.h"
