/*
 * Gathers the game's shared services: translated texts, the level list, stored counters with
 * missions, the rate prompt, and helpers for nodes, text and geometry. The first getInstance()
 * runs init(), which loads the translations, then the level names, and only then checks the stored
 * level against them. Counters go through getCountOfThings and setCountOfThings, which choose the
 * storage format by platform and complete missions on the way; the rate prompt and the one-time
 * triggers build on them. Most geometry and node helpers use nothing but their arguments.
 */
#include "QFHelper.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "PlatformBridge.h"
#include "QFAlertView.h"
#include "QFButton.h"
#include "UserEncrytionUtil.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Clock.h"
#include "kite/Config.h"
#include "kite/ControlButton.h"
#include "kite/Dictionary.h"
#include "kite/EventDispatcher.h"
#include "kite/FileUtils.h"
#include "kite/GLProgram.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/NineSliceSprite.h"
#include "kite/Platform.h"
#include "kite/Random.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/SpriteFrame.h"
#include "kite/TextureCache.h"

using kite::Color3B;
using kite::Node;
using kite::Vec2;

namespace {

QFHelper* gInstance = nullptr;

// The built-in default of "studio.scrambleKey"; changing either changes
// the stored format, so every stored scrambled entry would read as absent.
const char* const kDefaultScrambleKey = "qfStudioKey";

// Two's-complement view of the low 32 bits, without relying on the
// implementation-defined narrowing of out-of-range values.
int32_t toSigned32(uint32_t bits) {
  // The upper half is shifted down before the signed conversion and back after it: 0xFFFFFFFF
  // becomes 2147483647 + INT32_MIN = -1.
  return bits < 0x80000000u ? static_cast<int32_t>(bits)
                            : static_cast<int32_t>(bits - 0x80000000u) + INT32_MIN;
}

// Wall-clock milliseconds (seconds * 1000 + microseconds / 1000), kept in
// 32 bits as the studio's clients always did: it wraps every 2^32 ms.
uint32_t wallClockMillis32() {
  const kite::TimeValue now = kite::Clock::shared().now();
  const int64_t ms = now.seconds * 1000 + now.microseconds / 1000;
  // Going through an unsigned 64-bit value makes the cut to 32 bits a plain modulo, defined for
  // negative times too.
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

bool isAndroid() { return kite::Platform::targetPlatform() == kite::TargetPlatform::Android; }

kite::LanguageType language() { return kite::Platform::currentLanguage(); }

bool isChinese() { return language() == kite::LanguageType::Chinese; }

// The translation code of "Strings.plist" for the device language, or ""
// when the language has none (its texts are the keys themselves).
std::string translationCode() {
  // The codes must match the language keys inside the file, which are its own: "kr" and "sp" where
  // ISO has "ko" and "es". A changed code would find no text, and the keys would show instead.
  switch (language()) {
    case kite::LanguageType::Chinese:
      return "zh-Hans";
    case kite::LanguageType::Japanese:
      return "ja";
    case kite::LanguageType::Korean:
      return "kr";
    case kite::LanguageType::French:
      return "fr";
    case kite::LanguageType::Spanish:
      return "sp";
    default:
      return "";
  }
}

// The result points into map, so the map has to outlive it; callers therefore keep the map in a
// named variable.
const kite::Value* findValue(const kite::ValueMap& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

const char* const kStringsFile = "Strings.plist";

// The "key" of one entry of the file's "translations"; false, with a log
// line, for an entry that is no dict or has no string key (it is dropped).
bool translationKey(const kite::Value& entry, size_t index, std::string* key) {
  if (entry.type() != kite::Value::Type::Map) {
    kite::log("%s: translations entry %zu is not a dict; dropped", kStringsFile, index);
    return false;
  }
  const kite::Value* value = findValue(entry.asValueMap(), "key");
  if (!value || value->type() != kite::Value::Type::String) {
    kite::log("%s: translations entry %zu has no string \"key\"; dropped", kStringsFile, index);
    return false;
  }
  *key = value->asString();
  return true;
}

// The entry's texts by language code. A table that is no dict, and texts
// that are no strings, are logged one line each and left out, so the key
// shows in their place.
kite::ValueMap translationTexts(const kite::ValueMap& fields, const std::string& key) {
  const kite::Value* table = findValue(fields, "translations");
  // A missing table is no error and stays silent; only a table of the wrong type is logged.
  if (!table) return kite::ValueMap();
  if (table->type() != kite::Value::Type::Map) {
    kite::log("%s: the translations of \"%s\" are not a dict; dropped", kStringsFile, key.c_str());
    return kite::ValueMap();
  }
  kite::ValueMap texts;
  for (const auto& kv : table->asValueMap()) {
    if (kv.second.type() == kite::Value::Type::String) {
      texts.emplace(kv.first, kv.second);
      continue;
    }
    kite::log("%s: the \"%s\" text of \"%s\" is not a string; dropped", kStringsFile,
              kv.first.c_str(), key.c_str());
  }
  return texts;
}

// GLSL ES sources of the two-colour silhouette; the files "gray.vsh" and
// "gray.fsh" of the resources hold the same text for the other targets.
const char* const kGrayVertex = R"(attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_projection;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
  v_fragmentColor = a_color;
  v_texCoord = a_texCoord;
}
)";

// Only the texture's alpha reaches the output; red and blue come from the two integer uniforms and
// green is 0. A uniform that was not set is 0 in GL, so the silhouette is black by default. The
// vertex colour is not read, so a tint on the node does not show.
const char* const kGrayFragment = R"(precision lowp float;
varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform int u_color_red;
uniform int u_color_blue;
void main() {
  vec4 texel = texture2D(u_texture, v_texCoord);
  gl_FragColor = vec4(float(u_color_red), 0.0, float(u_color_blue), texel.a);
}
)";

}  // namespace

