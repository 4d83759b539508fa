// Keyboard play. Every key does what the mouse already does:
//   Enter/Space  a left click (where the game waits for one, it ends the wait)
//   Escape       a right click (back; the battle menu)
//   Ctrl held    the right button held in a story scene (races the text)
//   arrows       in a menu, the highlight to the next item; on the battle map
//                a tile cursor. They place a pointer of the keyboard's own
//                that every screen reads as the mouse (GetClientMouse), so
//                the hover, the highlight and what Enter picks are exactly
//                those of the mouse on that spot.
//   F11, Alt+Enter   window <-> full screen (the settings screen's SCREEN)
//   + / -        a larger or smaller window, kept in the options file
//   F12          the picture shown now, as a PNG in the user's pictures
//   D            the danger zone on or off in the party's phase
//   I            tactical information on or off, kept in the options file
//   Backspace    in the party's phase, back to the start of the turn (again: a turn further)
//   F1, O        the options screen, from the title and the settings screen
//   A            auto mode on or off in a story scene (any other key stops it)
//   wheel up, Page Up     in a story scene's wait, the earlier pages
//   wheel down, Page Down back towards the waiting page (a click: at once)
#include <algorithm>
#include <vector>

#include "app/Unit1.h"
#include "battle/Draw.h"
#include "battle/Layout.h"

namespace {

struct Point {
  int x, y;
};

// A spot inside each item of a menu, in the order the arrows go through them.
const std::vector<Point>& TitleItems() {  // 開始 読出 設定 終了
  static const std::vector<Point> p = {{322, 251}, {322, 291}, {322, 331}, {322, 371}};
  return p;
}
const std::vector<Point>& SettingsItems() {  // SCREEN MUSIC SOUND ANIMATION RETURN
  static const std::vector<Point> p = {{110, 210}, {110, 243}, {110, 276}, {110, 310}, {110, 410}};
  return p;
}
const std::vector<Point>& AnswerItems() {  // はい いいえ
  static const std::vector<Point> p = {{30, 210}, {130, 210}};
  return p;
}
// The centre of map tile t, in client pixels along one axis.
constexpr int TileCentre(int t) { return t * layout::kTile + layout::kTile / 2; }
constexpr int kMenuMiddleColumn = (layout::kMenuFirstColumn + layout::kMenuLastColumn) / 2;

// Battle menus: the centre of the middle tile of each entry's row.
template <size_t N>
std::vector<Point> MenuRows(const turn::MenuEntry (&menu)[N]) {
  std::vector<Point> p;
  p.reserve(N);
  for (const turn::MenuEntry& e : menu) p.push_back({TileCentre(kMenuMiddleColumn), TileCentre(e.row)});
  return p;
}
// The skill list: the same column, one row a listed skill.
std::vector<Point> SkillRows(int count) {
  std::vector<Point> p;
  p.reserve(size_t(count));
  for (int i = 0; i < count; ++i) p.push_back({TileCentre(kMenuMiddleColumn), TileCentre(layout::kSkillFirstRow + i)});
  return p;
}

bool MapState(int s) { return s == gs::PickUnit || s == gs::PickDestination || s == gs::PickTarget; }

bool SaveLoadPrompt(int s) { return s == gs::SaveBeforeBattle || s == gs::SaveBeforeStory || s == gs::LoadScreen; }
// The prompts of two answers side by side (はい いいえ) or one above the other.
bool TwoAnswerPrompt(int s) { return SaveLoadPrompt(s) || s == gs::TitleQuestion; }

}  // namespace

void TForm1::PlaceKeyPointer(int x, int y) {
  int mx = 0, my = 0;
  Host.GetCursorPos(mx, my);
  KeyPointer = true;
  KeyPointerX = x;
  KeyPointerY = y;
  KeyPointerMouseX = mx;
  KeyPointerMouseY = my;
  KeyPointerFresh = true;
  KeyPointerState = GameState;
}

