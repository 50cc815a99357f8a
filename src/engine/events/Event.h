#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class EventDispatcher;

// A plain event: type, bubbles flag, target, current target and an untyped
// payload. Plain events are pooled (fromPool / toPool) so that steady-state
// dispatch allocates nothing; events of derived kinds never come from the pool.
class Event {
public:
    static constexpr std::string_view ADDED = "added";
    static constexpr std::string_view ADDED_TO_STAGE = "addedToStage";
    static constexpr std::string_view ENTER_FRAME = "enterFrame";
    static constexpr std::string_view REMOVED = "removed";
    static constexpr std::string_view REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr std::string_view TRIGGERED = "triggered";
    static constexpr std::string_view FLATTEN = "flatten";
    static constexpr std::string_view RESIZE = "resize";
    static constexpr std::string_view COMPLETE = "complete";
    static constexpr std::string_view CONTEXT3D_CREATE = "context3DCreate";
    static constexpr std::string_view ROOT_CREATED = "rootCreated";
    static constexpr std::string_view REMOVE_FROM_JUGGLER = "removeFromJuggler";
    static constexpr std::string_view TEXTURES_RESTORED = "texturesRestored";
    static constexpr std::string_view CHANGE = "change";
    static constexpr std::string_view CANCEL = "cancel";
    static constexpr std::string_view SCROLL = "scroll";
    static constexpr std::string_view OPEN = "open";
    static constexpr std::string_view CLOSE = "close";
    static constexpr std::string_view SELECT = "select";

    explicit Event(std::string_view type, bool bubbles = false, std::any data = {});
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    virtual ~Event() = default;

    // No further object receives the event once the current object's
    // listeners have run.
    virtual void stopPropagation() { mStopsPropagation = true; }
    // No further listener at all, not even the current object's remaining ones.
    virtual void stopImmediatePropagation() { mStopsImmediatePropagation = true; }
    [[nodiscard]] virtual std::string toString() const;

    [[nodiscard]] bool bubbles() const { return mBubbles; }
    [[nodiscard]] EventDispatcher* target() const { return mTarget; }
    [[nodiscard]] EventDispatcher* currentTarget() const { return mCurrentTarget; }
    [[nodiscard]] const std::string& type() const { return mType; }
    [[nodiscard]] const std::any& data() const { return mData; }

    // engine-internal
    void setTarget(EventDispatcher* target) { mTarget = target; }
    void setCurrentTarget(EventDispatcher* target) { mCurrentTarget = target; }
    void setData(std::any data) { mData = std::move(data); }
    [[nodiscard]] bool stopsPropagation() const { return mStopsPropagation; }
    [[nodiscard]] bool stopsImmediatePropagation() const { return mStopsImmediatePropagation; }
    Event& reset(std::string_view type, bool bubbles = false, std::any data = {});

    // engine-internal, shared pool of plain events (a stack, unbounded).
    [[nodiscard]] static std::unique_ptr<Event> fromPool(std::string_view type, bool bubbles = false,
                                                         std::any data = {});
    static void toPool(std::unique_ptr<Event> event);
    [[nodiscard]] static std::size_t poolSize() { return sEventPool.size(); }

protected:
    // The class name without package, as toString shows it.
    [[nodiscard]] virtual std::string_view className() const { return "Event"; }

private:
    EventDispatcher* mTarget = nullptr;         // not owned; valid during a dispatch
    EventDispatcher* mCurrentTarget = nullptr;  // not owned
    std::string mType;
    bool mBubbles;
    bool mStopsPropagation = false;
    bool mStopsImmediatePropagation = false;
    std::any mData;

    static std::vector<std::unique_ptr<Event>> sEventPool;
};

}  // namespace engine