// ---------------------------------------------------------------------------
// Instance and initialisation

QFHelper* QFHelper::getInstance() {
  if (!gInstance) {
    // The slot is filled before init so that anything init calls that asks
    // for the instance gets this same object.
    gInstance = new QFHelper();
    gInstance->init();
  }
  return gInstance;
}

void QFHelper::resetForTesting() {
  QFHelper* old = gInstance;
  gInstance = nullptr;
  if (old) old->release();
}

QFHelper::~QFHelper() { PlatformBridge::shared().removeGroup(kBridgeGroup); }

// The order matters: storedLevel() tests against levelNames and would reject every level if it ran
// before loadLevelNames(). Without a translations list init still succeeds but returns early,
// before the level names, the first mission and isInTut are set up.
bool QFHelper::init() {
  Node::init();
  // One generator serves the whole process, so this seed also drives the promotion draw in
  // QFAdManager.
  kite::random::seed(toSigned32(wallClockMillis32()));
  regenInterval = 600;
  maxPlayTimes = 5.0f;
  loadShipInfos();

  const kite::ValueMap strings = kite::FileUtils::shared().getValueMapFromFile(kStringsFile);
  localizedStrings.clear();
  const kite::Value* translations = findValue(strings, "translations");
  if (!translations || translations->type() != kite::Value::Type::Vector) {
    // Without translations there is no level list either, so no stored
    // level can be valid.
    // A missing or malformed file is logged by the reader already.
    if (!strings.empty()) kite::log("%s has no translations: texts show their keys", kStringsFile);
    currentLevel = 0;
    return true;
  }
  loadTranslations(translations->asValueVector());
  loadLevelNames();
  currentLevel = storedLevel();
  kite::log("getting %d levels", static_cast<int>(levelNames.size()));

  // setCountOfThings checks a value only against the missions listed at that moment, so a count
  // written before this line could not complete the mission.
  missions.emplace_back(kFirstEnterMission, "Enter the first time", 1, true, false);
  isInTut = getCountOfThings(kTutWontShowKey) != 1;
  return true;
}

// Each key gets a non-empty text if it has one in the device language, else itself, so an English
// device shows the keys. When a key occurs twice, the later entry wins.
void QFHelper::loadTranslations(const std::vector<kite::Value>& entries) {
  const std::string code = translationCode();
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string key;
    if (!translationKey(entries[i], i, &key)) continue;
    const kite::ValueMap& fields = entries[i].asValueMap();
    const kite::ValueMap texts = translationTexts(fields, key);
    const kite::Value* translated = code.empty() ? nullptr : findValue(texts, code);
    const std::string text = translated ? translated->asString() : std::string();
    localizedStrings[key] = text.empty() ? key : text;
  }
}

// A level's number is its position in levelNames. Empty entries are dropped and the later ones
// move up: "a", "", "b" gives "b" the number 1. Reordering the file changes which level a stored
// number means.
void QFHelper::loadLevelNames() {
  const kite::ValueVector entries = kite::FileUtils::shared().getValueVectorFromFile(kLevelsFile);
  for (const kite::Value& entry : entries) {
    const std::string suffix = entry.asString();
    if (!suffix.empty()) levelNames.push_back(kLevelNamePrefix + suffix);
  }
}

// ---------------------------------------------------------------------------
// Translations, levels, language

std::string QFHelper::localizedString(const std::string& key) const {
  auto it = localizedStrings.find(key);
  return it == localizedStrings.end() || it->second.empty() ? key : it->second;
}

std::vector<std::string> QFHelper::getLevels() const { return levelNames; }

int QFHelper::levelCount() const { return static_cast<int>(levelNames.size()); }

