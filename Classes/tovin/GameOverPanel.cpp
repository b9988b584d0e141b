/*
 * Puts a finished game's result on a play layer in one pass: it covers the layer, reads the panel
 * from its scene file, settles the best score, reports it over the bridge, then wires and fades in
 * the buttons. The functions are static and share no state, so what outlasts a call is the nodes
 * added to the layer, the best in Settings and the returned Shown. Steps that need the panel test
 * it first, which lets the best and its report go through without one.
 */
#include "GameOverPanel.h"

#include "PauseMenu.h"
#include "PlatformBridge.h"
#include "QFHelper.h"
#include "SafeFormat.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Dictionary.h"
#include "kite/Ease.h"
#include "kite/EventDispatcher.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/ParticleSystem.h"
#include "kite/Platform.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"

const kite::Color3B GameOverPanel::kBestColor(112, 112, 112);

namespace {

kite::Node* childOf(kite::Node* panel, int tag) {
  kite::Node* child = panel->getChildByTag(tag);
  if (!child) kite::log("GameOverPanel: \"%s\" has no child %d", GameOverPanel::kSceneFile, tag);
  return child;
}

// The label rebuilt in the panel's font, or null when the child is missing
// or no label.
kite::Label* rebuiltLabel(kite::Node* panel, int tag) {
  // A missing child and a child of another type end the same way, since dynamic_cast gives null
  // for both.
  kite::Label* label = dynamic_cast<kite::Label*>(childOf(panel, tag));
  if (!label) return nullptr;
  // The rebuilt label carries no tag, so callers keep this pointer; a later lookup by tag would
  // not find it.
  return QFHelper::changeLabelWithFont(label, GameOverPanel::kFont, GameOverPanel::kLabelSize);
}

}  // namespace

GameOverPanel::Shown GameOverPanel::show(kite::Node* layer, const Options& options) {
  Shown shown;
  if (!layer) {
    kite::log("GameOverPanel: no layer to show \"%s\" in", kSceneFile);
    return shown;
  }
  const kite::Vec2 center = VisibleRect::center();
  const kite::Vec2 top = VisibleRect::top();
  // Added before the file is read, so the layer is covered even when the panel fails.
  shown.dim = addDim(layer);

  kite::SceneReader reader;
  kite::Node* panel = reader.read(kSceneFile, layer);
  if (panel) {
    layer->addChild(panel, kPanelDepth);
    panel->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    panel->setScale(options.scale);
    // With a visible top of 960 the panel starts at y 1440, above the screen, and slides down.
    panel->setPosition(center.x, top.y * kStartHeight);
    panel->runAction(kite::EaseBackOut::create(kite::MoveTo::create(kSlideTime, center)));
  } else {
    kite::log("GameOverPanel: \"%s\" could not be read", kSceneFile);
  }
  shown.panel = panel;

  kite::Label* scoreLabel = panel ? rebuiltLabel(panel, kScoreTag) : nullptr;
  if (scoreLabel) {
    scoreLabel->setTextColor(kite::Color4B(options.scoreColor, 255));
    // The rebuild made the label at size 30; only the score is raised to 50.
    scoreLabel->setTTFConfig(kite::TTFConfig(kFont, kScoreSize));
  }
  kite::Label* bestLabel = panel ? rebuiltLabel(panel, kBestTag) : nullptr;
  if (bestLabel) bestLabel->setTextColor(kite::Color4B(kBestColor, 255));
  shown.scoreLabel = scoreLabel;
  shown.bestLabel = bestLabel;
  if (panel) {
    if (kite::Node* removed = childOf(panel, kRemovedTag)) removed->removeFromParent();
  }
  if (scoreLabel)
    scoreLabel->setString(options.scoreText.empty() ? std::to_string(options.score)
                                                    : options.scoreText);

  kite::Settings& settings = kite::Settings::shared();
  // Read before anything is stored, so the comparison below is with the previous best. An empty
  // key gives 0 here and also blocks storing.
  shown.best = options.bestKey.empty() ? 0 : settings.getIntegerForKey(options.bestKey, 0);
  kite::RefPtr<kite::Dictionary> params(kite::Dictionary::create());
  // A tie is no new best: 12 against a stored 12 takes the other branch, while 13 is stored. With
  // storesBest off, even 13 leaves the stored 12 as the best shown.
  if (options.storesBest && !options.bestKey.empty() && shown.best < options.score) {
    shown.newBest = true;
    if (!options.newBestParticles.empty()) {
      if (kite::ParticleSystem* particles =
              kite::ParticleSystem::create(options.newBestParticles)) {
        // A child of the layer, not of the panel, so the particles stay put while the panel
        // slides.
        layer->addChild(particles, kParticlesDepth);
        particles->setPosition(center.x, top.y + kParticlesRise);
        kite::logTagged(kite::LogLevel::Debug, "GameOverPanel", "new best particles \"%s\"",
                        options.newBestParticles.c_str());
      } else {
        kite::log("GameOverPanel: the particles \"%s\" could not be made",
                  options.newBestParticles.c_str());
      }
    }
    settings.setIntegerForKey(options.bestKey, options.score);
    shown.best = options.score;
    if (params) params->set(kAdsBestParam, std::to_string(shown.best));
  } else if (panel && !options.noBestPicture.empty()) {
    if (kite::Sprite* picture = dynamic_cast<kite::Sprite*>(childOf(panel, kPictureTag)))
      picture->setTexture(options.noBestPicture);
  }
  sendBridgeMessage(options.bestReportMessage, params.get());
  if (bestLabel) bestLabel->setString(SafeFormat::format(options.bestFormat, {shown.best}));

  if (panel) {
    if (kite::Platform::targetPlatform() == kite::TargetPlatform::Android) {
      // Hidden rather than removed, so the steps below still find it; their fade changes opacity,
      // not visibility.
      if (kite::Node* rank = childOf(panel, kRankTag)) rank->setVisible(false);
    }
    bindButtons(panel, layer, options.handlers);
    fadeInButtons(panel);
  }
  return shown;
}

