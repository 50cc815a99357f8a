/*
 * Translates shader text into bytecode: a short header, then one 24-byte token for each
 * instruction. assemble takes the text line by line, cuts off comments and sampler options, finds
 * the opcode by its first three characters, and encodes each operand the scanner finds. The first
 * error ends the loop, empties the bytecode and is kept with the line it arose on. The opcode,
 * sampler and register tables are static and shared by all assemblers; the register table is
 * refilled by each assemble, so two calls must not overlap in time.
 */
#include "shader_assembler/ShaderAssembler.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

// The text is scanned by hand rather than with a regular-expression engine:
// every scanner below matches exactly what the pattern quoted above it would
// match (leftmost match, greedy quantifiers), and none of them can run past
// the end of the text or recurse, whatever the input.

namespace shader_assembler {

// The transparent comparator lets find take a string_view, so looking up a piece of a line builds
// no string.
std::map<std::string, OpCode, std::less<>> ShaderAssembler::OPMAP;
std::map<std::string, Sampler, std::less<>> ShaderAssembler::SAMPLEMAP;
std::map<std::string, Register, std::less<>> ShaderAssembler::REGMAP;

namespace {

// Held inside a function so that it is constructed at its first use, whatever the order in which
// static objects are initialized.
ShaderAssembler::TraceSink& traceSink() {
    static ShaderAssembler::TraceSink sink;
    return sink;
}

constexpr std::uint32_t UINT32_ALL_ONES = std::numeric_limits<std::uint32_t>::max();

// Plain ASCII tests rather than those of <cctype>, which depend on the locale and may not be given
// a negative char.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isWordChar(char c) { return isAlpha(c) || isDigit(c) || c == '_'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isLineBreak(char c) { return c == '\f' || c == '\n' || c == '\r' || c == '\v'; }
char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Only the character is lowered, so the set must be written in lower case.
bool isOneOfIgnoreCase(char c, std::string_view set) { return set.find(toLower(c)) != std::string_view::npos; }
bool isComponent(char c) { return c == 'x' || c == 'y' || c == 'z' || c == 'w'; }

// Component value of x, y, z, w: the letter's distance from x as an unsigned
// number, limited to 3 (so w, which lies before x, is 3).
std::uint32_t componentValue(char c) {
    // 'w' is one below 'x', so the unsigned subtraction wraps to 2^32 - 1 and is cut to 3; y gives
    // 1 and z gives 2.
    const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(c)) - static_cast<std::uint32_t>('x');
    return v > 3 ? 3 : v;
}

// "[\f\n\r\v]+" runs become one line break, then the text splits at breaks.
std::vector<std::string_view> splitLines(std::string_view source) {
    // The pieces are views into the source, which must outlive them. Blank lines vanish with the
    // run of breaks, so "a\n\nb" gives two lines and the line numbers in messages count without
    // the blank one.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < source.size()) {
        if (isLineBreak(source[i])) {
            lines.push_back(source.substr(start, i - start));
            while (i < source.size() && isLineBreak(source[i])) ++i;
            start = i;
        } else {
            ++i;
        }
    }
    lines.push_back(source.substr(start));
    return lines;
}

// "^\s+|\s+$"
std::string_view trimOuterSpaces(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// "\d+", first match; the digits read as an unsigned number that saturates at
// 2^32 - 1 instead of wrapping.
std::optional<std::uint32_t> firstNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && !isDigit(s[i])) ++i;
    if (i == s.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        value = value * 10 + static_cast<std::uint64_t>(s[i] - '0');
        // Limiting after each digit keeps the value below 2^32 before the next multiplication, so
        // the 64-bit sum cannot overflow however many digits follow.
        if (value > UINT32_ALL_ONES) value = UINT32_ALL_ONES;
    }
    return static_cast<std::uint32_t>(value);
}

// "(\.[xyzw]{1,4})", first match, lower case only: the component letters.
std::string_view firstComponents(std::string_view s, std::size_t maxLetters) {
    // The dot is left out of the result: "3.xyz" gives "xyz". A dot followed by another character
    // is passed over and the search goes on; an empty result means no component was found.
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != '.' || !isComponent(s[i + 1])) continue;
        std::size_t n = 1;
        while (n < maxLetters && i + 1 + n < s.size() && isComponent(s[i + 1 + n])) ++n;
        return s.substr(i + 1, n);
    }
    return {};
}