// Valid numbers run from 0 to the size less one: with 5 levels a stored 5 reads as 0. The stored
// value itself is left as it is. The test for a negative number must come before the cast to
// size_t, which would turn it into a huge one. An empty list also gives 0, though no level 0
// exists then.
int QFHelper::storedLevel() const {
  const int level = kite::Settings::shared().getIntegerForKey(kCurrentLevelKey, 0);
  if (level >= 0 && static_cast<size_t>(level) < levelNames.size()) return level;
  kite::log("stored %s %d is outside the level list (%d levels); reading 0", kCurrentLevelKey,
            level, levelCount());
  return 0;
}

std::vector<ShipInfo> QFHelper::getAllShipInfos() const { return shipInfos; }

bool QFHelper::isSupportedLanguageOtherThanEnglish() {
  using kite::LanguageType;
  switch (language()) {
    case LanguageType::Chinese:
    case LanguageType::Korean:
    case LanguageType::Japanese:
    case LanguageType::French:
    case LanguageType::Spanish:
      return true;
    default:
      return false;
  }
}

// Not the opposite of isSupportedLanguageOtherThanEnglish: for Spanish both return true.
bool QFHelper::isEnglish() {
  using kite::LanguageType;
  switch (language()) {
    case LanguageType::Chinese:
    case LanguageType::Japanese:
    case LanguageType::French:
    case LanguageType::Korean:
      return false;
    default:
      return true;  // Spanish too
  }
}

std::string QFHelper::getTextLocalizedFont() { return "ws.ttf"; }

// The language picks the font as well as the text. Japanese, French and Korean use a system font,
// Chinese its own font file and every other language "ws.ttf", while getTextLocalizedFont names
// "ws.ttf" for all of them.
kite::Label* QFHelper::createLabelLocalized(const std::string& key, float size) const {
  const std::string text = localizedString(key);
  const kite::Size none = kite::Size::zero();
  const auto left = kite::TextHAlignment::Left;
  const auto top = kite::TextVAlignment::Top;
  switch (language()) {
    case kite::LanguageType::Chinese:
      return kite::Label::createWithTTF(text, "yh.ttf", size, none, left, top);
    case kite::LanguageType::Japanese:
    case kite::LanguageType::French:
    case kite::LanguageType::Korean:
      return kite::Label::createWithSystemFont(text, "Helvetica", size, none, left, top);
    default:
      return kite::Label::createWithTTF(text, "ws.ttf", size, none, left, top);
  }
}

// Reads top-level string members only and parses the stored text anew on every call. Nothing
// stored counts as a parse error, so it logs a line and gives "". A document without "id" gives ""
// for every key. IsObject has to be tested before HasMember, which RapidJSON allows on objects
// only.
std::string QFHelper::getGameParamsWithKey(const std::string& key) const {
  const std::string stored = kite::Settings::shared().getStringForKey(kOnlineParamKey, "");
  rapidjson::Document document;
  document.Parse(stored.c_str(), stored.size());
  if (document.HasParseError()) {
    kite::log("GetParseError %s\n", rapidjson::GetParseError_En(document.GetParseError()));
    return "";
  }
  if (!document.IsObject() || !document.HasMember("id")) return "";
  auto member = document.FindMember(key.c_str());
  if (member == document.MemberEnd() || !member->value.IsString()) return "";
  return std::string(member->value.GetString(), member->value.GetStringLength());
}

// ---------------------------------------------------------------------------
// Stored counters and missions

std::string QFHelper::scrambleKey() {
  std::string key = kite::Config::shared().getString("studio.scrambleKey", kDefaultScrambleKey);
  if (key.empty()) {
    // An empty key would store every counter in clear.
    kite::log("studio.scrambleKey is empty: using the built-in key");
    key = kDefaultScrambleKey;
  }
  return key;
}

// Android keeps a plain integer and the other platforms a scrambled entry, so reader and writer
// must branch alike. Level unlocks and ratings skip this choice and are scrambled on every
// platform.
int QFHelper::getCountOfThings(const std::string& key) const {
  if (isAndroid()) return kite::Settings::shared().getIntegerForKey(key, 0);
  return UserEncrytionUtil::getIntegerForKey(&kite::Settings::shared(), key, scrambleKey());
}

// Missions are handled before the new value is stored, so a listener of the completion event that
// reads key still gets the old count, and a value it writes to key itself is overwritten at the
// end.
void QFHelper::setCountOfThings(const std::string& key, int value) {
  // A snapshot: a listener of the event may add missions.
  const std::vector<Mission> watching = missions;
  for (const Mission& mission : watching) {
    if (mission.name != key) continue;
    const std::string marker = kMissionMarkerPrefix + key;
    // The marker is stored per key and not per mission, so of two missions with the same name only
    // the first to complete sends its event.
    if (getCountOfThings(marker) == 1) continue;  // completed before
    if (!mission.isCompletedBy(value)) continue;
    // Set before the event goes out: a listener that changes the same counter again then finds the
    // mission completed and cannot cause a second event. The call re-enters this method under the
    // marker's name.
    setCountOfThings(marker, 1);
    // The event carries a pointer to this local copy, so a listener must copy what it wants to
    // keep.
    Mission completed = mission;
    kite::SceneManager::shared().getEventDispatcher().dispatchCustomEvent(kMissionCompletedEvent,
                                                                          &completed);
  }
  if (isAndroid()) {
    // No flush: the store's end-of-frame save keeps it.
    kite::Settings::shared().setIntegerForKey(key, value);
  } else {
    UserEncrytionUtil::setIntegerForKey(&kite::Settings::shared(), key, value, scrambleKey());
  }
}

