// The language the player's environment asks for, as the game's Language
// option numbers it (0 Japanese, 1 English).
#pragma once

namespace plat {

// The rule, without the machine: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty decides; English when it starts with "en",
// else Japanese (unset, "C", "POSIX" and every other language alike).
int LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The same over this process's environment.
int EnvironmentLanguage();

}  // namespace plat
