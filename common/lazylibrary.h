#pragma once

#include <dlfcn.h>

#include <string>

namespace listra {

// A shared library opened when it is first needed rather than at start-up, and the functions
// taken from it. The library stays loaded for the life of the process: its functions may still
// be running on other threads when its last user goes.
class LazyLibrary final {
public:
    explicit LazyLibrary(const char *soname) : _soname(soname), _handle(dlopen(soname, RTLD_LAZY | RTLD_LOCAL))
    {
        if (!_handle)
            _error = dlerror();
    }
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    [[nodiscard]] bool isLoaded() const { return _handle != nullptr; }
    // Why the library or the last function asked for could not be had, naming the library.
    [[nodiscard]] const std::string &error() const { return _error; }

    // False (and error() says which) when the library lacks the function.
    template <typename Function>
    bool resolve(const char *name, Function &out)
    {
        out = _handle ? reinterpret_cast<Function>(dlsym(_handle, name)) : nullptr;
        if (!out && _handle)
            _error = _soname + " lacks " + name;
        return out != nullptr;
    }

private:
    std::string _soname;
    void *_handle;
    std::string _error;
};

} // namespace listra
