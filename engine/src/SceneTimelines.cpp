// Reads the "sequences" list of a scene file into timeline sequences of the
// file's animation manager. Every bad entry is reported and skipped: an
// unusable sequence, track, keyframe or call-back never stops the file.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "SceneReaderState.h"
#include "kite/FileUtils.h"
#include "kite/SceneNodeData.h"
#include "kite/Sprite.h"
#include "kite/SpriteFrameCache.h"
#include "kite/TextureCache.h"

namespace kite {

namespace {

// One instance reads one "sequences" list. Control runs down from readAll through readSequence to
// readTrack and readCallback, and from readTrack through readKeyframe to readValue. Each level
// reports its own problem and gives up just its own element, so the siblings are still read. A
// false return means that `out` may be half filled and has to be thrown away.
class TimelineReader {
 public:
  TimelineReader(SceneReader& reader, SceneReader::FileState& file,
                 SceneFileCallbackResolver* fallback)
      : r_(reader), f_(file), fallback_(fallback) {}

  void readAll(const Value& list);

 private:
  bool readSequence(const Value& entry, size_t index, TimelineSequence* out);
  void readTrack(const Value& entry, size_t index, TimelineSequence* sequence);
  bool readKeyframe(const ValueMap& entry, const TimelineTrack& track, float duration,
                    Keyframe* out);
  bool readValue(const Value& raw, TimelineProperty property, TimelineValue* out);
  void readCallback(const Value& entry, TimelineSequence* sequence);
  bool checkKeys(const ValueMap& entry, std::initializer_list<const char*> allowed,
                 const std::string& what);
  bool number(const ValueMap& entry, const char* key, float* out);
  void error(const std::string& where, const std::string& message);

  // Both references and the fallback pointer are borrowed, so they must outlive the reader; it is
  // a temporary that lasts for one readAll call.
  SceneReader& r_;
  SceneReader::FileState& f_;
  SceneFileCallbackResolver* fallback_;
  std::vector<std::string> seen_;  // sequence names so far
  // readTrack sets this before each readKeyframe call, and readKeyframe and readValue refer to it
  // instead of taking the location as a parameter.
  std::string keyframeWhere_;      // the keyframe being read, for reports
};

const ValueMap& asMap(const Value& v) { return v.asValueMap(); }

}  // namespace

void readSceneSequences(SceneReader& reader, SceneReader::FileState& file, const Value& list,
                        SceneFileCallbackResolver* fallbackResolver) {
  TimelineReader(reader, file, fallbackResolver).readAll(list);
}

namespace {

// reportError takes just the message, so the location travels through the file's path: it is
// replaced by `where` for the length of the call and then put back for whoever uses the path next.
void TimelineReader::error(const std::string& where, const std::string& message) {
  std::vector<std::string> saved = f_.path;
  f_.path = {where};
  r_.reportError(message);
  f_.path = saved;
}

// An unknown key is reported but drops nothing, because the callers here ignore the result. A
// misspelt optional key therefore costs a report and the setting, while a misspelt required key
// also fails the later check for that key.
bool TimelineReader::checkKeys(const ValueMap& entry, std::initializer_list<const char*> allowed,
                               const std::string& what) {
  bool ok = true;
  for (const auto& kv : entry) {
    const bool known =
        std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return kv.first == k; });
    if (!known) {
      error(what, "unknown key '" + kv.first + "'");
      ok = false;
    }
  }
  return ok;
}

// On failure `out` is left untouched, so a default already stored there survives. Finiteness is
// tested on the float, the form that gets stored, not on the wider number in the file.
bool TimelineReader::number(const ValueMap& entry, const char* key, float* out) {
  auto it = entry.find(key);
  if (it == entry.end() || !isNumberValue(it->second) || !std::isfinite(it->second.asFloat()))
    return false;
  *out = it->second.asFloat();
  return true;
}

