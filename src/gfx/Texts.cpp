// Texts the screens draw: zero-padded numbers, and the game's own texts
// (written in the source as UTF-8) in Shift-JIS, the encoding of the scripts and of every drawn text;
// in English from one table keyed by the Japanese text.
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/Unit1.h"

// Prepares strings for drawing along two separate paths. Number padding works on its own copy of
// the text and touches no shared state. The game's own wording goes through Text, which reads the
// language setting on each call and returns either an English table row or the result of SJ. SJ
// converts through one cache that all callers in the program share, guarded by a mutex. No set-up
// call is needed before any of them.
std::string TForm1::ZeroPad(std::string text, int width) {
  // Length counts bytes; a text already long enough is never cut.
  while (int(text.size()) < width) text.insert(text.begin(), '0');
  // "7" with width 3 takes two passes and comes back as "007". Zeros go in front of whatever is
  // there, a sign included, so "-5" with width 4 gives "00-5". An empty text becomes all zeros,
  // and a width of zero or less returns the text unchanged.
  return text;
}

namespace {

// Lets the cache in SJ be searched with a string_view although its keys are std::string. The map
// offers that lookup only when both its hash and its equality declare is_transparent, which is why
// the map also names std::equal_to<>. Without either one, the find in SJ would not compile, since
// a string_view does not turn into a std::string by itself.
struct StringHash {
  using is_transparent = void;
  // Stored keys and searched views both pass through this one overload, a std::string converting
  // to a view on the way. Equal bytes therefore give equal hashes, which the map needs to find an
  // entry again.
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
    // What the units say and the skills' shouts in the battle scene.
    {"へっ、かすり傷だ！", "Heh, just a scratch!"},
    {"まだまだ、これからだ！", "I'm only getting started!"},
    {"くっ……効いたぜ……", "Ngh... that one hurt..."},
    {"リィナ……ミーナを頼む……", "Rina... look after Mina..."},
    {"すまねえ……ここまでか……", "Sorry... this is as far as I go..."},
    {"平気よ、これくらい。", "I'm fine. That was nothing."},
    {"少し油断したわね。", "I let my guard down a little."},
    {"はあ、はあ……まだ立てる。", "Haah... haah... I can still stand."},
    {"兄さん……あとはお願い……", "Brother... the rest is yours..."},
    {"ごめん……みんな……", "I'm sorry... everyone..."},
    {"その程度か。", "Is that all?"},
    {"鎧がへこんだだけだ。", "Just a dent in the armour."},
    {"ぐうっ……まだ倒れん！", "Hrgh... I'll not fall yet!"},
    {"盾は……まだ……", "The shield... still holds..."},
    {"面目ない……ここで退く……", "For shame... I must fall back..."},
    {"障壁で防いだわ！", "My barrier held!"},
    {"ちょっと痛いじゃない！", "That actually hurt, you know!"},
    {"結界が……もたない……", "The ward... won't hold..."},
    {"こんなところで……", "Not here... not like this..."},
    {"研究……まだ途中なのに……", "My research... still unfinished..."},
    {"おっと、当たっちまった。", "Whoops, that one got me."},
    {"やるじゃねえか。", "Not bad at all."},
    {"ちっ……足が重い……", "Tch... my legs are heavy..."},
    {"ここらが潮時かね……", "Guess it's time I called it..."},
    {"わりぃ、先に山へ帰るぜ……", "Sorry, I'm heading home to the hills..."},
    {"きゃっ！", "Eek!"},
    {"い、痛い……でも負けない！", "Ow... but I won't give up!"},
    {"レオン、リィナ……助けて……", "Leon, Rina... help me..."},
    {"もう……だめ……", "I can't... any more..."},
    {"灯が……消えちゃう……", "The lamp... is going out..."},
    {"ぬるいわ！", "Too soft!"},
    {"老いぼれと侮るな！", "Don't take me for a spent old man!"},
    {"ぐっ……昔ほど体が動かん……", "Ugh... I'm not as quick as I was..."},
    {"まだだ……王都が……", "Not yet... the capital..."},
    {"若造ども……後は任せたぞ……", "Youngsters... the rest is yours..."},
    {"ふむ、痛くもない。", "Hm. That didn't hurt at all."},
    {"霧の力……侮れぬな。", "The mist's power... is no trifle."},
    {"灯の守りが……薄れていく……", "The lamp's guard... is fading..."},
    {"この命……灯に捧げよう……", "This life... I give to the lamps..."},
    {"最後の守り人も……ここまでか……", "So the last keeper ends here..."},
    {"いくぞ！", "Here I come!"},
    {"踏み込む！", "In close!"},
    {"飛べ、刃よ！", "Fly, blade!"},
    {"灯よ、道を照らせ！", "Lamp, light my way!"},
    {"ふんっ！", "Hmph!"},
    {"突撃ーっ！", "Chaaarge!"},
    {"届けえっ！", "Reach them!"},
    {"まとめてかかってこい！", "Come at me, all of you!"},
    {"光よ！", "Light!"},
    {"燃えなさい！", "Burn!"},
    {"雷よ、貫け！", "Thunder, pierce them!"},
    {"まとめて吹き飛びなさい！", "Away with the lot of you!"},
    {"そらよっ！", "There you go!"},
    {"そこだ！", "Got you!"},
    {"おまけだ、とっときな！", "Have one more, on the house!"},
    {"風よ、運べ！", "Wind, carry it!"},
    {"むんっ！", "Hngh!"},
    {"砕けよ！", "Shatter!"},
    {"道を開けい！", "Clear the way!"},
    {"王都の誇り、受けてみよ！", "Face the pride of the capital!"},
    {"灯よ、裁きを！", "Lamp, pass judgement!"},
    {"三百年の灯、ここに！", "Three hundred years of light!"},
    {"おらぁっ！", "Raaah!"},
    {"覚悟しな！", "Say your prayers!"},
    {"（無言で槍を構えた）", "(levels its lance without a word)"},
    {"（霧の中から矢が放たれた）", "(an arrow flies out of the mist)"},
    {"ガアアッ！", "Graaah!"},
    {"（重い槍が唸りを上げた）", "(the heavy lance roars)"},
    {"闇に呑まれよ……", "Sink into the dark..."},
    {"（石の拳が振り上げられた）", "(a stone fist rises)"},
    {"（砲身が霧を吸い込んだ）", "(the barrel draws in the mist)"},
    {"すべて霧に還れ！", "Return, all of you, to the mist!"},
    {"いてっ！", "Ouch!"},
    {"ちくしょう、やりやがったな！", "Damn you, you'll pay for that!"},
    {"お、お宝どころじゃねえ……", "F-forget the loot..."},
    {"ひいっ、命だけは……", "Eek, spare my life..."},
    {"ぐえっ……", "Gwah..."},
    {"ふん、効かんな。", "Hmph. Didn't feel it."},
    {"金の分は働くさ。", "I work for what I'm paid."},
    {"割に合わん仕事だ……", "This job doesn't pay enough..."},
    {"くそっ……退き時か……", "Damn... time to pull out..."},
    {"契約……終了だ……", "Contract... ended..."},
    {"……", "..."},
    {"（鎧がきしむ）", "(the armour creaks)"},
    {"（灰色の馬がいなないた）", "(the grey horse neighs)"},
    {"（霧が薄れていく）", "(the mist thins)"},
    {"（霧となって消えた）", "(it fades into mist)"},
    {"（弦が鳴った）", "(a bowstring sings)"},
    {"（霧の衣が裂けた）", "(the mist cloak tears)"},
    {"（影が揺らいでいる）", "(the shadow wavers)"},
    {"（霧に溶けて消えた）", "(it melts into the mist)"},
    {"グルル……", "Grrr..."},
    {"ガウッ！", "Rawr!"},
    {"キャイン！", "Yelp!"},
    {"ウゥ……", "Whine..."},
    {"（影がほどけて消えた）", "(the shadow unravels and is gone)"},
    {"（びくともしない）", "(it does not budge)"},
    {"（重い足音が響く）", "(heavy footsteps ring out)"},
    {"（鎧にひびが走った）", "(a crack runs through the armour)"},
    {"（膝をついた）", "(it sinks to one knee)"},
    {"（鎧だけが崩れ落ちた）", "(only the empty armour falls)"},
    {"愚かな……", "Fools..."},
    {"灯の子らめ……", "Children of the lamp..."},
    {"霧よ……我に力を……", "Mist... grant me strength..."},
    {"王よ……お許しを……", "My king... forgive me..."},
    {"霧に……還る……", "Back... to the mist..."},
    {"（石の体が鳴った）", "(the stone body rings)"},
    {"（欠片が飛び散った）", "(chips of stone fly)"},
    {"（ひびが広がっていく）", "(the cracks spread)"},
    {"（守りの紋が消えかけている）", "(its guardian mark is fading)"},
    {"（ただの石に戻った）", "(it is only stone again)"},
    {"（ギギ……）", "(creak...)"},
    {"（装甲がきしむ）", "(the plating groans)"},
    {"（煙を噴き上げた）", "(it belches smoke)"},
    {"（車輪が外れかけている）", "(a wheel is working loose)"},
    {"（轟音とともに崩れた）", "(it collapses with a roar)"},
    {"無駄だ。", "Useless."},
    {"灯の残り火ごときが……", "Mere embers of the lamps..."},
    {"なぜだ……なぜ消えぬ……", "Why... why will you not go out..."},
    {"鍵を……鍵をよこせ……", "The key... give Us the key..."},
    {"霧は……晴れぬ……いつまでも……", "The mist... will never... lift..."},
};

}  // namespace

