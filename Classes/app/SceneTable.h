// SceneTable: the scene classes of the system by class name, each with its
// class's createScene. The desktop host starts one of them in place of the
// logo scene; a game that adds a scene class adds its row in SceneTable.cpp.
#pragma once

#include <string>
#include <vector>

namespace kite {
class Scene;
}

class SceneTable {
 public:
  using Factory = kite::Scene* (*)();

  // Resource sets of the games with a root of their own.
  static constexpr const char* kNomvaleResources = "nomvale";
  // Tovin and Kelvey share one root (Kelvey reads a chunk file of Tovin's).
  static constexpr const char* kTovinResources = "tovin";
  static constexpr const char* kQuibblyResources = "quibbly";

  // The createScene of the class named name; null for a name the table
  // does not hold.
  static Factory find(const std::string& name);
  // Every name of the table, in table order.
  static std::vector<std::string> names();
  // The resource set of the game the class belongs to when that game has a
  // resource root of its own (its file names clash with another game's):
  // "nomvale" for a root "<common root>-nomvale"; empty for the common root
  // and for a name the table does not hold.
  static std::string resourceSet(const std::string& name);
};
