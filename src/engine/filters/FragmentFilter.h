#pragma once

namespace engine {

class DisplayObject;
class RenderSupport;

// A GPU filter attached to a display object's `filter`. The display tree
// needs only these two operations: a container draws a filtered child through
// render() instead of the child's own render(), and a display object disposes
// its filter when it is disposed. The filter framework derives the real
// filters from this class.
class FragmentFilter {
public:
    FragmentFilter() = default;
    FragmentFilter(const FragmentFilter&) = delete;
    FragmentFilter& operator=(const FragmentFilter&) = delete;
    virtual ~FragmentFilter() = default;

    // Draws `object` (whose transformation is already in the support's
    // model-view matrix) through the filter.
    virtual void render(DisplayObject& object, RenderSupport& support, double parentAlpha) = 0;
    // Releases the filter's GPU resources; safe to call twice.
    virtual void dispose() {}
};

}  // namespace engine
