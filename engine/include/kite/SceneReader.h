// SceneReader: builds a node graph from a scene file (our JSON format, see
// docs/scene-files.md). A reader is bound to a registry of node loaders:
// the shared one (built-in kinds plus the application's classes) or a
// library of the built-in kinds only. For each node the loader registered
// under its "class" makes it (a class missing from the registry is logged
// and the loader of its "kind" is used), the loader applies the properties,
// custom properties go to the node's handler, children follow in file
// order. Then the file's timelines go into a new AnimationManager in the
// root's user object, member variables are assigned, the auto-play sequence
// starts and the nodes hear that they are loaded. Nested files ("kind":
// "file") are read by the same reader; cycles are refused.
//
// Bad input never throws or crashes: a file that cannot be read or parsed,
// or whose root cannot be built, gives null; a node that cannot be built is
// left out with its subtree; a bad property or timeline entry is skipped.
// Each problem is one log line "kite: file: node path: message" and is kept
// in getIssues() (the checker prints them). It does not write files.
#pragma once

#include <string>
#include <vector>

#include "kite/AnimationManager.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Object.h"
#include "kite/SceneFileCallbacks.h"
#include "kite/SceneNodeData.h"

namespace kite {

class Node;

struct SceneIssue {
  // Errors are faults of the file; notes are things the running program
  // did not take (an unregistered class, an unhandled custom property).
  enum class Severity { Error, Note };
  Severity severity = Severity::Error;
  std::string file;
  std::string path;  // node path; empty for the file as a whole
  std::string message;
  // "file: path: message" (or "file: message").
  std::string text() const;
};

class SceneReader : public Object {
 public:
  static constexpr const char* kExtension = ".scene";
  // Deeper nesting of nodes or nested files is refused.
  static constexpr int kMaxNodeDepth = 64;
  static constexpr int kMaxFileDepth = 16;

  // Null: the shared registry.
  explicit SceneReader(NodeLoaderLibrary* library = nullptr);
  static SceneReader* create(NodeLoaderLibrary* library = nullptr);
  bool init() { return true; }

  // Appends the extension when the name lacks it and looks the file up
  // through the search paths. Returns the root (released at the end of the
  // frame unless kept) or null. `owner` receives member variables and
  // resolves call-backs whose target is "owner".
  Node* read(const std::string& name, Object* owner = nullptr);
  // The same from text in memory; `source` names it in log lines and
  // nested files are still looked up.
  Node* readFromString(const std::string& json, const std::string& source, Object* owner = nullptr);
  static std::string withExtension(const std::string& name);

  // Asked when the owner (or the root) does not handle the item itself.
  // Not retained.
  void setMemberVariableAssigner(SceneFileMemberVariableAssigner* assigner) {
    assigner_ = assigner;
  }
  void setCallbackResolver(SceneFileCallbackResolver* resolver) { resolver_ = resolver; }
  // Hears every node after its own listener. Not retained.
  void setNodeLoadedListener(SceneFileNodeLoadedListener* listener) { loadedListener_ = listener; }

  NodeLoaderLibrary* getLoaderLibrary() const { return library_.get(); }
  // The owner of the read in progress (null between reads).
  Object* getOwner() const { return owner_; }
  // The manager of the last root read (also in its user object).
  AnimationManager* getAnimationManager() const { return lastManager_.get(); }

  // Everything reported since the reader was made or cleared.
  const std::vector<SceneIssue>& getIssues() const { return issues_; }
  size_t getErrorCount() const;
  void clearIssues() { issues_.clear(); }

  // --- for loaders: reports about the node being built ---
  void reportError(const std::string& message) { report(SceneIssue::Severity::Error, message); }
  void reportNote(const std::string& message) { report(SceneIssue::Severity::Note, message); }
  const std::string& getCurrentFile() const;
  std::string getCurrentNodePath() const;
  // The entry being built, while its loader's createNode and loadProperties
  // run (a loader that needs a property to make its node reads it here).
  SceneNodeData* getCurrentNodeData() const { return currentData_; }

  // Internal state of one file being read (SceneReader.cpp).
  struct FileState;

 private:
  void report(SceneIssue::Severity severity, const std::string& message);
  Node* readFile(const std::string& name, Object* owner);
  Node* readText(const std::string& text, const std::string& source, const std::string& fullPath,
                 Object* owner);
  // Unknown keys are reported; false when the file cannot be read on.
  bool checkTopLevel(const ValueMap& top);
  // One note for the texts whose invalid UTF-8 was replaced (JSON Pointers).
  void reportRepairedText(const std::vector<std::string>& pointers);
  void assignMembers(FileState& state);
  void announceLoaded(FileState& state);

  RefPtr<NodeLoaderLibrary> library_;
  Object* owner_ = nullptr;
  SceneFileMemberVariableAssigner* assigner_ = nullptr;
  SceneFileCallbackResolver* resolver_ = nullptr;
  SceneFileNodeLoadedListener* loadedListener_ = nullptr;
  RefPtr<AnimationManager> lastManager_;
  SceneNodeData* currentData_ = nullptr;
  std::vector<FileState*> files_;  // innermost last
  std::vector<SceneIssue> issues_;

  friend class SceneGraphBuilder;
};

}  // namespace kite
