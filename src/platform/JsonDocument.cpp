#include "platform/JsonDocument.h"

#include "platform/PlatformError.h"
#include "platform/TextExcerpt.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct JsonDocument::Storage {
    nlohmann::json value;
};

JsonDocument::JsonDocument() : mStorage(std::make_unique<Storage>()) {}

JsonDocument::JsonDocument(bool value) : mStorage(std::make_unique<Storage>(Storage{value})) {}

JsonDocument::JsonDocument(double value) : mStorage(std::make_unique<Storage>(Storage{value})) {}

JsonDocument::JsonDocument(std::string value) : mStorage(std::make_unique<Storage>(Storage{std::move(value)})) {}

JsonDocument::~JsonDocument() = default;

JsonDocument::JsonDocument(const JsonDocument& other) : mStorage(std::make_unique<Storage>(*other.mStorage)) {}

JsonDocument& JsonDocument::operator=(const JsonDocument& other) {
    if (this != &other) mStorage->value = other.mStorage->value;
    return *this;
}

// A moved-from document is null, never empty of storage.
JsonDocument::JsonDocument(JsonDocument&& other) : mStorage(std::make_unique<Storage>()) {
    std::swap(mStorage, other.mStorage);
}

JsonDocument& JsonDocument::operator=(JsonDocument&& other) noexcept {
    if (this != &other) {
        mStorage->value = std::move(other.mStorage->value);
        other.mStorage->value = nullptr;
    }
    return *this;
}

JsonDocument JsonDocument::object() {
    JsonDocument document;
    document.mStorage->value = nlohmann::json::object();
    return document;
}

JsonDocument JsonDocument::array() {
    JsonDocument document;
    document.mStorage->value = nlohmann::json::array();
    return document;
}