// Adding 1 to 2147483647 gives -2147483648. The sum goes through setCountOfThings, so changes by a
// delta complete missions as well.
void QFHelper::changeCountOfThings(const std::string& key, int delta) {
  // Wraps like the stored int it is rather than overflowing.
  const int64_t sum = static_cast<int64_t>(getCountOfThings(key)) + delta;
  setCountOfThings(key, toSigned32(static_cast<uint32_t>(static_cast<uint64_t>(sum))));
}

// True until the counter is 1. Any other value, such as 2, also triggers and is replaced by 1, so
// a key used here should not serve as a running counter too.
bool QFHelper::triggerOnce(const std::string& key) {
  if (getCountOfThings(key) == 1) return false;
  setCountOfThings(key, 1);
  return true;
}

// One number per group holds the highest unlocked index: a stored 3 unlocks everything up to 3,
// but not 4.
bool QFHelper::hasLevelUnlocked(int index, const std::string& group) const {
  return UserEncrytionUtil::getIntegerForKey(&kite::Settings::shared(), kLevelUnlockPrefix + group,
                                             scrambleKey()) >= index;
}

// Stores index as given and can therefore lock levels again; unlockLevel only ever raises the
// number.
void QFHelper::setLevelUnlockedTo(int index, const std::string& group) {
  UserEncrytionUtil::setIntegerForKey(&kite::Settings::shared(), kLevelUnlockPrefix + group, index,
                                      scrambleKey());
}

void QFHelper::unlockLevel(int index, const std::string& group) {
  if (!hasLevelUnlocked(index, group)) setLevelUnlockedTo(index, group);
}

int QFHelper::getRatingsForLevel(int level, const std::string& group) const {
  return UserEncrytionUtil::getIntegerForKey(&kite::Settings::shared(),
                                             kRatingsPrefix + group + "-" + std::to_string(level),
                                             scrambleKey());
}

// The last rating wins even if it is lower, so a caller that wants to keep the best one compares
// with getRatingsForLevel first.
void QFHelper::setRatingsForLevel(int level, const std::string& group, int rating) {
  UserEncrytionUtil::setIntegerForKey(&kite::Settings::shared(),
                                      kRatingsPrefix + group + "-" + std::to_string(level), rating,
                                      scrambleKey());
}

// ---------------------------------------------------------------------------
// Rate prompt and analytics

namespace {

constexpr int kMaxRatePrompts = 2;

int todayOfMonth() { return kite::Clock::shared().localTime().tm_mday; }

}  // namespace

// Three stored counters decide: a tap on OK ends the prompts for good, no prompt follows one with
// the same day of the month, and there are at most two in all. On Android an unwritten day reads
// as 0, which matches no date.
bool QFHelper::canIPopRate() const {
  if (getCountOfThings(kHasRatedKey) == 1) return false;
  if (getCountOfThings(kLastPopRateDayKey) == todayOfMonth()) return false;
  return getCountOfThings(kPopRateCountKey) < kMaxRatePrompts;
}

