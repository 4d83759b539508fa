// The canvas text's cache of measured and rendered texts.
#pragma once

namespace plat {

// Forgets every text measured and rendered so far (the widths of single
// characters stay): the next draw of any text is its first. For measuring
// what text the player has not seen yet costs.
void ForgetRenderedTexts();

}  // namespace plat
