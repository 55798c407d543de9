/*
 * Returns the English key itself as the text; the comment is unused.
 */
#include "ui/kit/Localized.h"

QString localized(const QString& englishKey, const char* /*comment*/)
{
    return englishKey;
}
