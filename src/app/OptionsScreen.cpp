// The options screen, opened with the options key (F1, O) from the title
// and from the settings screen (gs::TitleOptions, or gs::BattleOptions when
// the settings came from the battle menu). Two pages list every option of
// velmora.ini with its value; a third lists the keys. A click or Enter on
// an option steps its value on, the left and right arrows (and the wheel)
// step it down or up; each change is carried out and written at once.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/Unit1.h"

namespace {

using TOptions = TForm1::TOptions;

constexpr const char* kOnOff[] = {"OFF", "ON"};
constexpr const char* kEndTurn[] = {"なし", "確認", "自動"};
constexpr const char* kTextSpeed[] = {"標準", "速い", "一括"};
constexpr const char* kAutoSpeed[] = {"遅い", "普通", "速い"};
constexpr const char* kFilter[] = {"最近傍", "シャープ"};
constexpr const char* kLanguage[] = {"日本語", "English"};

// One option on the screen: its label, the member it shows (a flag, or a
// whole number in lo..hi stepped by step), the names of its values (or
// none: the number and its unit), and whether it is an addition to the
// designed game (fixed at its designed value while Classic is on).
struct OptionRow {
  const char* label;
  bool TOptions::*flag;
  int TOptions::*number;
  int lo, hi, step;
  const char* const* names;
  const char* unit;
  bool addition;
};

constexpr OptionRow kPageOne[] = {
    {"ウィンドウの倍率", nullptr, &TOptions::WindowScale, 1, TOptions::kMaxWindowScale, 1, nullptr, "倍", false},
    {"全画面を整数倍で", &TOptions::FullScreenIntegerScale, nullptr, 0, 1, 1, kOnOff, "", false},
    {"全画面の拡大", nullptr, &TOptions::FullScreenFilter, 0, 1, 1, kFilter, "", true},
    {"隠れている間は音を止める", &TOptions::PauseAudioWhenHidden, nullptr, 0, 1, 1, kOnOff, "", false},
    {"音楽の音量", nullptr, &TOptions::MusicVolume, 0, 100, 10, nullptr, "%", false},
    {"効果音の音量", nullptr, &TOptions::SoundVolume, 0, 100, 10, nullptr, "%", false},
    {"文章の速さ", nullptr, &TOptions::TextSpeed, 0, 2, 1, kTextSpeed, "", true},
    {"オートの速さ", nullptr, &TOptions::AutoSpeed, 0, 2, 1, kAutoSpeed, "", true},
    {"未読の文章も早送り", &TOptions::SkipUnread, nullptr, 0, 1, 1, kOnOff, "", true},
    {"コントローラー", &TOptions::Controller, nullptr, 0, 1, 1, kOnOff, "", true},
    {"言語", nullptr, &TOptions::Language, 0, 1, 1, kLanguage, "", true},
    {"タイトルにキーの案内", &TOptions::OptionsHint, nullptr, 0, 1, 1, kOnOff, "", true},
    {"元のままで遊ぶ", &TOptions::Classic, nullptr, 0, 1, 1, kOnOff, "", false},
};
constexpr OptionRow kPageTwo[] = {
    {"敵の番をいつも速く", &TOptions::FastEnemyPhase, nullptr, 0, 1, 1, kOnOff, "", false},
    {"戦術情報（Ｉキー）", &TOptions::TacticalInfo, nullptr, 0, 1, 1, kOnOff, "", false},
    {"巻き戻し（Ｂａｃｋｓｐａｃｅ）", &TOptions::Rewind, nullptr, 0, 1, 1, kOnOff, "", true},
    {"負けたらやり直し", &TOptions::RetryAfterDefeat, nullptr, 0, 1, 1, kOnOff, "", true},
    {"戦闘の中断を残す", &TOptions::Suspend, nullptr, 0, 1, 1, kOnOff, "", true},
    {"戦闘ごとのセーブ", &TOptions::ChapterSaves, nullptr, 0, 1, 1, kOnOff, "", true},
    {"分かりやすい問い", &TOptions::ClearPrompts, nullptr, 0, 1, 1, kOnOff, "", true},
    {"セーブのお知らせ", &TOptions::SaveNotice, nullptr, 0, 1, 1, kOnOff, "", true},
    {"勝利と敗北の条件", &TOptions::GoalLine, nullptr, 0, 1, 1, kOnOff, "", true},
    {"ＨＰバー", &TOptions::HitPointBars, nullptr, 0, 1, 1, kOnOff, "", true},
    {"全員が動いた後", nullptr, &TOptions::EndTurn, 0, 2, 1, kEndTurn, "", true},
    {"技の威力を表示", &TOptions::SkillPower, nullptr, 0, 1, 1, kOnOff, "", true},
    {"レベルアップの上昇値", &TOptions::LevelUpGains, nullptr, 0, 1, 1, kOnOff, "", true},
    {"移動範囲の縁取り", &TOptions::MarkOutlines, nullptr, 0, 1, 1, kOnOff, "", true},
};

struct OptionPage {
  const OptionRow* rows;
  int count;
};
constexpr OptionPage kPages[] = {{kPageOne, int(std::size(kPageOne))}, {kPageTwo, int(std::size(kPageTwo))}};
constexpr int kOptionPages = int(std::size(kPages));
constexpr const char* kTabs[] = {"表示・音・文章", "戦闘", "キー"};
constexpr int kTabCount = int(std::size(kTabs));

// Every key and button, and what it does.
struct KeyLine {
  const char* keys;
  const char* what;
};
constexpr KeyLine kKeyLines[] = {
    {"左ボタン・Enter・Space", "決定、文章を送る"},
    {"右ボタン・Escape", "戻る、戦闘メニュー"},
    {"Ctrl・右ボタン（長押し）", "読んだ文章の早送り、敵の番を速く"},
    {"中ボタン・D", "敵の攻撃が届く範囲"},
    {"矢印キー", "項目を選ぶ、マップのカーソル"},
    {"ホイール・Page Up/Down", "前のページを読み返す"},
    {"A", "オート（文章を自動で送る）"},
    {"Backspace", "巻き戻し（一つ前の自分の番へ）"},
    {"I", "戦術情報"},
    {"F1・O", "このオプション画面"},
    {"F11・Alt+Enter", "ウィンドウと全画面"},
    {"+ / -", "ウィンドウの大きさ"},
    {"F12", "画面を写真に残す"},
    {"パッド", "十字は矢印、ボタンはEnter・Esc"},
};

// Where the screen's pieces are. Items (HoverItem): 1.. the tabs, kReturn,
// kFirstRow + r the rows of the page shown.
constexpr int kLeft = 60, kValueX = 400, kRight = 600;
constexpr int kTabY = 60, kTabStep = 170, kTabWidth = 150;
constexpr int kRowTop = 100, kRowStep = 24, kRowHeight = 20;
constexpr int kKeyTop = 100, kKeyStep = 22, kKeyWhatX = 320;
constexpr int kReturnY = 440, kReturnWidth = 80;
constexpr int kItemHeight = 22;
constexpr int kReturn = kTabCount + 1, kFirstRow = 10;
constexpr plat::TColor kGrey = 0x808080;

int RowValue(const TOptions& o, const OptionRow& r) { return r.flag ? int(o.*r.flag) : o.*r.number; }
void SetRowValue(TOptions& o, const OptionRow& r, int v) {
  if (r.flag)
    o.*r.flag = v != 0;
  else
    o.*r.number = v;
}

std::string ValueText(const TForm1& f, const OptionRow& r) {
  const int v = RowValue(f.Options, r);
  if (r.names) return f.Text(r.names[std::clamp(v, r.lo, r.hi) - r.lo]);
  return std::to_string(v) + f.Text(r.unit);
}

const OptionRow* RowOf(int page, int item) {
  if (page < 0 || page >= kOptionPages || item < kFirstRow || item >= kFirstRow + kPages[page].count) return nullptr;
  return &kPages[page].rows[item - kFirstRow];
}

bool OptionsState(int s) { return s == gs::TitleOptions || s == gs::BattleOptions; }

void DrawItem(Bitmap& bb, int x, int y, const std::string& text, plat::TColor colour, bool hover) {
  bb.Canvas.Brush = hover ? plat::BrushStyle::Solid : plat::BrushStyle::Clear;
  bb.Canvas.BrushColor = plat::clRed;
  bb.Canvas.FontColor = hover ? plat::clWhite : colour;
  bb.TextOut(x, y, text);
  bb.Canvas.Brush = plat::BrushStyle::Clear;
}

}  // namespace

