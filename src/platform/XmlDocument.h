#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One element of a parsed XML document: its name, its attributes as text
// (in document order) and its child elements. Text content is not kept.
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;

    // The attribute's text, or null when the element has none of that name.
    [[nodiscard]] const std::string* attribute(std::string_view attributeName) const;
};

// The XML reader for atlas and font documents.
class XmlDocument {
public:
    XmlDocument() = delete;
    // The deepest element nesting read (the root is level 1); far above any
    // atlas or font document, which nest 3 deep.
    static constexpr int MAX_DEPTH = 256;
    // The document's root element. A document that does not parse (or has no
    // root element) is a PlatformError "Invalid XML in <label>: <reason> at
    // offset <n>"; one nested deeper than MAX_DEPTH is a PlatformError
    // "Invalid XML in <label>: elements nest deeper than 256 levels".
    [[nodiscard]] static XmlElement parse(std::string_view text, std::string_view label = "document");
};

}  // namespace platform