kite::LayerColor* GameOverPanel::addDim(kite::Node* layer) {
  kite::LayerColor* dim = kite::LayerColor::create(kite::Color4B(0, 0, 0, kDimOpacity));
  if (!dim) {
    kite::log("GameOverPanel: the dim layer could not be made");
    return nullptr;
  }
  if (kite::TouchListener* listener = kite::TouchListener::create()) {
    // Claiming each touch and swallowing it keeps taps from the play layer beneath.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](kite::Touch*, kite::Event*) {
      kite::log("%s", PauseMenu::kTouchLog);
      return true;
    };
    kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, dim);
  }
  layer->addChild(dim, kDimDepth);
  // Created at the full dim opacity, so it is cleared first or the fade would have nothing to do.
  dim->setOpacity(0);
  dim->runAction(kite::FadeTo::create(kDimFade, kDimOpacity));
  return dim;
}

void GameOverPanel::bindButtons(kite::Node* panel, kite::Node* layer, const Handlers& handlers) {
  const struct {
    int tag;
    const kite::Control::Handler* handler;
  } bindings[] = {{kReplayTag, &handlers.replay},
                  {kShareTag, &handlers.share},
                  {kRankTag, &handlers.rank},
                  {kRateTag, &handlers.rate},
                  {kHomeTag, &handlers.home}};
  for (const auto& binding : bindings) {
    // Tested before the lookup, so a panel file without a home button logs no missing child when
    // no home handler is given.
    if (!*binding.handler) continue;
    kite::Control* button = dynamic_cast<kite::Control*>(childOf(panel, binding.tag));
    if (!button) continue;
    button->addTargetWithActionForControlEvents(layer, *binding.handler,
                                                kite::Control::EventType::TouchUpInside);
  }
}

void GameOverPanel::fadeInButtons(kite::Node* panel) {
  // Share starts at 0.5 s and is done at 0.7 s, just as rank starts; replay comes last and is done
  // at 1.7 s. The home button is not in the table and keeps its opacity.
  const struct {
    int tag;
    float delay;
  } fades[] = {{kShareTag, kShareDelay},
               {kRankTag, kRankDelay},
               {kRateTag, kRateDelay},
               {kReplayTag, kReplayDelay}};
  for (const auto& fade : fades) {
    kite::Node* button = panel->getChildByTag(fade.tag);
    if (!button) continue;
    // Cleared at once, or the button would show during its delay.
    button->setOpacity(0);
    button->runAction(kite::Sequence::create(kite::DelayTime::create(fade.delay),
                                             kite::FadeIn::create(kButtonFade)));
  }
}

std::string GameOverPanel::shareText(int score, const std::string& title,
                                     const std::string& storePage) {
  return SafeFormat::format(QFHelper::getInstance()->localizedString(kShareTextKey),
                            {score, title, storePage});
}

void GameOverPanel::sendShare(const std::string& text) {
  kite::RefPtr<kite::Dictionary> params(kite::Dictionary::create());
  if (!params) return;
  params->set(kShareWordParam, text);
  sendBridgeMessage(kShareMessage, params.get());
}

void GameOverPanel::sendRate() { sendBridgeMessage(kRateMessage); }

void GameOverPanel::sendRank() { sendBridgeMessage(kRankMessage); }
