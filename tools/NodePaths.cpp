/*
 * Names the nodes of a graph by parsing the scene's JSON text again and walking its entries in
 * step with the nodes. The constructor fills both maps once and the look-ups only read them; of()
 * builds a path from the parent's for a node the walk left out.
 */
#include "NodePaths.h"

#include <rapidjson/document.h>

#include "kite/Node.h"

namespace {

std::string component(const rapidjson::Value& entry, size_t index, bool isRoot) {
  if (entry.IsObject()) {
    auto id = entry.FindMember("id");
    if (id != entry.MemberEnd() && id->value.IsString() && id->value.GetStringLength() > 0)
      return id->value.GetString();
    auto kind = entry.FindMember("kind");
    const std::string k =
        kind != entry.MemberEnd() && kind->value.IsString() ? kind->value.GetString() : "?";
    // Without an id, a sprite at index 2 becomes "sprite[2]", while a sprite that is the root
    // stays "sprite".
    return isRoot ? k : k + "[" + std::to_string(index) + "]";
  }
  return "[" + std::to_string(index) + "]";
}

std::string member(const rapidjson::Value& entry, const char* name) {
  if (!entry.IsObject()) return {};
  auto it = entry.FindMember(name);
  return it != entry.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

}  // namespace

NodePaths::NodePaths(const kite::Node* root, const std::string& json, Follow follow)
    : follow_(follow) {
  rapidjson::Document doc;
  doc.Parse(json.c_str(), json.size());
  if (doc.HasParseError() || !doc.IsObject()) return;
  auto entry = doc.FindMember("root");
  if (entry != doc.MemberEnd()) map(root, &entry->value, component(entry->value, 0, true));
}

std::string NodePaths::of(const kite::Node* node) const {
  auto it = paths_.find(node);
  if (it != paths_.end()) return it->second;
  const kite::Node* parent = node->getParent();
  if (!parent) return "?";
  // The child at index 2 of an unmapped or mapped parent "menu" becomes "menu/[2]". The recursion
  // ends at a mapped ancestor or at "?".
  return of(parent) + "/[" + std::to_string(parent->getChildren().indexOf(node)) + "]";
}

std::string NodePaths::classOf(const kite::Node* node) const {
  auto it = classes_.find(node);
  return it != classes_.end() ? it->second : std::string();
}

void NodePaths::map(const kite::Node* node, const void* raw, const std::string& path) {
  const rapidjson::Value& entry = *static_cast<const rapidjson::Value*>(raw);
  paths_[node] = path;
  classes_[node] = member(entry, "class");
  if (!entry.IsObject()) return;
  auto children = entry.FindMember("children");
  if (children == entry.MemberEnd() || !children->value.IsArray()) return;
  if (follow_ == Follow::PlainGroups) {
    const std::string k = member(entry, "kind");
    if (k != "node" && k != "layer" && k != "sprite") return;
  }
  const auto& nodes = node->getChildren();
  const auto& entries = children->value.GetArray();
  // Pairs are made by index, so unequal counts leave all these children unmapped; otherwise a node
  // could get another entry's name.
  if (nodes.size() != entries.Size()) return;
  for (rapidjson::SizeType i = 0; i < entries.Size(); ++i)
    map(nodes.at(i), &entries[i], path + "/" + component(entries[i], i, false));
}