// ASCII-case-insensitive scanner for the operand pattern
//   vc\[([vof][acostdip]?)(\d*)?(\.[xyzw](\+\d{1,3})?)?\](\.[xyzw]{1,4})?
//   |([vof][acostdip]?)(\d*)?(\.[xyzw]{1,4})?
// All of its optional parts are followed by text none of them can start
// with, so the greedy reading is the only one that can succeed.
class OperandScanner {
public:
    explicit OperandScanner(std::string_view text) : mText(text) {}

    // Collects matches from left to right without overlap: " vt0, va1.x" gives "vt0" and "va1.x".
    // The relative form is tried first, since the direct form would also match the "vc" of "vc["
    // and break the operand apart. Each match is at least one character long, so the loop moves
    // on.
    std::vector<std::string> all() {
        std::vector<std::string> found;
        std::size_t p = 0;
        while (p < mText.size()) {
            std::size_t end = 0;
            if (matchRelative(p, end) || matchDirect(p, end)) {
                found.emplace_back(mText.substr(p, end - p));
                p = end;
            } else {
                ++p;
            }
        }
        return found;
    }

private:
    // Gives '\0' past the end, which lets the matchers look one or two characters ahead without
    // checking the length each time.
    [[nodiscard]] char at(std::size_t i) const { return i < mText.size() ? mText[i] : '\0'; }

    // [vof][acostdip]?\d*
    [[nodiscard]] bool matchRegister(std::size_t& q) const {
        // Only the first letter is required; the second letter and the digits are optional, so
        // "v", "v0" and "vt12" all match. On failure q has not moved.
        if (!isOneOfIgnoreCase(at(q), "vof") || at(q) == '\0') return false;
        ++q;
        if (at(q) != '\0' && isOneOfIgnoreCase(at(q), "acostdip")) ++q;
        while (isDigit(at(q))) ++q;
        return true;
    }

    // (\.[xyzw]{1,maxLetters})?
    void skipComponents(std::size_t& q, int maxLetters) const {
        // A dot without a component letter after it is not consumed and stays outside the operand.
        if (at(q) != '.' || at(q + 1) == '\0' || !isOneOfIgnoreCase(at(q + 1), "xyzw")) return;
        q += 2;
        for (int n = 1; n < maxLetters && at(q) != '\0' && isOneOfIgnoreCase(at(q), "xyzw"); ++n) ++q;
    }

    bool matchRelative(std::size_t p, std::size_t& end) const {
        // Sets end only on success, so after a failure the caller can try the direct form from the
        // same place.
        if (toLower(at(p)) != 'v' || toLower(at(p + 1)) != 'c' || at(p + 2) != '[') return false;
        std::size_t q = p + 3;
        if (!matchRegister(q)) return false;
        if (at(q) == '.' && at(q + 1) != '\0' && isOneOfIgnoreCase(at(q + 1), "xyzw")) {
            q += 2;
            // An offset is read only after a component: "vc[va0.x+12]" matches, while "vc[va0+12]"
            // meets "+" where "]" is due and fails. A fourth offset digit fails the same way.
            if (at(q) == '+' && isDigit(at(q + 1))) {
                ++q;
                for (int n = 0; n < 3 && isDigit(at(q)); ++n) ++q;
            }
        }
        if (at(q) != ']') return false;
        ++q;
        skipComponents(q, 4);
        end = q;
        return true;
    }

    bool matchDirect(std::size_t p, std::size_t& end) const {
        std::size_t q = p;
        if (!matchRegister(q)) return false;
        skipComponents(q, 4);
        end = q;
        return true;
    }

    std::string_view mText;
};

// The option part's "([\w\.\-\+]+)" matches.
std::vector<std::string> samplerOptions(std::string_view text) {
    std::vector<std::string> options;
    std::size_t i = 0;
    // Sign and point belong to an option, so a bias such as "-1.5" stays in one piece; commas,
    // spaces and angle brackets separate: "<2d,linear,-1.5>" gives "2d", "linear" and "-1.5".
    auto isOptionChar = [](char c) { return isWordChar(c) || c == '.' || c == '-' || c == '+'; };
    while (i < text.size()) {
        if (!isOptionChar(text[i])) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < text.size() && isOptionChar(text[i])) ++i;
        options.emplace_back(text.substr(start, i - start));
    }
    return options;
}