// Why the sequence's "duration" cannot be used, or "" when it can. Times are
// floats, so a number past the float range (1e308) is refused as such rather
// than read as infinity.
std::string durationProblem(const ValueMap& m) {
  auto it = m.find("duration");
  // Tested before the sign, so that an oversized number gets its own message; through fabs, -1e308
  // is also reported as too large, not as negative.
  if (it != m.end() && isNumberValue(it->second) &&
      std::fabs(it->second.asDouble()) > std::numeric_limits<float>::max())
    return "'duration' " + it->second.asString() + " is too large for a float: at most " +
           Value(std::numeric_limits<float>::max()).asString() + " seconds";
  // Zero is accepted. Such a sequence has room just for keyframes and call-backs at time 0.
  if (it == m.end() || !isNumberValue(it->second) || it->second.asDouble() < 0)
    return "'duration' must be a number of seconds, not negative";
  return std::string();
}

// Works in two passes, because 'next' may name a sequence further down the list: with A first and
// its 'next' set to B, B has to be read before the link can be checked.
void TimelineReader::readAll(const Value& list) {
  if (list.type() != Value::Type::Vector) {
    error("sequences", "'sequences' must be a list");
    return;
  }
  std::vector<TimelineSequence> sequences;
  const ValueVector& items = list.asValueVector();
  for (size_t i = 0; i < items.size(); ++i) {
    TimelineSequence s;
    if (readSequence(items[i], i, &s)) sequences.push_back(std::move(s));
  }
  bool autoPlaySeen = false;
  for (TimelineSequence& s : sequences) {
    const std::string where = "sequence '" + s.name + "'";
    // The search covers accepted sequences only, so a link to one that was skipped is cleared too.
    // A sequence may name itself.
    if (!s.next.empty() &&
        std::none_of(sequences.begin(), sequences.end(),
                     [&](const TimelineSequence& o) { return o.name == s.next; })) {
      error(where, "'next' names no sequence: '" + s.next + "'");
      s.next.clear();
    }
    // The first accepted auto-play sequence in file order wins; one skipped in the first pass does
    // not use up the place.
    if (s.autoPlay && autoPlaySeen) {
      error(where, "only one sequence may auto-play; this one does not");
      s.autoPlay = false;
    }
    autoPlaySeen = autoPlaySeen || s.autoPlay;
    // Added after both corrections above, and not moved from, since later rounds still look up
    // names in `sequences`.
    f_.manager->addSequence(s);
  }
}

// The order matters here: the name comes first so that later reports can use it in place of the
// index, and the duration is settled before tracks and call-backs, whose times are checked against
// it.
bool TimelineReader::readSequence(const Value& entry, size_t index, TimelineSequence* out) {
  std::string where = "sequences[" + std::to_string(index) + "]";
  if (entry.type() != Value::Type::Map) {
    error(where, "a sequence must be an object; skipped");
    return false;
  }
  const ValueMap& m = asMap(entry);
  auto name = m.find("name");
  if (name == m.end() || name->second.type() != Value::Type::String ||
      name->second.asString().empty()) {
    error(where, "a sequence needs a 'name' (a non-empty string); skipped");
    return false;
  }
  out->name = name->second.asString();
  where = "sequence '" + out->name + "'";
  if (std::find(seen_.begin(), seen_.end(), out->name) != seen_.end()) {
    error(where, "a second sequence of this name; skipped");
    return false;
  }
  // Recorded before the duration is checked, so a sequence skipped for a bad duration still holds
  // its name, and a later one of the same name is reported as a second.
  seen_.push_back(out->name);
  checkKeys(m, {"name", "duration", "next", "autoPlay", "callbacks", "tracks"}, where);
  const std::string problem = durationProblem(m);
  if (!problem.empty()) {
    error(where, problem + "; skipped");
    return false;
  }
  number(m, "duration", &out->duration);
  // From here on nothing drops the sequence: a wrong type for 'next', 'autoPlay', 'tracks' or
  // 'callbacks' is reported and that part keeps its default.
  auto next = m.find("next");
  if (next != m.end()) {
    if (next->second.type() == Value::Type::String)
      out->next = next->second.asString();
    else
      error(where, "'next' must be a sequence name");
  }
  auto autoPlay = m.find("autoPlay");
  if (autoPlay != m.end()) {
    if (autoPlay->second.type() == Value::Type::Bool)
      out->autoPlay = autoPlay->second.asBool();
    else
      error(where, "'autoPlay' must be true or false");
  }
  auto tracks = m.find("tracks");
  if (tracks != m.end()) {
    if (tracks->second.type() != Value::Type::Vector) {
      error(where, "'tracks' must be a list");
    } else {
      const ValueVector& items = tracks->second.asValueVector();
      for (size_t i = 0; i < items.size(); ++i) readTrack(items[i], i, out);
    }
  }
  auto callbacks = m.find("callbacks");
  if (callbacks != m.end()) {
    if (callbacks->second.type() != Value::Type::Vector) {
      error(where, "'callbacks' must be a list");
    } else {
      for (const Value& c : callbacks->second.asValueVector()) readCallback(c, out);
      // Call-backs may be listed in any order, unlike keyframes. The stable sort keeps file order
      // for equal times: 1, 0.5, 1 becomes 0.5, then the first 1, then the second.
      std::stable_sort(
          out->callbacks.begin(), out->callbacks.end(),
          [](const TimelineCallback& a, const TimelineCallback& b) { return a.time < b.time; });
    }
  }
  return true;
}

