#include "platform/XmlDocument.h"

#include "platform/PlatformError.h"

#include <pugixml.hpp>

namespace platform {

namespace {

void convert(const pugi::xml_node& node, XmlElement& out) {
    out.name = node.name();
    for (const pugi::xml_attribute& attribute : node.attributes()) out.attributes.emplace_back(attribute.name(), attribute.value());
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        out.children.emplace_back();
        convert(child, out.children.back());
    }
}

}  // namespace

const std::string* XmlElement::attribute(std::string_view attributeName) const {
    for (const auto& [key, value] : attributes) {
        if (key == attributeName) return &value;
    }
    return nullptr;
}

XmlElement XmlDocument::parse(std::string_view text, std::string_view label) {
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
    if (!result) {
        throw PlatformError("Invalid XML in " + std::string(label) + ": " + result.description() + " at offset " +
                            std::to_string(result.offset));
    }
    const pugi::xml_node root = document.document_element();
    if (!root) throw PlatformError("Invalid XML in " + std::string(label) + ": no root element at offset 0");
    XmlElement element;
    convert(root, element);
    return element;
}

}  // namespace platform
