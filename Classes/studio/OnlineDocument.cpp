/*
 * Turns the text of an online document into plain results: a yes or no, a list of steps or a list
 * of candidates. Each public function parses the text afresh through parseDocument, and those that
 * need the entries then reach them through gamesOf. No state is kept between calls, and the
 * results hold copies of their strings, so they outlive the parsed document.
 */
#include "OnlineDocument.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "kite/Log.h"

namespace {

using Json = rapidjson::Value;

// Passing the length keeps a NUL that a JSON escape put inside the string; reading up to the first
// NUL would cut the text short.
std::string text(const Json& value) {
  return std::string(value.GetString(), value.GetStringLength());
}

// The string member `name`, or null when it is absent or no string.
const Json* stringMember(const Json& object, const char* name) {
  const auto it = object.FindMember(name);
  return it != object.MemberEnd() && it->value.IsString() ? &it->value : nullptr;
}

std::string stringOr(const Json& object, const char* name, const std::string& fallback = "") {
  const Json* value = stringMember(object, name);
  return value ? text(*value) : fallback;
}

// Whether arrays and objects nest at most kMaxDepth deep, brackets inside
// strings aside; deeper documents are refused before they are parsed, so
// that no reader of the stored text recurses without bound.
bool nestingWithinLimit(const std::string& body) {
  // This is a scan of the bytes, not a parse: {"games":[{}]} reaches depth 3. Unmatched closing
  // brackets can take depth below zero, which does no harm because the parser refuses such text
  // afterwards.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (inString) {
      // A backslash skips the byte after it, so an escaped quote does not end the string and
      // brackets behind it still count as text.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > OnlineDocument::kMaxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// Parses; logs a parse error. True for an object with a string "id".
bool parseDocument(const std::string& body, rapidjson::Document* document) {
  if (!nestingWithinLimit(body)) {
    kite::log("online document: nested more than %d levels; refused", OnlineDocument::kMaxDepth);
    return false;
  }
  if (body.find('\0') != std::string::npos) {
    // The parser would stop there and take the rest for nothing.
    kite::log("GetParseError %s\n", "a NUL byte in the document");
    return false;
  }
  // The iterative flag makes RapidJSON track nesting on its own heap stack instead of the call
  // stack. Text left over after the root value is a parse error.
  document->Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
  if (document->HasParseError()) {
    kite::log("GetParseError %s\n", rapidjson::GetParseError_En(document->GetParseError()));
    return false;
  }
  // IsObject has to be tested first, since RapidJSON asserts when HasMember is called on anything
  // but an object.
  if (!document->IsObject() || !document->HasMember(OnlineDocument::kIdMember)) return false;
  if (!(*document)[OnlineDocument::kIdMember].IsString()) {
    kite::log("online document: \"id\" is not a string; document refused");
    return false;
  }
  return true;
}

// The "games" array, or null when absent or of another type (no entries).
const Json* gamesOf(const rapidjson::Document& document) {
  // The returned pointer looks into document, so the caller must keep that Document alive while it
  // uses the array.
  const auto it = document.FindMember(OnlineDocument::kGamesMember);
  if (it == document.MemberEnd()) return nullptr;
  if (!it->value.IsArray()) {
    kite::log("games document: \"games\" is not an array; no entries");
    return nullptr;
  }
  return &it->value;
}

// The entry's name, or null (logged) for an entry the walk skips.
const Json* entryName(const Json& entry, size_t index) {
  if (!entry.IsObject()) {
    kite::log("games document: entry %zu is not an object; skipped", index);
    return nullptr;
  }
  const Json* name = stringMember(entry, OnlineDocument::kNameMember);
  if (!name) kite::log("games document: entry %zu has no string \"name\"; skipped", index);
  return name;
}

// Every member with a non-empty name and a non-empty string value.
kite::ValueMap ownInfo(const Json& entry) {
  kite::ValueMap info;
  for (auto it = entry.MemberBegin(); it != entry.MemberEnd(); ++it) {
    if (!it->value.IsString() || it->name.GetStringLength() == 0 ||
        it->value.GetStringLength() == 0)
      continue;
    // When a name occurs twice in the entry, the later value replaces the earlier one.
    info[text(it->name)] = kite::Value(text(it->value));
  }
  return info;
}

// The entry must have the weight member, because operator[] asserts on a missing name; candidates
// tests for it first. IsUint accepts 0 to 4294967295, so -1, 2.5, "3" and larger numbers all weigh
// 0.
uint64_t weightOf(const Json& entry) {
  const Json& r = entry[OnlineDocument::kWeightMember];
  return r.IsUint() ? r.GetUint() : 0;
}

}  // namespace

bool OnlineDocument::hasId(const std::string& body, const std::string& expectedId) {
  rapidjson::Document document;
  if (!parseDocument(body, &document)) return false;
  const std::string id = text(document[kIdMember]);
  kite::log("%s\n", id.c_str());
  return id == expectedId;
}

OnlineDocument::Walk OnlineDocument::walk(const std::string& body, const std::string& imageMember,
                                          const std::string& thisGame) {
  Walk walk;
  rapidjson::Document document;
  if (!parseDocument(body, &document)) return walk;
  // Set before "games" is looked at, so a document without entries comes back valid with no steps,
  // unlike one that was refused.
  walk.valid = true;
  const Json* games = gamesOf(document);
  if (!games) return walk;
  for (rapidjson::SizeType i = 0; i < games->Size(); ++i) {
    const Json& entry = (*games)[i];
    const Json* name = entryName(entry, i);
    if (!name) continue;
    const bool own = text(*name) == thisGame;
    // The presence of the switch counts, not its type: a "con" of true reads as an empty string,
    // is not "off", and so still sends the info. An own entry without "con" adds no step.
    if (own && entry.HasMember(kSwitchMember)) {
      if (stringOr(entry, kSwitchMember) == kSwitchOff) {
        // Steps gathered from earlier entries stay in the result: if entry 0 gave a download and
        // entry 1 is this game's "off", the caller gets that one step together with promotionOff.
        walk.promotionOff = true;
        return walk;
      }
      walk.steps.push_back({Step::Kind::SendOwnInfo, ownInfo(entry), ""});
    }
    const std::string image = stringOr(entry, imageMember.c_str());
    if (!own && !image.empty()) walk.steps.push_back({Step::Kind::Download, {}, image});
  }
  return walk;
}

bool OnlineDocument::promotionOn(const std::string& body, const std::string& thisGame) {
  rapidjson::Document document;
  if (!parseDocument(body, &document)) return false;
  const Json* games = gamesOf(document);
  if (!games) return false;
  // The loop goes on past an own entry that is not "on", so a later entry of the same name can
  // still turn the promotion on.
  for (const Json& entry : games->GetArray()) {
    if (!entry.IsObject()) continue;
    if (stringOr(entry, kNameMember) == thisGame && stringOr(entry, kSwitchMember) == kSwitchOn)
      return true;
  }
  return false;
}

std::vector<OnlineDocument::Candidate> OnlineDocument::candidates(const std::string& body,
                                                                  const std::string& imageMember,
                                                                  const std::string& thisGame) {
  std::vector<Candidate> found;
  rapidjson::Document document;
  if (!parseDocument(body, &document)) return found;
  const Json* games = gamesOf(document);
  if (!games) return found;
  for (rapidjson::SizeType i = 0; i < games->Size(); ++i) {
    const Json& entry = (*games)[i];
    if (!entry.IsObject() || !entry.HasMember(kWeightMember)) continue;
    const Json* name = stringMember(entry, kNameMember);
    const std::string image = stringOr(entry, imageMember.c_str());
    if (!name || image.empty() || text(*name) == thisGame) continue;
    // The index is the place in "games" with skipped entries counted: if entry 0 is this game, the
    // first candidate has index 1 or more. A missing link becomes an empty string.
    found.push_back({i, weightOf(entry), image, stringOr(entry, kLinkMember)});
  }
  return found;
}
