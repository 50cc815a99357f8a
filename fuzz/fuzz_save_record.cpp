// The local store's record file: loaded as at a start, then saved as at the
// next save (a record that loads must save).
#include "platform/JsonDocument.h"
#include "platform/SharedObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / ("lumiva-fuzz-store-" + std::to_string(::getpid()));
        fs::create_directories(made);
        platform::SharedObject::setDirectory(made);
        return made;
    }();
    {
        std::ofstream out(folder / "record.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        auto record = platform::SharedObject::getLocal("record");
        if (!record->data().root().isObject()) std::abort();  // a record is always an object
        record->data().set("saved", platform::JsonDocument(true));
        if (!record->flush()) std::abort();
    }
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove(entry.path(), ignored);
    return 0;
}
