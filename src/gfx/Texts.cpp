// Texts the screens draw: zero-padded numbers, and the game's own texts
// (written in the source as UTF-8) in Shift-JIS, the encoding of the scripts and of every drawn text;
// in English from one table keyed by the Japanese text.
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/Unit1.h"

std::string TForm1::ZeroPad(std::string text, int width) {
  // Length counts bytes; a text already long enough is never cut.
  while (int(text.size()) < width) text.insert(text.begin(), '0');
  return text;
}

namespace {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The game's own texts in English, by their Japanese text. ASCII only (the
// same bytes in Shift-JIS), without '\\' or '~'. The status panel's labels
// take no more room than the Japanese ones, so its rows still fit.
constexpr std::pair<std::string_view, std::string_view> kEnglish[] = {
    {"はい", "Yes"},
    {"いいえ", "No"},
    {"ひらけんがな", "The save cannot be read"},
    {"かけんがな", "The save cannot be written"},
    {"保存しました", "Saved"},
    {"velmora.ini に書けんがな。設定の変更は保存されません",
     "velmora.ini cannot be written: changed settings are not kept"},
    {"【", "["},
    {"】", "]"},
    {"体力  ", "HP   "},
    {"攻撃  ", "ATK  "},
    {"移動  ", "MOVE "},
    {"技力  ", "SP   "},
    {"防御  ", "DEF  "},
    {"のLEVELがあがったッス！", " went up a LEVEL!"},
    {"が使用可能ッス", " can now be used"},
    // Names of the party, the enemy kinds and the skills.
    {"レオン", "Leon"},
    {"リィナ", "Rina"},
    {"ガルド", "Gald"},
    {"セシル", "Cecil"},
    {"ハヤテ", "Hayate"},
    {"ミーナ", "Mina"},
    {"ヴォルフ", "Wolff"},
    {"オルディス", "Oldis"},
    {"野盗", "Bandit"},
    {"傭兵", "Mercenary"},
    {"霧騎兵", "Mist Cavalry"},
    {"霧弓兵", "Mist Archer"},
    {"影狼", "Shadow Wolf"},
    {"霧の重騎士", "Mist Heavy Knight"},
    {"影術師", "Shadow Mage"},
    {"石兵", "Stone Soldier"},
    {"霧砲", "Mist Cannon"},
    {"霧の王", "Mist King"},
    {"斬り払い", "Sweep"},
    {"踏み込み斬り", "Lunge Cut"},
    {"飛燕斬", "Swallow Slash"},
    {"灯火一閃", "Lamp Flash"},
    {"突き", "Thrust"},
    {"斜陣突撃", "Wedge Charge"},
    {"投げ槍", "Javelin"},
    {"大薙ぎ", "Great Sweep"},
    {"光弾", "Light Shot"},
    {"火球", "Fireball"},
    {"雷槍", "Thunder Spear"},
    {"灯陣爆", "Ring Blast"},
    {"速射", "Quick Shot"},
    {"狙い撃ち", "Aimed Shot"},
    {"短刀投げ", "Knife Throw"},
    {"疾風矢", "Gale Arrow"},
    {"剛剣", "Heavy Blade"},
    {"兜割り", "Helm Splitter"},
    {"猛進斬", "Rushing Cut"},
    {"王都の剣", "Royal Sword"},
    {"灯の審判", "Lamp Verdict"},
    {"聖灯の奔流", "Holy Torrent"},
    {"棍棒", "Club"},
    {"剣撃", "Sword Blow"},
    {"騎槍", "Lance"},
    {"霧の矢", "Mist Arrow"},
    {"影牙", "Shadow Fang"},
    {"重槍", "Heavy Lance"},
    {"黒の魔弾", "Black Bolt"},
    {"石拳", "Stone Fist"},
    {"霧砲撃", "Mist Barrage"},
    {"霧の波動", "Mist Wave"},
};

}  // namespace

std::string TForm1::Text(const char* utf8) const {
  if (Options.Language == 1)
    for (const auto& [ja, en] : kEnglish)
      if (ja == utf8) return std::string(en);
  return SJ(utf8);
}

std::string TForm1::SJ(const char* utf8) {
  // Converted once per distinct text: frame handlers call this every frame.
  static std::mutex lock;
  static std::unordered_map<std::string, std::string, StringHash, std::equal_to<>> cache;
  const std::string_view key(utf8);
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(std::string(key), plat::ToSjis(std::string(key))).first;
  return it->second;
}
