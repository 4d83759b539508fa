// Placeholder parts of the content builder until each is written.
#include "mkcontent.h"

namespace mk {}  // namespace mk
