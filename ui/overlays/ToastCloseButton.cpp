#include "ui/overlays/ToastCloseButton.h"