// The Japanese text is itself the key, compared byte for byte, so trailing spaces count: "体力  "
// matches its row only with both spaces. Changing a text where it is used means changing its row
// in kEnglish too, or it stops being translated. The argument must be a non-null, zero-terminated
// UTF-8 string.
std::string TForm1::Text(const char* utf8) const {
  // Only the value 1 selects English. The rows are tried in order and the first match wins, so a
  // second row with the same Japanese text would never be reached.
  if (Options.Language == 1)
    for (const auto& [ja, en] : kEnglish)
      if (ja == utf8) return std::string(en);
  // Reached for any other language value and also for a text with no English row, which is then
  // shown in Japanese rather than left blank. English rows skip this conversion because plain
  // ASCII needs none.
  return SJ(utf8);
}

// Entries are never removed, so the cache grows with each different text passed in. Convert the
// fixed wording and append changing numbers afterwards, as DrawTacticalLine does; converting the
// finished line would store one entry per value.
std::string TForm1::SJ(const char* utf8) {
  // Converted once per distinct text: frame handlers call this every frame.
  static std::mutex lock;
  // The map owns its keys as std::string, so an entry stays valid after the caller's buffer is
  // gone.
  static std::unordered_map<std::string, std::string, StringHash, std::equal_to<>> cache;
  // Only borrows the caller's characters, so looking up a text already in the cache builds no
  // temporary key string.
  const std::string_view key(utf8);
  // Held until the function returns, conversion included, so two threads asking for the same new
  // text cannot both convert it. The mutex is not recursive: nothing called from here on may call
  // SJ again.
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(key);
  // The conversion runs before anything is inserted. If it throws, the cache is unchanged, the
  // guard unlocks, and the next call tries again. emplace returns an iterator and a flag; first is
  // the iterator to the new entry.
  if (it == cache.end()) it = cache.emplace(std::string(key), plat::ToSjis(std::string(key))).first;
  // The copy is made before the guard unlocks, and callers can append to it without altering the
  // cached text.
  return it->second;
}
