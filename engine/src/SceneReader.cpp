/*
 * Turns a scene file into a node graph with its animation manager, going on past a faulty node
 * where it can. The reader holds a stack of open files, and a builder made for each file walks its
 * entries, using loaders to make nodes and to set their properties. Ids, members and loaded nodes
 * are collected per file during the walk. Once the graph stands, timelines are read, members are
 * assigned, the autoplay sequence starts and listeners are told. Problems become issues carrying
 * the file and node path open at that moment.
 */
#include "kite/SceneReader.h"

#include <algorithm>

#include "SceneJson.h"
#include "SceneReaderState.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"
#include "kite/Node.h"
#include "kite/NodeLoader.h"
#include "kite/SceneNodeData.h"

namespace kite {

// Builds the node graph of one file; the reader keeps the state between
// nested files.
class SceneGraphBuilder {
 public:
  SceneGraphBuilder(SceneReader& reader, SceneReader::FileState& file) : r_(reader), f_(file) {}

  Node* readNode(const Value& entry, Node* parent, int depth, size_t index);

 private:
  Node* buildNode(SceneNodeData& data, const std::string& kind, Node* parent,
                  RefPtr<NodeLoader>* loaderOut);
  Node* readNested(SceneNodeData& data, Node* parent);
  void assignCustomProperties(Node* node, const Value& list);
  void readChildren(Node* node, NodeLoader* loader, const Value& list, int depth);
  void reportUnknownKeys(const SceneNodeData& data);

