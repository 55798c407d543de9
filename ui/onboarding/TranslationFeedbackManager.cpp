#include "ui/onboarding/TranslationFeedbackManager.h"
