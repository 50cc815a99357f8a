#include "platform/Log.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {

Log::Sink& sink() {
    static Log::Sink instance;
    return instance;
}

}  // namespace

void Log::write(std::string_view line) {
    if (sink()) {
        sink()(line);
        return;
    }
    // One fwrite per line keeps lines whole even when several threads of
    // third-party libraries write to stderr as well.
    std::string text(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void Log::setSink(Sink newSink) { sink() = std::move(newSink); }

void Log::resetSink() { sink() = nullptr; }

}  // namespace platform
