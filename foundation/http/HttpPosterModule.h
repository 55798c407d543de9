#pragma once

#include "foundation/HttpPoster.h"

// The boundary between a program and libambrel_http.so, the module that holds everything of Qt Network: a program
// links none of it, so Qt Network and the libraries behind it are mapped only once the first request is posted
// (foundation/LazyHttpPoster). Header only; both sides build HttpPoster from foundation/HttpPoster.h, and only the
// module this build made is ever loaded (its digest is compiled into the loader), so the two always agree.

namespace foundation::http {

// Beside the programs.
inline constexpr const char* kFileName = "libambrel_http.so";
// foundation::HttpPoster* ambrel_make_http_poster(void): a new poster over Qt Network, the caller's to delete
// (through the virtual destructor). Main thread only.
inline constexpr const char* kFactorySymbol = "ambrel_make_http_poster";
using Factory = HttpPoster* (*)();
// The SHA-256 of the module the build made, in lower-case hex (ambrel_http_digest, generated).
extern const char* const kBuiltDigest;

} // namespace foundation::http
