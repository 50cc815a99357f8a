#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Stage;

// Turns the native touch and mouse reports that the engine queues between
// frames into touch events, once per frame (advanceTime), before the stage's
// enter-frame broadcast.
//
// This is the queue the engine drives: reports are kept in arrival order and
// consumed by advanceTime. Hit testing and touch events are built on top of
// it by the touch subsystem.
class TouchProcessor {
public:
    // One queued report: stage coordinates (already mapped through the viewport).
    struct Report {
        std::int32_t touchID;
        std::string phase;
        double globalX;
        double globalY;
        double pressure;
        double width;
        double height;
    };

    explicit TouchProcessor(Stage& stage);
    TouchProcessor(const TouchProcessor&) = delete;
    TouchProcessor& operator=(const TouchProcessor&) = delete;
    virtual ~TouchProcessor() = default;

    virtual void dispose();
    // Processes everything queued since the last call. seconds
    virtual void advanceTime(double passedTime);
    virtual void enqueue(std::int32_t touchID, std::string_view phase, double globalX, double globalY,
                         double pressure = 1.0, double width = 1.0, double height = 1.0);
    // The mouse left the native stage.
    virtual void enqueueMouseLeftStage();

    [[nodiscard]] virtual bool simulateMultitouch() const { return mSimulateMultitouch; }
    virtual void setSimulateMultitouch(bool value) { mSimulateMultitouch = value; }
    [[nodiscard]] Stage& stage() const { return *mStage; }
    [[nodiscard]] double elapsedTime() const { return mElapsedTime; }  // seconds
    [[nodiscard]] int numQueued() const { return static_cast<int>(mQueue.size()); }

protected:
    Stage* mStage;
    double mElapsedTime = 0.0;
    bool mSimulateMultitouch = false;
    std::vector<Report> mQueue;  // oldest first
};

}  // namespace engine