// Builds the track in a local and appends it as the last step, so a refusal at any point leaves
// the sequence as it was.
void TimelineReader::readTrack(const Value& entry, size_t index, TimelineSequence* sequence) {
  std::string where = "sequence '" + sequence->name + "'/tracks[" + std::to_string(index) + "]";
  if (entry.type() != Value::Type::Map) {
    error(where, "a track must be an object; skipped");
    return;
  }
  const ValueMap& m = asMap(entry);
  checkKeys(m, {"node", "property", "keyframes"}, where);
  auto node = m.find("node"), property = m.find("property"), keyframes = m.find("keyframes");
  if (node == m.end() || node->second.type() != Value::Type::String) {
    error(where, "a track needs 'node', the id of a node of this file; skipped");
    return;
  }
  // Ids are looked up in this file's own table, so the node graph and its ids must be complete
  // before the sequences are read.
  auto target = f_.ids.find(node->second.asString());
  if (target == f_.ids.end()) {
    error(where, "no node has the id '" + node->second.asString() + "'; skipped");
    return;
  }
  TimelineTrack track;
  track.node = target->second;
  // `keep` is set for every target except the root, whose track carries the plain node pointer
  // alone.
  if (track.node != f_.root) track.keep = track.node;
  // The name lookup also fills track.property, so the property may be used only after this check
  // has passed.
  if (property == m.end() || property->second.type() != Value::Type::String ||
      !timelinePropertyFromName(property->second.asString(), &track.property)) {
    error(where,
          "'property' must be position, scale, rotation, opacity, color, visible or spriteFrame; "
          "skipped");
    return;
  }
  where += "(" + node->second.asString() + "." + timelinePropertyName(track.property) + ")";
  if (track.property == TimelineProperty::SpriteFrame && !dynamic_cast<Sprite*>(track.node)) {
    error(where, "a sprite-frame track needs a sprite node; skipped");
    return;
  }
  // Compares resolved node and property with the tracks accepted so far. A track refused earlier
  // does not count: if the first one for a node's position had no usable keyframe, a second one
  // can still take its place.
  for (const TimelineTrack& t : sequence->tracks)
    if (t.node == track.node && t.property == track.property) {
      error(where, "a second track of this node and property; skipped");
      return;
    }
  if (keyframes == m.end() || keyframes->second.type() != Value::Type::Vector ||
      keyframes->second.asValueVector().empty()) {
    error(where, "'keyframes' must be a non-empty list; skipped");
    return;
  }
  const ValueVector& items = keyframes->second.asValueVector();
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string at = where + "/keyframes[" + std::to_string(i) + "]";
    if (items[i].type() != Value::Type::Map) {
      error(at, "a keyframe must be an object; skipped");
      continue;
    }
    // A fresh keyframe each round, so that easing settings and values from the one before cannot
    // leak into it.
    Keyframe k;
    keyframeWhere_ = at;
    if (!readKeyframe(asMap(items[i]), track, sequence->duration, &k)) continue;
    // Compared with the last accepted keyframe, and equal times pass. Times 0, 2, 1, 2 keep 0, 2
    // and the final 2; the skipped 1 does not change what the next one is measured against.
    if (!track.keyframes.empty() && k.time < track.keyframes.back().time) {
      error(at, "keyframe times must not decrease; skipped");
      continue;
    }
    track.keyframes.push_back(std::move(k));
  }
  // Reached when every keyframe was refused; thanks to this check, a stored track has at least one
  // keyframe.
  if (track.keyframes.empty()) {
    error(where, "no usable keyframe; skipped");
    return;
  }
  sequence->tracks.push_back(std::move(track));
}

