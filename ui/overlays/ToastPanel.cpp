#include "ui/overlays/ToastPanel.h"
