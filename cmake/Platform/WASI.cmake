# WASI, the WebAssembly System Interface: a program is a module, linked
# statically, that a WASI runtime runs. CMake 3.25 has no platform file of
# its own for it; a later CMake reads its own before this one, so the
# module's name, fixedtext.wasm, is the target's (cmake/Linkage.cmake).
set(WASI 1)
