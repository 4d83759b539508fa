// The language the player's environment asks for.
#include "platform/Locale.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace plat {

int LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  // An empty LC_ALL, "de_DE" in LC_MESSAGES and "en_US" in LANG give 0: LANG is never reached.
  for (const char* v : {lcAll, lcMessages, lang})
    if (v && *v) return std::strncmp(v, "en", 2) == 0 ? 1 : 0;
  return 0;
}

int EnvironmentLanguage() {
  // getenv gives null for an unset name, which the loop there skips.
  return LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace plat