// An option that is not a sampler name is a level-of-detail bias, read the
// way the shader language reads a number from text: decimal with optional
// sign, fraction and exponent, "0x" hexadecimal, or Infinity; anything else
// is not a number.
double readNumber(std::string_view s) {
    constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
    if (s.empty()) return 0.0;
    if (s == "Infinity" || s == "+Infinity") return std::numeric_limits<double>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
    // "0x1F" builds up as 1, then 1 * 16 + 15 = 31. A bare "0x" or a signed "-0x10" goes on to the
    // decimal scan below, which stops at the "x" and gives not a number.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        double value = 0.0;
        for (char c : s.substr(2)) {
            int digit = -1;
            if (isDigit(c)) digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) return NOT_A_NUMBER;
            value = value * 16.0 + digit;
        }
        return value;
    }
    // The shape is checked by hand before the conversion, because from_chars would stop quietly at
    // the first character it cannot use and would also accept words such as "inf".
    std::size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
    const std::size_t bodyStart = i;
    std::size_t intDigits = 0;
    std::size_t fracDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
    }
    if (intDigits + fracDigits == 0) return NOT_A_NUMBER;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const std::size_t expStart = j;
        while (j < s.size() && isDigit(s[j])) ++j;
        if (j == expStart) return NOT_A_NUMBER;
        i = j;
    }
    if (i != s.size()) return NOT_A_NUMBER;
    // The sign is left out, since from_chars refuses a leading plus, and is put back on return.
    std::string body(s.substr(bodyStart));
    if (body.back() == '.') body.pop_back();  // "5." reads as 5
    if (body.front() == '.') body.insert(body.begin(), '0');
    double value = 0.0;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), value);
    // from_chars leaves value untouched when out of range, so the text decides: "1e400" has no
    // negative exponent and gives infinity, "1e-400" gives zero.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small gives zero, as for any number literal.
        const bool tiny = body.find_first_of("123456789") == std::string::npos ||
                          body.find("e-") != std::string::npos || body.find("E-") != std::string::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return NOT_A_NUMBER;
    }
    return negative ? -value : value;
}

// bias × 8 truncated to an integer, the low 8 bits of its two's complement;
// a bias that is not a finite number gives 0.
std::uint8_t biasByte(double bias) {
    const double scaled = bias * 8.0;
    if (!std::isfinite(scaled)) return 0;
    // fmod keeps the sign of its first argument, and converting a negative double to an unsigned
    // type is undefined, hence the shift by 256. A bias of -0.5 scales to -4 and is written as
    // 252; 40 scales to 320 and is written as 64.
    double low = std::fmod(std::trunc(scaled), 256.0);
    if (low < 0.0) low += 256.0;
    return static_cast<std::uint8_t>(low);
}

// Used for trace messages. Without a precision, to_chars writes the shortest text that reads back
// as the same double, which fits easily in the buffer.
std::string numberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Appends numbers with the low byte first, whatever the byte order of the machine: u32(2) writes
// 02 00 00 00. Bits above the written width are dropped. It holds a reference, so the vector must
// outlive it.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& bytes) : mBytes(bytes) {}
    void u8(std::uint32_t v) { mBytes.push_back(static_cast<std::uint8_t>(v & 0xFFu)); }
    void u16(std::uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFFu);
        u16(v >> 16);
    }

private:
    std::vector<std::uint8_t>& mBytes;
};

}  // namespace

ShaderAssembler::ShaderAssembler(bool debugging) : debugEnabled(debugging) {
    // The opcode and sampler tables do not depend on a program's version, so one filling serves
    // later assemblers too.
    if (!initialized) init();
}

void ShaderAssembler::setTraceSink(TraceSink sink) { traceSink() = std::move(sink); }

