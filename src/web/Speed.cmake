# The browser's module's speed trade-offs, each a build flag of its own
# (cmake -DPZ_WEB_LTO=OFF ... builds the module without that one). The
# gains are W1u's run in the module under node, the median of per-round
# ratios over 21 shuffled rounds of the five builds (none, all three, all
# but one each) at load 15-25: all three together take W1u to 0.87 of the
# module without them; W2, whose time is the store's calls into the page's
# file system, 0.98 (noise). The module is 349,468 bytes with all three
# (163 KB gzipped) against 410,962 (166 KB) without.

# PZ_WEB_FEATURES: WebAssembly's features beyond its first version that
# every browser of the last years runs (Chrome 75, Firefox 79, Safari 15):
# float to integer conversions that saturate instead of trapping, so each
# conversion is one instruction instead of a range check and a branch; sign
# extension in one instruction; bulk memory, so copies and fills of the
# engine's own code are one instruction (memory.copy, memory.fill) instead
# of a call into the C library's byte loop. Without it W1u takes 5.6% more.
# Costs: browsers older than those cannot load the module.
option(PZ_WEB_FEATURES "Build the browser's module with saturating conversions, sign extension and bulk memory" ON)
if(PZ_WEB_FEATURES)
  # With bulk memory the compiler keeps thread-local variables (the C
  # library's errno); a module without threads has only one of each.
  set(PZ_WEB_FEATURE_FLAGS -mnontrapping-fptoint -msign-ext -mmutable-globals -mbulk-memory -ftls-model=local-exec)
  set(PZ_WEB_WASM_OPT_FEATURES --enable-nontrapping-float-to-int --enable-sign-ext --enable-mutable-globals
      --enable-bulk-memory)
  add_compile_options(${PZ_WEB_FEATURE_FLAGS})
endif()

# PZ_WEB_LTO: the layers and the host optimised as one program at link
# time, so the interpreter's small calls across the layers' files (a
# statement's item reading, the panel's texts, the drawing's pixels) are
# inlined. Without it W1u takes 7.3% more. Costs: a link of several seconds
# instead of a fraction of one.
option(PZ_WEB_LTO "Optimise the browser's module as one program at link time" ON)
if(PZ_WEB_LTO)
  add_compile_options(-flto)
  add_link_options(-flto -Wl,--lto-O3)
endif()

# PZ_WEB_WASM_OPT: binaryen's wasm-opt -O3 over the linked module: W1u
# 1.5% (within the rounds' noise), the module 393,007 -> 349,468 bytes.
# Costs: the package binaryen at build time.
option(PZ_WEB_WASM_OPT "Run binaryen's wasm-opt over the browser's module" ON)
if(PZ_WEB_WASM_OPT)
  find_program(PZ_WASM_OPT wasm-opt REQUIRED)
endif()

# PZ_WEB_ONE_PASS_SCAN: the warnings' first look at a program that may
# have none (MayWarn, engine/Warnings.h) reads the text once, eight bytes at
# a time, instead of searching it once for each of seven words with the C
# library's memchr, which here reads four bytes at a time. After W1u's run
# (1.7 MB of text, no word found) it takes about 0.8 ms instead of 3.0 ms
# (node, the two ways timed side by side). Natively the seven searches stay:
# glibc's memchr tests 32 bytes an instruction and takes 0.25 ms to the
# pass's 0.45 ms. Costs: nothing beyond the pass's own code.
option(PZ_WEB_ONE_PASS_SCAN "Scan a program for the warnings' words in one pass in the browser's module" ON)
if(PZ_WEB_ONE_PASS_SCAN)
  add_compile_definitions(PZ_ONE_PASS_SCAN)
endif()
