/*
 * Reads XML text with pugixml and copies the root element with its descendants into plain
 * XmlElement values that outlive the parser's document. parse loads the text, looks up the root,
 * measures the nesting with the loop in depthOf and only then starts the recursive convert. Bad
 * input ends in a PlatformError that carries the caller's label.
 */
#include "platform/XmlDocument.h"

#include "platform/PlatformError.h"

#include <pugixml.hpp>

#include <algorithm>

namespace platform {

namespace {

// The deepest element below the root (the root is depth 1), walked without
// recursion; stops counting once past `limit`.
int depthOf(const pugi::xml_node& root, int limit) {
    int depth = 1;
    int deepest = 1;
    pugi::xml_node node = root.first_child();
    if (!node) return deepest;
    ++depth;
    while (node && depth > 1) {
        if (node.type() == pugi::node_element) deepest = std::max(deepest, depth);
        if (deepest > limit) return deepest;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        // Climbs out of a finished branch to the nearest ancestor with a next sibling. With root a
        // holding b and d, and b holding c, the walk goes from c (depth 3) up to b (2) and on to
        // d; back at depth 1 it ends.
        while (node && !node.next_sibling() && depth > 1) {
            node = node.parent();
            --depth;
        }
        if (depth > 1) node = node.next_sibling();
    }
    return deepest;
}

void convert(const pugi::xml_node& node, XmlElement& out) {
    out.name = node.name();
    for (const pugi::xml_attribute& attribute : node.attributes()) out.attributes.emplace_back(attribute.name(), attribute.value());
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        // The slot is added first and then filled in place. The recursion appends to that child's
        // own vector, so the reference from back() stays valid.
        out.children.emplace_back();
        convert(child, out.children.back());
    }
}

}  // namespace

const std::string* XmlElement::attribute(std::string_view attributeName) const {
    // The first match wins, and the pointer leads into this element's own storage.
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
    // The conversion recurses once per level: refuse deep nesting first.
    if (depthOf(root, MAX_DEPTH) > MAX_DEPTH) {
        throw PlatformError("Invalid XML in " + std::string(label) + ": elements nest deeper than " +
                            std::to_string(MAX_DEPTH) + " levels");
    }
    XmlElement element;
    convert(root, element);
    return element;
}

}  // namespace platform
