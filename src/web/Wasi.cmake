# Builds for WebAssembly with Debian's clang and its wasm32-wasi C and C++
# libraries (packages clang, lld, wasi-libc, libc++-14-dev-wasm32,
# libc++abi-14-dev-wasm32, libclang-rt-14-dev-wasm32):
#   cmake -S . -B build-web/module -DPZ_WEB=ON -DCMAKE_TOOLCHAIN_FILE=src/web/Wasi.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_EXECUTABLE_SUFFIX ".wasm")
# No exception runtime exists for this target: a failed allocation ends the
# module, and its host reports nomem.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -D_WASI_EMULATED_SIGNAL")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-lwasi-emulated-signal")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# The link takes none of the compile flags: given an -O flag, clang runs any
# wasm-opt it finds on the PATH over the module, with its own settings and
# none of the module's features; the module's own wasm-opt step is in
# Speed.cmake.
set(CMAKE_CXX_LINK_EXECUTABLE "<CMAKE_CXX_COMPILER> --target=wasm32-wasi <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
