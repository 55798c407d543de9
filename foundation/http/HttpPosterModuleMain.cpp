/*
 * Exports the poster factory under an unmangled symbol for lookup by name.
 */
#include "foundation/http/HttpPosterModule.h"
#include "foundation/http/QtHttpPoster.h"

extern "C" {

__attribute__((visibility("default"))) foundation::HttpPoster* ambrel_make_http_poster()
{
    return new foundation::QtHttpPoster;
}
}
