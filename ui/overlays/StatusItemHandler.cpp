#include "ui/overlays/StatusItemHandler.h"
