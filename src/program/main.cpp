// Entry point: opens the native stage and runs the frame loop until the window
// is closed. The application shell takes over here as it lands.
#include "platform/Clock.h"
#include "platform/NativeStage.h"
#include "platform/Random.h"

#include <exception>
#include <iostream>
#include <stdexcept>
#include <string_view>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::cout << platform::NativeStage::usage() << '\n';
            return 0;
        }
    }
    platform::NativeStage::Options options;
    try {
        options = platform::NativeStage::parseArguments(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::cerr << "lumiva: " << error.what() << '\n';
        return 2;
    }
    platform::Clock::reset(platform::ClockMode::Real);
    platform::Random::seedFromEntropy();
    try {
        platform::NativeStage stage(options);
        return stage.run();
    } catch (const std::exception& error) {
        std::cerr << "lumiva: " << error.what() << '\n';
        return 1;
    }
}
