// Scenario scripts: content/story/snr_NN.txt (UTF-8) to sx/snr_NN.sx
// (Shift-JIS, CR LF), with a check that each script plays to an end marker;
// and the English ones, content/story/en/snr_NN.txt (ASCII), to
// sx_en/snr_NN.sx. A script not yet in English is written to sx_en/ as it
// is in Japanese, and the build says so.
//
// The check follows the interpreter: the first byte of a line selects a
// command; any other line starts a page that runs to the first line ending
// in ';'; after a command or a page's last line, "!", "+" or "|" ends it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mkcontent.h"
#include "platform/Platform.h"

namespace mk {
namespace {

namespace fs = std::filesystem;

bool IsEndMarker(const std::string& l) { return l == "!" || l == "+" || l == "|"; }

// The names of names.txt: backgrounds, face rows and expression columns.
struct Names {
  std::map<std::string, std::string> bg;
  std::map<std::string, int> face, expr;
};

Names ReadNames(const fs::path& f) {
  Names n;
  if (!fs::exists(f)) return n;
  for (const std::string& line : ReadTextLines(f.string())) {
    std::istringstream ls(line);
    std::string kind, name, value;
    if (!(ls >> kind) || kind[0] == '#') continue;
    if (!(ls >> name >> value)) throw std::runtime_error(f.string() + ": bad line: " + line);
    if (kind == "bg")
      n.bg[name] = value;
    else if (kind == "face")
      n.face[name] = std::stoi(value);
    else if (kind == "expr")
      n.expr[name] = std::stoi(value);
    else
      throw std::runtime_error(f.string() + ": unknown kind " + kind);
  }
  return n;
}

// "$name" and "#speaker.expression" become the numbers the game reads.
void ResolveNames(const std::string& file, std::vector<std::string>& lines, const Names& n) {
  bool inPage = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string& l = lines[i];
    auto fail = [&](const std::string& what) {
      throw std::runtime_error(file + " line " + std::to_string(i + 1) + ": " + what);
    };
    if (!inPage && l.size() > 1 && l[0] == '$' && !isdigit((unsigned char)l[1])) {
      auto it = n.bg.find(l.substr(1));
      if (it == n.bg.end()) fail("unknown background " + l.substr(1));
      std::string bg = "$";
      bg += it->second;
      l = bg;
    } else if (!inPage && l.size() > 1 && l[0] == '#' && !isdigit((unsigned char)l[1])) {
      // "#speaker.expression", or "#none" (the blank cell) without one
      const size_t dot = l.find('.');
      auto f = n.face.find(l.substr(1, dot == std::string::npos ? std::string::npos : dot - 1));
      auto e = dot == std::string::npos ? n.expr.find("calm") : n.expr.find(l.substr(dot + 1));
      if (f == n.face.end() || e == n.expr.end() || (dot == std::string::npos && l != "#none"))
        fail("unknown face " + l.substr(1));
      std::string face = "#";
      face += std::to_string(f->second);
      face += ',';
      face += std::to_string(e->second);
      l = face;
    }
    // Only the first line of a page can be a command.
    static const std::string commands = "$#~}{)(><][\'^*@";
    if (inPage) {
      if (!l.empty() && l.back() == ';') inPage = false;
    } else if (!l.empty() && commands.find(l[0]) == std::string::npos && !IsEndMarker(l)) {
      inPage = !(l.back() == ';');
    } else if (l.empty()) {
      inPage = true;
    }
  }
}

struct ScriptStats {
  int pages = 0;
  size_t characters = 0;  // of the text a reader reads: no speaker names, no ';' or centring marks
};

// A speaker's name line: "【name】" in Japanese, "Name:" in English (short,
// no sentence marks, unlike a line of text that ends in a colon).
bool IsSpeaker(const std::string& l) {
  if (l.rfind("【", 0) == 0) return true;
  return !l.empty() && l.size() <= 24 && l.back() == ':' && l.find_first_of("\".,;!") == std::string::npos;
}

// Characters of one page line (UTF-8) as read: a speaker's name line counts
// nothing, nor do the page's ';' and a centring mark.
size_t ReadCharacters(const std::string& line) {
  if (IsSpeaker(line)) return 0;
  std::string t = line;
  if (!t.empty() && t.back() == ';') t.pop_back();
  if (!t.empty() && (t[0] == '&' || t[0] == '%')) t.erase(0, 1);
  return size_t(
      std::count_if(t.begin(), t.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Where a script is checked: its name for the messages, and the game
// folder its assets are looked for in.
struct ScriptCheck {
  const std::string& name;
  const Paths& p;
  bool havePictures;  // pictures are checked once the picture set exists (it is built first)
  int blankFace;      // the face sheet's blank row ("#none"), -1 when names.txt has none

  [[noreturn]] void Fail(size_t i, const std::string& what) const {
    throw std::runtime_error(name + " line " + std::to_string(i + 1) + ": " + what);
  }
  void NeedFile(size_t i, const std::string& rel) const {
    if (rel.rfind("lc/", 0) == 0 && !havePictures) return;
    if (!fs::exists(fs::path(p.game) / rel)) Fail(i, "missing asset " + rel);
  }
};

// Checks line i when it is a command; false when it starts a page. A face
// line sets `faceRow`, the row the panel shows from then on.
bool CheckCommand(const ScriptCheck& at, const std::string& l, size_t i, int& faceRow) {
  const char c = l.empty() ? '\0' : l[0];
  const std::string rest = l.size() > 1 ? l.substr(1) : "";
  switch (c) {
    case '$':
      if (rest != "00") at.NeedFile(i, "lc/vl_bk" + rest + ".lc");
      return true;
    case '#': {
      if (l.size() < 4) at.Fail(i, "a face needs \"#row,column\"");
      const std::string row = l.substr(1, l.size() - 3);
      if (row.empty() || !std::all_of(row.begin(), row.end(), ::isdigit) || !isdigit((unsigned char)l.back()))
        at.Fail(i, "a face needs \"#row,column\"");
      faceRow = std::stoi(row);
      return true;
    }
    case '*':
      if (l.size() < 3) at.Fail(i, "music needs two digits");
      if (l.substr(1, 2) != "00") at.NeedFile(i, "mus/vl_" + l.substr(1, 2) + ".mid");
      return true;
    case '@': {
      std::string rel = rest;
      std::replace(rel.begin(), rel.end(), '\\', '/');
      at.NeedFile(i, rel);
      return true;
    }
    case '~':
    case '}':
    case '{':
    case ')':
    case '(':
    case '>':
    case '<':
    case ']':
    case '[':
    case '\'':
    case '^':
      // The game ignores what follows these commands, so text there is
      // a page that was meant and would never be shown.
      if (l.size() > 1) at.Fail(i, "text after a command that takes none");
      return true;
    default: return false;
  }
}

// A page: line i and the following ones up to the first ending in ';'.
// Returns the index of its last line. Narration (a page without a speaker's
// name) shows no face: the face stays from the last "#", so narration after
// a speaker needs "#none" before it.
size_t CheckPage(const ScriptCheck& at, const std::vector<std::string>& lines, size_t i, int faceRow, ScriptStats& st) {
  ++st.pages;
  if (at.blankFace >= 0 && faceRow >= 0 && faceRow != at.blankFace && !IsSpeaker(lines[i]))
    at.Fail(i, "a narration page beside a speaker's face (put \"#none\" before it)");
  for (;; ++i) {
    if (i >= lines.size()) at.Fail(i, "a page without a line ending in ';'");
    st.characters += ReadCharacters(lines[i]);
    if (!lines[i].empty() && lines[i].back() == ';') return i;
  }
}

// Checks one script (UTF-8 lines); throws with file and line on a fault.
ScriptStats Check(const std::string& name, const std::vector<std::string>& lines, const Paths& p, int blankFace) {
  ScriptStats st;
  const ScriptCheck at{name, p, fs::exists(fs::path(p.game) / "lc" / "wk.lc"), blankFace};
  int faceRow = -1;  // no face until the script's first "#"
  size_t i = 0;
  for (;;) {
    if (i >= lines.size()) at.Fail(i, "the script ends without \"!\", \"+\" or \"|\"");
    if (!CheckCommand(at, lines[i], i, faceRow)) i = CheckPage(at, lines, i, faceRow, st);
    ++i;
    if (i < lines.size() && IsEndMarker(lines[i])) break;
  }
  return st;
}

// Bytes an English script may not hold: anything beyond ASCII, and in its
// text the two ASCII places where Shift-JIS draws another sign (0x5C a yen
// sign, 0x7E an overline); a sound's path keeps its backslashes.
void CheckEnglishBytes(const std::string& name, const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    for (const char c : l) {
      std::string why;
      if (static_cast<unsigned char>(c) >= 0x80) why = "English text must be ASCII";
      if ((c == '\\' && l[0] != '@') || (c == '~' && l != "~"))
        why = std::string("'") + c + "' is another sign in Shift-JIS";
      if (!why.empty()) throw std::runtime_error(name + " line " + std::to_string(i + 1) + ": " + why);
    }
  }
}

// sx_en/: each script's English text where there is one, else its
// Japanese one again, so that the English game plays every scene.
void BuildEnglishScripts(const Paths& p, const std::vector<fs::path>& files, const Names& names, int blankFace) {
  const fs::path dir = fs::path(p.content) / "story" / "en";
  fs::create_directories(fs::path(p.game) / "sx_en");
  int done = 0, pages = 0;
  std::string untranslated;
  for (const auto& f : files) {
    const fs::path en = dir / f.filename();
    const bool translated = fs::exists(en);
    const std::string name = (translated ? "en/" : "") + f.filename().string();
    auto lines = ReadTextLines((translated ? en : f).string());
    if (translated) CheckEnglishBytes(name, lines);
    ResolveNames(name, lines, names);
    const ScriptStats st = Check(name, lines, p, blankFace);
    if (translated) {
      ++done;
      pages += st.pages;
    } else {
      untranslated += " " + f.stem().string();
    }
    std::string out;
    for (const auto& l : lines) out += plat::ToSjis(l) + "\r\n";
    WriteBytesFile((fs::path(p.game) / "sx_en" / (f.stem().string() + ".sx")).string(), out);
  }
  std::printf("mkcontent: %d scripts in English, %d pages\n", done, pages);
  if (!untranslated.empty())
    std::printf("mkcontent: note: not yet in English, played in Japanese:%s\n", untranslated.c_str());
}

}  // namespace

void BuildScripts(const Paths& p) {
  const fs::path dir = fs::path(p.content) / "story";
  if (!fs::exists(dir)) return;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".txt" && e.path().stem().string().rfind("snr_", 0) == 0) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  const Names names = ReadNames(dir / "names.txt");
  const auto blank = names.face.find("none");
  const int blankFace = blank == names.face.end() ? -1 : blank->second;
  ScriptStats total;
  for (const auto& f : files) {
    auto lines = ReadTextLines(f.string());
    ResolveNames(f.filename().string(), lines, names);
    const ScriptStats st = Check(f.filename().string(), lines, p, blankFace);
    total.pages += st.pages;
    total.characters += st.characters;
    std::string out;
    for (const auto& l : lines) out += plat::ToSjis(l) + "\r\n";
    const fs::path target = fs::path(p.game) / "sx" / (f.stem().string() + ".sx");
    WriteBytesFile(target.string(), out);
  }
  std::printf("mkcontent: %zu scripts, %d pages, %zu characters of text\n", files.size(), total.pages,
              total.characters);
  BuildEnglishScripts(p, files, names, blankFace);
}

}  // namespace mk
