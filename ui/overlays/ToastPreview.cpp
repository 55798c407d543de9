#include "ui/overlays/ToastPreview.h"