void ShaderAssembler::trace(const std::string& message) {
    // A sink that tests false counts as none, so setting an empty one sends messages to stderr
    // again.
    if (const TraceSink& sink = traceSink()) {
        sink(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

void ShaderAssembler::init() {
    initialized = true;
    struct OpRow {
        const char* name;
        std::uint32_t code;
        std::uint32_t operands;
        std::uint32_t flags;
    };
    // Each row holds the name, the code written to the token, the number of operands and the
    // flags. The count includes the destination, so "mov" has 2. Each name must be three
    // characters long, because assemble looks up exactly that many.
    const OpRow opRows[] = {
        {"mov", 0, 2, 0},
        {"add", 1, 3, 0},
        {"sub", 2, 3, 0},
        {"mul", 3, 3, 0},
        {"div", 4, 3, 0},
        {"rcp", 5, 2, 0},
        {"min", 6, 3, 0},
        {"max", 7, 3, 0},
        {"frc", 8, 2, 0},
        {"sqt", 9, 2, 0},
        {"rsq", 10, 2, 0},
        {"pow", 11, 3, 0},
        {"log", 12, 2, 0},
        {"exp", 13, 2, 0},
        {"nrm", 14, 2, 0},
        {"sin", 15, 2, 0},
        {"cos", 16, 2, 0},
        {"crs", 17, 3, 0},
        {"dp3", 18, 3, 0},
        {"dp4", 19, 3, 0},
        {"abs", 20, 2, 0},
        {"neg", 21, 2, 0},
        {"sat", 22, 2, 0},
        {"m33", 23, 3, OP_SPECIAL_MATRIX},
        {"m44", 24, 3, OP_SPECIAL_MATRIX},
        {"m34", 25, 3, OP_SPECIAL_MATRIX},
        {"ddx", 26, 2, OP_VERSION2 | OP_FRAG_ONLY},
        {"ddy", 27, 2, OP_VERSION2 | OP_FRAG_ONLY},
        {"ife", 28, 2, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_SCALAR},
        {"ine", 29, 2, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_SCALAR},
        {"ifg", 30, 2, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_SCALAR},
        {"ifl", 31, 2, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_SCALAR},
        {"els", 32, 0, OP_NO_DEST | OP_VERSION2 | OP_INCNEST | OP_DECNEST | OP_SCALAR},
        {"eif", 33, 0, OP_NO_DEST | OP_VERSION2 | OP_DECNEST | OP_SCALAR},
        {"ted", 38, 3, OP_FRAG_ONLY | OP_SPECIAL_TEX | OP_VERSION2},
        {"kil", 39, 1, OP_NO_DEST | OP_FRAG_ONLY},
        {"tex", 40, 3, OP_FRAG_ONLY | OP_SPECIAL_TEX},
        {"sge", 41, 3, 0},
        {"slt", 42, 3, 0},
        {"sgn", 43, 2, 0},
        {"seq", 44, 3, 0},
        {"sne", 45, 3, 0},
    };
    OPMAP.clear();
    for (const OpRow& row : opRows) {
        OPMAP.insert_or_assign(row.name, OpCode(row.name, row.code, row.operands, row.flags));
    }

    struct SamplerRow {
        const char* name;
        std::uint32_t shift;
        std::uint32_t value;
    };
    // Each row holds the name, the position of the field and the value for it. Several names may
    // set the same field: "repeat" and "wrap" both write 1, and "mipnone" and "nomip" both write
    // 0. The values at SAMPLER_SPECIAL_SHIFT are separate bits, which can be combined.
    const SamplerRow samplerRows[] = {
        {"rgba", SAMPLER_TYPE_SHIFT, 0},
        {"dxt1", SAMPLER_TYPE_SHIFT, 1},
        {"dxt5", SAMPLER_TYPE_SHIFT, 2},
        {"video", SAMPLER_TYPE_SHIFT, 3},
        {"2d", SAMPLER_DIM_SHIFT, 0},
        {"3d", SAMPLER_DIM_SHIFT, 2},
        {"cube", SAMPLER_DIM_SHIFT, 1},
        {"mipnearest", SAMPLER_MIPMAP_SHIFT, 1},
        {"miplinear", SAMPLER_MIPMAP_SHIFT, 2},
        {"mipnone", SAMPLER_MIPMAP_SHIFT, 0},
        {"nomip", SAMPLER_MIPMAP_SHIFT, 0},
        {"nearest", SAMPLER_FILTER_SHIFT, 0},
        {"linear", SAMPLER_FILTER_SHIFT, 1},
        {"centroid", SAMPLER_SPECIAL_SHIFT, 1},
        {"single", SAMPLER_SPECIAL_SHIFT, 2},
        {"ignoresampler", SAMPLER_SPECIAL_SHIFT, 4},
        {"repeat", SAMPLER_REPEAT_SHIFT, 1},
        {"wrap", SAMPLER_REPEAT_SHIFT, 1},
        {"clamp", SAMPLER_REPEAT_SHIFT, 0},
    };
    SAMPLEMAP.clear();
    for (const SamplerRow& row : samplerRows) {
        SAMPLEMAP.insert_or_assign(row.name, Sampler(row.name, row.shift, row.value));
    }
}

void ShaderAssembler::initregmap(std::uint32_t version, bool ignoreLimits) {
    struct RegisterRow {
        const char* name;
        const char* longName;
        std::uint32_t code;
        std::uint32_t rangeVersion1;
        std::uint32_t rangeOtherVersions;
        std::uint32_t flags;
    };
    // The two range columns are the largest index for version 1 and for any other version: "vc"
    // goes up to 127 in the first and 250 in the second. The flags tell in which kind of program a
    // register may appear.
    const RegisterRow rows[] = {
        {"va", "vertex attribute", 0, 7, 7, REG_VERT | REG_READ},
        {"vc", "vertex constant", 1, 127, 250, REG_VERT | REG_READ},
        {"vt", "vertex temporary", 2, 7, 27, REG_VERT | REG_WRITE | REG_READ},
        {"vo", "vertex output", 3, 0, 0, REG_WRITE | REG_VERT},
        {"vi", "varying", 4, 7, 11, REG_VERT | REG_FRAG | REG_READ | REG_WRITE},
        {"fc", "fragment constant", 1, 27, 63, REG_FRAG | REG_READ},
        {"ft", "fragment temporary", 2, 7, 27, REG_FRAG | REG_WRITE | REG_READ},
        {"fs", "texture sampler", 5, 7, 7, REG_FRAG | REG_READ},
        {"fo", "fragment output", 3, 0, 3, REG_FRAG | REG_WRITE},
        {"fd", "fragment depth output", 6, UINT32_ALL_ONES, 0, REG_FRAG | REG_WRITE},
    };
    constexpr std::uint32_t IGNORED_LIMITS_RANGE = 1024;
    REGMAP.clear();
    for (const RegisterRow& row : rows) {
        const std::uint32_t range =
            ignoreLimits ? IGNORED_LIMITS_RANGE : (version == 1 ? row.rangeVersion1 : row.rangeOtherVersions);
        REGMAP.insert_or_assign(row.name, Register(row.name, row.longName, row.code, range, row.flags));
    }
    const std::pair<const char*, const char*> aliases[] = {
        {"op", "vo"}, {"i", "vi"}, {"v", "vi"}, {"fi", "vi"}, {"oc", "fo"}, {"od", "fd"},
    };
    // An alias gets a copy of the whole row, including its name, so the entry for "v" calls itself
    // "vi"; the code in assemble that strips the name from an operand has to allow for that.
    for (const auto& [alias, canonical] : aliases) {
        REGMAP.insert_or_assign(alias, REGMAP.at(canonical));
    }
}

std::vector<std::uint8_t> ShaderAssembler::assemble(std::string_view mode, std::string_view source,
                                                    std::uint32_t version, bool ignoreLimits) {
    const auto startTime = std::chrono::steady_clock::now();
    // Both results are emptied first, so an assembler can be used again after an error.
    _bytecode.clear();
    _error.clear();
    ByteWriter out(_bytecode);

    const bool isFrag = mode == FRAGMENT;
    // An unknown mode does not return at once: the error keeps the loop below from starting, and
    // the end of the method drops the header and reports it.
    if (!isFrag && mode != VERTEX) {
        _error = "ERROR: mode needs to be \"fragment\" or \"vertex\" but is \"" + std::string(mode) + "\".";
    }

    // The header takes seven bytes: for a version 1 fragment program, A0 01 00 00 00 A1 01.
    out.u8(0xA0);
    out.u32(version);
    out.u8(0xA1);
    out.u8(isFrag ? 1 : 0);

    // Has to come before the loop, which keeps pointers to the rows; the table is not changed
    // again during the call.
    initregmap(version, ignoreLimits);

    const std::vector<std::string_view> lines = splitLines(source);
    std::uint32_t opCount = 0;
    std::vector<std::string> options;  // carries over to later lookups without options
    std::size_t failedLine = 0;

    for (std::size_t i = 0; i < lines.size() && _error.empty(); ++i) {
        failedLine = i;
        std::string_view line = trimOuterSpaces(lines[i]);

        // Cut before the options are looked for, so a "<" inside a comment is not taken for the
        // start of an option part.
        if (const std::size_t comment = line.find("//"); comment != std::string_view::npos) {
            line = line.substr(0, comment);
        }

        // "<.*>": an option part runs from a "<" that has a ">" somewhere after it.
        if (const std::size_t open = line.find('<');
            open != std::string_view::npos && line.find('>', open + 1) != std::string_view::npos) {
            // Replaces what earlier lines left, so an empty "<>" clears the options. Cutting the
            // part off the line keeps its letters away from the operand scanner.
            options = samplerOptions(line.substr(open));
            line = line.substr(0, open);
        }

        const OpCode* opFound = nullptr;
        if (line.size() >= 3 && isWordChar(line[0]) && isWordChar(line[1]) && isWordChar(line[2])) {
            if (auto it = OPMAP.find(line.substr(0, 3)); it != OPMAP.end()) opFound = &it->second;
        }
        if (debugEnabled) trace(opFound ? opFound->toString() : "null");
        // A line without a known opcode is skipped, not refused. It draws a warning only when
        // three or more characters remain, so blank lines and lines holding just a comment or
        // options pass without one.
        if (!opFound) {
            if (line.size() >= 3) trace("warning: bad line " + std::to_string(i) + ": " + std::string(lines[i]));
            continue;
        }
        // The scanner must not see the opcode name: in "mov" it would find the operands "o" and
        // "v".
        line = line.substr(opFound->name().size());

        if ((opFound->flags() & OP_VERSION2) && version < 2) {
            _error = "error: opcode requires version 2.";
            break;
        }
        if ((opFound->flags() & OP_VERT_ONLY) && isFrag) {
            _error = "error: opcode is only allowed in vertex programs.";
            break;
        }
        if ((opFound->flags() & OP_FRAG_ONLY) && !isFrag) {
            _error = "error: opcode is only allowed in fragment programs.";
            break;
        }
        if (verbose) trace("emit opcode=" + opFound->toString());

        // Taken before the opcode is written, so the padding at the end brings each token to the
        // same length. "eif" has no operands: 4 bytes of opcode and 20 zeros.
        const std::size_t tokenEnd = _bytecode.size() + 24;  // opcode, destination, two 8-byte sources
        out.u32(opFound->emitCode());
        ++opCount;
        if (opCount > MAX_OPCODES) {
            _error = "error: too many opcodes. maximum is " + std::to_string(MAX_OPCODES) + ".";
            break;
        }

        std::vector<std::string> regs = OperandScanner(line).all();
        // The count has to match exactly, which the operand positions used below depend on.
        if (regs.size() != opFound->numRegister()) {
            _error = "error: wrong number of operands. found " + std::to_string(regs.size()) + " but expected " +
                     std::to_string(opFound->numRegister()) + ".";
            break;
        }

        bool badReg = false;
        for (std::size_t k = 0; k < regs.size(); ++k) {
            std::string operand = regs[k];
            const std::string kText = std::to_string(k);

            // "\[.*\]": the bracket part, greedy up to the last "]".
            bool isRelative = false;
            std::string relExpr;
            if (const std::size_t open = operand.find('['); open != std::string::npos) {
                if (const std::size_t close = operand.rfind(']'); close != std::string::npos && close > open) {
                    relExpr = operand.substr(open, close - open + 1);
                    // With the bracket replaced by "0", "vc[va0.x+3].xyz" becomes "vc0.xyz" and
                    // relExpr keeps "[va0.x+3]". The name and components can then be read as for a
                    // direct operand, without meeting the ".x" of the index.
                    operand.replace(open, relExpr.size(), "0");
                    isRelative = true;
                    if (verbose) trace("IS REL");
                }
            }

            // "^\b[A-Za-z]{1,2}"
            std::size_t letters = 0;
            while (letters < 2 && letters < operand.size() && isAlpha(operand[letters])) ++letters;
            const Register* regFound = nullptr;
            if (letters > 0) {
                // The lookup distinguishes case although the scanner does not, so "VT0" is found
                // as an operand and then refused here as an unknown register.
                if (auto it = REGMAP.find(std::string_view(operand).substr(0, letters)); it != REGMAP.end()) {
                    regFound = &it->second;
                }
            }
            if (debugEnabled) trace(regFound ? regFound->toString() : "null");
            if (!regFound) {
                _error = "error: could not find register name for operand " + kText + " (" + operand + ").";
                badReg = true;
                break;
            }

            if (isFrag) {
                if (!(regFound->flags() & REG_FRAG)) {
                    _error = "error: register operand " + kText + " (" + operand + ") only allowed in vertex programs.";
                    badReg = true;
                    break;
                }
                if (isRelative) {
                    _error = "error: register operand " + kText + " (" + operand +
                             ") relative adressing not allowed in fragment programs.";
                    badReg = true;
                    break;
                }
            } else if (!(regFound->flags() & REG_VERT)) {
                _error = "error: register operand " + kText + " (" + operand + ") only allowed in fragment programs.";
                badReg = true;
                break;
            }

            // Leaves the index and components: "vt3.xy" becomes "3.xy". An alias does not contain
            // the canonical name, so only its first letter is dropped: "v0" becomes "0" and "oc1"
            // becomes "c1", from which the number is still read.
            if (const std::size_t at = operand.find(regFound->name()); at != std::string::npos) {
                operand = operand.substr(at + regFound->name().size());
            } else {
                operand = operand.substr(1);
            }

            // For a relative operand this is the number of the index register inside the bracket.
            // An operand without digits, such as "op", means index 0.
            const std::uint32_t regidx = firstNumber(isRelative ? std::string_view(relExpr) : operand).value_or(0);
            // The range is itself a valid index, so the message adds one: "va8" exceeds 7 and is
            // told of a limit of 8.
            if (regFound->range() < regidx) {
                _error = "error: register operand " + kText + " (" + operand + ") index exceeds limit of " +
                         std::to_string(static_cast<std::uint64_t>(regFound->range()) + 1) + ".";
                badReg = true;
                break;
            }

            // The first operand is the destination unless the opcode has none; the third operand
            // of a texture opcode is its sampler. Everything else is written as a source.
            const bool isDest = k == 0 && !(opFound->flags() & OP_NO_DEST);
            const bool isSampler = k == 2 && (opFound->flags() & OP_SPECIAL_TEX);
            if (isDest && isRelative) {
                _error = "error: relative can not be destination";
                badReg = true;
                break;
            }
            std::uint32_t regmask = 0;
            if (const std::string_view comps = firstComponents(operand, 4); !comps.empty()) {
                if (isDest) {
                    // A destination has a write mask with one bit for each component, in which
                    // order and repeats do not matter: ".xz" gives 1 + 4 = 5.
                    for (char c : comps) regmask |= 1u << componentValue(c);
                } else {
                    // A source has a swizzle of two bits for each of four lanes, and a short one
                    // repeats its last letter: ".xy" is read as x, y, y, y and gives 4 + 16 + 64 =
                    // 84.
                    std::uint32_t last = 0;
                    for (std::size_t lane = 0; lane < 4; ++lane) {
                        if (lane < comps.size()) last = componentValue(comps[lane]);
                        regmask |= last << (lane * 2);
                    }
                }
            } else {
                // Without components a destination writes all four, and a source reads x, y, z, w
                // in order: 0 + 4 + 32 + 192 = 0xE4.
                regmask = isDest ? 0x0F : 0xE4;
            }

            std::uint32_t reloffset = 0;
            std::uint32_t relsel = 0;
            std::uint32_t reltype = 0;
            if (isRelative) {
                // "[A-Za-z]{1,2}", first match in the index expression.
                std::size_t start = 0;
                while (start < relExpr.size() && !isAlpha(relExpr[start])) ++start;
                std::size_t len = 0;
                while (len < 2 && start + len < relExpr.size() && isAlpha(relExpr[start + len])) ++len;
                const std::string relName = relExpr.substr(start, len);
                const auto relReg = len > 0 ? REGMAP.find(relName) : REGMAP.end();
                if (relReg == REGMAP.end()) {
                    _error = "error: bad index register";
                    badReg = true;
                    break;
                }
                reltype = relReg->second.emitCode();
                const std::string_view selector = firstComponents(relExpr, 1);
                // The scanner lets "vc[va0]" through, as the component is optional there; the
                // index needs exactly one, so it is refused here.
                if (selector.empty()) {
                    _error = "error: bad index register select";
                    badReg = true;
                    break;
                }
                relsel = componentValue(selector[0]);
                // "\+\d{1,3}", first match.
                for (std::size_t p = 0; p + 1 < relExpr.size(); ++p) {
                    if (relExpr[p] != '+' || !isDigit(relExpr[p + 1])) continue;
                    // At most three digits are read, so the sum stays below 1000; the limit of 255
                    // that follows comes from the single byte the offset is written to.
                    for (std::size_t d = p + 1; d < relExpr.size() && d <= p + 3 && isDigit(relExpr[d]); ++d) {
                        reloffset = reloffset * 10 + static_cast<std::uint32_t>(relExpr[d] - '0');
                    }
                    break;
                }
                if (reloffset > 255) {
                    _error = "error: index offset " + std::to_string(reloffset) + " out of bounds. [0..255]";
                    badReg = true;
                    break;
                }
                if (verbose) {
                    trace("RELATIVE: type=" + std::to_string(reltype) + "==" + relName + " sel=" +
                          std::to_string(relsel) + "==." + std::string(selector) + " idx=" + std::to_string(regidx) +
                          " offset=" + std::to_string(reloffset));
                }
            }

            if (verbose) {
                trace("  emit argcode=" + regFound->toString() + "[" + std::to_string(regidx) + "][" +
                      std::to_string(regmask) + "]");
            }

            // Four bytes: index, write mask and register type. "vt1.xy" is written as 01 00 03 02.
            if (isDest) {
                out.u16(regidx);
                out.u8(regmask);
                out.u8(regFound->emitCode());
            } else if (isSampler) {
                if (verbose) trace("  emit sampler");
                std::uint32_t samplerbits = 5;
                double bias = 0.0;
                for (const std::string& option : options) {
                    if (verbose) trace("    opt: " + option);
                    if (auto it = SAMPLEMAP.find(option); it != SAMPLEMAP.end()) {
                        const Sampler& s = it->second;
                        // Clearing the field first lets the last option for it win:
                        // "linear,nearest" must end as 0, which a plain OR could not bring about.
                        // The special field is not cleared, so "centroid,single" adds up to 3.
                        if (s.flag() != SAMPLER_SPECIAL_SHIFT) samplerbits &= ~(0xFu << s.flag());
                        samplerbits |= s.mask() << s.flag();
                    } else {
                        // Any word not in the table is taken as the bias, and the last one counts.
                        // A word that is no number gives NaN, which biasByte writes as 0.
                        bias = readNumber(option);
                        if (verbose) trace("    bias: " + numberText(bias));
                    }
                }
                // Eight bytes like any other source, but laid out differently: index, bias, a zero
                // byte and the sampler word.
                out.u16(regidx);
                out.u8(biasByte(bias));
                out.u8(0);
                out.u32(samplerbits);
                if (verbose) trace("    bits: " + std::to_string(samplerbits - 5));
            } else {
                // Keeps the sources at the same place in every token. "kil" thus takes 4 bytes of
                // opcode, 4 zeros, 8 of source and 8 of padding.
                if (k == 0) out.u32(0);  // an opcode without destination: zero destination field
                // Eight bytes: index, offset, swizzle, register type, index register type, then
                // the selector with bit 15 set to mark a relative operand. "vc[va0.x+3]" is
                // written as 00 00 03 E4 01 00 00 80.
                out.u16(regidx);
                out.u8(reloffset);
                out.u8(regmask);
                out.u8(regFound->emitCode());
                out.u8(reltype);
                out.u16(isRelative ? (relsel | (1u << 15)) : 0);
            }
        }

        // Pad the token to its 24 bytes (also after a failed operand: the
        // buffer is dropped then anyway).
        while (_bytecode.size() < tokenEnd) out.u8(0);
        if (badReg) break;
    }

    if (!_error.empty()) {
        // Quotes the line as it stood in the source, before anything was cut from it; the number
        // counts from 0.
        _error += "\n  at line " + std::to_string(failedLine) + " " + std::string(lines[failedLine]);
        // A program that failed gives an empty result, never part of a token stream.
        _bytecode.clear();
        trace(_error);
    }

    if (debugEnabled) {
        static constexpr char HEX[] = "0123456789abcdef";
        std::string dump = "generated bytecode:";
        // Prints rows of 16 bytes in groups of four; after an error only the heading is left.
        for (std::size_t b = 0; b < _bytecode.size(); ++b) {
            if (b % 16 == 0) dump += '\n';
            if (b % 4 == 0) dump += ' ';
            dump += HEX[_bytecode[b] >> 4];
            dump += HEX[_bytecode[b] & 0xF];
        }
        trace(dump);
    }

    if (verbose) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startTime).count();
        trace("ShaderAssembler.assemble time: " + numberText(ms / 1000.0) + "s");
    }
    // Returns a copy; the member keeps the bytes until the next call.
    return _bytecode;
}

}  // namespace shader_assembler
