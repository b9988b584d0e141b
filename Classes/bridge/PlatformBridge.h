// PlatformBridge: the message interface to the platform side that every
// subsystem calls. Messages go out as one compact JSON object each through
// the engine's platform channel; replies come back by message name to the
// first reply handler registered under that name, whose call is queued as a
// call-back action on the handler's target node, so it runs at a later frame
// and only while that node is running. Runs on the main thread only.
//
// Handlers live in named groups; the registering object removes its group
// when the reply has arrived or when it goes away. The registry keeps a
// reference on each target so that it never calls into a freed node, and
// lets go of (unregisters) a target that nothing else keeps any more, at the
// end of the frame in which that happened.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "kite/Dictionary.h"
#include "kite/Node.h"
#include "kite/Object.h"

// handler(node, data): node is the handler's target; data is the reply's
// parameter dictionary, or null when the reply carried none. A handler that
// keeps the dictionary retains it.
using ReplyHandler = std::function<void(kite::Node*, kite::Dictionary*)>;

class BridgeMessage;

class PlatformBridge {
 public:
  static PlatformBridge& shared();

  void send(const std::string& name, kite::Dictionary* params);
  void addHandler(const std::string& group, const std::string& name, ReplyHandler handler,
                  kite::Node* target);
  void removeGroup(const std::string& group);
  // A reply's text as the channel hands it over: parsed at once and routed.
  void receive(const std::string& text);

  size_t handlerCount() const { return entries_.size(); }
  bool hasHandler(const std::string& name) const;
  // Forgets every handler and re-installs the channel receiver (tests).
  void reset();

 private:
  struct Entry {
    std::string group;
    std::string name;
    ReplyHandler handler;
    kite::RefPtr<kite::Node> target;
  };

  PlatformBridge();
  void installReceiver();
  void route(const BridgeMessage& reply);
  const Entry* firstHandlerFor(const std::string& name) const;
  bool isAbandoned(const kite::Node* target) const;
  void releaseAbandonedTargets();

  std::vector<Entry> entries_;
};

// Sends the message `name`; "calling_method_params" is there whenever
// `params` is given, even empty. Parameter values go as text.
void sendBridgeMessage(const std::string& name, kite::Dictionary* params = nullptr);

void addReplyHandler(const std::string& group, const std::string& name, ReplyHandler handler,
                     kite::Node* target);

// A member handler of the target's class:
//   addReplyHandler("QFHelperSelectors", "receiveOnlinParams",
//                   &QFHelper::receiveOnlinParams, helper);
template <class T, class U>
void addReplyHandler(const std::string& group, const std::string& name,
                     void (T::*handler)(kite::Node*, kite::Dictionary*), U* target) {
  static_assert(std::is_base_of<T, U>::value, "the handler must be a member of the target");
  static_assert(std::is_base_of<kite::Node, U>::value, "the target must be a node");
  ReplyHandler call;
  // Only ever called through an action on `target`, which dies with it.
  if (handler && target)
    call = [handler, target](kite::Node* node, kite::Dictionary* data) {
      (static_cast<T*>(target)->*handler)(node, data);
    };
  addReplyHandler(group, name, std::move(call), target);
}

// Removes every handler of the group; harmless when there is none.
void removeReplyHandlers(const std::string& group);