// The day and the prompt count are written at the very end, so a call that fails for want of a
// parent or an alert uses up no prompt. The buttons and the label may each be missing without
// stopping the rest.
void QFHelper::showRatePage(Node* parent) {
  if (!canIPopRate()) return;
  if (!parent) {
    kite::log("showRatePage: no parent");
    return;
  }
  const float width = VisibleRect::right().x;
  QFAlertView* alert = QFAlertView::createEmpty(kite::Size(0.3f * width, 180));
  if (!alert) return;
  rateAlert = alert;
  if (kite::Sprite* old = alert->getBgWindow()) old->removeFromParent();
  kite::Sprite* window = kite::Sprite::create(QFAlertView::kEmptyWindowImage);
  alert->setBgWindow(window);
  if (window) alert->addChild(window);

  const bool chinese = isChinese();
  kite::ControlButton* ok =
      QFButton::create(kRateButtonImage, chinese ? "好的" : "OK", kRateFont, 14);
  kite::ControlButton* no =
      QFButton::create(kRateButtonImage, chinese ? "不了" : "NO", kRateFont, 14);
  if (ok) {
    alert->addChild(ok, 2);
    ok->setPosition(0, -40);
  }
  if (no) {
    alert->addChild(no, 2);
    no->setPosition(0, -80);
  }

  // The two sentences are keys of the translations, so a changed wording here no longer finds its
  // translated text.
  const std::string message =
      localizedString("Do you like Emberway?") + "\n\n" + localizedString("Please rate the game!");
  if (kite::Label* label = kite::Label::createWithTTF(message, kRateFont, 15)) {
    label->setTextColor(kite::Color4B(255, 255, 255, 255));
    label->setAlignment(kite::TextHAlignment::Center, kite::TextVAlignment::Center);
    // The width is cut to a whole number: for a view 1136 wide, 613.44 becomes 613.
    label->setDimensions(static_cast<float>(static_cast<int>(0.6f * 0.9f * width)), 140);
    label->setPosition(0, 35);
    alert->addChild(label, 2);
  }
  alert->showInNode(parent);

  if (ok) {
    ok->addTargetWithActionForControlEvents(this, &QFHelper::rateTapOK,
                                            kite::Control::EventType::TouchUpInside);
    ok->setTitleColorForState(Color3B::white(), kite::Control::State::Normal);
  }
  if (no) {
    no->addTargetWithActionForControlEvents(this, &QFHelper::rateTapCancel,
                                            kite::Control::EventType::TouchUpInside);
    no->setTitleColorForState(Color3B::white(), kite::Control::State::Normal);
  }
  setCountOfThings(kLastPopRateDayKey, todayOfMonth());
  changeCountOfThings(kPopRateCountKey, 1);
}

void QFHelper::rateTapOK(kite::Object*, kite::Control::EventType) {
  sendBridgeMessage("popRate");
  // Written on the tap itself, whatever the player then does, so no further prompt appears.
  // rateTapCancel leaves it alone, and a second prompt stays possible.
  setCountOfThings(kHasRatedKey, 1);
  if (rateAlert) rateAlert->cancelCallBack(nullptr, kite::Control::EventType::TouchUpInside);
}

void QFHelper::rateTapCancel(kite::Object*, kite::Control::EventType) {
  if (rateAlert) rateAlert->cancelCallBack(nullptr, kite::Control::EventType::TouchUpInside);
}

void QFHelper::logInUmeng(const std::string& event, const std::string& sub) {
  kite::RefPtr<kite::Dictionary> params = kite::Dictionary::create();
  if (!params) return;
  params->set("event", event);
  // An empty sub is left out of the message instead of being sent as an empty text.
  if (!sub.empty()) params->set("sub", sub);
  sendBridgeMessage("logInUmeng", params.get());
}

// ---------------------------------------------------------------------------
// Random, text and node helpers

float QFHelper::random(float min, float max) {
  // A draw of 1073741824 between 2 and 6 gives unit 0.5 and the result 4. The largest draws round
  // up to 2147483648 as a float, so unit can be exactly 1 and max itself can come out; code that
  // turns the result into an index has to allow for that.
  const float draw = static_cast<float>(kite::random::next31());
  // Kept as separate single-precision steps, in the studio's order.
  const float unit = draw / 2147483648.0f;
  const float scaled = unit * (max - min);
  return min + scaled;
}

// Every character of separators splits on its own, and empty pieces are dropped: "a,,b;c" with
// ",;" gives a, b and c. Without separators the whole text is one piece; an empty text gives none.
std::vector<std::string> QFHelper::gosplit(std::string text, std::string separators) {
  std::vector<std::string> pieces;
  while (!text.empty() && !separators.empty()) {
    const size_t p = text.find_first_of(separators);
    if (p == std::string::npos) break;
    if (p > 0) pieces.push_back(text.substr(0, p));
    text.erase(0, p + 1);
  }
  if (!text.empty()) pieces.push_back(text);
  return pieces;
}

// The value runs from the end of the first match of key to the next comma, so key must carry its
// own delimiter: "age:" in "name:Tom,age:5" gives "5". A key that is absent or ends the text gives
// "".
std::string QFHelper::findPropertyFrom(const std::string& properties, const std::string& key,
                                       const std::string& /*separator*/) {
  const size_t p = properties.find(key);
  if (p == std::string::npos || p + key.size() >= properties.size()) return "";
  const size_t start = p + key.size();
  const size_t stop = properties.find(',', start);
  return properties.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
}

void QFHelper::scaleToSize(Node* node, const kite::Size& size) {
  if (!node) {
    kite::log("scaleToSize: no node");
    return;
  }
  const kite::Size& content = node->getContentSize();
  // A zero side would divide by zero below. The factors are absolute and separate for each axis:
  // content of 100 by 50 fitted to 50 by 50 gets 0.5 and 1, which changes its proportions, and a
  // second call does not add up.
  if (content.width == 0 || content.height == 0) {
    kite::log("no size");
    return;
  }
  node->setScaleX(size.width / content.width);
  node->setScaleY(size.height / content.height);
}

