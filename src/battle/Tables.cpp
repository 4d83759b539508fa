// The balance tables compiled into the game: the party roster, the skills,
// and the enemies (fixed values per kind, statistics per stage).
//
// Texts are written here in UTF-8 and converted to Shift-JIS when a table
// is applied (the names in the game's language, gfx/Texts.cpp). Lines are the reactions of a unit hit in the battle
// scene, from barely hurt to nearly beaten, then the line of its defeat.
#include "app/Unit1.h"

namespace {

// One party member as compiled in. The row's place in kRoster is also the unit code: a deployment
// byte below 8 picks the Roster entry FillRoster made from that row, so reordering the rows would
// put other characters on every map.
struct RosterRow {
  const char* name;
  int hpMax, hpGrowth, spMax, spGrowth, attack, attackGrowth, defence, defenceGrowth;
  // skillCount must agree with level and skillLevel: it is the number of skillLevel entries at or
  // below level. The third row starts at level 3 with {1, 4, 10, 12}, so its count is 1; the
  // seventh starts at level 8 with {1, 1, 8, 12}, so its count is 3.
  int move, level, targetPriority, skillCount;
  int skill[4];
  // Runs parallel to skill: entry k belongs to skill[k]. An entry of 99 lies above 51, the highest
  // roster level a resumed battle is accepted with.
  int skillLevel[4];
  const char* line[5];
};

// clang-format off
const RosterRow kRoster[8] = {
  {"レオン",     30,  5, 10, 5, 20, 3, 10, 3, 6,  1, 1, 2, { 4,  5,  6,  7}, {1, 1,  8, 15},
   {"へっ、かすり傷だ！", "まだまだ、これからだ！", "くっ……効いたぜ……",
    "リィナ……ミーナを頼む……", "すまねえ……ここまでか……"}},
  {"リィナ",     30,  6, 10, 5, 20, 4, 15, 4, 4,  1, 6, 2, { 4,  5,  6,  7}, {1, 1,  8, 12},
   {"平気よ、これくらい。", "少し油断したわね。", "はあ、はあ……まだ立てる。",
    "兄さん……あとはお願い……", "ごめん……みんな……"}},
  {"ガルド",     46,  8,  8, 4, 30, 6, 24, 6, 3,  3, 3, 1, { 8,  9, 10, 11}, {1, 4, 10, 12},
   {"その程度か。", "鎧がへこんだだけだ。", "ぐうっ……まだ倒れん！",
    "盾は……まだ……", "面目ない……ここで退く……"}},
  {"セシル",     55, 10, 16, 4, 32, 6, 28, 6, 3,  5, 2, 2, {12, 13, 14, 15}, {1, 1,  8, 10},
   {"障壁で防いだわ！", "ちょっと痛いじゃない！", "結界が……もたない……",
    "こんなところで……", "研究……まだ途中なのに……"}},
  {"ハヤテ",     50,  8, 18, 5, 35, 6, 28, 6, 4,  6, 4, 2, {16, 17, 18, 19}, {1, 1,  8, 12},
   {"おっと、当たっちまった。", "やるじゃねえか。", "ちっ……足が重い……",
    "ここらが潮時かね……", "わりぃ、先に山へ帰るぜ……"}},
  {"ミーナ",     30,  5, 10, 5, 20, 3, 10, 3, 6,  1, 5, 2, {20, 21, 22, 23}, {1, 1,  8, 99},
   {"きゃっ！", "い、痛い……でも負けない！", "レオン、リィナ……助けて……",
    "もう……だめ……", "灯が……消えちゃう……"}},
  {"ヴォルフ",   70,  8, 30, 6, 44, 8, 40, 6, 5,  8, 8, 3, {24, 25, 26, 27}, {1, 1,  8, 12},
   {"ぬるいわ！", "老いぼれと侮るな！", "ぐっ……昔ほど体が動かん……",
    "まだだ……王都が……", "若造ども……後は任せたぞ……"}},
  {"オルディス", 60,  6, 38, 6, 42, 6, 42, 6, 3, 10, 7, 2, {28, 29, 30, 31}, {1, 1, 99, 99},
   {"ふむ、痛くもない。", "霧の力……侮れぬな。", "灯の守りが……薄れていく……",
    "この命……灯に捧げよう……", "最後の守り人も……ここまでか……"}},
};

// One skill. The id, not the row's position, is the index into Skills and the number that the
// skill fields of the roster and enemy tables refer to.
struct SkillRow {
  int id;
  const char* name;
  double power;
  int reach, range, cost, frames;
  const char* shout;
};

// The ids have gaps, so the table cannot be indexed directly: the first row fills Skills[4], and
// the first enemy row fills Skills[32]. Ids must stay within 0 to 49, the range a suspended battle
// is checked against.
const SkillRow kSkills[] = {
  // レオン and リィナ: sword arts
  { 4, "斬り払い",     1.0,  0,  2,  0, 10, "いくぞ！"},
  { 5, "踏み込み斬り", 1.35, 0,  1,  8, 10, "踏み込む！"},
  { 6, "飛燕斬",       1.15, 0,  4,  4, 10, "飛べ、刃よ！"},
  { 7, "灯火一閃",     1.25, 1,  5, 16, 10, "灯よ、道を照らせ！"},
  // ガルド: lance
  { 8, "突き",         0.95, 0,  1,  0, 12, "ふんっ！"},
  { 9, "斜陣突撃",     1.25, 3, 20,  8, 13, "突撃ーっ！"},
  {10, "投げ槍",       1.15, 5, 20, 15, 15, "届けえっ！"},
  {11, "大薙ぎ",       1.3,  4,  1, 20, 13, "まとめてかかってこい！"},
  // セシル: spells
  {12, "光弾",         1.1,  0,  1,  0, 12, "光よ！"},
  {13, "火球",         1.25, 0,  3,  9, 10, "燃えなさい！"},
  {14, "雷槍",         1.2,  1,  2,  9,  8, "雷よ、貫け！"},
  {15, "灯陣爆",       1.15, 6,  3, 20, 11, "まとめて吹き飛びなさい！"},
  // ハヤテ: bow and knife
  {16, "速射",         1.1,  0,  3,  0, 12, "そらよっ！"},
  {17, "狙い撃ち",     1.4,  0,  3, 10, 17, "そこだ！"},
  {18, "短刀投げ",     1.2,  0,  3,  5, 12, "おまけだ、とっときな！"},
  {19, "疾風矢",       1.3,  1,  5, 20, 22, "風よ、運べ！"},
  // ヴォルフ: heavy blade
  {24, "剛剣",         1.05, 0,  4,  2, 11, "むんっ！"},
  {25, "兜割り",       1.25, 0,  2,  4, 14, "砕けよ！"},
  {26, "猛進斬",       1.15, 1,  3,  8, 14, "道を開けい！"},
  {27, "王都の剣",     1.35, 0,  1, 12, 12, "王都の誇り、受けてみよ！"},
  // オルディス: the two great spells
  {28, "灯の審判",     1.45, 0,  4,  7, 22, "灯よ、裁きを！"},
  {29, "聖灯の奔流",   1.35, 1,  4, 15, 23, "三百年の灯、ここに！"},
  // the enemies, one skill per kind
  {32, "棍棒",         0.8,  0,  1,  0, 10, "おらぁっ！"},
  {33, "剣撃",         0.9,  0,  1,  0, 10, "覚悟しな！"},
  {34, "騎槍",         1.0,  0,  1,  0, 10, "（無言で槍を構えた）"},
  {35, "霧の矢",       1.05, 0,  5,  0, 10, "（霧の中から矢が放たれた）"},
  {36, "影牙",         1.15, 0,  4,  0, 18, "ガアアッ！"},
  {37, "重槍",         1.05, 0,  3,  0,  9, "（重い槍が唸りを上げた）"},
  {38, "黒の魔弾",     1.15, 0,  4,  0, 10, "闇に呑まれよ……"},
  {39, "石拳",         1.1,  0,  3,  0, 13, "（石の拳が振り上げられた）"},
  {40, "霧砲撃",       1.25, 0,  6,  0, 17, "（砲身が霧を吸い込んだ）"},
  {41, "霧の波動",     1.25, 2,  6,  0, 17, "すべて霧に還れ！"},
};

// What an enemy kind has on every stage. Row i describes unit code i + 8, so code 8 reads row 0
// and code 17 reads row 9; what varies by stage is in EnemyStageRow.
struct EnemyKindRow {
  const char* name;
  int exp, move, skill;
  const char* line[5];
};

// Kinds 8..17. The Mist's soldiers do not speak: their lines are what the
// party sees and hears of them.
const EnemyKindRow kEnemyKinds[10] = {
  {"野盗",       20, 2, 32, {"いてっ！", "ちくしょう、やりやがったな！", "お、お宝どころじゃねえ……",
                             "ひいっ、命だけは……", "ぐえっ……"}},
  {"傭兵",       30, 3, 33, {"ふん、効かんな。", "金の分は働くさ。", "割に合わん仕事だ……",
                             "くそっ……退き時か……", "契約……終了だ……"}},
  {"霧騎兵",     40, 4, 34, {"……", "（鎧がきしむ）", "（灰色の馬がいなないた）",
                             "（霧が薄れていく）", "（霧となって消えた）"}},
  {"霧弓兵",     50, 3, 35, {"……", "（弦が鳴った）", "（霧の衣が裂けた）",
                             "（影が揺らいでいる）", "（霧に溶けて消えた）"}},
  {"影狼",       55, 4, 36, {"グルル……", "ガウッ！", "キャイン！",
                             "ウゥ……", "（影がほどけて消えた）"}},
  {"霧の重騎士", 60, 3, 37, {"（びくともしない）", "（重い足音が響く）", "（鎧にひびが走った）",
                             "（膝をついた）", "（鎧だけが崩れ落ちた）"}},
  {"影術師",     65, 3, 38, {"愚かな……", "灯の子らめ……", "霧よ……我に力を……",
                             "王よ……お許しを……", "霧に……還る……"}},
  {"石兵",       50, 3, 39, {"（石の体が鳴った）", "（欠片が飛び散った）", "（ひびが広がっていく）",
                             "（守りの紋が消えかけている）", "（ただの石に戻った）"}},
  {"霧砲",       70, 2, 40, {"（ギギ……）", "（装甲がきしむ）", "（煙を噴き上げた）",
                             "（車輪が外れかけている）", "（轟音とともに崩れた）"}},
  {"霧の王",    100, 0, 41, {"無駄だ。", "灯の残り火ごときが……", "なぜだ……なぜ消えぬ……",
                             "鍵を……鍵をよこせ……", "霧は……晴れぬ……いつまでも……"}},
};

// Statistics per stage and kind: a value is R(range) + base, or just base
// when range is 0 (then nothing is drawn).
struct Stat {
  int range, base;
};
// The part of an enemy that depends on the stage, found by the pair of stage and kind. Stages
// count from 1. Only hp, attack and defence can vary between two units of the same row; sp and
// level are fixed.
struct EnemyStageRow {
  int stage, kind;
  Stat hp;
  int sp;
  Stat attack, defence;
  int level;
};

// A deployment grid may only place an enemy kind that has a row here for its stage, otherwise
// CheckDeployment refuses the stage. Kind 17, for example, has a row for stage 12 alone.
const EnemyStageRow kEnemyStages[] = {
  { 1,  8, { 7,  12},  0, {5,  15}, {5,  1},  2},
  { 1,  9, { 7,  25},  3, {5,  27}, {5,  4},  3},
  { 2,  8, { 7,  15},  0, {5,  20}, {5,  3},  3},
  { 2,  9, { 7,  30},  3, {5,  27}, {5,  6},  4},
  { 2, 10, { 7,  35},  6, {5,  30}, {5, 10},  5},
  { 3,  8, { 7,  20},  0, {5,  28}, {5,  8},  4},
  { 3,  9, { 7,  30},  3, {5,  35}, {5, 12},  5},
  { 3, 10, { 7,  40},  6, {5,  38}, {5, 16},  6},
  { 3, 11, { 9,  51}, 10, {7,  36}, {7, 16},  6},
  { 4,  8, { 7,  25},  0, {5,  32}, {5,  8},  5},
  { 4,  9, { 7,  35},  3, {5,  38}, {5, 13},  6},
  { 4, 12, { 9,  61}, 15, {7,  44}, {7, 17},  7},
  { 5,  9, { 9,  39},  3, {7,  38}, {7, 12},  7},
  { 5, 10, { 9,  49},  6, {7,  41}, {7, 16},  8},
  { 5, 13, {11,  70}, 18, {9,  42}, {9, 22},  9},
  { 6,  8, { 7,  35},  0, {5,  46}, {5, 12},  6},
  { 6,  9, { 7,  42},  3, {5,  51}, {5, 20},  7},
  { 6, 10, { 7,  55},  6, {5,  53}, {5, 26},  8},
  { 6, 11, { 9,  76}, 18, {7,  53}, {7, 35},  9},
  { 6, 14, {11,  70}, 20, {9,  58}, {9, 41}, 10},
  { 6, 15, {11,  35}, 25, {9,  53}, {9, 33},  9},
  { 7, 14, {11,  70}, 20, {9,  58}, {9, 41}, 10},
  { 7, 15, {11,  35}, 25, {9,  53}, {9, 33},  9},
  { 8,  8, { 9,  44},  0, {7,  62}, {7, 35},  9},
  { 8,  9, { 9,  55},  3, {7,  66}, {7, 40}, 10},
  { 8, 10, { 9,  65},  6, {7,  69}, {7, 46}, 11},
  { 8, 11, {11,  90}, 12, {9,  69}, {9, 56}, 12},
  { 9,  9, { 9,  60},  3, {7,  70}, {7, 44}, 10},
  { 9, 10, { 9,  75},  6, {7,  76}, {7, 50}, 11},
  { 9, 12, {11, 105}, 15, {9,  75}, {9, 81}, 13},
  {10,  9, { 9,  60},  3, {7,  78}, {7, 52}, 10},
  {10, 10, { 9,  75},  6, {7,  85}, {7, 62}, 11},
  {10, 13, { 9, 145}, 25, {7,  97}, {7, 95}, 13},
  {10, 14, { 9, 110}, 30, {7,  88}, {7, 85}, 14},
  {10, 15, { 9,  44}, 25, {7,  72}, {7, 68}, 12},
  {11, 10, { 9,  90},  6, {7,  97}, {7, 70}, 12},
  {11, 15, { 9,  55}, 25, {7,  84}, {7, 77}, 13},
  {11, 16, { 9, 170}, 40, {7, 107}, {7,105}, 14},
  {12, 17, { 0, 777}, 99, {0, 120}, {0, 80},  1},
};
// clang-format on

const EnemyStageRow* FindStageRow(int stage, int code) {
  // Row order does not matter as long as each pair of stage and kind occurs once; with a
  // duplicate, the earlier row would win.
  for (const auto& row : kEnemyStages)
    if (row.stage == stage && row.kind == code) return &row;
  return nullptr;
}

// A zero range leaves the generator untouched, so it does not shift later draws. {0, 777} gives
// exactly 777, while {7, 12} gives R(7) + 12.
int Roll(RandomGen& random, Stat s) { return s.range > 0 ? random.R(s.range) + s.base : s.base; }

}  // namespace