void TForm1::ApplyOptions() {
  Host.SetFullScreenIntegerScale(Options.FullScreenIntegerScale);
  Host.SetPauseWhenHidden(Options.PauseAudioWhenHidden);
  Host.SetVolume(Options.MusicVolume, Options.SoundVolume);
  Host.SetFullScreenFilter(Options.FullScreenFilter);
  Host.SetControllers(Options.Controller);
}

void TForm1::OpenOptions() {
  PlaySoundSync(ExeDir + "snd\\ok.wav");
  OptionsReturn = GameState;
  GameState = GameState == gs::BattleSettings ? gs::BattleOptions : gs::TitleOptions;
  OptionsPage = 0;
  HoverItem = 0;
}

void TForm1::CloseOptions() {
  PlaySoundSync(ExeDir + "snd\\cancel.wav");
  GameState = OptionsReturn;
  HoverItem = 0;
}

void TForm1::DrawOptionsHint() {
  Bitmap& bb = BackBuffer;
  const plat::CanvasState style = bb.Canvas;
  bb.Canvas.FontSize = 12;
  bb.Canvas.Brush = plat::BrushStyle::Solid;
  bb.Canvas.BrushColor = plat::clBlack;
  bb.Canvas.FontColor = plat::clWhite;
  const std::string hint = Text("F1・O：オプション");
  bb.TextOut(640 - bb.TextWidth(hint) - 8, 480 - bb.TextHeight(hint) - 6, hint);
  bb.Canvas = style;
}

