#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// Plain misuse of an engine or game object. Every error carries a fixed
// message text and a numeric id (0 unless a caller gives one).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message = "", int id = 0)
        : std::runtime_error(message), mId(id) {}

    [[nodiscard]] const char* message() const { return what(); }
    [[nodiscard]] int errorID() const { return mId; }

private:
    int mId;
};

}  // namespace engine
