#pragma once
// Binds one function of a library loaded at run time for the lifetime of the
// object. Only an absolute path is loaded, so the library search path (and a
// planted library of the same name) never comes into play.

#include <dlfcn.h>

#include <filesystem>
#include <string>

template <class F>
class ClDynamicDLL {
public:
    ClDynamicDLL(const std::string &libraryPath, const char *entry)
    {
        const std::string fileName = std::filesystem::path(libraryPath).filename().string();
        if (std::filesystem::path(libraryPath).is_absolute())
            Module = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!Module) {
            ErrorText = "Failed to load DLL file '" + fileName + "'.";
            return;
        }
        Function = reinterpret_cast<F>(dlsym(Module, entry));
        if (!Function)
            ErrorText = "Function entry cannot be found in '" + fileName + "'.";
    }
    ~ClDynamicDLL()
    {
        if (Module)
            dlclose(Module);
    }
    ClDynamicDLL(const ClDynamicDLL &) = delete;
    ClDynamicDLL &operator=(const ClDynamicDLL &) = delete;

    bool IsLoaded() const { return Module && Function; }
    F GetFunction() const { return Function; }
    std::string GetErrorText() const { return ErrorText; }

private:
    void *Module = nullptr;
    F Function = nullptr;
    std::string ErrorText;
};
