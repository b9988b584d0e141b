/*
 * Builds the page in initData(): background, back button, the layout read from the scene file,
 * then one button for each usable entry of the app list. The list alternates an app id and an icon
 * name, and a button's tag is its pair number, which is how linkButtonTapped finds the id again in
 * appItems. Missing artwork is logged or passed over and the rest of the page is still built. The
 * back scene's factory is shared by all pages and has to be set before the back button can lead
 * anywhere.
 */
#include "QFAboutUs.h"

#include <utility>

#include "PlatformBridge.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Config.h"
#include "kite/ControlButton.h"
#include "kite/Dictionary.h"
#include "kite/FileUtils.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"

using kite::Control;

namespace {

const char* const kAppsAndroid =
    "com.quillfen.emberway,,about_app_emberway.png,,"
    "com.quillfen.tovin,,about_app_tovin.png,,"
    "com.quillfen.kelvey,,about_app_kelvey.png";
const char* const kAppsOther =
    "1100000001,,about_app_emberway.png,,"
    "1100000002,,about_app_tovin.png,,"
    "1100000003,,about_app_kelvey.png";
const char* const kStoreBaseAndroid = "https://play.google.com/store/apps/details?id=";
const char* const kStoreBaseOther = "https://apps.apple.com/us/app/id";

// An icon entry that is a web address rather than a picture name.
const char* const kWebScheme = "http";

constexpr float kButtonSpacing = 60;
constexpr float kLayoutHeight = 480;

bool onAndroid() { return kite::Platform::targetPlatform() == kite::TargetPlatform::Android; }

// A static inside a function is built on first use, so setBackScene works however early it is
// called. Until then the factory is empty, which backButtonTapped checks for.
QFAboutUs::SceneFactory& backSceneFactory() {
  static QFAboutUs::SceneFactory factory;
  return factory;
}

}  // namespace

void QFAboutUs::setBackScene(SceneFactory factory) { backSceneFactory() = std::move(factory); }

kite::Scene* QFAboutUs::createScene() {
  kite::Scene* scene = kite::Scene::create();
  if (!scene) {
    kite::log("QFAboutUs: the scene could not be made");
    return nullptr;
  }
  // If the page cannot be made, the scene is still returned, without a child.
  if (QFAboutUs* layer = QFAboutUs::create()) scene->addChild(layer);
  return scene;
}

QFAboutUs* QFAboutUs::create() { return kite::create<QFAboutUs>(); }

QFAboutUs* QFAboutUs::create(const std::string& name) {
  // The adopted reference frees the layer if init fails; the extra retain is the one autorelease
  // gives up, so the layer outlives this function.
  auto layer = kite::RefPtr<QFAboutUs>::adopt(new QFAboutUs());
  if (!layer->init(name)) return nullptr;
  layer->retain();
  layer->autorelease();
  return layer.get();
}

bool QFAboutUs::init() {
  if (!kite::Layer::init()) return false;
  // Called from init() and not from the constructor, so an override of initData in a subclass is
  // the one that runs. Each call adds a full set of children, so it should run once per page.
  initData();
  return true;
}

// initData is not called on this path, so the page has no children and appItems stays empty.
bool QFAboutUs::init(const std::string&) { return kite::Layer::init(); }

std::string QFAboutUs::appList() {
  return onAndroid() ? kite::Config::shared().getString("about.apps.android", kAppsAndroid)
                     : kite::Config::shared().getString("about.apps.other", kAppsOther);
}

std::string QFAboutUs::storeBaseAddress() {
  return onAndroid()
             ? kite::Config::shared().getString("about.storeBase.android", kStoreBaseAndroid)
             : kite::Config::shared().getString("about.storeBase.other", kStoreBaseOther);
}

