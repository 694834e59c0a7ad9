#pragma once
// Binds one function of a library loaded at run time for the lifetime of the
// object. Only an absolute path is loaded, so the library search path (and a
// planted library of the same name) never comes into play. An empty path is
// the program folder's file when that folder is unknown: it fails naming why.

#include "platform/paths/ProgramPaths.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

template <class F>
class ClDynamicDLL {
public:
    ClDynamicDLL(const std::string &libraryPath, const char *entry)
    {
        if (libraryPath.empty()) {
            const std::string reason = ProgramFolderError();
            ErrorText = "Failed to load DLL file. " + (reason.empty() ? std::string("No file was named.") : reason);
            return;
        }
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
