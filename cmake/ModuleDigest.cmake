# cmake -DMODULE=<lib….so> -DOUTPUT=<file.cpp> -DHEADER=<folder/Header.h> -DNAMESPACE=<a::b> -P ModuleDigest.cmake
# Writes a loadable module's SHA-256 (NAMESPACE::kBuiltDigest, declared in HEADER) into the programs that load it;
# rewritten only when it changed, so an unchanged module relinks nothing.
file(SHA256 "${MODULE}" digest)
set(text "// Generated from ${MODULE}; do not edit.\n#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\nconst char* const kBuiltDigest = \"${digest}\";\n}\n")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
    if(old STREQUAL text)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
