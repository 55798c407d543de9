#include "ui/dropdown/ReorderableMenuBarSections.h"