namespace {

// The tile the map cursor goes to: from the tile under the pointer (the
// keyboard's own, or the mouse's when it is on the map), one tile in the
// arrow's direction. Coming from a menu or from off the map, the cursor
// starts on the unit's tile.
Point NextMapTile(const TForm1& f, plat::Key k, int px, int py) {
  int tx = px / layout::kTile, ty = py / layout::kTile;
  const bool fromMap = f.KeyPointer ? MapState(f.KeyPointerState) : px >= 0 && py >= 0 && OnMap(tx, ty);
  if (!fromMap) {
    const bool unit = f.CurrentUnit >= 0 && f.CurrentUnit < 30;
    return {std::clamp(unit ? f.Units[f.CurrentUnit].X : 0, 0, MapW - 1),
            std::clamp(unit ? f.Units[f.CurrentUnit].Y : 0, 0, MapH - 1)};
  }
  tx += k == plat::Key::Left ? -1 : k == plat::Key::Right ? 1 : 0;
  ty += k == plat::Key::Up ? -1 : k == plat::Key::Down ? 1 : 0;
  return {std::clamp(tx, 0, MapW - 1), std::clamp(ty, 0, MapH - 1)};
}

// The items the arrows go through on the menu shown now; none where the
// arrows do nothing.
std::vector<Point> MenuItems(const TForm1& f) {
  switch (f.GameState) {
    case gs::Title: return TitleItems();
    case gs::TitleSettings:
    case gs::BattleSettings: return SettingsItems();
    case gs::SaveBeforeBattle:
    case gs::SaveBeforeStory:
    case gs::RetryChoice: return AnswerItems();
    case gs::LoadScreen: {
      std::vector<Point> items = AnswerItems();
      for (const auto& [x, y] : f.LoadChoiceSpots()) items.push_back({x, y});
      return items;
    }
    case gs::TitleOptions:
    case gs::BattleOptions: {
      std::vector<Point> p;
      for (const auto& [x, y] : f.OptionsItemSpots()) p.push_back({x, y});
      return p;
    }
    case gs::ActionMenu: return MenuRows(turn::kActionMenu);
    case gs::BattleMenu: return MenuRows(turn::kBattleMenu);
    case gs::TitleQuestion: return MenuRows(turn::kTitleQuestion);
    case gs::SkillList:
      if (f.CurrentUnit >= 0 && f.CurrentUnit < 30)
        return SkillRows(std::clamp(f.Units[f.CurrentUnit].SkillCount, 0, 4));
      return {};
    default: return {};
  }
}

// The item after the one the keyboard's pointer is on (before it with
// `back`), going round; from no item, the first (or the last).
size_t NextItem(const std::vector<Point>& items, bool onThisMenu, int px, int py, bool back) {
  const int n = int(items.size());
  int at = -1;
  if (onThisMenu)
    for (int i = 0; i < n; ++i)
      if (items[size_t(i)].x == px && items[size_t(i)].y == py) at = i;
  return size_t(at < 0 ? (back ? n - 1 : 0) : (at + (back ? n - 1 : 1)) % n);
}

}  // namespace

void TForm1::MoveKeyPointer(plat::Key k) {
  int px = 0, py = 0;
  GetClientMouse(px, py);
  if (MapState(GameState)) {
    const Point tile = NextMapTile(*this, k, px, py);
    PlaceKeyPointer(TileCentre(tile.x), TileCentre(tile.y));
    return;
  }
  const std::vector<Point> items = MenuItems(*this);
  if (items.empty()) return;
  const bool back = k == plat::Key::Up || k == plat::Key::Left;
  // A two-answer prompt read as the eye reads it: Left or Up is the first
  // answer, Right or Down the second, from the first press on.
  if (Options.ClearPrompts && TwoAnswerPrompt(GameState) && items.size() == 2) {
    PlaceKeyPointer(items[back ? 0 : 1].x, items[back ? 0 : 1].y);
    return;
  }
  const Point& next = items[NextItem(items, KeyPointer && KeyPointerState == GameState, px, py, back)];
  PlaceKeyPointer(next.x, next.y);
}