void TForm1::DrawOptions() {
  Bitmap& bb = BackBuffer;
  bb.FillRect(0, 0, bb.Width(), bb.Height(), plat::clBlack);
  int mx, my;
  GetClientMouse(mx, my);
  HoverItem = OptionsItemAt(mx, my);

  bb.Canvas.Brush = plat::BrushStyle::Clear;
  bb.Canvas.FontSize = 20;
  bb.Canvas.FontColor = plat::clWhite;
  bb.TextOut(40, 20, Text("オプション"));
  bb.Canvas.FontSize = 16;
  for (int t = 0; t < kTabCount; ++t)
    DrawItem(bb, kLeft + t * kTabStep, kTabY, Text(kTabs[t]), t == OptionsPage ? plat::clAqua : kGrey,
             HoverItem == t + 1);
  DrawItem(bb, kLeft, kReturnY, Text("戻る"), plat::clWhite, HoverItem == kReturn);

  if (OptionsPage >= 0 && OptionsPage < kOptionPages) {
    const OptionPage& page = kPages[OptionsPage];
    for (int r = 0; r < page.count; ++r) {
      const OptionRow& row = page.rows[r];
      const bool fixed = Options.Classic && row.addition;
      const int y = kRowTop + r * kRowStep;
      DrawItem(bb, kLeft, y, Text(row.label), fixed ? kGrey : plat::clWhite, HoverItem == kFirstRow + r);
      DrawItem(bb, kValueX, y, ValueText(*this, row), fixed ? kGrey : plat::clAqua, false);
    }
    return;
  }
  bb.Canvas.FontSize = 14;
  for (size_t i = 0; i < std::size(kKeyLines); ++i) {
    const int y = kKeyTop + int(i) * kKeyStep;
    DrawItem(bb, kLeft, y, Text(kKeyLines[i].keys), plat::clAqua, false);
    DrawItem(bb, kKeyWhatX, y, Text(kKeyLines[i].what), plat::clWhite, false);
  }
}

int TForm1::OptionsItemAt(int x, int y) {
  // Fixed boxes, whatever the texts' drawn extent.
  for (int t = 0; t < kTabCount; ++t)
    if (x >= kLeft + t * kTabStep && x < kLeft + t * kTabStep + kTabWidth && y >= kTabY && y < kTabY + kItemHeight)
      return t + 1;
  if (x >= kLeft && x < kLeft + kReturnWidth && y >= kReturnY && y < kReturnY + kItemHeight) return kReturn;
  if (OptionsPage < 0 || OptionsPage >= kOptionPages || x < kLeft || x >= kRight || y < kRowTop) return 0;
  const int r = (y - kRowTop) / kRowStep;
  if (r >= kPages[OptionsPage].count || y - kRowTop - r * kRowStep >= kRowHeight) return 0;
  return kFirstRow + r;
}

