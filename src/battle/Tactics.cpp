// Tactical information in the panel (option, off by default; I toggles it):
// while aiming a skill (gs::PickTarget) the damage a blow would do to the unit
// under the cursor and whether it fells it, the game's own damage formula
// (it has no random part); over an empty tile, that tile's move cost; in
// the skill list (gs::SkillList), the hovered skill's range (where its
// shape has one) and shape. One line in the panel, right of the status's
// name row, where nothing else is drawn.
#include <algorithm>
#include <string>

#include "app/Unit1.h"
#include "battle/Layout.h"

namespace {

constexpr int kLineMargin = 8;  // between a line's end and the panel's right edge

const char* ShapeName(int shape) {
  switch (shape) {
    case 0: return "ひし形";
    case 1: return "直線・貫通";
    case 2: return "十字";
    case 3: return "斜め";
    case 4: return "周囲";
    case 5: return "十字・手前まで";
    case 6: return "範囲";
    default: return "なし";
  }
}

}  // namespace

void TForm1::DrawTacticalLine(int state, int cx, int cy, bool onMap) {
  if (!Options.TacticalInfo) return;
  const bool userOk = CurrentUnit >= 0 && CurrentUnit < 30;
  std::string line;
  if (state == gs::SkillList) {
    if (!userOk || ChoiceFlag != 1 || HoverItem < 0 || HoverItem > 3) return;
    const int id = Units[CurrentUnit].Skill[HoverItem];
    if (id < 0 || id >= 50) return;
    // The ring around the user (shape 4) reaches no farther, whatever its
    // range says: only its shape is shown.
    if (Skills[id].Reach != 4) line = Text("射程 ") + std::to_string(Skills[id].Range) + Text("　");
    line += Text("形 ") + Text(ShapeName(Skills[id].Reach));
    if (Options.SkillPower) line = Text("威力 ") + std::to_string(SkillPowerPercent(id)) + "%" + Text("　") + line;
  } else if (onMap && OnMap(cx, cy)) {
    const int unit = UnitGrid[Cell(cx, cy)];
    if (unit == Nothing) {
      const int cost = TerrainGrid[Cell(cx, cy)];
      line = cost == 255 ? Text("地形 通れない") : Text("地形 移動 ") + std::to_string(cost);
    } else if (state == gs::PickTarget && userOk && unit >= 0 && unit < 30 && ReachGrid[Cell(cx, cy)] != 0 &&
               unit != CurrentUnit) {
      const std::string damage = ComputeDamage(CurrentUnit, unit, ChosenSlot);
      line = Text("予測 ") + damage + Text(" ダメージ");
      if (std::stoi(damage) >= Units[unit].Hp) line += Text("（倒せる）");
    } else {
      return;
    }
  } else {
    return;
  }
  BackBuffer.Canvas.FontColor = plat::clAqua;
  // A line too long for its place starts further left, inside the frame.
  const int x = std::min(layout::kTacticalLineX, layout::kScreenW - kLineMargin - BackBuffer.TextWidth(line));
  BackBuffer.TextOut(x, layout::kPanelTextY, line);
  BackBuffer.Canvas.FontColor = plat::clWhite;
}
