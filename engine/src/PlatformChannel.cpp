#include "kite/PlatformChannel.h"

#include <utility>

#include "kite/Log.h"
#include "kite/SceneManager.h"

namespace kite {

PlatformChannel& PlatformChannel::shared() {
  // Never destroyed: a reply posted late in the process still finds it.
  static PlatformChannel* instance = new PlatformChannel();
  return *instance;
}

PlatformChannel::Sender PlatformChannel::setSender(Sender sender) {
  std::swap(sender_, sender);
  return sender;
}

void PlatformChannel::send(const std::string& text) {
  sent_.push_back(text);
  if (!sender_) {
    log("kite: platform channel has no platform side; message undelivered: %s", text.c_str());
    return;
  }
  // A copy: the platform side may replace the sender while it runs.
  Sender sender = sender_;
  sender(text);
}

PlatformChannel::Receiver PlatformChannel::setReceiver(Receiver receiver) {
  std::swap(receiver_, receiver);
  return receiver;
}

void PlatformChannel::deliverReply(std::string text) {
  SceneManager::shared().post(
      [text = std::move(text)] { PlatformChannel::shared().receive(text); });
}

void PlatformChannel::receive(const std::string& text) const {
  if (!receiver_) {
    log("kite: platform channel has no receiver; reply dropped: %s", text.c_str());
    return;
  }
  Receiver receiver = receiver_;
  receiver(text);
}

}  // namespace kite
