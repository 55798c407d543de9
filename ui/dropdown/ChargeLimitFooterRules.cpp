#include "ui/dropdown/ChargeLimitFooterRules.h"
