// QFHelper: the studio's one service object, reached only through
// getInstance() (allocated on first use, never released). It keeps the
// stored counters with their missions, the translations of "Strings.plist",
// the level list of "lv.plist" and the run-time values the games share, and
// carries the small node, text, geometry and random helpers. It is a node
// that no scene shows. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Mission.h"
#include "RecordItem.h"
#include "ShipInfo.h"
#include "kite/Control.h"
#include "kite/Geometry.h"
#include "kite/Node.h"
#include "kite/Object.h"
#include "kite/Value.h"

namespace kite {
class Dictionary;
class HttpClient;
class HttpResponse;
class Label;
class Scene;
class SpriteFrame;
}  // namespace kite

// The shared alert comes with the scene components; the rate prompt
// builds one (sys_studio and sys_components form one link group).
class QFAlertView;

class QFHelper : public kite::Node {
 public:
  // Stored settings read here (owned by the Emberway play and the Nomvale
  // tutorial, which sit above the studio and take the names from here).
  static constexpr const char* kCurrentLevelKey = "currentLevel";
  static constexpr const char* kTutWontShowKey = "tutWontShow";
  // The stored text of the last accepted online document.
  static constexpr const char* kOnlineParamKey = "online_param";
  // Counters of the rate prompt.
  static constexpr const char* kHasRatedKey = "hasRated";
  static constexpr const char* kLastPopRateDayKey = "lastPopRateDayNum";
  static constexpr const char* kPopRateCountKey = "popRateNum";
  // A mission's completion marker is this prefix and the watched key.
  static constexpr const char* kMissionMarkerPrefix = "mission:";
  static constexpr const char* kMissionCompletedEvent = "missionCompleted";
  static constexpr const char* kFirstEnterMission = "First Enter";
  // Always-scrambled entries: prefix + level group (+ "-" + level).
  static constexpr const char* kLevelUnlockPrefix = "latestLevelIndex:";
  static constexpr const char* kRatingsPrefix = "ratins:";
  // Dispatched by the application on its return to the foreground while
  // the pop-to-rate flag is set.
  static constexpr const char* kRateBackEvent = "rateBack";
  // Reply-handler group of the online-parameters request.
  static constexpr const char* kBridgeGroup = "QFHelperSelectors";

  // Resource files read by the initialisation; a level name is the prefix
  // and one entry of the level list.
  static constexpr const char* kStringsFile = "Strings.plist";
  static constexpr const char* kLevelsFile = "lv.plist";
  static constexpr const char* kLevelNamePrefix = "level_";

  // The rate prompt's art and font (its window is the alert's own).
  static constexpr const char* kRateButtonImage = "wisp_window_button.png";
  static constexpr const char* kRateFont = "kk.ttf";

  // The tag of tintAllChildWithTagToColor that matches every node.
  static constexpr int kAnyTag = -100;

  static QFHelper* getInstance();
  // Test support: destroys the instance (if any) so that the next
  // getInstance() builds and initialises a fresh one, as a new process would.
  static void resetForTesting();

  // Seeds the random generator, reads "currentLevel", the translations and
  // the level list, adds the built-in mission and the in-tutorial flag.
  // True on every path.
  bool init() override;
  ~QFHelper() override;

