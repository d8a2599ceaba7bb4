/*
 * allocator.cpp - the settings of jemalloc, the memory allocator that
 * Release builds link into every program (see CMakeLists.txt).
 *
 * The engine's records are many and small, and its searches read them one
 * after another, so most of their time is spent waiting for memory. Held
 * in transparent huge pages, the heap needs far fewer translations, and
 * jemalloc, which reads this string when it starts, asks the kernel for
 * them for its own records as well as for the program's. Where the kernel
 * grants no huge pages the setting does nothing.
 */
extern "C" {
extern const char *malloc_conf;
const char *malloc_conf = "thp:always,metadata_thp:always";
}
