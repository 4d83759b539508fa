// The options file: settings the 4-byte config has no room for, as
// "Name=value" lines in velmora.ini beside it (data/, or the user's
// config folder for an installed copy). A missing file, a
// missing line or a value out of its range leaves that option at its
// default; unknown lines are ignored. The file is written only when an
// option changes, so a game played with the defaults never creates it.
#include <algorithm>
#include <charconv>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/PlayerFolders.h"

namespace {

constexpr int kMaxWindowScale = TForm1::TOptions::kMaxWindowScale;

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

using TOptions = TForm1::TOptions;

// One line of the file: its name, and the member it sets (a flag, or a
// whole number in lo..hi).
struct OptionLine {
  const char* name;
  bool TOptions::*flag;
  int TOptions::*number;
  int lo, hi;
};

constexpr OptionLine kLines[] = {
    {"WindowScale", nullptr, &TOptions::WindowScale, 1, kMaxWindowScale},
    {"FullScreenIntegerScale", &TOptions::FullScreenIntegerScale, nullptr, 0, 1},
    {"FastEnemyPhase", &TOptions::FastEnemyPhase, nullptr, 0, 1},
    {"PauseAudioWhenHidden", &TOptions::PauseAudioWhenHidden, nullptr, 0, 1},
    {"TacticalInfo", &TOptions::TacticalInfo, nullptr, 0, 1},
    {"Classic", &TOptions::Classic, nullptr, 0, 1},
    {"Rewind", &TOptions::Rewind, nullptr, 0, 1},
    {"RetryAfterDefeat", &TOptions::RetryAfterDefeat, nullptr, 0, 1},
    {"Suspend", &TOptions::Suspend, nullptr, 0, 1},
    {"ChapterSaves", &TOptions::ChapterSaves, nullptr, 0, 1},
    {"ClearPrompts", &TOptions::ClearPrompts, nullptr, 0, 1},
    {"SaveNotice", &TOptions::SaveNotice, nullptr, 0, 1},
    {"GoalLine", &TOptions::GoalLine, nullptr, 0, 1},
    {"HitPointBars", &TOptions::HitPointBars, nullptr, 0, 1},
    {"EndTurn", nullptr, &TOptions::EndTurn, 0, 2},
    {"SkillPower", &TOptions::SkillPower, nullptr, 0, 1},
    {"LevelUpGains", &TOptions::LevelUpGains, nullptr, 0, 1},
    {"OptionsHint", &TOptions::OptionsHint, nullptr, 0, 1},
    {"MusicVolume", nullptr, &TOptions::MusicVolume, 0, 100},
    {"SoundVolume", nullptr, &TOptions::SoundVolume, 0, 100},
    {"TextSpeed", nullptr, &TOptions::TextSpeed, 0, 2},
    {"AutoSpeed", nullptr, &TOptions::AutoSpeed, 0, 2},
    {"SkipUnread", &TOptions::SkipUnread, nullptr, 0, 1},
    {"FullScreenFilter", nullptr, &TOptions::FullScreenFilter, 0, 1},
    {"Controller", &TOptions::Controller, nullptr, 0, 1},
    {"MarkOutlines", &TOptions::MarkOutlines, nullptr, 0, 1},
};

constexpr const char* kLanguages[] = {"ja", "en"};

void ParseLine(TOptions& o, const std::string& name, const std::string& value) {
  if (name == "Language") {
    for (int i = 0; i < int(std::size(kLanguages)); ++i)
      if (value == kLanguages[i]) o.Language = i;
    return;
  }
  for (const OptionLine& l : kLines) {
    if (name != l.name) continue;
    if (l.flag) ParseBool(value, o.*l.flag);
    if (l.number) ParseInt(value, l.lo, l.hi, o.*l.number);
    return;
  }
}

}  // namespace

void TForm1::TOptions::MakeDesigned() {
  const TOptions plain;
  TOptions designed;
  designed.Rewind = designed.RetryAfterDefeat = designed.Suspend = designed.ChapterSaves = false;
  designed.ClearPrompts = designed.SaveNotice = designed.GoalLine = designed.HitPointBars = false;
  designed.EndTurn = 0;
  designed.SkillPower = designed.LevelUpGains = designed.OptionsHint = false;
  designed.SkipUnread = true;  // the race goes through every page, read or not
  designed.FullScreenFilter = 0;
  designed.Controller = false;
  designed.MarkOutlines = false;
  designed.Language = 0;
  // The options the designed game already had are kept as they are.
  designed.WindowScale = WindowScale;
  designed.FullScreenIntegerScale = FullScreenIntegerScale;
  designed.FastEnemyPhase = FastEnemyPhase;
  designed.PauseAudioWhenHidden = PauseAudioWhenHidden;
  designed.TacticalInfo = TacticalInfo;
  designed.Classic = Classic;
  // Volumes stay: a quieter game is still the designed one.
  designed.MusicVolume = MusicVolume;
  designed.SoundVolume = SoundVolume;
  designed.TextSpeed = plain.TextSpeed;
  *this = designed;
}

std::string TForm1::OptionsPath() const { return plat::PlayerFolder(ExeDir, plat::PlayerFile::Config) + "velmora.ini"; }

void TForm1::LoadOptions() {
  Options = TOptions();
  if (PlayerDefaults)
    Options.Language = PlayerLanguage;
  else
    Options.MakeDesigned();
  std::vector<std::string> lines;
  plat::ReadError why;
  if (!plat::ReadLines(OptionsPath(), lines, plat::kMaxOptionsBytes, &why)) {
    // No file: every option at its default. A file past the cap, or one
    // that cannot be read, is named in a message, and the defaults hold; a
    // folder in the file's place is said once when a change cannot be
    // written (SaveOptions).
    if (!why.missing && plat::FileExists(OptionsPath())) Host.MessageBox(why.message);
    return;
  }
  for (const std::string& raw : lines) {
    const size_t eq = raw.find('=');
    if (raw.empty() || raw[0] == '#' || raw[0] == ';' || eq == std::string::npos) continue;
    const std::string name = Trim(raw.substr(0, eq)), value = Trim(raw.substr(eq + 1));
    ParseLine(Options, name, value);
    // A factor larger than any window takes: the largest this desktop has room for.
    int scale = 0;
    if (name == "WindowScale" && ParseInt(value, kMaxWindowScale + 1, INT_MAX, scale))
      Options.WindowScale = std::min(kMaxWindowScale, Host.MaxWindowScale());
  }
  if (Options.Classic) Options.MakeDesigned();
}

void TForm1::SaveOptions() {
  std::string text = "# Velmora options (the 4-byte mpgo00.ask keeps the settings screen's)\n";
  for (const OptionLine& l : kLines)
    text += std::string(l.name) + "=" + std::to_string(l.flag ? int(Options.*l.flag) : Options.*l.number) + "\n";
  text += std::string("Language=") + kLanguages[Options.Language] + "\n";
  if (plat::WriteFileAtomic(OptionsPath(), std::vector<uint8_t>(text.begin(), text.end())) || OptionsUnsavedTold)
    return;
  OptionsUnsavedTold = true;
  Host.MessageBox(Text("velmora.ini に書けんがな。設定の変更は保存されません"));
}