// Replaces the label with a new one that takes over text, anchor, position and colour; other
// properties such as scale, tag or depth are not carried over. The old label is removed last
// because its values are read until then. The caller has to go on with the returned label, as
// removal may destroy the old one.
kite::Label* QFHelper::changeLabelWithFont(kite::Label* label, const std::string& font,
                                           float size) {
  Node* parent = label ? label->getParent() : nullptr;
  if (!parent) {
    kite::log("changeLabelWithFont: label %p has no parent (font %s)", static_cast<void*>(label),
              font.c_str());
    return nullptr;
  }
  kite::Label* copy = kite::Label::createWithTTF(label->getString(), font, size);
  if (!copy) return nullptr;
  copy->setAnchorPoint(label->getAnchorPoint());
  copy->setPosition(label->getPosition());
  parent->addChild(copy);
  copy->setTextColor(label->getTextColor());
  label->removeFromParent();
  return copy;
}

kite::SpriteFrame* QFHelper::createSpriteFrame(const std::string& file) {
  kite::Texture2D* texture = kite::TextureCache::shared().addImage(file);
  if (!texture) {
    kite::log("createSpriteFrame: no texture '%s'", file.c_str());
    return nullptr;
  }
  const kite::Size size = texture->getContentSize();
  return kite::SpriteFrame::createWithTexture(texture, kite::Rect(0, 0, size.width, size.height));
}

// Reaches direct children only and passes over anything that is no button or has no background.
// The background's original size becomes the button's, so the image is not stretched.
void QFHelper::fixButtonSizes(Node* node) const {
  if (!node) return;
  for (Node* child : node->getChildren()) {
    auto* button = dynamic_cast<kite::ControlButton*>(child);
    kite::NineSliceSprite* background = button ? button->getBackgroundSprite() : nullptr;
    if (background) button->setPreferredSize(background->getOriginalSize());
  }
}

// Seconds with a millisecond fraction, but not the time since the epoch: the 32-bit count starts
// again at 0 after about 4294967 seconds, or 49.7 days. A difference taken across that point is
// negative.
double QFHelper::currentTime() const { return wallClockMillis32() / 1000.0; }

void QFHelper::graySprite(Node* sprite) {
  if (!sprite) {
    kite::log("graySprite: no node");
    return;
  }
  kite::GLProgram* program = isAndroid()
                                 ? kite::GLProgram::createWithByteArrays(kGrayVertex, kGrayFragment)
                                 : kite::GLProgram::createWithFilenames("gray.vsh", "gray.fsh");
  if (!program) {
    kite::log("graySprite: the gray shader did not build");
    return;
  }
  // Attribute locations take effect only at the next link, so all three are bound before it;
  // uniform locations exist only after it, hence the later updateUniforms. If the link fails, the
  // sprite keeps its present program.
  program->bindAttribLocation(kite::GLProgram::kAttributeNamePosition,
                              kite::GLProgram::kVertexAttribPosition);
  program->bindAttribLocation(kite::GLProgram::kAttributeNameColor,
                              kite::GLProgram::kVertexAttribColor);
  program->bindAttribLocation(kite::GLProgram::kAttributeNameTexCoord,
                              kite::GLProgram::kVertexAttribTexCoord);
  if (!program->link()) return;
  program->updateUniforms();
  sprite->setGLProgram(program);
}

// Every node of the tree runs its own sequence with the same delay, so they fade together and do
// not depend on opacity passing from parent to child.
void QFHelper::fadeOutAllChild(Node* node, float duration, float delay) {
  if (!node) return;
  node->runAction(
      kite::Sequence::create(kite::DelayTime::create(delay), kite::FadeOut::create(duration)));
  for (Node* child : node->getChildren()) fadeOutAllChild(child, duration, delay);
}

// A node with another tag stops the descent, so its children keep their colour even if their own
// tags match. markAllChildToTag can prepare a tree for this by giving one tag to its untagged
// nodes. kAnyTag matches every node.
void QFHelper::tintAllChildWithTagToColor(Node* node, int tag, float duration,
                                          const Color3B& color) {
  if (!node || (node->getTag() != tag && tag != kAnyTag)) return;
  node->runAction(kite::TintTo::create(duration, color));
  for (Node* child : node->getChildren()) tintAllChildWithTagToColor(child, tag, duration, color);
}

// A node that already has a tag keeps it, but its children are still visited.
void QFHelper::markAllChildToTag(Node* node, int tag) {
  if (!node) return;
  if (node->getTag() == Node::kInvalidTag) node->setTag(tag);
  for (Node* child : node->getChildren()) markAllChildToTag(child, tag);
}

void QFHelper::stopAllChildActions(Node* node) {
  if (!node) return;
  node->stopAllActions();
  for (Node* child : node->getChildren()) stopAllChildActions(child);
}