// Resets the roster to its starting values. Hp and Sp are not set here, because FillPartyUnit
// fills both from HpMax and SpMax when the unit is placed.
void TForm1::FillRoster() {
  for (int r = 0; r < 8; ++r) {
    const RosterRow& row = kRoster[r];
    PDATA& p = Roster[r];
    p.Name = Text(row.name);
    p.HpMax = row.hpMax;
    p.HpGrowth = row.hpGrowth;
    p.SpMax = row.spMax;
    p.SpGrowth = row.spGrowth;
    p.Attack = row.attack;
    p.AttackGrowth = row.attackGrowth;
    p.Defence = row.defence;
    p.DefenceGrowth = row.defenceGrowth;
    p.Move = row.move;
    p.Level = row.level;
    p.TargetPriority = row.targetPriority;
    p.SkillCount = row.skillCount;
    // All four skills are copied, also those beyond SkillCount, so the later ones and their levels
    // are already in the roster.
    for (int k = 0; k < 4; ++k) {
      p.Skill[k] = row.skill[k];
      p.SkillLevel[k] = row.skillLevel[k];
    }
    for (int k = 0; k < 5; ++k) p.Line[k] = Text(row.line[k]);
    // Keeps Kind equal to the roster index, which FillPartyUnit relies on when it stores the grid
    // code as the slot's Kind.
    p.Kind = r;
    p.Exp = 0;
    p.X = 0;
    p.Y = 0;
    p.Alive = 0;
  }
}

