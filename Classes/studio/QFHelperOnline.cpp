// QFHelper's online services: the online parameters over the platform
// bridge and over HTTP, and the house ad (its image "openAd.png" in the
// writable directory, its state settings and its overlay).
#include "OnlineDocument.h"
#include "OnlineFetch.h"
#include "PlatformBridge.h"
#include "PromoDownload.h"
#include "PromoOverlay.h"
#include "QFAdManager.h"
#include "QFHelper.h"
#include "WebAddress.h"
#include "kite/Dictionary.h"
#include "kite/FileUtils.h"
#include "kite/Http.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"

namespace {

kite::Settings& settings() { return kite::Settings::shared(); }

bool isChinese() { return kite::Platform::currentLanguage() == kite::LanguageType::Chinese; }

}  // namespace

void QFHelper::updateOnlinParams() {
  kite::Scene* scene = kite::SceneManager::shared().getRunningScene();
  if (!scene) {
    // Its reply handler runs only while QFHelper runs, so there is no point.
    kite::log("updateOnlinParams: no running scene; online parameters not requested");
    return;
  }
  if (getParent() != scene) {
    // Still in a scene that is being replaced: move to the running one.
    if (getParent()) removeFromParent();
    scene->addChild(this);
  }
  // One handler, however often the request is made.
  removeReplyHandlers(kBridgeGroup);
  addReplyHandler(kBridgeGroup, kOnlineParamsReply, &QFHelper::receiveOnlinParams, this);
  sendBridgeMessage(kGetOnlineParamsMessage);
}

void QFHelper::receiveOnlinParams(kite::Node*, kite::Dictionary* data) {
  if (getParent()) removeFromParent();
  removeReplyHandlers(kBridgeGroup);
  // The new dictionary is held before the previous one is let go.
  kite::RefPtr<kite::Dictionary> kept = data ? data : kite::Dictionary::create();
  onlineParamsHeld = kept;
  setonlineParams(kept.get());
}

void QFHelper::readOnlineParams() {
  OnlineFetch::send(kOnlineParamsPath, "QFHelper: online parameters document",
                    [](kite::HttpClient* client, kite::HttpResponse* response) {
                      // Reached through the instance, which may be a new one
                      // by the time the reply is there (tests).
                      QFHelper::getInstance()->onHttpRequestCompleted(client, response);
                    });
}

void QFHelper::onHttpRequestCompleted(kite::HttpClient*, kite::HttpResponse* response) {
  OnlineFetch::acceptDocument(response);
}

std::string QFHelper::getOpenAdLocalPath() const {
  return kite::FileUtils::shared().getWritablePath() + kOpenAdFile;
}

std::string QFHelper::getOpenAdImageURL() const {
  if (isChinese()) {
    const std::string chinese = getGameParamsWithKey(std::string(OnlineDocument::kImageMember) +
                                                     OnlineDocument::kChineseSuffix);
    if (!chinese.empty()) return chinese;
  }
  return getGameParamsWithKey(OnlineDocument::kImageMember);
}

bool QFHelper::isOpenAdLoaded() const {
  return kite::FileUtils::shared().isFileExist(getOpenAdLocalPath()) &&
         settings().getStringForKey(kLoadedOpenImageKey, "") == getOpenAdImageURL();
}

bool QFHelper::hasOpenAdShownAndClicked() const {
  return settings().getStringForKey(kOpenedOpenImageKey, "") == getOpenAdImageURL();
}

void QFHelper::loadOpenAd() {
  const std::string address = getOpenAdImageURL();
  if (isOpenAdLoaded()) return;
  // The setting names the address only once "openAd.png" holds its image.
  PromoDownload::start(address, getOpenAdLocalPath(), [address](bool saved) {
    if (saved) settings().setStringForKey(kLoadedOpenImageKey, address);
  });
}

void QFHelper::showOpenAd(kite::Scene* scene) {
  if (!isOpenAdLoaded()) {
    kite::log("showOpenAd: the house ad is not loaded");
    return;
  }
  const auto tapped = [] {
    QFHelper* helper = QFHelper::getInstance();
    const std::string link = helper->getGameParamsWithKey(OnlineDocument::kLinkMember);
    if (WebAddress::isWeb(link)) {
      kite::RefPtr<kite::Dictionary> params = kite::Dictionary::create();
      params->set(QFAdManager::kLinkParam, link);
      sendBridgeMessage(QFAdManager::kOpenLinkMessage, params.get());
    }
    settings().setStringForKey(kOpenedOpenImageKey, helper->getOpenAdImageURL());
  };
  if (PromoOverlay::show(scene, getOpenAdLocalPath(), PromoOverlay::Style::HouseAd, tapped))
    changeCountOfThings(kOpenAdShownCountKey, 1);
}
