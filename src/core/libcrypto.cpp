/*
 * Fills one process-wide table of libcrypto function pointers and hands it out. Both forms of
 * load() walk the same list of names: one takes addresses the linker has resolved, the other looks
 * each name up in a library opened at run time. functions() builds the table on first use and
 * publishes its address, which ifLoaded() reads without causing a load.
 */
#include "libcrypto.h"

#include <QtGlobal>

#include <atomic>
#include <stdexcept>
#include <string>

#ifndef Q_OS_WIN
#include <dlfcn.h>
#endif

namespace sepal::libcrypto {

namespace {

std::atomic<const Functions *> loadedFunctions{nullptr};

#ifdef Q_OS_WIN
Functions load() {
    Functions linked;
#define SEPAL_LIBCRYPTO_LINKED(name) linked.name = &::name;
    SEPAL_LIBCRYPTO_FUNCTIONS(SEPAL_LIBCRYPTO_LINKED)
#undef SEPAL_LIBCRYPTO_LINKED
    return linked;
}
#else
// The soname that the headers were made for; never unloaded.
Functions load() {
    const char *const soname = "libcrypto.so." QT_STRINGIFY(OPENSSL_SHLIB_VERSION);
    void *handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(std::string("OpenSSL's libcrypto cannot be loaded: ") +
                                 ::dlerror());
    Functions loaded;
#define SEPAL_LIBCRYPTO_RESOLVE(name)                                                              \
    loaded.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                     \
    if (!loaded.name)                                                                              \
        throw std::runtime_error(std::string(soname) + " lacks " #name);
    SEPAL_LIBCRYPTO_FUNCTIONS(SEPAL_LIBCRYPTO_RESOLVE)
#undef SEPAL_LIBCRYPTO_RESOLVE
    return loaded;
}
#endif

} // namespace

const Functions &functions() {
    // A failed load throws out of the initialisation, so the next call tries again.
    static const Functions functions = load();
    // Release pairs with the acquire in ifLoaded(), so a thread that sees the pointer also sees
    // the filled table. Later calls store the same address again.
    loadedFunctions.store(&functions, std::memory_order_release);
    return functions;
}

const Functions *ifLoaded() {
    return loadedFunctions.load(std::memory_order_acquire);
}

} // namespace sepal::libcrypto
