// The canvas text's cache of measured and rendered texts.
#pragma once

#include <string>

namespace plat {

// Forgets every text measured and rendered so far (the widths of single
// characters stay): the next draw of any text is its first. For measuring
// what text the player has not seen yet costs.
void ForgetRenderedTexts();

// Measures and renders sjis at size as new text is (from its characters'
// own widths and renderings where it can be), and as a whole by the font
// renderer; true when both give the same width and the same mask (or the
// text is drawn as a whole anyway). composed = the text is one
// that is drawn from its characters.
bool ComposedTextSameAsWhole(const std::string& sjis, int size, bool& composed);

}  // namespace plat
