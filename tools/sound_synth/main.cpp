// sound_synth: writes one of the game's synthesised sounds as Ogg Vorbis.
//
//   sound_synth NAME OUT.ogg
#include "Synth.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: sound_synth NAME OUT.ogg\n";
        return 2;
    }
    try {
        const tools::SynthSound sound = tools::synthesise(argv[1]);
        const bool music = std::string(argv[1]).rfind("music", 0) == 0;
        tools::writeOggVorbis(sound, argv[2], music ? 0.3f : 0.5f);
        std::cout << "sound " << argv[1] << ": " << static_cast<double>(sound.samples.size()) / sound.sampleRate
                  << " s\n";
    } catch (const std::exception& e) {
        std::cerr << "sound_synth: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
