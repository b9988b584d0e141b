/*
 * Connects the game to the platform channel in both directions. Outgoing messages are encoded and
 * sent at once; an incoming reply is parsed, matched by name to the earliest usable entry, and
 * queued as an action on that entry's target. All of it rests on entries_, whose references keep
 * targets alive. A hook at the end of each frame therefore drops targets that only the registry
 * still holds. Code that releases entries first leaves entries_ in its final state, since a
 * target's destructor may call back in.
 */
#include "PlatformBridge.h"

#include <unordered_map>
#include <utility>

#include "BridgeMessage.h"
#include "kite/ActionsInstant.h"
#include "kite/Log.h"
#include "kite/PlatformChannel.h"
#include "kite/SceneManager.h"

namespace {

// Reply texts come from outside: keep log lines one line and bounded.
std::string excerpt(const std::string& text) {
  constexpr size_t kMax = 160;
  std::string out;
  for (size_t i = 0; i < text.size() && i < kMax; ++i) {
    // Where char is signed, UTF-8 bytes above 0x7F would be negative and pass for control
    // characters without this cast.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  }
  if (text.size() > kMax) out += "...";
  return out;
}

// Replies that arrive before anything has used the bridge still reach it.
[[maybe_unused]] const bool receiverInstalled = (PlatformBridge::shared(), true);

}  // namespace

PlatformBridge& PlatformBridge::shared() {
  // Never destroyed: nodes it still holds at exit must not be freed after
  // the engine parts they unregister from.
  static PlatformBridge* instance = new PlatformBridge();
  return *instance;
}

// Neither callback may run inside this constructor: both call shared(), whose static is still
// being initialised here.
PlatformBridge::PlatformBridge() {
  installReceiver();
  kite::SceneManager::shared().addEndOfFrameHook(
      [](double) { PlatformBridge::shared().releaseAbandonedTargets(); });
}

void PlatformBridge::installReceiver() {
  kite::PlatformChannel::shared().setReceiver(
      [](const std::string& text) { PlatformBridge::shared().receive(text); });
}

void PlatformBridge::send(const std::string& name, kite::Dictionary* params) {
  const std::string text = BridgeMessage(name, params).toJson();
  // Empty text means the encoding failed, which toJson() has already logged.
  if (!text.empty()) kite::PlatformChannel::shared().send(text);
}

void PlatformBridge::addHandler(const std::string& group, const std::string& name,
                                ReplyHandler handler, kite::Node* target) {
  // The member-function overload passes an empty handler when its method or target is null, so
  // those calls end here too.
  if (!target || !handler) {
    kite::log("bridge: reply handler for \"%s\" in group \"%s\" not registered: no %s",
              name.c_str(), group.c_str(), target ? "handler" : "target");
    return;
  }
  // Entries are appended without looking for duplicates; with two under one name, the earlier gets
  // the replies until it is removed or abandoned.
  entries_.push_back(Entry{group, name, std::move(handler), kite::RefPtr<kite::Node>(target)});
}

void PlatformBridge::removeGroup(const std::string& group) {
  // Releasing a target can run its destructor, which may come back here:
  // the registry is consistent before anything is released.
  std::vector<Entry> kept;
  std::vector<Entry> removed;
  // Both lists keep registration order, because routing picks the first match.
  for (Entry& e : entries_) (e.group == group ? removed : kept).push_back(std::move(e));
  entries_ = std::move(kept);
}

// An entry whose target is abandoned does not count, even before the end-of-frame hook removes it.
bool PlatformBridge::hasHandler(const std::string& name) const {
  return firstHandlerFor(name) != nullptr;
}

void PlatformBridge::reset() {
  std::vector<Entry> old;
  // Swapping first means a destructor that calls removeGroup() during the clear finds an empty
  // registry.
  old.swap(entries_);
  old.clear();
  // The end-of-frame hook is not added again, since the constructor's one stays in place.
  installReceiver();
}

void PlatformBridge::receive(const std::string& text) {
  BridgeMessage reply;
  std::string why;
  if (!BridgeMessage::parse(text, reply, why)) {
    kite::log("bridge: reply dropped, %s: %s", why.c_str(), excerpt(text).c_str());
    return;
  }
  route(reply);
}

void PlatformBridge::route(const BridgeMessage& reply) {
  // This points into entries_ and is good only while that is unchanged, so the queued action gets
  // its own copy of the handler. Removing the group afterwards does not cancel a call already
  // queued.
  const Entry* entry = firstHandlerFor(reply.getName());
  if (!entry) {
    kite::log("bridge: reply \"%s\" dropped, no handler is registered for it",
              excerpt(reply.getName()).c_str());
    return;
  }
  kite::Node* target = entry->target.get();
  if (!target->isRunning())
    kite::log("bridge: reply \"%s\" waits, the target of its handler (group \"%s\") is not running",
              excerpt(reply.getName()).c_str(), entry->group.c_str());
  // The action keeps the data until it runs; it goes with the node if the
  // node is released first.
  ReplyHandler handler = entry->handler;
  // The reply is a local of receive(), so without this reference its dictionary could be gone
  // before the action runs.
  kite::RefPtr<kite::Dictionary> data(reply.getParams());
  target->runAction(
      kite::CallFuncN::create([handler, data](kite::Node* node) { handler(node, data.get()); }));
}

const PlatformBridge::Entry* PlatformBridge::firstHandlerFor(const std::string& name) const {
  for (const Entry& e : entries_)
    if (e.name == name && !isAbandoned(e.target.get())) return &e;
  return nullptr;
}

// Compares the target's reference count with the number of entries holding it. With three handlers
// on one node, a count of 3 means abandoned, while 4 means something else still keeps it.
bool PlatformBridge::isAbandoned(const kite::Node* target) const {
  unsigned held = 0;
  for (const Entry& e : entries_)
    if (e.target.get() == target) ++held;
  return target->referenceCount() <= held;
}

void PlatformBridge::releaseAbandonedTargets() {
  // Counts entries per target in one pass, which avoids calling isAbandoned(), itself a full scan,
  // for each entry.
  std::unordered_map<const kite::Node*, unsigned> held;
  for (const Entry& e : entries_) ++held[e.target.get()];
  bool any = false;
  for (const auto& kv : held) any = any || kv.first->referenceCount() <= kv.second;
  // Spares the usual frame, with nothing to drop, from rebuilding the list.
  if (!any) return;
  std::vector<Entry> kept;
  std::vector<Entry> dropped;
  for (Entry& e : entries_) {
    // Read before the entry is moved, since its target cannot be relied on afterwards.
    const kite::Node* t = e.target.get();
    (t->referenceCount() <= held[t] ? dropped : kept).push_back(std::move(e));
  }
  // The dropped targets are released on return, after the registry is whole again.
  entries_ = std::move(kept);
}

void sendBridgeMessage(const std::string& name, kite::Dictionary* params) {
  PlatformBridge::shared().send(name, params);
}

// The member-function overload also ends here, so both forms share the checks in addHandler().
void addReplyHandler(const std::string& group, const std::string& name, ReplyHandler handler,
                     kite::Node* target) {
  PlatformBridge::shared().addHandler(group, name, std::move(handler), target);
}

void removeReplyHandlers(const std::string& group) { PlatformBridge::shared().removeGroup(group); }