// 'time' and 'value' are required, and a fault in either drops the keyframe. 'easing', 'rate' and
// 'period' are optional, and a fault there is reported while the keyframe stays.
bool TimelineReader::readKeyframe(const ValueMap& m, const TimelineTrack& track, float duration,
                                  Keyframe* out) {
  const std::string& at = keyframeWhere_;
  checkKeys(m, {"time", "value", "easing", "rate", "period"}, at);
  // Both ends are included: with a duration of 2, times 0 and 2 pass and 2.5 is refused.
  if (!number(m, "time", &out->time) || out->time < 0 || out->time > duration) {
    error(at, "'time' must be a number of seconds within the sequence's duration; skipped");
    return false;
  }
  auto value = m.find("value");
  if (value == m.end() || !readValue(value->second, track.property, &out->value)) {
    // readValue has already reported a value it could not use, so only the missing one is reported
    // here; otherwise one fault would give two reports.
    if (value == m.end()) error(at, "a keyframe needs a 'value'; skipped");
    return false;
  }
  auto easing = m.find("easing");
  if (easing != m.end() &&
      (easing->second.type() != Value::Type::String ||
       !TimelineEasing::fromName(easing->second.asString(), &out->easing.kind))) {
    error(at,
          "unknown 'easing' (linear, instant, in, out, inOut, sineIn, ..., elasticInOut); "
          "linear used");
    // Set explicitly, so the result does not depend on what the failed lookup left in `kind`.
    out->easing.kind = TimelineEasing::Kind::Linear;
  }
  // Has to follow the easing step, since whether a rate or a period applies depends on the kind
  // chosen there. A refused number is never stored, so the easing keeps the value it started with.
  if (m.count("rate")) {
    float rate = 0;
    if (!out->easing.usesRate())
      error(at, "'rate' applies only to the in, out and inOut easings");
    else if (!number(m, "rate", &rate) || rate <= 0)
      error(at, "'rate' must be a number above 0; 2 used");
    else
      out->easing.rate = rate;
  }
  if (m.count("period")) {
    float period = 0;
    if (!out->easing.usesPeriod())
      error(at, "'period' applies only to the elastic easings");
    else if (!number(m, "period", &period) || period <= 0)
      error(at, "'period' must be a number above 0; 0.3 used");
    else
      out->easing.period = period;
  }
  return true;
}