namespace {

// The byte offset where the nesting first passes `limit`, or npos. Only
// brackets outside strings count; the text need not be valid JSON.
std::size_t tooDeepAt(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

void refuseTooDeep(std::string_view text, int limit) {
    if (const std::size_t at = tooDeepAt(text, limit); at != std::string_view::npos) {
        throw PlatformError("nests deeper than " + std::to_string(limit) + " levels (at offset " +
                            std::to_string(at) + ")");
    }
}

// The longest reason of the parser's own words passed on whole, in bytes
// (theirs are about 150).
constexpr std::size_t MAX_WORDS_LENGTH = 200;

bool printableAscii(std::string_view text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

// The parser's reason as an error quotes it. The library's own words come
// first; from where it quotes the text it read ("...; last read: '<text>'",
// maybe followed by "; expected <what>", or "number overflow parsing
// '<text>'") on, the reason is the file's text and becomes an excerpt
// (TextExcerpt: cut, control bytes and invalid UTF-8 as \xNN). A reason
// without such a quote is passed on while it is short printable ASCII, else
// it is an excerpt whole.
PlatformError parseError(const nlohmann::json::exception& e) {
    const std::string_view reason = e.what();
    for (const std::string_view quote : {std::string_view("last read: '"), std::string_view("parsing '")}) {
        const std::size_t at = reason.find(quote);
        if (at == std::string_view::npos) continue;
        const std::string_view words = reason.substr(0, at + quote.size());
        if (!printableAscii(words) || words.size() > MAX_WORDS_LENGTH) break;
        return PlatformError(std::string(words) + TextExcerpt::of(reason.substr(words.size())));
    }
    if (printableAscii(reason) && reason.size() <= MAX_WORDS_LENGTH) return PlatformError(std::string(reason));
    return PlatformError(TextExcerpt::of(reason));
}

constexpr std::size_t NONE = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && isSpace(text[at])) ++at;
    return at;
}

// One past the closing quote of the string whose opening quote is at `at`,
// or NONE.
std::size_t stringEnd(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return NONE;
}

// One past the value that starts at `at`, by its outline only: a list or
// object ends at its matching bracket (counted outside strings), a string at
// its closing quote, anything else before the next space, ',', ']' or '}'.
// NONE when it does not end (or there is none).
std::size_t valueEnd(std::string_view text, std::size_t at) {
    if (at >= text.size()) return NONE;
    const char first = text[at];
    if (first == '"') return stringEnd(text, at);
    if (first == '{' || first == '[') {
        int depth = 0;
        for (std::size_t i = at; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                i = stringEnd(text, i);
                if (i == NONE) return NONE;
                --i;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if ((c == ']' || c == '}') && --depth == 0) {
                return i + 1;
            }
        }
        return NONE;
    }
    std::size_t i = at;
    while (i < text.size() && !isSpace(text[i]) && text[i] != ',' && text[i] != ']' && text[i] != '}') ++i;
    return i == at ? NONE : i;
}

struct Member {
    std::string_view key;  // quoted, as in the text
    std::string_view value;
};

// The members of the object that `text` is exactly, by their outline; false
// when the outline is not an object's.
bool membersOf(std::string_view text, std::vector<Member>& members) {
    std::size_t at = skipSpace(text, 1);
    if (at < text.size() && text[at] == '}') return at + 1 == text.size();
    while (at < text.size()) {
        if (text[at] != '"') return false;
        const std::size_t keyEnd = stringEnd(text, at);
        if (keyEnd == NONE) return false;
        const std::size_t colon = skipSpace(text, keyEnd);
        if (colon >= text.size() || text[colon] != ':') return false;
        const std::size_t value = skipSpace(text, colon + 1);
        const std::size_t end = valueEnd(text, value);
        if (end == NONE) return false;
        members.push_back({text.substr(at, keyEnd - at), text.substr(value, end - value)});
        at = skipSpace(text, end);
        if (at >= text.size()) return false;
        if (text[at] == '}') return at + 1 == text.size();
        if (text[at] != ',') return false;
        at = skipSpace(text, at + 1);
    }
    return false;
}

// The value of a text that is one JSON value, or nothing when the parser
// refuses it.
std::optional<nlohmann::json> valueOf(std::string_view text) {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isNumberByte(char c) { return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// Whether the number `token` is below a double's range: it has a digit other
// than 0 before its exponent, yet reads as 0 (1e-400, 0.000...1 with 500,000
// zeros), so it would be written back as 0.0. Without a negative exponent,
// fewer than 300 characters write no number below 1e-300, far within range:
// those are not read twice.
bool underflows(std::string_view token) {
    constexpr std::size_t SHORT = 300;
    if (token.size() < SHORT && token.find("e-") == NONE && token.find("E-") == NONE) return false;
    const std::string_view mantissa = token.substr(0, token.find_first_of("eE"));
    if (mantissa.find_first_of("123456789") == NONE) return false;
    const std::optional<nlohmann::json> value = valueOf(token);
    return value && value->is_number_float() && value->get<double>() == 0.0;
}

// Whether a number in `text`, outside its strings, underflows.
bool holdsUnderflow(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            i = stringEnd(text, i);
            if (i == NONE) return false;
            --i;
        } else if (isDigit(text[i]) || text[i] == '-') {
            std::size_t end = i;
            while (end < text.size() && isNumberByte(text[end])) ++end;
            if (underflows(text.substr(i, end - i))) return true;
            i = end - 1;
        }
    }
    return false;
}

// Whether the parser reads the value that `text` is, nested at most `depth`
// levels, and it would be written back as it reads.
bool readsWhole(std::string_view text, int depth) {
    return tooDeepAt(text, depth) == NONE && !holdsUnderflow(text) && valueOf(text).has_value();
}

// The value that `text` is, as far as it can be read: each string, number or
// literal the parser refuses or that underflows, each list or object nested
// deeper than `depth` levels, and each object with a key that cannot be read
// becomes a discarded value (JsonValue::isUnreadable). Nothing when the
// brackets, commas and colons do not make a JSON value. Read in one loop,
// without recursion, so no nesting can overflow the stack.
std::optional<nlohmann::json> partialValueOf(std::string_view text, int depth) {
    using json = nlohmann::json;
    struct Open {
        json* value;          // inside the one before it, which does not change until this one is closed
        bool badKey = false;  // an object with a key that cannot be read
    };
    std::vector<Open> open;  // the lists and objects being read, innermost last
    json result;
    // Reads a key and its colon at `at`; false when there is none.
    const auto key = [&text](std::size_t& at, std::string& name, bool& bad) {
        if (at >= text.size() || text[at] != '"') return false;
        const std::size_t end = stringEnd(text, at);
        if (end == NONE) return false;
        const std::optional<json> read = valueOf(text.substr(at, end - at));
        bad = bad || !read || !read->is_string();
        name = read && read->is_string() ? read->get<std::string>() : std::string();
        at = skipSpace(text, end);
        if (at >= text.size() || text[at] != ':') return false;
        at = skipSpace(text, at + 1);
        return true;
    };
    std::size_t at = skipSpace(text, 0);
    std::string name;  // the key of the next value, in an object
    while (true) {
        // A value at `at`, into the innermost list or object.
        json* slot = &result;
        if (!open.empty()) slot = open.back().value->is_array() ? &open.back().value->emplace_back()
                                                                : &(*open.back().value)[name];
        if (at >= text.size()) return std::nullopt;
        const char first = text[at];
        const bool nests = first == '[' || first == '{';
        if (nests && open.size() < static_cast<std::size_t>(depth)) {
            const char close = first == '[' ? ']' : '}';
            *slot = first == '[' ? json::array() : json::object();
            at = skipSpace(text, at + 1);
            if (at < text.size() && text[at] == close) {
                ++at;  // empty, and read
            } else {
                open.push_back({slot});
                if (first == '{' && !key(at, name, open.back().badKey)) return std::nullopt;
                continue;
            }
        } else {
            // A string, number or literal; or a list or object past the
            // depth, skipped by its brackets.
            const std::size_t end = valueEnd(text, at);
            if (end == NONE) return std::nullopt;
            const std::string_view token = text.substr(at, end - at);
            std::optional<json> read;
            if (!nests && !underflows(token)) read = valueOf(token);
            *slot = read ? std::move(*read) : json(json::value_t::discarded);
            at = end;
        }
        // After a value: the lists and objects it closes, then a comma.
        while (true) {
            at = skipSpace(text, at);
            if (open.empty()) return at == text.size() ? std::optional<json>(std::move(result)) : std::nullopt;
            if (at >= text.size()) return std::nullopt;
            const bool list = open.back().value->is_array();
            if (text[at] == (list ? ']' : '}')) {
                if (open.back().badKey) *open.back().value = json(json::value_t::discarded);
                open.pop_back();
                ++at;
                continue;
            }
            if (text[at] != ',') return std::nullopt;
            at = skipSpace(text, at + 1);
            if (!list && !key(at, name, open.back().badKey)) return std::nullopt;
            break;
        }
    }
}

}  // namespace

