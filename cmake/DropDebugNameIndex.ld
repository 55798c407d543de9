/* Linked into every program of a build with split debug information: GCC writes .debug_gnu_pubnames/pubtypes into
   each object whatever -gno-pubnames says, and the linker would keep every object's copy in the program, half of its
   size. A debugger finds the names in the .dwo files without them. */
SECTIONS { /DISCARD/ : { *(.debug_gnu_pubnames) *(.debug_gnu_pubtypes) } } INSERT AFTER .text;