  // --- run-time values ---
  // The stored online parameters; the setter takes no reference of its own.
  virtual kite::Dictionary* getonlineParams() const { return onlineParams; }
  virtual void setonlineParams(kite::Dictionary* params) { onlineParams = params; }
  virtual bool getSkipLevelOpen() const { return skipLevelOpen; }
  virtual void setSkipLevelOpen(bool skip) { skipLevelOpen = skip; }
  virtual bool getQuillfenVersion() const { return quillfenVersion; }
  virtual void setQuillfenVersion(bool on) { quillfenVersion = on; }
  virtual bool getShowPromoAtStart() const { return showPromoAtStart; }
  virtual void setShowPromoAtStart(bool on) { showPromoAtStart = on; }
  virtual bool getShowTSLLogoStart() const { return showTSLLogoStart; }
  virtual void setShowTSLLogoStart(bool on) { showTSLLogoStart = on; }
  virtual int getCurrentLevel() const { return currentLevel; }
  virtual void setCurrentLevel(int level) { currentLevel = level; }
  virtual std::vector<RecordItem> getRec() const { return rec; }
  virtual void setRec(const std::vector<RecordItem>& items) {
    if (&items != &rec) rec = items;
  }
  virtual bool getIsInTut() const { return isInTut; }
  virtual void setIsInTut(bool inTut) { isInTut = inTut; }
  virtual float getMaxSoundEffectVolume() const { return maxSoundEffectVolume; }
  virtual void setMaxSoundEffectVolume(float volume) { maxSoundEffectVolume = volume; }
  virtual float getMaxBackgroundVolume() const { return maxBackgroundVolume; }
  virtual void setMaxBackgroundVolume(float volume) { maxBackgroundVolume = volume; }
  virtual bool getIsPopToRate() const { return isPopToRate; }
  virtual void setIsPopToRate(bool on) { isPopToRate = on; }
  virtual int getPopToRateTime() const { return popToRateTime; }
  virtual void setPopToRateTime(int time) { popToRateTime = time; }

  // --- translations, levels, language ---
  // The translation of key for the device language, or key itself.
  std::string localizedString(const std::string& key) const;
  // A copy of the level list ("level_" + each non-empty entry of "lv.plist").
  std::vector<std::string> getLevels() const;
  int levelCount() const;
  // The stored "currentLevel" when it indexes the level list, else 0 (logged):
  // a level below 0 or past the list, or any level while the list is empty.
  // Every read of the stored level goes through here.
  int storedLevel() const;
  std::vector<ShipInfo> getAllShipInfos() const;
  // Language number 1, 8, 9, 2 or 5.
  static bool isSupportedLanguageOtherThanEnglish();
  // False for 1, 9, 2 and 8 (Spanish counts as English here).
  static bool isEnglish();
  static std::string getTextLocalizedFont();
  // A label of localizedString(key) in the device language's font.
  kite::Label* createLabelLocalized(const std::string& key, float size) const;
  // A string member of the stored online document ("online_param"), or "".
  std::string getGameParamsWithKey(const std::string& key) const;

  // --- stored counters and missions ---
  // On Android a plain integer setting under the key, elsewhere scrambled.
  int getCountOfThings(const std::string& key) const;
  // Completes the missions watching key, then stores value.
  void setCountOfThings(const std::string& key, int value);
  void changeCountOfThings(const std::string& key, int delta);
  // True only the first time for a key.
  bool triggerOnce(const std::string& key);
  void addMission(const Mission& mission) { missions.push_back(mission); }
  std::vector<Mission> getMissions() const { return missions; }

  // Level unlocks and ratings by level group, scrambled on every target.
  bool hasLevelUnlocked(int index, const std::string& group) const;
  void setLevelUnlockedTo(int index, const std::string& group);
  void unlockLevel(int index, const std::string& group);
  int getRatingsForLevel(int level, const std::string& group) const;
  void setRatingsForLevel(int level, const std::string& group, int rating);

  // The scrambling key of stored settings ("studio.scrambleKey").
  static std::string scrambleKey();

  // --- rate prompt and analytics ---
  // Not once rated, not twice on the same day of the month, at most twice.
  bool canIPopRate() const;
  // Shows the prompt in parent when canIPopRate() allows and counts it.
  void showRatePage(kite::Node* parent);
  // The prompt's OK (asks the platform for the rating page, stores the
  // rating for good) and NO; both close the prompt.
  void rateTapOK(kite::Object* sender, kite::Control::EventType event);
  void rateTapCancel(kite::Object* sender, kite::Control::EventType event);
  QFAlertView* getRateAlert() const { return rateAlert.get(); }
  void logInUmeng(const std::string& event, const std::string& sub = "");

