#include "ui/dropdown/DropdownKeyHandler.h"