  SceneReader& r_;
  SceneReader::FileState& f_;
};

namespace {

// Names a node in issue paths by its id, or else by kind and position: the third child of kind
// "sprite" is "sprite[2]". A missing or non-text kind shows as "?", and the root has no index.
std::string pathComponent(const ValueMap& entry, size_t index, bool isRoot) {
  auto id = entry.find("id");
  if (id != entry.end() && id->second.type() == Value::Type::String &&
      !id->second.asString().empty())
    return id->second.asString();
  auto kind = entry.find("kind");
  const std::string k = kind != entry.end() && kind->second.type() == Value::Type::String
                            ? kind->second.asString()
                            : std::string("?");
  return isRoot ? k : k + "[" + std::to_string(index) + "]";
}

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Custom property values: text, int, float, bool.
bool customValue(const std::string& type, const Value& raw, Value* out) {
  // Types must match, except that "float" takes any number: 3 is stored as the float 3. An "int"
  // written 3.0 is refused, because the parser made it a Double.
  if (type == "text" && raw.type() == Value::Type::String) {
    *out = raw;
    return true;
  }
  if (type == "int" && raw.type() == Value::Type::Int) {
    *out = raw;
    return true;
  }
  if (type == "float" && isNumberValue(raw)) {
    *out = Value(raw.asFloat());
    return true;
  }
  if (type == "bool" && raw.type() == Value::Type::Bool) {
    *out = raw;
    return true;
  }
  return false;
}

// Adds one step to the node path and removes it when the scope is left, so the early returns in
// readNode() keep the path balanced.
struct PathScope {
  PathScope(std::vector<std::string>& path, std::string component) : path_(path) {
    path_.push_back(std::move(component));
  }
  ~PathScope() { path_.pop_back(); }
  std::vector<std::string>& path_;
};

}  // namespace

// --- SceneIssue ---

std::string SceneIssue::text() const {
  return path.empty() ? file + ": " + message : file + ": " + path + ": " + message;
}

// --- SceneGraphBuilder ---

Node* SceneGraphBuilder::readNode(const Value& entry, Node* parent, int depth, size_t index) {
  // Such an entry has no id or kind to be named by, so its path step is the bare index.
  if (entry.type() != Value::Type::Map) {
    PathScope scope(f_.path, "[" + std::to_string(index) + "]");
    r_.reportError("a node must be a JSON object; left out");
    return nullptr;
  }
  // A null parent marks the root of a file.
  PathScope scope(f_.path, pathComponent(entry.asValueMap(), index, parent == nullptr));
  // The root has depth 1. The check comes before anything is created, so a branch that is too deep
  // is dropped whole.
  if (depth > SceneReader::kMaxNodeDepth) {
    r_.reportError("nodes nested more than " + std::to_string(SceneReader::kMaxNodeDepth) +
                   " levels deep; left out");
    return nullptr;
  }
  SceneNodeData data(entry.asValueMap(), &r_);
  // Reading children and nested files comes back into this method, so the outer entry's data is
  // saved and put back on each way out.
  SceneNodeData* outerData = r_.currentData_;
  r_.currentData_ = &data;
  struct Restore {
    SceneReader& r;
    SceneNodeData* data;
    ~Restore() { r.currentData_ = data; }
  } restore{r_, outerData};
  std::string kind;
  if (!data.getString("kind", &kind)) {
    // getString() also fails for a kind of the wrong type, but has already reported that; only a
    // missing key still needs a message here.
    if (!data.has("kind")) r_.reportError("the node has no 'kind'; left out");
    return nullptr;
  }
  if (!NodeLoaderLibrary::isKindName(kind)) {
    r_.reportError("unknown kind '" + kind + "'; left out");
    return nullptr;
  }
  // Stays null for a "file" node, which is then attached to and announced by other means below.
  RefPtr<NodeLoader> loader;
  RefPtr<Node> node(kind == "file" ? readNested(data, parent)
                                   : buildNode(data, kind, parent, &loader));
  if (!node) return nullptr;

  std::string id;
  if (data.getString("id", &id)) {
    // A repeated or empty id costs the node only its entry in the table; the node itself is kept.
    // emplace() leaves the first owner of the id in place.
    if (id.empty())
      r_.reportError("'id' must not be empty");
    else if (!f_.ids.emplace(id, node.get()).second)
      r_.reportError("id '" + id + "' is used twice; timelines see the first");
  }
  // Runs after the loader has set the ordinary properties, so a custom handler sees the node with
  // those in place.
  if (const Value* props = data.take("properties")) assignCustomProperties(node.get(), *props);
  std::string member;
  if (data.getString("member", &member)) {
    std::string to = "owner";
    // A bad choice is reported by getChoice() and leaves "owner" in force.
    data.getChoice("assignTo", {"owner", "root"}, &to);
    // The path is stored now because the walk will have left this node when assignMembers()
    // reports.
    f_.members.push_back({node.get(), member, to == "root", r_.getCurrentNodePath()});
  } else if (data.take("assignTo")) {
    r_.reportError("'assignTo' without 'member'");
  }
  // Taken before the check for unknown keys, or "children" itself would be reported. That check
  // must follow every other read of this entry.
  const Value* children = data.take("children");
  reportUnknownKeys(data);
  if (children) readChildren(node.get(), loader ? loader.get() : nullptr, *children, depth);
  // Added after the children have been read, so children are announced before their parent. The
  // root of a nested file is announced while that file is read and has no loader here.
  if (loader) f_.loaded.push_back({node.get(), loader});
  return node.get();
}

// A registered class wins over the kind. An unregistered one is only a note, and the node is built
// by the loader of its kind. Returns null after reporting when no node results.
Node* SceneGraphBuilder::buildNode(SceneNodeData& data, const std::string& kind, Node* parent,
                                   RefPtr<NodeLoader>* loaderOut) {
  NodeLoaderLibrary* library = r_.getLoaderLibrary();
  NodeLoader* loader = nullptr;
  std::string className;
  if (data.getString("class", &className)) {
    loader = library->getLoader(className);
    if (!loader)
      r_.reportNote("class '" + className + "' is not registered; built as a plain '" + kind + "'");
  }
  if (!loader) loader = library->getLoader(kind);
  if (!loader) {
    r_.reportError("kind '" + kind + "' has no loader in this registry; left out");
    return nullptr;
  }
  *loaderOut = loader;
  Node* node = loader->createNode(parent, &r_);
  if (!node) {
    r_.reportError("the loader of '" + (className.empty() ? kind : className) +
                   "' made no node; left out");
    return nullptr;
  }
  // Keeps the node alive while the loader sets its properties.
  RefPtr<Node> keep(node);
  if (!loader->loadProperties(node, parent, data, &r_)) {
    r_.reportError("left out");
    return nullptr;
  }
  return node;
}

// The nested file is read in full, with its own ids, timelines and members but the same owner,
// before this entry's properties are applied on top. Its root takes the place of this entry's
// node.
Node* SceneGraphBuilder::readNested(SceneNodeData& data, Node* parent) {
  std::string file;
  if (!data.getString("file", &file)) {
    if (!data.has("file")) r_.reportError("a 'file' node needs the nested file's name in 'file'");
    return nullptr;
  }
  if (data.take("class"))
    r_.reportError("a 'file' node takes no 'class' (the nested root has its own)");
  Node* nested = r_.readFile(file, f_.owner);
  // The cause was reported while the nested file was read; this adds the place in the outer file
  // that loses the node.
  if (!nested) {
    r_.reportError("nested file '" + file + "' gave no root; left out");
    return nullptr;
  }
  RefPtr<Node> keep(nested);
  // The entry's own properties override those of the nested root.
  RefPtr<NodeLoader> plain = NodeLoader::loader();
  plain->loadProperties(nested, parent, data, &r_);
  return nested;
}

// A bad item is reported and skipped, and the rest are still assigned. A node that does not take a
// valid property gives a note, not an error.
void SceneGraphBuilder::assignCustomProperties(Node* node, const Value& list) {
  if (list.type() != Value::Type::Vector) {
    r_.reportError("'properties' must be a list of {name, type, value}");
    return;
  }
  auto* handler = dynamic_cast<SceneFileCustomPropertyHandler*>(node);
  for (const Value& item : list.asValueVector()) {
    const ValueMap& p = item.asValueMap();
    auto name = p.find("name"), type = p.find("type"), value = p.find("value");
    Value typed;
    // With three keys required and exactly three allowed, a misspelt or extra key is refused.
    if (item.type() != Value::Type::Map || p.size() != 3 || name == p.end() || type == p.end() ||
        value == p.end() || name->second.type() != Value::Type::String ||
        type->second.type() != Value::Type::String) {
      r_.reportError("a custom property must be {\"name\", \"type\", \"value\"} and nothing else");
      continue;
    }
    const std::string n = name->second.asString(), t = type->second.asString();
    // Tested apart from the value, so that an unknown type and a value that does not fit its type
    // get different messages.
    if (t != "text" && t != "int" && t != "float" && t != "bool") {
      r_.reportError("custom property '" + n + "' has type '" + t + "' (text, int, float or bool)");
      continue;
    }
    if (!customValue(t, value->second, &typed)) {
      r_.reportError("custom property '" + n + "' is not a valid " + t);
      continue;
    }
    const bool handled = handler && handler->onAssignCustomProperty(node, n, typed);
    if (!handled) r_.reportNote("custom property '" + n + "' not handled by the node");
  }
}

// The parent's loader decides how children are attached. A nested root brings none, so the base
// loader does it.
void SceneGraphBuilder::readChildren(Node* node, NodeLoader* loader, const Value& list, int depth) {
  if (list.type() != Value::Type::Vector) {
    r_.reportError("'children' must be a list of nodes");
    return;
  }
  RefPtr<NodeLoader> adder =
      loader ? RefPtr<NodeLoader>(loader) : RefPtr<NodeLoader>(NodeLoader::loader());
  const ValueVector& items = list.asValueVector();
  // The index counts skipped entries too, so a path such as "sprite[2]" matches the position in
  // the file. A child that fails does not stop those after it.
  for (size_t i = 0; i < items.size(); ++i)
    if (Node* child = readNode(items[i], node, depth + 1, i)) adder->addFileChild(node, child);
}

void SceneGraphBuilder::reportUnknownKeys(const SceneNodeData& data) {
  for (const std::string& key : data.unusedKeys()) r_.reportError("unknown property '" + key + "'");
}

// --- SceneReader ---

SceneReader::SceneReader(NodeLoaderLibrary* library)
    : library_(library ? library : NodeLoaderLibrary::shared()) {}

// The reader is autoreleased, so a caller that needs it beyond the next drain of the pool must
// retain it.
SceneReader* SceneReader::create(NodeLoaderLibrary* library) {
  auto* reader = new SceneReader(library);
  reader->autorelease();
  return reader;
}

std::string SceneReader::withExtension(const std::string& name) {
  return endsWith(name, kExtension) ? name : name + kExtension;
}

// Notes are left out, so a file with only notes counts as read without errors.
size_t SceneReader::getErrorCount() const {
  return static_cast<size_t>(std::count_if(issues_.begin(), issues_.end(), [](const SceneIssue& i) {
    return i.severity == SceneIssue::Severity::Error;
  }));
}

const std::string& SceneReader::getCurrentFile() const {
  // Returned by reference when no file is open, so the empty string has to outlive the call.
  static const std::string none;
  return files_.empty() ? none : files_.back()->name;
}

// The steps "layer", "menu" and "label[2]" give "layer/menu/label[2]". Only the innermost open
// file counts.
std::string SceneReader::getCurrentNodePath() const {
  if (files_.empty()) return std::string();
  std::string path;
  for (const std::string& c : files_.back()->path) path += (path.empty() ? "" : "/") + c;
  return path;
}

// File and path come from the top of the stack, so an issue must be reported while its file is
// still open.
void SceneReader::report(SceneIssue::Severity severity, const std::string& message) {
  SceneIssue issue;
  issue.severity = severity;
  issue.file = getCurrentFile();
  issue.path = getCurrentNodePath();
  issue.message = message;
  log("kite: %s", issue.text().c_str());
  issues_.push_back(std::move(issue));
}

// Refused while a file is open, which happens when a loader or listener calls back into the same
// reader. Nested files go through readFile() directly.
Node* SceneReader::read(const std::string& name, Object* owner) {
  if (!files_.empty()) {
    log("kite: scene reader: read('%s') while reading '%s' refused", name.c_str(),
        getCurrentFile().c_str());
    return nullptr;
  }
  return readFile(name, owner);
}

// The text has no full path, so it never matches in the check for cycles. Files named within it
// are still treated as nested.
Node* SceneReader::readFromString(const std::string& json, const std::string& source,
                                  Object* owner) {
  if (!files_.empty()) {
    log("kite: scene reader: reading '%s' while reading '%s' refused", source.c_str(),
        getCurrentFile().c_str());
    return nullptr;
  }
  return readText(json, source, std::string(), owner);
}

// Nothing is pushed until every check has passed, so a refused file is reported against the file
// that named it.
Node* SceneReader::readFile(const std::string& name, Object* owner) {
  const std::string file = withExtension(name);
  // A file named inside another comes from data: it stays in the search paths.
  std::string refusal;
  const std::string fullPath = files_.empty()
                                   ? FileUtils::shared().fullPathForFilename(file)
                                   : FileUtils::shared().fullPathForDataName(file, &refusal);
  auto fail = [&](const std::string& message) -> Node* {
    // With no file open, report() would have no file name to give, so the issue for an outermost
    // file is put together by hand.
    if (files_.empty()) {
      SceneIssue issue{SceneIssue::Severity::Error, file, std::string(), message};
      log("kite: %s", issue.text().c_str());
      issues_.push_back(std::move(issue));
    } else {
      reportError(message);
    }
    return nullptr;
  };
  if (!refusal.empty()) return fail("scene file '" + file + "' refused: " + refusal);
  if (fullPath.empty()) return fail("scene file '" + file + "' not found");
  // Full paths are compared, since two names can lead to the same file. Only open files count:
  // using one file twice side by side is fine, while a naming b naming a fails with the chain "a
  // -> b -> a".
  for (const FileState* open : files_)
    if (open->fullPath == fullPath) {
      std::string chain;
      for (const FileState* f : files_) chain += f->name + " -> ";
      return fail("nested files form a cycle: " + chain + file);
    }
  // Counts the files already open, so the outermost one is included in the limit.
  if (static_cast<int>(files_.size()) >= kMaxFileDepth)
    return fail("nested files deeper than " + std::to_string(kMaxFileDepth) + " levels");
  return readText(FileUtils::shared().getStringFromFile(fullPath), file, fullPath, owner);
}

Node* SceneReader::readText(const std::string& text, const std::string& source,
                            const std::string& fullPath, Object* owner) {
  // Lives on this call's stack while files_ points to it, so it must be popped before the call
  // ends. Pop does so on each return and gives the outer file its owner back.
  FileState state;
  state.name = source;
  state.fullPath = fullPath;
  state.owner = owner;
  Object* outerOwner = owner_;
  owner_ = owner;
  files_.push_back(&state);
  struct Pop {
    SceneReader* r;
    Object* owner;
    ~Pop() {
      r->files_.pop_back();
      r->owner_ = owner;
    }
  } pop{this, outerOwner};

  Value doc;
  std::string error;
  std::vector<std::string> repaired;
  // Parsed after the push, so that even a syntax error carries this file's name.
  if (!parseSceneJson(text, &doc, &error, &repaired)) {
    reportError("malformed JSON: " + error);
    return nullptr;
  }
  if (!repaired.empty()) reportRepairedText(repaired);
  if (doc.type() != Value::Type::Map) {
    reportError("a scene file must hold one JSON object");
    return nullptr;
  }
  const ValueMap& top = doc.asValueMap();
  if (!checkTopLevel(top)) return nullptr;
  // Certain to be found, since checkTopLevel() has just required it.
  auto rootEntry = top.find("root");
  state.manager = AnimationManager::create();
  state.manager->setSourceName(source);

  SceneGraphBuilder builder(*this, state);
  RefPtr<Node> root(builder.readNode(rootEntry->second, nullptr, 1, 0));
  if (!root) {
    reportError("the root node could not be built");
    return nullptr;
  }
  state.root = root.get();
  root->setUserObject(state.manager.get());
  state.manager->setRootNode(root.get());
  auto sequences = top.find("sequences");
  // Timelines come after the graph because they refer to nodes by the ids gathered while building
  // it.
  if (sequences != top.end()) readSceneSequences(*this, state, sequences->second, resolver_);
  // Taken before member assignment, autoplay and the listeners, any of which may change the nodes.
  state.manager->captureBaseValues();

  // Members are set before listeners hear of the nodes, so onNodeLoaded() can rely on those that
  // were accepted.
  assignMembers(state);
  if (!state.manager->getAutoPlaySequenceName().empty())
    state.manager->runAnimationsForSequenceNamed(state.manager->getAutoPlaySequenceName());
  announceLoaded(state);
  // Only the outermost file passes this test, so the managers of nested files do not replace its
  // own.
  if (files_.size() == 1) lastManager_ = state.manager;
  return root.get();
}

// Lists at most three places: five pointers give the first three and " and 2 more". An empty
// pointer means the whole document and is shown as "/".
void SceneReader::reportRepairedText(const std::vector<std::string>& pointers) {
  const size_t kListed = 3;
  std::string where;
  for (size_t i = 0; i < pointers.size() && i < kListed; ++i)
    where += (i ? ", " : "") + (pointers[i].empty() ? std::string("/") : pointers[i]);
  if (pointers.size() > kListed)
    where += " and " + std::to_string(pointers.size() - kListed) + " more";
  reportNote("invalid UTF-8 replaced with U+FFFD in " + where);
}

// Unknown keys are reported but do not stop the read. A missing version is accepted; one that is
// present must be the whole number 1, and 1.0 is refused because it arrives as a Double.
bool SceneReader::checkTopLevel(const ValueMap& top) {
  for (const auto& kv : top)
    if (kv.first != "version" && kv.first != "root" && kv.first != "sequences")
      reportError("unknown top-level key '" + kv.first + "'");
  auto version = top.find("version");
  if (version != top.end() &&
      !(version->second.type() == Value::Type::Int && version->second.asInt() == 1)) {
    reportError("'version' must be 1");
    return false;
  }
  if (!top.count("root")) {
    reportError("the file has no 'root' node");
    return false;
  }
  return true;
}

// The target is asked first, then the reader's own assigner if the target is missing, cannot take
// members or declines. The latter is called even with a null target.
void SceneReader::assignMembers(FileState& state) {
  for (const FileState::Member& m : state.members) {
    Object* target = m.toRoot ? static_cast<Object*>(state.root) : state.owner;
    auto* assigner = dynamic_cast<SceneFileMemberVariableAssigner*>(target);
    bool handled = assigner && assigner->onAssignMemberVariable(target, m.name, m.node);
    if (!handled && assigner_) handled = assigner_->onAssignMemberVariable(target, m.name, m.node);
    if (handled) continue;
    // The walk is over and the path empty, so the stored path is put in as a single step for the
    // note and cleared again.
    state.path = {m.path};
    reportNote("member variable '" + m.name + "' not assigned (" +
               (target ? "the target did not take it" : "no owner") + ")");
    state.path.clear();
  }
}

// Follows the order of the list, children before parents. Each node hears about itself before the
// reader's listener does.
void SceneReader::announceLoaded(FileState& state) {
  for (const FileState::Loaded& l : state.loaded) {
    if (auto* listener = dynamic_cast<SceneFileNodeLoadedListener*>(l.node))
      listener->onNodeLoaded(l.node, l.loader.get());
    if (loadedListener_) loadedListener_->onNodeLoaded(l.node, l.loader.get());
  }
}

}  // namespace kite
