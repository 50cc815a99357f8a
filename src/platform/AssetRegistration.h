#pragma once

// What the generated code of an embedded file holds (cmake/Embed.cmake): its
// constructor registers the file with Assets during static initialisation,
// before main runs. This header includes nothing on purpose: every embedded
// file is a translation unit of its own, and there are hundreds of them.
namespace platform {

void registerEmbeddedAsset(const char* name, const void* bytes, unsigned long long size);

struct AssetRegistration {
    AssetRegistration(const char* name, const void* bytes, unsigned long long size) {
        registerEmbeddedAsset(name, bytes, size);
    }
};

}  // namespace platform
