// QFAdManager: the cross-promotion feed of the studio's games. At launch it
// fetches the games document from the document host (a setting), stores an
// accepted document whole under "online_param", hands this game's own entry
// to the platform side as "sendGameInfoToLocal" and downloads the other
// games' promotional images into the writable directory (under names made
// from a hash of each address). It also holds the weighted pick of one
// downloaded promotion and the overlay that shows it, which nothing calls.
//
// A process-wide node that never joins a scene: allocated on the first
// getInstance(), never released. Main thread only.
#pragma once

#include <set>
#include <string>

#include "kite/Dictionary.h"
#include "kite/EventDispatcher.h"
#include "kite/Http.h"
#include "kite/Node.h"
#include "kite/Scene.h"

class QFAdManager : public kite::Node {
 public:
  // This game's short code in the games document.
  static constexpr const char* kThisGameName = "ebwy";
  static constexpr const char* kGamesPathAndroid = "/android_games.json";
  static constexpr const char* kGamesPathOther = "/ios_games.json";
  // Bridge messages and the link parameter.
  static constexpr const char* kSendGameInfoMessage = "sendGameInfoToLocal";
  static constexpr const char* kOpenLinkMessage = "openLink";
  static constexpr const char* kLinkParam = "link";
  // The setting of an image address plus this suffix is "yes" once opened.
  static constexpr const char* kOpenedSuffix = "opened";
  static constexpr const char* kOpenedValue = "yes";
  // safeGetInfoWithKey's answer for an absent or empty text.
  static constexpr const char* kEmptyInfo = "empty";

  static QFAdManager* getInstance();
  // Test support: drops the instance so that the next getInstance() makes a
  // fresh one, as a new process would.
  static void resetForTesting();
  // A manager of its own, released at the end of the frame; nothing calls it.
  static QFAdManager* create(const std::string& name);

  bool init() override;
  virtual bool init(const std::string& name);
  void initData();

  virtual bool getIsReadyToShowAd() const { return isReadyToShowAd; }
  virtual void setIsReadyToShowAd(bool ready) { isReadyToShowAd = ready; }
  virtual bool gethadShownAd() const { return hadShownAd; }
  virtual void sethadShownAd(bool shown) { hadShownAd = shown; }
  virtual kite::Dictionary* getMAppInfoDict() const { return mAppInfoDict.get(); }
  virtual void setMAppInfoDict(kite::Dictionary* info) { mAppInfoDict = info; }
  // The manager takes no touches.
  virtual bool onTouchBegan(kite::Touch*, kite::Event*) { return false; }
  virtual void onTouchMoved(kite::Touch*, kite::Event*) {}
  virtual void onTouchEnded(kite::Touch*, kite::Event*) {}

  // Sends the games-document request (none, with one line, without a host).
  void fetchAdsInfo();
  void onHttpRequestCompleted(kite::HttpClient* client, kite::HttpResponse* response);
  // Walks the stored document: this game's entry and the image downloads.
  void adInfoLoaded();
  void sendGameInfoToLocal();
  // Downloads one image into its local file unless it is already on its way.
  void loadAndSaveFile(const std::string& address);
  static std::string getLocalPathForUrl(const std::string& address);
  // "c_imgae_URL", with "_cn" on a Chinese device.
  static std::string getImageKeyLocal();
  static std::string getThisGameName() { return kThisGameName; }
  // This game's entry of the stored document has "con" "on".
  bool shouldShowAd() const;
  // The weighted pick of a downloaded promotion, shown with showAdInScene.
  void showLocalAvailableAd();
  void showAdInScene(kite::Scene* scene, const std::string& imageAddress, const std::string& link);
  std::string safeGetInfoWithKey(const std::string& key) const;
  void loadAd();

  // The games-document path of the target system.
  static std::string gamesDocumentPath();
  // Image downloads a walk starts at most (configuration file).
  static constexpr const char* kMaxImagesSetting = "studio.maxPromoImages";
  static constexpr int kDefaultMaxImages = 16;

 protected:
  QFAdManager() = default;

 private:
  static int maxImagesPerWalk();

  bool isReadyToShowAd = false;
  bool hadShownAd = false;
  kite::RefPtr<kite::Dictionary> mAppInfoDict;
  // Addresses requested and not yet completed, so a walk never asks twice.
  std::set<std::string> pendingImages;
};
