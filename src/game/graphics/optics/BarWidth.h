#pragma once

namespace game {

class AbstractOpt;

// How thick the views of the straight elements draw them across their line
// from A to B, as shares of the text-button height T (ReferenceSizes): the
// views size their pictures by these numbers, and the level tools measure
// what a view covers with halfWidth(), so the tools keep an element clear of
// the screen's controls exactly as far as a player sees it.
class BarWidth {
public:
    BarWidth() = delete;

    // The thin bar (Segment's body) of a mirror, black bar, moderator,
    // stabiliser and director.
    static constexpr double THIN = 0.6;
    // The glowing bar of an emitter, luminophore and colour filter.
    static constexpr double THICK = 1.2;
    // The lens, lens-mirror and prism pictures at full thickness; shorter
    // shapes are thinner (HalfPicture::thinning).
    static constexpr double SHAPED = 1.0;

    // How far the element's view reaches either side of its line, in points,
    // for a text-button height T: half its bar's or shape's thickness; 0 for
    // an element that is not straight (a receiver, magnet or round black body).
    // The thin marks some views draw beside the bar (a moderator's gliding
    // speed lines, a concentrating director's markers) are not the element's
    // body and do not count.
    [[nodiscard]] static double halfWidth(const AbstractOpt& element, double textButtonHeight);
};

}  // namespace game
