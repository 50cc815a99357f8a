// atlas_packer: packs PNG pictures into one atlas image and its atlas document.
//
//   atlas_packer LIST OUT_PNG OUT_XML [MAX_SIZE]
//
// LIST has one region per line: "name path extrusion" (extrusion is none,
// clamp, wrapx or wrapxy); empty lines and lines starting with '#' are skipped.
#include "AtlasPacker.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

constexpr int EXTRUDE = 4;  // pixels of extrusion around every region
constexpr int GAP = 2;      // transparent pixels beyond the extrusion, per side

std::vector<tools::AtlasRegion> readList(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open region list '" + path + "'");
    std::vector<tools::AtlasRegion> regions;
    std::set<std::string> names;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        std::string file;
        std::string extrude = "none";
        fields >> name >> file >> extrude;
        if (name.empty() || file.empty()) {
            throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": expected 'name path [extrusion]'");
        }
        // Names go into an XML attribute and are looked up in code: keep them plain.
        for (char c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') {
                throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": region name '" + name +
                                         "' may only use letters, digits, '_' and '-'");
            }
        }
        if (!names.insert(name).second) {
            throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": region '" + name + "' listed twice");
        }
        tools::AtlasRegion region;
        region.name = name;
        region.image = tools::loadPng(file);
        region.extrude = tools::parseExtrude(extrude);
        regions.push_back(std::move(region));
    }
    return regions;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::cerr << "usage: atlas_packer LIST OUT_PNG OUT_XML [MAX_SIZE]\n";
        return 2;
    }
    try {
        const int maxSize = argc == 5 ? std::stoi(argv[4]) : 2048;
        std::vector<tools::AtlasRegion> regions = readList(argv[1]);
        tools::AtlasResult atlas = tools::pack(regions, maxSize, EXTRUDE, GAP);
        tools::savePng(atlas.image, argv[2]);
        std::ofstream xml(argv[3], std::ios::binary);
        xml << tools::atlasXml(regions, std::filesystem::path(argv[2]).filename().string());
        if (!xml) throw std::runtime_error(std::string("cannot write '") + argv[3] + "'");
        std::cout << "atlas " << argv[2] << ": " << regions.size() << " regions, " << atlas.width << " x "
                  << atlas.height << "\n";
    } catch (const std::exception& e) {
        std::cerr << "atlas_packer: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
