/*
 * Forwards each upload to the context that owns the texture, passing the GL id along with the
 * caller's arguments. A disposed texture or context raises GpuError before any data is handed
 * over. Only the compressed upload does more: it can announce its completion through a dispatcher
 * made on demand.
 */
#include "platform/gpu/Texture.h"

#include "platform/NativeEvent.h"
#include "platform/TimerQueue.h"
#include "platform/gpu/Context3D.h"

namespace platform {

void Texture::uploadFromBitmapData(const BitmapData& source, int miplevel) {
    requireContext("Texture.uploadFromBitmapData")->uploadTextureFromBitmap(id(), source, miplevel);
}

void Texture::uploadFromByteArray(std::span<const std::uint8_t> data, std::size_t byteOffset, int miplevel) {
    requireContext("Texture.uploadFromByteArray")->uploadTextureFromBytes(id(), data, byteOffset, miplevel);
}

void Texture::uploadPremultipliedRows(std::span<const std::uint8_t> rgba, int miplevel, int firstRow) {
    requireContext("Texture.uploadPremultipliedRows")->uploadTextureRows(id(), rgba, miplevel, firstRow);
}

void Texture::uploadCompressedTextureFromByteArray(std::span<const std::uint8_t> data, std::size_t byteOffset,
                                                   bool async) {
    // Runs first, so an upload that throws schedules no event.
    requireContext("Texture.uploadCompressedTextureFromByteArray")->uploadTextureFromAtf(id(), data, byteOffset);
    if (!async) return;
    // Announced later, as an asynchronous upload would be; a texture
    // destroyed meanwhile announces nothing.
    static_cast<void>(events());
    // The callback watches the dispatcher, not this, so the texture may be moved before the timer
    // fires: the dispatcher moves with it and its listeners still hear the event.
    const std::weak_ptr<NativeEventDispatcher> target = mEvents;
    setTimeout(
        [target] {
            if (const auto events = target.lock()) {
                NativeEvent ready(TEXTURE_READY);
                events->dispatchEvent(ready);
            }
        },
        0);
}

NativeEventDispatcher& Texture::events() {
    if (!mEvents) mEvents = std::make_shared<NativeEventDispatcher>();
    return *mEvents;
}

}  // namespace platform
