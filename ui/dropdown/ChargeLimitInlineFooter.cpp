#include "ui/dropdown/ChargeLimitInlineFooter.h"
