#include "ui/overlays/NotificationScale.h"
