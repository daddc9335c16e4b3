# WASI, the WebAssembly System Interface: a program is a .wasm module,
# linked statically, that a WASI runtime runs.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
