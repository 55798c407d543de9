# cmake -DSYMBOL_MAP=… -DSYMBOL_ICON_DIR=… -DSYMBOL_DRAWN_DIR=… -P CheckSymbolMap.cmake
# Runs the configure step's check of a symbol map on its own, so tests can feed it maps that must fail.
include("${CMAKE_CURRENT_LIST_DIR}/SymbolMap.cmake")
ambrel_read_symbol_map("${SYMBOL_MAP}" "${SYMBOL_ICON_DIR}" "${SYMBOL_DRAWN_DIR}" icons drawings)
list(LENGTH icons icon_count)
list(LENGTH drawings drawn_count)
message(STATUS "symbol map ok: ${icon_count} icons, ${drawn_count} drawings")