  // --- node, text, geometry and random helpers ---
  // min + draw / 2^31 * (max - min) in single precision, from the shared
  // 48-bit generator.
  static float random(float min, float max);
  // Pieces between separator characters; empty pieces are dropped.
  static std::vector<std::string> gosplit(std::string text, std::string separators);
  // The characters after the first key up to the next ","; the separator
  // argument is not used.
  static std::string findPropertyFrom(const std::string& properties, const std::string& key,
                                      const std::string& separator);
  // Scales the node so its content fills size; logs "no size" when it has none.
  static void scaleToSize(kite::Node* node, const kite::Size& size);
  // Replaces label in its parent by a TTF copy in another font; the new
  // label, or null (label untouched) when it cannot be made.
  static kite::Label* changeLabelWithFont(kite::Label* label, const std::string& font, float size);
  // The whole texture of file as one frame; null when it cannot be loaded.
  static kite::SpriteFrame* createSpriteFrame(const std::string& file);
  // The clockwise rotation that turns a node drawn pointing up from start
  // towards destination.
  static float angleWithStartAndDestinationPoints(const kite::Vec2& start,
                                                  const kite::Vec2& destination);
  static float PointToDegreeA(const kite::Vec2& v);
  // The two points where the line through p and the centre meets the
  // circle, the right one first (the upper one first on a vertical line).
  static std::vector<kite::Vec2> crossover_point(const kite::Vec2& p, float cx, float cy, float r);
  // Distance from p to the segment a-b.
  static float pointToLineDistance(const kite::Vec2& p, const kite::Vec2& a, const kite::Vec2& b);
  // False only strictly inside the visible area (borders are out).
  static bool isPointOutOfBounds(const kite::Vec2& p);
  // Gives the node the two-colour silhouette shader.
  static void graySprite(kite::Node* sprite);
  // Every direct child image push button takes its background's source size.
  void fixButtonSizes(kite::Node* node) const;
  // Wall-clock milliseconds kept in 32 unsigned bits, in seconds.
  double currentTime() const;

  // Helpers that nothing in the system calls yet.
  kite::Color3B lerpColor(const kite::Color3B& a, const kite::Color3B& b, float t) const;
  // 0 outside, 1 inside, 2 on an edge; the closing edge is not tested.
  int pointsInPolygon(const std::vector<kite::Vec2>& points, const kite::Vec2& p) const;
  int isIntersect(float x1, float y1, float x2, float y2, float px, float py) const;
  static bool hitTrianglePoint(const kite::Vec2& a, const kite::Vec2& b, const kite::Vec2& c);
  static bool hitPoint(const kite::Vec2& a, const kite::Vec2& b, const kite::Vec2& c,
                       const kite::Vec2& p);
  static kite::Vec2 GetPoint(float cx, float cy, float r, float x1, float y1, float x2, float y2);
  static void fadeOutAllChild(kite::Node* node, float duration, float delay);
  static void tintAllChildWithTagToColor(kite::Node* node, int tag, float duration,
                                         const kite::Color3B& color);
  static void markAllChildToTag(kite::Node* node, int tag);
  static void stopAllChildActions(kite::Node* node);
  static float getWorldRotation(const kite::Node* node);
  static std::string convertToLocalFile(const std::string& file);

  // --- play times, music type, note-timing records, ship records ---
  // Stored settings of the play times ("playNumRemain" always scrambled).
  static constexpr const char* kPlayNumRemainKey = "playNumRemain";
  static constexpr const char* kNextHeartTimeKey = "nextTimeToGenerateHeart";
  // Music of changeBgmToType: type 0 and type 1.
  static constexpr const char* kBgmType0 = "BGM_02.mp3";
  static constexpr const char* kBgmType1 = "BGM_01.mp3";
  // Beats of two items closer than this coincide in filterItems.
  static constexpr float kSameTimeTolerance = 0.04f;
  // The ship records' property list: an array of dicts with "name",
  // "speed", "hp", "price" and "previewFile".
  static constexpr const char* kShipsFile = "ships.plist";

