// The canvas text's cache of measured and rendered texts.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Forgets every text measured and rendered so far (the widths of single
// characters stay): the next draw of any text is its first. For measuring
// what text the player has not seen yet costs.
void ForgetRenderedTexts();

// Measures and renders, at size, every character of sjisLines on its own
// (opening the font first if it is not yet open), on a thread beside the
// caller: a script's characters are ready before its pages are drawn, so a
// scene's first page costs what its next one does. The pictures drawn do
// not change; a text drawn before its characters are ready renders them
// itself.
void PrepareGlyphs(std::vector<std::string> sjisLines, int size);

// Returns once every character handed to PrepareGlyphs so far is ready.
void WaitForPreparedGlyphs();

// Measures and renders sjis at size as new text is (from its characters'
// own widths and renderings where it can be), and as a whole by the font
// renderer; true when both give the same width and the same mask (or the
// text is drawn as a whole anyway). composed = the text is one
// that is drawn from its characters.
bool ComposedTextSameAsWhole(const std::string& sjis, int size, bool& composed);

}  // namespace plat
