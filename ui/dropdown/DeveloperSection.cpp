#include "ui/dropdown/DeveloperSection.h"
