#pragma once

#include <cstdint>
#include <memory>

namespace platform {

class Context3D;

// The common part of the GPU object wrappers: the GL name of the object and
// the context that made it. Move-only; a moved-from handle holds 0 and no
// context. The context is held weakly: a wrapper never keeps a context alive,
// and one whose context was lost or disposed has nothing left to release.
class GpuHandle {
public:
    GpuHandle() = default;
    GpuHandle(std::weak_ptr<Context3D> context, std::uint64_t serial, unsigned id);
    GpuHandle(GpuHandle&& other) noexcept;
    GpuHandle& operator=(GpuHandle&& other) noexcept;
    GpuHandle(const GpuHandle&) = delete;
    GpuHandle& operator=(const GpuHandle&) = delete;
    ~GpuHandle() = default;

    [[nodiscard]] unsigned id() const { return mId; }
    // Which context made the object (Context3D::serial); 0 for none.
    [[nodiscard]] std::uint64_t serial() const { return mSerial; }
    // The owning context while it is alive and not disposed, else null.
    [[nodiscard]] std::shared_ptr<Context3D> liveContext() const;
    // Forgets the object (after it was released).
    void reset();

private:
    std::weak_ptr<Context3D> mContext;
    std::uint64_t mSerial = 0;
    unsigned mId = 0;
};

}  // namespace platform
