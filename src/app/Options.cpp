// The options file: settings the 4-byte config has no room for, as
// "Name=value" lines in velmora.ini beside it (data/, or the user's
// config folder for an installed copy). A missing file, a
// missing line or a value out of its range leaves that option at its
// default; unknown lines are ignored. The file is written only when an
// option changes, so a game played with the defaults never creates it.
#include <charconv>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/PlayerFolders.h"

namespace {

constexpr int kMaxWindowScale = 16;

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// A whole number in lo..hi, else false.
bool ParseInt(const std::string& text, int lo, int hi, int& out) {
  int v = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || p != end || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseBool(const std::string& text, bool& out) {
  int v = 0;
  if (!ParseInt(text, 0, 1, v)) return false;
  out = v == 1;
  return true;
}

}  // namespace

std::string TForm1::OptionsPath() const { return plat::PlayerFolder(ExeDir, plat::PlayerFile::Config) + "velmora.ini"; }

void TForm1::LoadOptions() {
  Options = TOptions();
  std::vector<std::string> lines;
  try {
    lines = plat::ReadLines(OptionsPath());
  } catch (const plat::Error&) {
    return;  // no file: every option at its default
  }
  for (const std::string& raw : lines) {
    const size_t eq = raw.find('=');
    if (raw.empty() || raw[0] == '#' || raw[0] == ';' || eq == std::string::npos) continue;
    const std::string name = Trim(raw.substr(0, eq));
    const std::string value = Trim(raw.substr(eq + 1));
    if (name == "WindowScale")
      ParseInt(value, 1, kMaxWindowScale, Options.WindowScale);
    else if (name == "FullScreenIntegerScale")
      ParseBool(value, Options.FullScreenIntegerScale);
    else if (name == "FastEnemyPhase")
      ParseBool(value, Options.FastEnemyPhase);
    else if (name == "PauseAudioWhenHidden")
      ParseBool(value, Options.PauseAudioWhenHidden);
    else if (name == "TacticalInfo")
      ParseBool(value, Options.TacticalInfo);
  }
}

void TForm1::SaveOptions() {
  std::string text = "# Velmora options (the 4-byte mpgo00.ask keeps the settings screen's)\n";
  auto put = [&text](const char* name, int value) { text += std::string(name) + "=" + std::to_string(value) + "\n"; };
  put("WindowScale", Options.WindowScale);
  put("FullScreenIntegerScale", Options.FullScreenIntegerScale);
  put("FastEnemyPhase", Options.FastEnemyPhase);
  put("PauseAudioWhenHidden", Options.PauseAudioWhenHidden);
  put("TacticalInfo", Options.TacticalInfo);
  plat::WriteFileAtomic(OptionsPath(), std::vector<uint8_t>(text.begin(), text.end()));
}
