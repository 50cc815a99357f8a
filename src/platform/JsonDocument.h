#pragma once

#include "platform/JsonValue.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A JSON value with its own storage: a parsed level document, a local
// record's data, or a value built to be stored. The JSON library stays sealed
// in the platform; the layers above read through JsonValue views.
//
// parse() is the one place where JSON text becomes a document.
class JsonDocument {
public:
    // null
    JsonDocument();
    explicit JsonDocument(bool value);
    explicit JsonDocument(double value);
    explicit JsonDocument(std::string value);
    ~JsonDocument();
    JsonDocument(const JsonDocument& other);
    JsonDocument& operator=(const JsonDocument& other);
    JsonDocument(JsonDocument&& other);
    JsonDocument& operator=(JsonDocument&& other) noexcept;

    [[nodiscard]] static JsonDocument object();
    [[nodiscard]] static JsonDocument array();

    // The deepest nesting of lists and objects parse() reads: far above any
    // document we write (levels nest 3 deep, the local records 4), far below
    // what overflows the stack (writing, copying or comparing a value
    // recurses once per level).
    static constexpr int MAX_DEPTH = 256;

    // The document of a text; text that is not JSON throws a PlatformError
    // whose text is the parser's reason (where and what it expected, a few
    // hundred bytes at most), quoting the text it read as a TextExcerpt.
    // Text nesting deeper than MAX_DEPTH is refused before anything is
    // built: "nests deeper than 256 levels (at offset <n>)".
    [[nodiscard]] static JsonDocument parse(std::string_view text);
    // As parse(), and appends to `duplicateKeys` each key that one object of
    // the text holds more than once, once for each extra time (escapes are
    // resolved: "\u0061" and "a" are one key). Such an object keeps the last
    // value of the key, as parse() alone does.
    [[nodiscard]] static JsonDocument parse(std::string_view text, std::vector<std::string>& duplicateKeys);

    // What parseRecord() read past or left out of a text (defined below).
    struct RecordReading;
    // As parse(text, duplicateKeys), for a text meant to hold one object (a
    // local record), read as far as it can be without guessing at its
    // structure:
    // - bytes after the object's closing brace are not read, only counted;
    // - a member whose value cannot be read or would not be written back the
    //   same (a number beyond a double's range or below it, like 1e400 or
    //   1e-400, a lone surrogate, invalid UTF-8, nesting deeper than
    //   MAX_DEPTH with the object's own level, a value that is not JSON) is
    //   left out, its key named (escapes resolved where they can be), and
    //   what can be read of it is set aside;
    // - of a key held twice in the object, the last member counts.
    // A text that does not start with an object, or whose brackets, strings,
    // colons or commas do not make one (cut short, say), throws as parse().
    // No nesting overflows the stack.
    [[nodiscard]] static JsonDocument parseRecord(std::string_view text, RecordReading& reading);

    [[nodiscard]] JsonValue root() const;

    // Appends to a list (a null document becomes a list first).
    void push(JsonDocument value);
    // Sets an object's member (a null document becomes an object first).
    void set(std::string_view key, JsonDocument value);
    // Removes an object's member; false when there was none (or this is no
    // object).
    bool erase(std::string_view key);

    // The document as JSON text: compact by default, else one line per value
    // indented by `indent` times `indentChar` per level. Text that is not
    // UTF-8 cannot be written and throws a PlatformError.
    [[nodiscard]] std::string dump(int indent = -1, char indentChar = ' ') const;

private:
    struct Storage;
    std::unique_ptr<Storage> mStorage;  // never null
};

struct JsonDocument::RecordReading {
    std::vector<std::string> duplicateKeys;  // as parse(text, duplicateKeys)
    // Members of the object left out: their values (or their names) are no
    // JSON a document can hold, or would not be written back the same.
    std::vector<std::string> unreadableKeys;
    // An object (or null when none): for each member left out whose key can
    // be read and whose brackets, commas and colons make a JSON value, that
    // value as far as it can be read. Each piece that cannot be (a string,
    // number or literal as above, a list or object nested too deep, an object
    // with a key that cannot be read) is unreadable there
    // (JsonValue::isUnreadable). For reading only: it is no JSON to write.
    JsonDocument partialValues;
    std::size_t trailingBytes = 0;  // after the object's end (a NUL byte, text...), not read
};

}  // namespace platform