JsonDocument JsonDocument::parse(std::string_view text) {
    refuseTooDeep(text, MAX_DEPTH);
    JsonDocument document;
    try {
        document.mStorage->value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw parseError(e);
    }
    return document;
}

JsonDocument JsonDocument::parse(std::string_view text, std::vector<std::string>& duplicateKeys) {
    refuseTooDeep(text, MAX_DEPTH);
    // The keys met so far in each object being read, innermost last; the
    // parser reports every key before its value, so a key met twice in one
    // object is known before the second value replaces the first.
    std::vector<std::set<std::string>> open;
    const auto watch = [&open, &duplicateKeys](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        switch (event) {
            case nlohmann::json::parse_event_t::object_start:
                open.emplace_back();
                break;
            case nlohmann::json::parse_event_t::object_end:
                if (!open.empty()) open.pop_back();
                break;
            case nlohmann::json::parse_event_t::key:
                if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second)
                    duplicateKeys.push_back(parsed.get<std::string>());
                break;
            default:
                break;
        }
        return true;
    };
    JsonDocument document;
    try {
        document.mStorage->value = nlohmann::json::parse(text, watch);
    } catch (const nlohmann::json::exception& e) {
        throw parseError(e);
    }
    return document;
}

JsonDocument JsonDocument::parseRecord(std::string_view text, RecordReading& reading) {
    const std::size_t start = skipSpace(text, 0);
    const std::size_t end = start < text.size() && text[start] == '{' ? valueEnd(text, start) : NONE;
    if (end == NONE) return parse(text, reading.duplicateKeys);  // no object, or none that ends: as parse()
    const std::size_t after = skipSpace(text, end);
    reading.trailingBytes = text.size() - after;
    const std::string_view object = text.substr(start, end - start);
    // Most records are read whole, at once.
    std::optional<PlatformError> refusal;
    if (tooDeepAt(object, MAX_DEPTH) == NONE && !holdsUnderflow(object)) {
        std::vector<std::string> duplicates;
        try {
            JsonDocument document = parse(object, duplicates);
            reading.duplicateKeys.insert(reading.duplicateKeys.end(), duplicates.begin(), duplicates.end());
            return document;
        } catch (const PlatformError& error) {
            refusal = error;
        }
    }
    std::vector<Member> members;
    if (!membersOf(object, members)) {
        if (refusal) throw *refusal;
        (void)parse(object);  // says why, or what is too deep
        throw PlatformError("not one JSON object");
    }
    // Each member alone. Of a key held twice only the last member counts, as
    // in parse(); the others are named as duplicates.
    std::vector<std::optional<std::string>> keys;  // with escapes resolved, or none for a key that cannot be read
    std::map<std::string, std::size_t, std::less<>> lastOf;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::optional<nlohmann::json> key = valueOf(members[i].key);
        if (!key || !key->is_string()) {
            keys.emplace_back();
            continue;
        }
        keys.push_back(key->get<std::string>());
        if (const auto [it, first] = lastOf.try_emplace(*keys.back(), i); !first) {
            reading.duplicateKeys.push_back(*keys.back());
            it->second = i;
        }
    }
    // The members that read whole (one past the depth of the record's own
    // object) are read together as parse() reads them; the others are left
    // out, and what can be read of them is set aside.
    std::string readable = "{";
    std::vector<std::string> unreadable;
    bool replaced = false;  // a member gave way to a later one of its key
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member& member = members[i];
        if (!keys[i]) {
            unreadable.emplace_back(member.key.substr(1, member.key.size() - 2));
            continue;
        }
        if (lastOf.find(*keys[i])->second != i) {
            replaced = true;
            continue;
        }
        if (readsWhole(member.value, MAX_DEPTH - 1)) {
            if (readable.size() > 1) readable += ',';
            readable.append(member.key).append(":").append(member.value);
            continue;
        }
        unreadable.push_back(*keys[i]);
        if (std::optional<nlohmann::json> value = partialValueOf(member.value, MAX_DEPTH - 1))
            reading.partialValues.mStorage->value[*keys[i]] = std::move(*value);
    }
    // Nothing left out, yet the parser refused the whole: damaged in a way
    // the outline does not show.
    if (unreadable.empty() && !replaced) throw refusal.value_or(PlatformError("not one JSON object"));
    readable += '}';
    JsonDocument document = parse(readable, reading.duplicateKeys);
    reading.unreadableKeys.insert(reading.unreadableKeys.end(), unreadable.begin(), unreadable.end());
    return document;
}

JsonValue JsonDocument::root() const { return JsonValue(&mStorage->value); }

void JsonDocument::push(JsonDocument value) { mStorage->value.push_back(std::move(value.mStorage->value)); }

void JsonDocument::set(std::string_view key, JsonDocument value) {
    mStorage->value[std::string(key)] = std::move(value.mStorage->value);
}

bool JsonDocument::erase(std::string_view key) {
    if (!mStorage->value.is_object()) return false;
    const auto it = mStorage->value.find(key);
    if (it == mStorage->value.end()) return false;
    mStorage->value.erase(it);
    return true;
}

std::string JsonDocument::dump(int indent, char indentChar) const {
    try {
        return mStorage->value.dump(indent, indentChar);
    } catch (const nlohmann::json::exception& e) {
        throw PlatformError(e.what());
    }
}

}  // namespace platform
