// SPDX-License-Identifier: GPL-3.0-or-later
#include "recogniserloader.h"

#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Loads the recognition module once, from the folder of the running executable as /proc/self/exe
// names it, and looks up its two entry points. module() keeps the dlopen handle in a
// function-local static, so the load runs at most once; each entry function keeps its own dlsym
// result the same way. A module that fails to load leaves both entries null.
void* loadModule()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // A length that fills the whole buffer may have been cut short, so it is refused too.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return nullptr;
    path.resize(static_cast<std::size_t>(length));
    path.replace(path.rfind('/') + 1, std::string::npos, RecognitionModule::FileName);
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* module()
{
    static void* const loaded = loadModule();
    return loaded;
}

} // namespace

RecognitionModule::RecognisePage recognisePageEntry()
{
    static const RecognitionModule::RecognisePage entry = module()
        ? reinterpret_cast<RecognitionModule::RecognisePage>(::dlsym(module(), RecognitionModule::EntryName))
        : nullptr;
    return entry;
}

RecognitionModule::RecognisePicture recognisePictureEntry()
{
    static const RecognitionModule::RecognisePicture entry = module()
        ? reinterpret_cast<RecognitionModule::RecognisePicture>(::dlsym(module(), RecognitionModule::PictureEntryName))
        : nullptr;
    return entry;
}