std::vector<std::pair<int, int>> TForm1::OptionsItemSpots() const {
  std::vector<std::pair<int, int>> spots;
  spots.reserve(kTabCount + 1 + (OptionsPage >= 0 && OptionsPage < kOptionPages ? kPages[OptionsPage].count : 0));
  for (int t = 0; t < kTabCount; ++t) spots.push_back({kLeft + t * kTabStep + 10, kTabY + 10});
  if (OptionsPage >= 0 && OptionsPage < kOptionPages)
    for (int r = 0; r < kPages[OptionsPage].count; ++r) spots.push_back({kLeft + 10, kRowTop + r * kRowStep + 10});
  spots.push_back({kLeft + 10, kReturnY + 10});
  return spots;
}

namespace {

// The value `dir` steps from now: around at the ends when `wrap`, else held
// there. The window's factor goes no higher than the desktop takes.
int SteppedValue(const TOptions& o, const OptionRow& row, int dir, bool wrap, int maxScale) {
  const int hi = row.number == &TOptions::WindowScale ? std::clamp(maxScale, row.lo, row.hi) : row.hi;
  const int v = RowValue(o, row) + dir * row.step;
  if (wrap) return v > hi ? row.lo : v < row.lo ? hi : v;
  return std::clamp(v, row.lo, hi);
}

// Classic off again: the additions as a player starts with them.
void AdditionsToPlayerDefaults(TOptions& o) {
  const TOptions fresh;
  for (const OptionPage& page : kPages)
    for (int r = 0; r < page.count; ++r)
      if (page.rows[r].addition) SetRowValue(o, page.rows[r], RowValue(fresh, page.rows[r]));
}

// Steps the option of item `item` (none: nothing), carries it out and
// writes the options when it changed.
void StepOption(TForm1& f, int item, int dir, bool wrap) {
  const OptionRow* row = RowOf(f.OptionsPage, item);
  if (!row || (f.Options.Classic && row->addition)) return;
  const int before = RowValue(f.Options, *row);
  const int after = SteppedValue(f.Options, *row, dir, wrap, f.Host.MaxWindowScale());
  if (after == before) return;
  if (row->number == &TOptions::WindowScale) {
    f.ChangeWindowScale(after - before);  // sized, kept and written there
    return;
  }
  const int language = f.Options.Language;
  SetRowValue(f.Options, *row, after);
  if (row->flag == &TOptions::Classic) {
    if (f.Options.Classic)
      f.Options.MakeDesigned();
    else
      AdditionsToPlayerDefaults(f.Options);
  }
  // Names shown from now on in the language chosen; the next scene reads
  // its script from the language's folder.
  if (f.Options.Language != language) f.RenameInLanguage();
  f.ApplyOptions();
  f.SaveOptions();
}

}  // namespace

void TForm1::OptionsClick() {
  if (HoverItem >= 1 && HoverItem <= kTabCount) {
    OptionsPage = HoverItem - 1;
  } else if (HoverItem == kReturn) {
    CloseOptions();
  } else {
    StepOption(*this, HoverItem, 1, true);
  }
}

bool TForm1::OptionsKeyDown(plat::Key k) {
  using plat::Key;
  if (k == Key::Options) {
    if (OptionsState(GameState)) {
      CloseOptions();
      return true;
    }
    if (GameState != gs::Title && GameState != gs::TitleSettings && GameState != gs::BattleSettings) return false;
    OpenOptions();
    return true;
  }
  if (!OptionsState(GameState)) return false;
  int mx = 0, my = 0;
  GetClientMouse(mx, my);
  const int item = OptionsItemAt(mx, my);
  const bool left = k == Key::Left || k == Key::WheelDown;
  if (k != Key::Left && k != Key::Right && k != Key::WheelUp && k != Key::WheelDown) return false;
  if (item >= 1 && item <= kTabCount && (k == Key::Left || k == Key::Right)) {
    // On the tabs the arrows go from page to page, the highlight along.
    OptionsPage = (item - 1 + (left ? kTabCount - 1 : 1)) % kTabCount;
    PlaceKeyPointer(kLeft + OptionsPage * kTabStep + 10, kTabY + 10);
    return true;
  }
  StepOption(*this, item, left ? -1 : 1, false);
  return true;
}