// Adds up the rotations along the parent chain: 30 inside a parent at 45 gives 75. The sum is not
// brought back into one turn, and scales are not considered.
float QFHelper::getWorldRotation(const Node* node) {
  float rotation = 0;
  for (; node; node = node->getParent()) rotation += node->getRotation();
  return rotation;
}

// The suffix goes before the first dot, so "menu.png" becomes "menu_cn.png" and "a.b.png" becomes
// "a_cn.b.png". The plain name is returned when the Chinese file does not exist, so a translated
// image is optional.
std::string QFHelper::convertToLocalFile(const std::string& file) {
  if (!isChinese()) return file;
  const size_t dot = file.find('.');
  if (dot == std::string::npos) return file;
  const std::string chinese = file.substr(0, dot) + "_cn" + file.substr(dot);
  return kite::FileUtils::shared().isFileExist(chinese) ? chinese : file;
}

Color3B QFHelper::lerpColor(const Color3B& a, const Color3B& b, float t) const {
  // The low 8 bits of the channel's integer value; a value out of range for
  // the conversion (negative, huge, NaN) is reduced here instead of being
  // converted directly, which would be undefined.
  auto channel = [t](uint8_t from, uint8_t to) {
    // t is not limited to 0..1, and the result wraps instead of stopping at the ends: from 0 to
    // 255 at 0.5 gives 127, from 0 to 200 at 2 gives 400 and so 144.
    const float v = from + (to - from) * t;
    // The bound lies just below 2^63, the limit of the 64-bit conversion on the next line.
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18f) return static_cast<uint8_t>(0);
    return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(v)) & 0xFF);
  };
  return Color3B(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b));
}

// ---------------------------------------------------------------------------
// Geometry

float QFHelper::PointToDegreeA(const Vec2& v) {
  return static_cast<float>(static_cast<double>(std::atan2(v.y, v.x)) * 180.0 / M_PI);
}

// Turns the counterclockwise angle from the x axis into a clockwise one from straight up: a target
// above gives 0, to the right 90, below 180 and to the left -90.
float QFHelper::angleWithStartAndDestinationPoints(const Vec2& start, const Vec2& destination) {
  return 90.0f - PointToDegreeA(destination - start);
}

// Returns the two points where the line through p and the centre meets the circle, the one with
// the larger x first. For p (0, 0), centre (3, 4) and r 5, the slope is 4/3 and dx is 3, which
// gives (6, 8) and (0, 0). On a vertical line the upper point comes first.
std::vector<Vec2> QFHelper::crossover_point(const Vec2& p, float cx, float cy, float r) {
  const float k = (cy - p.y) / (cx - p.x);
  // On a vertical line the slope is not finite: the line is x = cx itself.
  if (p.x == cx || !std::isfinite(k * k)) return {Vec2(cx, cy + r), Vec2(cx, cy - r)};
  const float dx = std::sqrt(r * r / (k * k + 1));
  const float x1 = cx + dx;
  const float x2 = cx - dx;
  const float y1 = p.y + (x1 - p.x) * (cy - p.y) / (cx - p.x);
  const float y2 = p.y + (x2 - p.x) * (cy - p.y) / (cx - p.x);
  return {Vec2(x1, y1), Vec2(x2, y2)};
}

// Measures to the segment from a to b, not to the endless line. t is where p projects onto it: for
// a (0, 0), b (10, 0) and p (3, 4) it is 0.3, and the cross product 40 over length 10 gives 4. For
// p (13, 4) it is 1.3, past the end, so the nearer end decides: 5. If a equals b, the distance to
// that point is returned.
float QFHelper::pointToLineDistance(const Vec2& p, const Vec2& a, const Vec2& b) {
  const float d = (a - b).length();
  if (d == 0) return (p - a).length();
  const double dot =
      static_cast<double>(p.x - a.x) * (b.x - a.x) + static_cast<double>(p.y - a.y) * (b.y - a.y);
  const double t = dot / (static_cast<double>(d) * d);
  if (t > 1 || t < 0) return std::min((p - b).length(), (p - a).length());
  const double cross =
      static_cast<double>(a.y - p.y) * (b.x - a.x) - static_cast<double>(a.x - p.x) * (b.y - a.y);
  return static_cast<float>(std::fabs(cross) / d);
}

bool QFHelper::isPointOutOfBounds(const Vec2& p) {
  // VisibleRect::right().x and VisibleRect::top().y, read from the view.
  const kite::SceneManager& scenes = kite::SceneManager::shared();
  const Vec2 origin = scenes.getVisibleOrigin();
  const kite::Size size = scenes.getVisibleSize();
  const float right = origin.x + size.width;
  const float top = origin.y + size.height;
  // Points exactly on an edge count as outside. The negated form does the same for NaN
  // coordinates, which fail every comparison.
  return !(p.x > 0 && p.x < right && p.y > 0 && p.y < top);
}