void TForm1::FillSkills() {
  for (const SkillRow& row : kSkills) {
    ADATA& s = Skills[row.id];
    s.Name = Text(row.name);
    s.Power = row.power;
    s.Reach = row.reach;
    s.Range = row.range;
    s.Cost = row.cost;
    s.Frames = row.frames;
    s.Shout = Text(row.shout);
  }
}

// Rewrites the names, shouts and reaction lines from the tables and leaves every number alone.
// ResumeSuspended must call it after RestoreSnapshot, since the snapshot brings back texts as they
// were when the battle was kept.
void TForm1::RenameInLanguage() {
  for (const SkillRow& row : kSkills) {
    Skills[row.id].Name = Text(row.name);
    Skills[row.id].Shout = Text(row.shout);
  }
  for (int r = 0; r < 8; ++r) {
    Roster[r].Name = Text(kRoster[r].name);
    for (int k = 0; k < 5; ++k) Roster[r].Line[k] = Text(kRoster[r].line[k]);
  }
  for (PDATA& u : Units) {
    const char* name = nullptr;
    const char* const* lines = nullptr;
    // The ranges are tested because the check of a resumed battle covers Kind only for slots below
    // UnitCount; an unused slot could otherwise index outside the tables.
    if (u.Kind >= 0 && u.Kind < 8) {
      name = kRoster[u.Kind].name;
      lines = kRoster[u.Kind].line;
    } else if (u.Kind >= 8 && u.Kind <= 17) {
      name = kEnemyKinds[u.Kind - 8].name;
      lines = kEnemyKinds[u.Kind - 8].line;
    }
    // An empty name means the slot has not been filled, and it stays empty. The lines pointer
    // needs no test, as it is set together with name.
    if (!name || u.Name.empty()) continue;
    u.Name = Text(name);
    for (int k = 0; k < 5; ++k) u.Line[k] = Text(lines[k]);
  }
}

