#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A read-only view of one value inside a JsonDocument: what the layers above
// the platform see of level documents and local records. A view stays valid
// while its document lives and is not changed. A default view, and what
// find() gives for an absent key, is "missing": it is none of the types below.
class JsonValue {
public:
    JsonValue() = default;

    [[nodiscard]] bool exists() const { return mNode != nullptr; }
    [[nodiscard]] bool isNull() const;
    [[nodiscard]] bool isBoolean() const;
    [[nodiscard]] bool isNumber() const;
    [[nodiscard]] bool isString() const;
    [[nodiscard]] bool isArray() const;
    [[nodiscard]] bool isObject() const;
    // A piece of a record's partial reading that could not be read
    // (JsonDocument::RecordReading::partialValues): it exists, but is none
    // of the types above and is not true.
    [[nodiscard]] bool isUnreadable() const;

    // The value itself; asking for another type than the value's own is a
    // programming error (the caller checks the type first).
    [[nodiscard]] bool asBoolean() const;
    [[nodiscard]] double asNumber() const;
    [[nodiscard]] const std::string& asString() const;

    // Truth of the value: missing, null, false, 0, not-a-number and ""
    // are false, everything else (lists and objects too, even empty) true.
    [[nodiscard]] bool truthy() const;

    // Elements of a list or members of an object (0 for anything else), and
    // the element of a list at an index below size().
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] JsonValue operator[](std::size_t index) const;
    // The member of an object, or missing (also when this is no object).
    [[nodiscard]] JsonValue find(std::string_view key) const;
    // The member names of an object in sorted order (none for anything else).
    [[nodiscard]] std::vector<std::string> keys() const;

    // The value as compact JSON text ("null" for a missing one).
    [[nodiscard]] std::string dump() const;

    // The longest text an excerpt quotes, in bytes.
    static constexpr std::size_t EXCERPT_LENGTH = 40;
    // A short, bounded description for error texts: a string quoted (cut at
    // EXCERPT_LENGTH bytes, with its length), a number, true, false or null,
    // the kind and size of a list or object ("a list of 3 values"), or "a
    // value that cannot be read" for an unreadable piece. Never
    // walks into the value, so any size or depth is safe, unlike dump().
    [[nodiscard]] std::string excerpt() const;

private:
    friend class JsonDocument;
    explicit JsonValue(const void* node) : mNode(node) {}

    const void* mNode = nullptr;  // a node of the document's tree, owned by the document
};

}  // namespace platform
