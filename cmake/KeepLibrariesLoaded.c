// Linked into every program of the checking build (LUMIVA_SANITIZE, LUMIVA_FUZZ):
// libraries are never unloaded. The GPU driver is loaded and unloaded at run
// time by EGL, and memory it keeps till exit would otherwise be reported from
// an unknown module, which no suppression in scripts/lsan.supp can name.
#include <dlfcn.h>

int dlclose(void* handle) {
    (void)handle;
    return 0;
}