// Fills just the member of TimelineValue that belongs to the property: vec, number, color, flag or
// frame. Each refusal is reported here, so callers must not report it again.
bool TimelineReader::readValue(const Value& raw, TimelineProperty property, TimelineValue* out) {
  const std::string& at = keyframeWhere_;
  switch (property) {
    case TimelineProperty::Position:
      if (readVec2Value(raw, &out->vec)) return true;
      error(at, "a position value must be [x, y]; skipped");
      return false;
    case TimelineProperty::Scale:
      // A single number scales both axes alike: 2 becomes (2, 2).
      if (isNumberValue(raw) && std::isfinite(raw.asFloat())) {
        out->vec = Vec2(raw.asFloat(), raw.asFloat());
        return true;
      }
      if (readVec2Value(raw, &out->vec)) return true;
      error(at, "a scale value must be a number or [x, y]; skipped");
      return false;
    case TimelineProperty::Rotation:
      if (isNumberValue(raw) && std::isfinite(raw.asFloat())) {
        out->number = raw.asFloat();
        return true;
      }
      error(at, "a rotation value must be a number of degrees; skipped");
      return false;
    case TimelineProperty::Opacity:
      // The value must be an integer in the file, so 127.5 is refused. It is then stored as a
      // float in `number`, the member rotation also uses.
      if (raw.type() == Value::Type::Int && raw.asInt() >= 0 && raw.asInt() <= 255) {
        out->number = static_cast<float>(raw.asInt());
        return true;
      }
      error(at, "an opacity value must be a whole number 0 to 255; skipped");
      return false;
    case TimelineProperty::Color:
      if (readColorValue(raw, &out->color)) return true;
      error(at, "a colour value must be \"#RRGGBB\"; skipped");
      return false;
    case TimelineProperty::Visible:
      if (raw.type() == Value::Type::Bool) {
        out->flag = raw.asBool();
        return true;
      }
      error(at, "a visible value must be true or false; skipped");
      return false;
    case TimelineProperty::SpriteFrame: {
      if (raw.type() != Value::Type::String) {
        error(at, "a sprite-frame value must be a frame name or an image file; skipped");
        return false;
      }
      const std::string name = raw.asString();
      // Cached frames come first, so a name that is both a cached frame and an image file gives
      // the frame.
      if (SpriteFrameCache::shared().hasSpriteFrame(name)) {
        out->frame = SpriteFrameCache::shared().getSpriteFrameByName(name);
        return true;
      }
      std::string refusal;
      Texture2D* texture = FileUtils::shared().isDataFileExist(name, &refusal)
                               ? TextureCache::shared().addImage(name)
                               : nullptr;
      // A refusal carries its own reason and is reported with it; a file that is absent or fails
      // to load leaves the text empty and falls through to the general message below.
      if (!refusal.empty()) {
        error(at, "image '" + name + "' refused: " + refusal + "; skipped");
        return false;
      }
      if (texture) out->frame = SpriteFrame::createWithTexture(texture);
      if (out->frame) return true;
      error(at, "'" + name + "' is neither a cached sprite frame nor a readable image; skipped");
      return false;
    }
  }
  return false;
}

// A malformed entry is dropped, but a well-formed one that nobody resolves is kept with an empty
// `call` and gives a note, not an error.
void TimelineReader::readCallback(const Value& entry, TimelineSequence* sequence) {
  const std::string where = "sequence '" + sequence->name + "'/callbacks";
  if (entry.type() != Value::Type::Map) {
    error(where, "a call-back must be an object; skipped");
    return;
  }
  const ValueMap& m = asMap(entry);
  checkKeys(m, {"time", "name", "target"}, where);
  TimelineCallback cb;
  auto name = m.find("name"), target = m.find("target");
  if (name == m.end() || name->second.type() != Value::Type::String ||
      name->second.asString().empty()) {
    error(where, "a call-back needs a 'name'; skipped");
    return;
  }
  cb.name = name->second.asString();
  const std::string at = where + "(" + cb.name + ")";
  if (!number(m, "time", &cb.time) || cb.time < 0 || cb.time > sequence->duration) {
    error(at, "'time' must be a number of seconds within the sequence's duration; skipped");
    return;
  }
  // Without 'target' the call-back goes to the owner.
  bool toRoot = false;
  if (target != m.end()) {
    const bool ok = target->second.type() == Value::Type::String &&
                    (target->second.asString() == "owner" || target->second.asString() == "root");
    if (!ok) {
      error(at, "'target' must be \"owner\" or \"root\"; skipped");
      return;
    }
    toRoot = target->second.asString() == "root";
  }
  // The cast gives both branches one type. The owner may be null; the dynamic_cast then yields
  // null as well, and the fallback is asked with a null object.
  Object* object = toRoot ? static_cast<Object*>(f_.root) : f_.owner;
  if (auto* resolver = dynamic_cast<SceneFileCallbackResolver*>(object))
    cb.call = resolver->onResolveCallback(object, cb.name);
  // The fallback is asked only when the target is no resolver or returned nothing, so the target's
  // own answer takes precedence.
  if (!cb.call && fallback_) cb.call = fallback_->onResolveCallback(object, cb.name);
  if (!cb.call) {
    // Swaps the path as error() does; that helper cannot be used because it reports an error where
    // a note is wanted.
    std::vector<std::string> saved = f_.path;
    f_.path = {at};
    r_.reportNote(std::string("call-back not resolved by the ") + (toRoot ? "root" : "owner"));
    f_.path = saved;
  }
  sequence->callbacks.push_back(std::move(cb));
}

}  // namespace

}  // namespace kite