int TForm1::PromptDefault() const {
  // Saving and loading default to "はい": the answer that keeps the
  // player's progress.
  return Options.ClearPrompts && SaveLoadPrompt(GameState) ? 1 : 0;
}

void TForm1::ConfirmKey() {
  Image1MouseDown(plat::MouseButton::Left);
  Image1Click();
  Image1MouseUp(plat::MouseButton::Left);
}

void TForm1::ChangeWindowScale(int step) {
  const int want = std::clamp(Host.WindowScale() + step, 1, Host.MaxWindowScale());
  if (want == Host.WindowScale()) return;
  Host.SetWindowScale(want);
  Options.WindowScale = Host.WindowScale();
  SaveOptions();
  if (KeyPointer) PlaceKeyPointer(KeyPointerX, KeyPointerY);  // the mouse stood still
}

void TForm1::KeyDown(plat::Key k) {
  using plat::Key;
  if (OptionsKeyDown(k) || StoryKeyDown(k)) return;
  switch (k) {
    case Key::Confirm:
      // Nothing under the pointer on a prompt: the lit default, once a
      // frame has hovered it.
      if (HoverItem == 0 && PromptDefault() != 0) {
        const Point& at = AnswerItems()[size_t(PromptDefault() - 1)];
        PlaceKeyPointer(at.x, at.y);
      }
      // Right after an arrow, the frame that hovers the new spot comes first.
      if (KeyPointerFresh && GameState != gs::Story)
        ConfirmPending = true;
      else
        ConfirmKey();
      break;
    case Key::Cancel:
      Image1MouseDown(plat::MouseButton::Right);
      Image1MouseUp(plat::MouseButton::Right);
      break;
    case Key::Menu:
      // A pad's Start: in the party's phase the battle menu opens (and
      // closes) as with the right button; the other battle steps have
      // their own buttons; elsewhere it chooses, as Enter does.
      if (GameState == gs::PickUnit || GameState == gs::BattleMenu)
        KeyDown(Key::Cancel);
      else if (!MapState(GameState) && GameState != gs::ActionMenu && GameState != gs::SkillList)
        KeyDown(Key::Confirm);
      break;
    case Key::Race:
      if (RaceKeyHeld) break;
      RaceKeyHeld = true;
      if (GameState == gs::Story) Image1MouseDown(plat::MouseButton::Right);
      break;
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right: MoveKeyPointer(k); break;
    case Key::FullScreen:
      ToggleFullScreen();
      if (KeyPointer) PlaceKeyPointer(KeyPointerX, KeyPointerY);
      break;
    case Key::WheelUp:
    case Key::PageUp:
      // The text history: one page further back while a story page waits.
      if (GameState == gs::Story && WaitingForClick == 1 && Skipping == 0)
        HistoryBack = std::min(HistoryBack + 1, std::max(int(PageHistory.size()) - 1, 0));
      break;
    case Key::WheelDown:
    case Key::PageDown:
      if (HistoryBack > 0) --HistoryBack;
      break;
    case Key::Danger:
      if (GameState == gs::PickUnit || GameState == gs::PickDestination) DangerKey = !DangerKey;
      break;
    case Key::Info:
      Options.TacticalInfo = !Options.TacticalInfo;
      SaveOptions();
      break;
    case Key::Rewind: RewindTurn(); break;
    case Key::Screenshot:
      // Said in passing either way: play goes on.
      if (plat::SaveScreenshot(Host.Screen()).empty())
        ShowNotice(Text("スクリーンショットを保存できませんでした"));
      else
        ShowNotice(Text("画面を保存しました"));
      break;
    case Key::Bigger: ChangeWindowScale(1); break;
    case Key::Smaller: ChangeWindowScale(-1); break;
    default: break;
  }
}

void TForm1::KeyUp(plat::Key k) {
  if (k != plat::Key::Race || !RaceKeyHeld) return;
  RaceKeyHeld = false;
  if (GameState == gs::Story) Image1MouseUp(plat::MouseButton::Right);
}