void QFAboutUs::initData() {
  // Depth 1 keeps the background under everything else, which is added at 2.
  if (kite::LayerColor* background = kite::LayerColor::create(kite::Color4B(29, 37, 49, 255)))
    addChild(background, 1);

  const kite::Vec2 right = VisibleRect::right();
  const kite::Vec2 top = VisibleRect::top();
  if (kite::ControlButton* back = QFButton::create("circles_button_close.png", "", "ws.ttf", 0)) {
    addChild(back, 2);
    back->setPosition(right.x - 30, top.y - 30);
    back->addTargetWithActionForControlEvents(this, &QFAboutUs::backButtonTapped,
                                              Control::EventType::TouchUpInside);
  }

  kite::SceneReader reader;
  if (kite::Node* root = reader.read("aboutus", this)) {
    addChild(root, 2);
    // Centres the 480 high layout: with the top at 640 it starts at y = 80, with the top at 320 at
    // -80, cutting both ends equally.
    root->setPosition(0, (top.y - kLayoutHeight) / 2);
    if (auto* follow = root->getChildByTag<kite::ControlButton>(kFollowButtonTag)) {
      follow->addTargetWithActionForControlEvents(this, &QFAboutUs::followUsTapped,
                                                  Control::EventType::TouchUpInside);
    } else {
      kite::log("QFAboutUs: \"aboutus\" has no follow button tagged %d", kFollowButtonTag);
    }
  } else {
    kite::log("QFAboutUs: the scene file \"aboutus\" could not be read");
  }

  appItems = QFHelper::gosplit(appList(), ",,");
  // Two entries make one app, so an odd entry at the end is dropped: 7 entries still give 3 apps.
  const int n = static_cast<int>(appItems.size() / 2);
  const float y = VisibleRect::center().y - 80;
  for (int j = 0; j < n; ++j) {
    const std::string& icon = appItems[static_cast<size_t>(2 * j + 1)];
    // Skipped entries still use up their j, so the buttons after them keep their tag and place,
    // and tag and list stay in step.
    if (icon.find(kWebScheme) != std::string::npos) continue;
    // The name comes from the configuration: only a picture of the search
    // paths, never an absolute path or one leaving them.
    std::string refusal;
    if (!kite::FileUtils::shared().isDataFileExist(icon, &refusal)) {
      // An empty refusal means the file was simply not found; otherwise it holds the reason the
      // name was turned down.
      const std::string why = refusal.empty() ? "is missing" : "refused: " + refusal;
      kite::log("QFAboutUs: app icon '%s' %s; its slot stays empty", icon.c_str(), why.c_str());
      continue;
    }
    kite::ControlButton* button = QFButton::create(icon, "", "ws.ttf", 0);
    if (!button) continue;
    button->setTag(j);
    addChild(button, 2);
    // n counts skipped slots too, so a missing icon leaves a gap and does not move the row. With
    // right.x = 480 and three apps the row starts at (480 - 180) / 2 = 150, and the buttons stand
    // at 175, 235 and 295.
    button->setPosition(j * kButtonSpacing + 25 + (right.x - n * kButtonSpacing) / 2, y);
    button->addTargetWithActionForControlEvents(this, &QFAboutUs::linkButtonTapped,
                                                Control::EventType::TouchUpInside);
  }
}

void QFAboutUs::followUsTapped(kite::Object*, Control::EventType) {
  sendBridgeMessage("openFacebook");
}

void QFAboutUs::linkButtonTapped(kite::Object* sender, Control::EventType) {
  auto* node = dynamic_cast<kite::Node*>(sender);
  if (!node) {
    kite::log("QFAboutUs: linkButtonTapped got no button");
    return;
  }
  const size_t index = static_cast<size_t>(2 * node->getTag());
  // Keeps the lookup inside the list: with 6 entries, tag 2 reads index 4, the third app's id,
  // while tag 3 gives 6 and is refused.
  if (node->getTag() < 0 || index >= appItems.size()) {
    kite::log("QFAboutUs: no app for the button tagged %d", node->getTag());
    return;
  }
  kite::RefPtr<kite::Dictionary> params = kite::Dictionary::create();
  if (!params) return;
  // The id is appended as it is, so a configured base address has to end right where the id
  // begins.
  params->set("link", storeBaseAddress() + appItems[index]);
  sendBridgeMessage("openLink", params.get());
}

void QFAboutUs::backButtonTapped(kite::Object*, Control::EventType) {
  if (isLeaving) return;
  const SceneFactory& factory = backSceneFactory();
  if (!factory) {
    kite::log("QFAboutUs: no back scene is set; the page stays");
    return;
  }
  kite::Scene* back = factory();
  if (!back) {
    kite::log("QFAboutUs: the back scene could not be made; the page stays");
    return;
  }
  // Set only once there is a scene to go to, so a tap that failed above can be repeated, while
  // further taps during the fade do not start a second replacement.
  isLeaving = true;
  kite::SceneManager::shared().replaceSceneWithFade(back, kBackFade, kite::Color3B::black());
}

void QFAboutUs::update(float) {}
bool QFAboutUs::onTouchBegan(kite::Touch*, kite::Event*) { return false; }
void QFAboutUs::onTouchMoved(kite::Touch*, kite::Event*) {}
void QFAboutUs::onTouchEnded(kite::Touch*, kite::Event*) {}