// Takes the stage as a parameter because CheckDeployment asks before SetupBattle has advanced
// StageNo.
bool TForm1::EnemyRowExists(int stage, int code) { return FindStageRow(stage, code) != nullptr; }

// Fills one slot for an enemy at (x, y). StageNo must already be the new stage, and slot must be a
// valid index: PlaceUnits counts up from 0, and CheckDeployment has limited the units to 30. The
// grids and the EnemyAlive count are left to PlaceUnits.
void TForm1::FillEnemy(int code, int x, int y, int slot) {
  PDATA& u = Units[slot];
  // Statistics of the stage; a kind the stage has no row for keeps what
  // the slot held (battle set-up refuses such stages).
  if (const EnemyStageRow* row = FindStageRow(StageNo, code)) {
    // Hp, attack and defence draw from the shared generator in this order; swapping them would
    // give different enemies from the same generator state.
    u.Hp = Roll(Random, row->hp);
    u.Sp = row->sp;
    u.Attack = Roll(Random, row->attack);
    u.Defence = Roll(Random, row->defence);
    u.Level = row->level;
    if (code >= 8 && code <= 17) u.Skill[0] = kEnemyKinds[code - 8].skill;
  }
  // The rolled value becomes the maximum, so the enemy starts with full Hp and Sp. This has to
  // follow the rolls above.
  u.HpMax = u.Hp;
  u.SpMax = u.Sp;
  u.X = x;
  u.Y = y;
  u.Alive = 1;
  u.SkillCount = 1;
  u.Acted = 0;
  // kEnemyKinds has ten rows, so code - 8 is a valid index only for codes 8 to 17.
  if (code >= 8 && code <= 17) {
    const EnemyKindRow& kind = kEnemyKinds[code - 8];
    u.Name = Text(kind.name);
    for (int k = 0; k < 5; ++k) u.Line[k] = Text(kind.line[k]);
    // For an enemy this is the kind's fixed number, not progress within a level; the status panel
    // prints Exp only for kinds below 8.
    u.Exp = kind.exp;
    u.Move = kind.move;
  }
  // Must equal the KindGrid code of the unit's cell, or SaneUnit rejects the battle when it is
  // resumed.
  u.Kind = code;
}
