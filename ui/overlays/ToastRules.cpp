#include "ui/overlays/ToastRules.h"
