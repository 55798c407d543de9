/*
 * Builds symbol names from UTF-8 literals, using their given length.
 */
#include "ui/kit/SymbolName.h"

namespace kit {

SymbolName operator""_sym(const char* text, std::size_t length)
{
    return SymbolName(QString::fromUtf8(text, static_cast<qsizetype>(length)));
}

} // namespace kit
