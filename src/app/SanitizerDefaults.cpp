// The sanitizers' settings that every program of a sanitized build starts
// with; options given in ASAN_OPTIONS and LSAN_OPTIONS come on top of them.
//
// The browser engine's library (built without the sanitizers, but using the
// process's operator new and delete, which the sanitizer replaces) has two
// faults of its own: whenever a page that has loaded anything is destroyed,
// it deletes an object of 88 bytes through a pointer to a 24-byte type that
// has no virtual destructor, which the sized-delete check reports; and it
// leaves objects behind at exit. The check has no per-library suppression, so
// it is switched off (our own code has -Wdelete-non-virtual-dtor for the same
// fault); the library's leaks are not reported.
//
// The sanitizer runtime of GCC 12 watches every look-up of a thread-local
// variable of a library loaded at run time (the JPEG decoder behind Qt's
// picture plug-in is one). When the C library's block for such a variable
// happens to start 16 bytes into a memory page, the runtime takes the 16 bytes
// before it for the block header of C libraries older than 2.25 and reads a
// bogus address range from them; the leak check at exit then crashes reading
// that range, after a test has passed. Where the block lands follows from
// everything allocated before it, the locale's data among them, so one locale
// trips it and another does not. Without the watch the leak check still
// follows those blocks: they are allocations of the dynamic linker, which it
// scans like any other.
//
// GLib's g_vasprintf has the C library's vasprintf allocate the text it
// formats. Neither library keeps frame pointers, so the stack the leak check
// records for that block ends in the C library and names nobody who asked
// for the text, and no suppression can single out a library that loses such
// a text (GStreamer's Vulkan library does, scripts/lsan.supp). The programs
// export the g_vasprintf below (see CMakeLists.txt), which the libraries'
// calls reach instead of GLib's: it has GLib's own function format the text,
// then hands back a copy allocated here, in a frame of ours, so the stack of
// that block names the function that called g_vasprintf. The text, its
// length and the failures are GLib's. GLib's calls inside GLib stay there.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0:intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n";
}

extern "C" int g_vasprintf(char** string, const char* format, va_list args)
{
    using Format = int (*)(char**, const char*, va_list);
    // GLib formats with the C library's vasprintf, which stands in where
    // GLib is not among the program's libraries.
    static const Format glibs = reinterpret_cast<Format>(dlsym(RTLD_NEXT, "g_vasprintf"));
    const int length = glibs ? glibs(string, format, args) : vasprintf(string, format, args);
    if (length < 0) {
        *string = nullptr; // as GLib leaves it
        return length;
    }
    char* const copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!copy)
        return length; // GLib's block stays
    std::memcpy(copy, *string, static_cast<size_t>(length) + 1);
    std::free(*string);
    *string = copy;
    return length;
}
