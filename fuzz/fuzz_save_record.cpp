// The save record's whole round trip, in memory (no file or sync per run):
// the bytes as the record file at a start, loaded by the store (kept aside
// when damaged) and by the save record (repaired, kept aside when something is
// dropped), saved as at the next save, and loaded again as at the next start.
// What loads must save unless it grows as it is written (then the store
// leaves the file alone), and the progress beside it must save always; what
// was saved must load back the same, with nothing more to repair or keep
// aside.
#include "Cookies.h"
#include "platform/JsonDocument.h"
#include "platform/Log.h"
#include "platform/MemoryRecordDevice.h"
#include "platform/SharedObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::SharedObject;

struct Progress {
    bool mmuted = false;
    bool smuted = false;
    std::vector<std::vector<bool>> levelsUnlocked;
    std::vector<std::vector<bool>> levelsPassed;
    bool operator==(const Progress&) const = default;
};

Progress progressOf(const game::Cookies& cookies) {
    return {cookies.mmuted, cookies.smuted, cookies.levelsUnlocked, cookies.levelsPassed};
}

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::shared_ptr<platform::MemoryRecordDevice> device = [] {
        auto made = std::make_shared<platform::MemoryRecordDevice>();
        SharedObject::setDevice(made);
        SharedObject::setDirectory("/fuzz");
        platform::Log::setSink([](std::string_view) {});
        return made;
    }();
    const std::filesystem::path file = SharedObject::directory() / (std::string(game::Cookies::STORE_NAME) + ".json");
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The store alone: what loads saves, and loads back the same.
    device->clear();
    device->put(file, bytes);
    {
        auto record = SharedObject::getLocal(game::Cookies::STORE_NAME);
        check(record->data().root().isObject());
        check(record->writable());
        const std::string loaded = record->data().root().dump();
        const bool fits = record->fits();
        check(record->flush() == fits);
        if (!fits) check(*device->get(file) == bytes);
        record.reset();
        record = SharedObject::getLocal(game::Cookies::STORE_NAME);
        check(record->data().root().dump() == loaded);
    }

    // The save record: load (repairing), save, load again.
    device->clear();
    device->put(file, bytes);
    std::optional<game::Cookies> first(std::in_place);
    first->saveCookies();
    check(first->saveProblem().empty());
    const Progress before = progressOf(*first);
    first.reset();
    const std::size_t files = device->files().size();
    const std::string record = *device->get(file);
    game::Cookies second;
    check(progressOf(second) == before);
    check(device->files().size() == files);  // nothing more kept aside
    check(*device->get(file) == record);       // nothing repaired and saved again
    return 0;
}
