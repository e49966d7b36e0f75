// A library planted in a folder under the names of real dependencies. If the loader ever takes
// it from there, its constructor leaves its file name in the marker file named by
// VEL_PLANTED_MARKER, so the test sees that code from the working directory ran.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void markLoaded() {
    const char* marker = std::getenv("VEL_PLANTED_MARKER");
    if (!marker)
        return;
    Dl_info info{};
    const char* name = dladdr(reinterpret_cast<void*>(&markLoaded), &info) != 0 && info.dli_fname
                           ? info.dli_fname
                           : "?";
    if (FILE* file = std::fopen(marker, "a")) {
        std::fprintf(file, "%s\n", name);
        std::fclose(file);
    }
}

} // namespace
