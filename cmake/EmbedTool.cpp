// Build-time helper of lumiva_embed (Embed.cmake): writes a C++ source that
// holds one file's bytes and registers them with platform::Assets under a
// name at start-up.
//
//   lumiva_embed_tool <output.cpp> <name> <input file>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The name as a C++ string literal body.
std::string quoted(const std::string& text) {
    std::string result;
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03o", c);
            result += buffer;
        } else {
            result += static_cast<char>(c);
        }
    }
    return result;
}

// A symbol-safe spelling of the asset name, made unique by a hash of it.
std::string identifier(const std::string& name) {
    std::string id;
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const unsigned char c : name) {
        id += std::isalnum(c) ? static_cast<char>(c) : '_';
        hash = (hash ^ c) * 1099511628211ULL;
    }
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "_%016llx", static_cast<unsigned long long>(hash));
    return id + suffix;
}

// Files larger than this are assembled from the file instead of written out.
constexpr std::size_t INCBIN_THRESHOLD = 64 * 1024;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: lumiva_embed_tool <output.cpp> <name> <input file>\n";
        return 2;
    }
    const std::string output = argv[1];
    const std::string name = argv[2];
    const std::string input = argv[3];

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << "lumiva_embed_tool: cannot read " << input << "\n";
        return 1;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::cerr << "lumiva_embed_tool: error reading " << input << "\n";
        return 1;
    }

    std::ostringstream out;
    out << "// Generated from " << quoted(input) << " by lumiva_embed; do not edit.\n"
        << "#include \"platform/AssetRegistration.h\"\n\n";
    if (bytes.size() > INCBIN_THRESHOLD) {
        // Large files (atlases, music) are assembled straight from the file.
        // The content's hash is part of this text, so the object is rebuilt
        // exactly when the file's bytes change.
        const std::string symbol = "lumiva_embedded_" + identifier(name);
        std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
        for (const unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ULL;
        char digest[24];
        std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
        out << "// Content: " << bytes.size() << " bytes, FNV-1a " << digest << "\n"
            << "__asm__(\n"
            << "    \".pushsection .rodata\\n\"\n"
            << "    \".balign 16\\n\"\n"
            << "    \".globl " << symbol << "_begin\\n\"\n"
            << "    \".hidden " << symbol << "_begin\\n\"\n"
            << "    \".globl " << symbol << "_end\\n\"\n"
            << "    \".hidden " << symbol << "_end\\n\"\n"
            << "    \"" << symbol << "_begin:\\n\"\n"
            << "    \".incbin \\\"" << quoted(quoted(input)) << "\\\"\\n\"\n"
            << "    \"" << symbol << "_end:\\n\"\n"
            << "    \".byte 0\\n\"\n"
            << "    \".popsection\\n\");\n\n"
            << "extern \"C\" const char " << symbol << "_begin[];\n"
            << "extern \"C\" const char " << symbol << "_end[];\n\n"
            << "namespace {\n\n"
            << "[[maybe_unused]] const char* const DATA = " << symbol << "_begin;\n"
            << "[[maybe_unused]] const unsigned long long SIZE = static_cast<unsigned long long>(" << symbol
            << "_end - " << symbol << "_begin);\n"
            << "[[maybe_unused]] const platform::AssetRegistration REGISTRATION(\"" << quoted(name)
            << "\", DATA, SIZE);\n\n"
            << "}  // namespace\n";
    } else {
        // String literals compile much faster than brace lists of numbers;
        // every byte is an octal escape of exactly three digits, so no escape
        // can swallow the character after it.
        out << "namespace {\n\n"
            << "constexpr unsigned long long SIZE = " << bytes.size() << "ULL;\n"
            << "alignas(16) const char DATA[SIZE + 1] =\n";
        constexpr std::size_t PER_LINE = 32;
        if (bytes.empty()) out << "    \"\"";
        for (std::size_t i = 0; i < bytes.size(); i += PER_LINE) {
            out << "    \"";
            for (std::size_t j = i; j < bytes.size() && j < i + PER_LINE; ++j) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\%03o", bytes[j]);
                out << buffer;
            }
            out << "\"";
            if (i + PER_LINE < bytes.size()) out << "\n";
        }
        out << ";\n\n"
            << "[[maybe_unused]] const platform::AssetRegistration REGISTRATION(\"" << quoted(name)
            << "\", DATA, SIZE);\n\n"
            << "}  // namespace\n";
    }

    // Written only when it changed, so an unchanged asset does not recompile.
    const std::string text = out.str();
    {
        std::ifstream existing(output, std::ios::binary);
        if (existing) {
            const std::string old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
            if (old == text) return 0;
        }
    }
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        std::cerr << "lumiva_embed_tool: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
