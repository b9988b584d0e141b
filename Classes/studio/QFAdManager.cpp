/*
 * Turns the stored games document into downloaded images and, later, into one shown promotion. The
 * document is not handed from step to step: a reply is accepted into the settings first, and the
 * walk, the on/off test and the pick each read it from there. Downloads and the pick meet only
 * through the file name derived from an image address. hadShownAd blocks the pick, and
 * pendingImages holds the addresses under way, which keeps a repeated walk from requesting them
 * again.
 */
#include "QFAdManager.h"

#include "OnlineDocument.h"
#include "OnlineFetch.h"
#include "PlatformBridge.h"
#include "PromoDownload.h"
#include "PromoOverlay.h"
#include "QFHelper.h"
#include "WebAddress.h"
#include "kite/Config.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/Random.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"

namespace {

QFAdManager* gInstance = nullptr;

const char* const kWhat = "QFAdManager: games document";

std::string storedDocument() {
  return kite::Settings::shared().getStringForKey(QFHelper::kOnlineParamKey, "");
}

bool fileExists(const std::string& path) { return kite::FileUtils::shared().isFileExist(path); }

}  // namespace

QFAdManager* QFAdManager::getInstance() {
  if (!gInstance) {
    gInstance = new QFAdManager();
    gInstance->init();
  }
  return gInstance;
}

// The slot is emptied before the release. Downloads still under way hold their own reference, so
// the old manager can outlive this call until they complete.
void QFAdManager::resetForTesting() {
  QFAdManager* old = gInstance;
  gInstance = nullptr;
  if (old) old->release();
}

QFAdManager* QFAdManager::create(const std::string& name) {
  auto* manager = new QFAdManager();
  if (!manager->init(name)) {
    delete manager;
    return nullptr;
  }
  manager->autorelease();
  return manager;
}

bool QFAdManager::init() {
  if (!kite::Node::init()) return false;
  initData();
  return true;
}

bool QFAdManager::init(const std::string&) { return kite::Node::init(); }

void QFAdManager::initData() { hadShownAd = false; }

std::string QFAdManager::gamesDocumentPath() {
  return kite::Platform::targetPlatform() == kite::TargetPlatform::Android ? kGamesPathAndroid
                                                                           : kGamesPathOther;
}

void QFAdManager::fetchAdsInfo() {
  // The completion keeps the manager, so a test that drops it stays safe.
  kite::RefPtr<QFAdManager> self(this);
  OnlineFetch::send(gamesDocumentPath(), kWhat,
                    [self](kite::HttpClient* client, kite::HttpResponse* response) {
                      self->onHttpRequestCompleted(client, response);
                    });
}

void QFAdManager::onHttpRequestCompleted(kite::HttpClient*, kite::HttpResponse* response) {
  if (OnlineFetch::acceptDocument(response)) adInfoLoaded();
}

// An image whose file exists is not requested again, so a later walk asks only for what is absent.
// A document that switches the promotion off sets hadShownAd, the flag that makes
// showLocalAvailableAd return at once; the images are downloaded all the same.
void QFAdManager::adInfoLoaded() {
  const OnlineDocument::Walk walk =
      OnlineDocument::walk(storedDocument(), getImageKeyLocal(), kThisGameName);
  for (const OnlineDocument::Step& step : walk.steps) {
    if (step.kind == OnlineDocument::Step::Kind::SendOwnInfo) {
      mAppInfoDict = kite::Dictionary::create(step.info);
      sendGameInfoToLocal();
    } else if (!fileExists(getLocalPathForUrl(step.image))) {
      loadAndSaveFile(step.image);
    }
  }
  if (walk.promotionOff) hadShownAd = true;
}

void QFAdManager::sendGameInfoToLocal() {
  if (mAppInfoDict) sendBridgeMessage(kSendGameInfoMessage, mAppInfoDict.get());
}

// A negative setting falls back to 16, while 0 is kept and stops image downloads, because
// loadAndSaveFile refuses as soon as the number under way reaches the cap.
int QFAdManager::maxImagesPerWalk() {
  const int cap = kite::Config::shared().getInt(kMaxImagesSetting, kDefaultMaxImages);
  return cap >= 0 ? cap : kDefaultMaxImages;
}

