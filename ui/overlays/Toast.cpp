#include "ui/overlays/Toast.h"