// Tests one edge against a ray running left from the point: 1 when the edge is crossed, -1 when
// the point lies on it, 0 otherwise. For the edge (0, 0) to (4, 8) at height 4 the crossing is at
// x = 2, so (5, 4) gives 1, (2, 4) gives -1 and (1, 4) gives 0. The end (x2, y2) is left out and
// the start counts, so a vertex shared by two consecutive edges is not counted twice.
int QFHelper::isIntersect(float x1, float y1, float x2, float y2, float px, float py) const {
  const float minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const float minY = std::min(y1, y2), maxY = std::max(y1, y2);
  if (py < minY || py > maxY || px < minX) return 0;
  if (minX == maxX) {
    if (py == y2) return 0;
    return px == minX ? -1 : 1;
  }
  // Horizontal edges are settled here, since the slope below divides by y2 - y1; they give no
  // crossing, only a hit on the edge.
  if (minY == maxY) return px <= maxX && px != x2 ? -1 : 0;
  const float x = (x2 - x1) / (y2 - y1) * (py - y1) + x1;
  if (x > px) return 0;
  if (x == px) return -1;
  if (x == x2) return 0;
  return 1;
}

// Counts crossings: odd is inside (1), even outside (0), and a point on an edge gives 2 at once.
// No closing edge is added, so the caller repeats the first point at the end. For the square (0,
// 0), (10, 0), (10, 10), (0, 10), (0, 0) and the point (5, 5), only the left side counts, which
// makes 1. The i + 1 form keeps an empty list from wrapping below zero.
int QFHelper::pointsInPolygon(const std::vector<Vec2>& points, const Vec2& p) const {
  int crossings = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const int r = isIntersect(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, p.x, p.y);
    if (r == -1) return 2;
    if (r == 1) ++crossings;
  }
  return crossings % 2 == 1 ? 1 : 0;
}

// Tells the turning direction by a signed area sum: true for counterclockwise with y pointing up.
// (0, 0), (1, 0), (0, 1) sums to -1, so true. Three points on one line sum to 0 and read as false,
// like a clockwise turn.
bool QFHelper::hitTrianglePoint(const Vec2& a, const Vec2& b, const Vec2& c) {
  return (b.x - a.x) * (b.y + a.y) + (c.x - b.x) * (c.y + b.y) + (a.x - c.x) * (a.y + c.y) < 0;
}

// Puts p in place of each corner in turn; p is inside when all three triangles turn the same way
// as the whole. In (0, 0), (4, 0), (0, 4) the point (1, 1) passes, while (3, 3) flips the triangle
// made with b and c.
bool QFHelper::hitPoint(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& p) {
  const bool turn = hitTrianglePoint(a, b, c);
  return hitTrianglePoint(p, b, c) == turn && hitTrianglePoint(a, b, p) == turn &&
         hitTrianglePoint(a, p, c) == turn;
}

// Puts the line y = kx + b into the circle's equation, giving A x² - B x + C = 0, and takes the
// root with the larger x. For the centre (0, 0), r 5 and the line through (0, 3) and (1, 3), A is
// 1, B is 0 and C is -16, so the result is (4, 3). The zero vector stands for no point, so callers
// cannot tell it from a real hit at the origin.
Vec2 QFHelper::GetPoint(float cx, float cy, float r, float x1, float y1, float x2, float y2) {
  const double k = (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1);
  const double b = y2 - k * x2;
  const double A = k * k + 1;
  const double B = 2.0 * cx - 2.0 * k * (b - cy);
  const double C = static_cast<double>(cx) * cx + (b - cy) * (b - cy) - static_cast<double>(r) * r;
  const double x = (B + std::sqrt(B * B - 4 * A * C)) / (2 * A);
  const double y = k * x + b;
  const double distance = (x - cx) * (x - cx) + (y - cy) * (y - cy);
  // Also covers a vertical line and a line that misses the circle (NaN).
  if (!std::isfinite(distance) || std::fabs(distance) >= 2147483648.0) return Vec2::zero();
  const int truncated = static_cast<int>(distance);
  if (static_cast<float>(truncated) != r * r) return Vec2::zero();
  return Vec2(static_cast<float>(x), static_cast<float>(y));
}

// ---------------------------------------------------------------------------
// Free text helpers

std::string RemoveChars(const std::string& text, const std::string& chars) {
  // chars is a set of single characters, not a sequence: "a-b_c" without "-_" gives "abc".
  std::string kept;
  for (char c : text)
    if (chars.find(c) == std::string::npos) kept += c;
  return kept;
}

// Changes the first match only and tells whether there was one. Repeating it until it returns
// false does not end if to contains from, and an empty from matches at the start, so to is put in
// front.
bool replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}