  // Plays left; a negative stored value reads as 0.
  int timesRemainToPlay() const;
  // The next play is granted regenInterval seconds from now.
  void tagNextTimeToGenHeart();
  void changeTimesRemainToPlayByValue(int delta);
  // Seconds until the next play; 0 after granting the plays that are due.
  int secondsRemainToGenerateNewPlayTime();
  void changeBgmToType(int type);
  // The note-timing reading of "lv.plist", cached once filled.
  std::vector<std::vector<RecordItem>> allMoxleLevels();
  // Drops every item whose beats coincide with those of an item kept before.
  std::vector<RecordItem> filterItems(const std::vector<RecordItem>& items) const;
  static float convertSpeedTypeToSpeed(int speedType);
  static bool checkIsSameTime(const RecordItem& a, const RecordItem& b, float tolerance);
  int getMusicType() const { return musicType; }
  int getRegenInterval() const { return regenInterval; }
  float getMaxPlayTimes() const { return maxPlayTimes; }

 protected:
  QFHelper() = default;

 private:
  void loadTranslations(const std::vector<kite::Value>& entries);
  void loadLevelNames();
  // Fills shipInfos from kShipsFile; a record without a usable price is
  // dropped with a log line.
  void loadShipInfos();

  std::vector<std::vector<RecordItem>> noteTimingLevels;
  std::map<std::string, std::string> localizedStrings;
  std::vector<ShipInfo> shipInfos;
  std::vector<Mission> missions;
  kite::Dictionary* onlineParams = nullptr;
  bool skipLevelOpen = false;
  bool quillfenVersion = false;
  bool showPromoAtStart = false;
  bool showTSLLogoStart = true;
  // Held so that the OK and NO handlers never reach a freed alert.
  kite::RefPtr<QFAlertView> rateAlert;
  // The type changeBgmToType last played; -1 before the first.
  int musicType = -1;
  std::vector<std::string> levelNames;
  int currentLevel = 0;
  std::vector<RecordItem> rec;
  bool isInTut = false;
  float maxSoundEffectVolume = 1.5f;
  float maxBackgroundVolume = 0.1f;
  bool isPopToRate = false;
  int popToRateTime = 0;
  int regenInterval = 600;
  float maxPlayTimes = 5.0f;

  // --- online parameters and the house ad (QFHelperOnline.cpp) ---
 public:
  static constexpr const char* kGetOnlineParamsMessage = "getOnlineParams";
  static constexpr const char* kOnlineParamsReply = "receiveOnlinParams";
  static constexpr const char* kOnlineParamsPath = "/moxle.json";
  static constexpr const char* kOpenAdFile = "openAd.png";
  static constexpr const char* kLoadedOpenImageKey = "loadedOpenImageURL";
  static constexpr const char* kOpenedOpenImageKey = "openedOpenImageURL";
  static constexpr const char* kOpenAdShownCountKey = "openAdShownTimesCount";

  // Asks the platform side for the online parameters; QFHelper waits for
  // the reply as a child of the running scene (never of two, never of none).
  void updateOnlinParams();
  // Keeps the reply's dictionary (an empty one without) in onlineParams.
  void receiveOnlinParams(kite::Node* node, kite::Dictionary* data);
  // Fetches "/moxle.json" and stores it when accepted; starts no walk.
  void readOnlineParams();
  void onHttpRequestCompleted(kite::HttpClient* client, kite::HttpResponse* response);
  // <writable>openAd.png
  std::string getOpenAdLocalPath() const;
  // The house-ad address in force: the "_cn" one on a Chinese device when set.
  std::string getOpenAdImageURL() const;
  // Downloads the house-ad image unless the one of the address in force is here.
  void loadOpenAd();
  bool isOpenAdLoaded() const;
  bool hasOpenAdShownAndClicked() const;
  // Shows the house ad over scene; nothing (logged) unless it is loaded.
  void showOpenAd(kite::Scene* scene);

 private:
  // The reference QFHelper holds on onlineParams (the setter takes none).
  kite::RefPtr<kite::Dictionary> onlineParamsHeld;
};

// The text without every character that occurs in chars.
std::string RemoveChars(const std::string& text, const std::string& chars);
// Replaces the first occurrence of from in text by to; false when absent.
bool replace(std::string& text, const std::string& from, const std::string& to);