void QFAdManager::loadAndSaveFile(const std::string& address) {
  if (pendingImages.count(address)) return;
  if (static_cast<int>(pendingImages.size()) >= maxImagesPerWalk()) {
    kite::log("QFAdManager: image \"%s\" not requested: %d downloads already under way (%s)",
              address.c_str(), static_cast<int>(pendingImages.size()), kMaxImagesSetting);
    return;
  }
  kite::RefPtr<QFAdManager> self(this);
  // The setting records the address only once its file is whole.
  const bool started =
      PromoDownload::start(address, getLocalPathForUrl(address), [self, address](bool saved) {
        // Erased whether or not the save worked, so that a failed image frees its place under the
        // cap and a later walk can request it again.
        self->pendingImages.erase(address);
        if (saved) kite::Settings::shared().setStringForKey(address, address);
      });
  if (started) pendingImages.insert(address);
}

std::string QFAdManager::getLocalPathForUrl(const std::string& address) {
  return PromoDownload::localPathForUrl(address);
}

std::string QFAdManager::getImageKeyLocal() {
  std::string key = OnlineDocument::kImageMember;
  if (kite::Platform::currentLanguage() == kite::LanguageType::Chinese)
    key += OnlineDocument::kChineseSuffix;
  return key;
}

bool QFAdManager::shouldShowAd() const {
  return OnlineDocument::promotionOn(storedDocument(), kThisGameName);
}

// Only promotions with a file on disk and no "opened" mark enter the draw. The first one whose
// running sum reaches t wins: weights 2, 5 and 3 sum to 10, a unit of 0.5 gives t = 5, and the
// running sums 2 and 7 stop at the second.
void QFAdManager::showLocalAvailableAd() {
  if (hadShownAd || !shouldShowAd()) return;
  std::vector<OnlineDocument::Candidate> offered;
  uint64_t sum = 0;
  const kite::Settings& settings = kite::Settings::shared();
  for (OnlineDocument::Candidate& c :
       OnlineDocument::candidates(storedDocument(), getImageKeyLocal(), kThisGameName)) {
    if (!fileExists(getLocalPathForUrl(c.image))) continue;
    if (settings.getStringForKey(c.image + kOpenedSuffix, "") == kOpenedValue) continue;
    // The weight is added before the candidate is moved away, and picked later points into
    // offered, which must not change after the loop.
    sum += c.weight;
    offered.push_back(std::move(c));
  }
  if (offered.empty()) return;
  // Single precision, as the studio's clients draw it.
  const float unit = static_cast<float>(kite::random::next31()) / 2147483648.0f;
  const uint64_t t = static_cast<uint64_t>(unit * static_cast<float>(sum));
  uint64_t running = 0;
  const OnlineDocument::Candidate* picked = &offered.back();
  for (const OnlineDocument::Candidate& c : offered) {
    running += c.weight;
    if (running >= t) {
      picked = &c;
      break;
    }
  }
  // A float draw can round past a large integer sum: the last one then.
  showAdInScene(kite::SceneManager::shared().getRunningScene(), picked->image, picked->link);
}

// The callback outlives this call, so it copies both strings. It marks the image as opened even
// when the link is no web address, which takes the promotion out of later draws. hadShownAd is set
// only if the overlay appeared, so a failed attempt leaves the next one possible.
void QFAdManager::showAdInScene(kite::Scene* scene, const std::string& imageAddress,
                                const std::string& link) {
  const auto opened = [imageAddress, link] {
    if (WebAddress::isWeb(link)) {
      kite::RefPtr<kite::Dictionary> params = kite::Dictionary::create();
      params->set(kLinkParam, link);
      sendBridgeMessage(kOpenLinkMessage, params.get());
    }
    kite::Settings::shared().setStringForKey(imageAddress + kOpenedSuffix, kOpenedValue);
  };
  if (PromoOverlay::show(scene, getLocalPathForUrl(imageAddress), PromoOverlay::Style::Promotion,
                         opened))
    hadShownAd = true;
}

std::string QFAdManager::safeGetInfoWithKey(const std::string& key) const {
  const std::string text = mAppInfoDict ? mAppInfoDict->getString(key) : "";
  return text.empty() ? kEmptyInfo : text;
}

void QFAdManager::loadAd() {
  isReadyToShowAd = false;
  fetchAdsInfo();
}
