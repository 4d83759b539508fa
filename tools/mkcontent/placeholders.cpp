// Placeholder parts of the content builder until each is written.
#include "mkcontent.h"

namespace mk {
void BuildPictures(const Paths&) {}
void BuildSounds(const Paths&) {}
}  // namespace mk
