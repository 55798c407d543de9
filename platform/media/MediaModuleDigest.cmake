# cmake -DMODULE=<libAmbrelMedia.so> -DOUTPUT=<file.cpp> -P MediaModuleDigest.cmake
# Writes the plug-in's SHA-256 into the programs that load it; rewritten only when it changed, so an unchanged
# plug-in relinks nothing.
file(SHA256 "${MODULE}" digest)
set(text "// Generated from ${MODULE}; do not edit.\n#include \"platform/media/MediaModule.h\"\n\nnamespace platform::media {\nconst char* const kBuiltDigest = \"${digest}\";\n}\n")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
    if(old STREQUAL text)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
