/*
 * Fills the engine's shared loader registry with the game's node classes, then reads scene files
 * against that same registry. Setup must come first, or a file that names one of these classes
 * finds no loader registered here.
 */
#include "QFLoaderLibrary.h"

#include "EWBlockLoader.h"
#include "EWCrashingBoomLoader.h"
#include "EWFallingBoomLoader.h"
#include "EWGroundStabLoader.h"
#include "QFOLoader.h"
#include "QFTriggerLoader.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/SceneReader.h"

void setupQFLoaderLibrary() {
  kite::NodeLoaderLibrary* library = kite::NodeLoaderLibrary::shared();
  library->registerLoader("QFO", QFOLoader::loader());
  library->registerLoader("EWBlock", EWBlockLoader::loader());
  library->registerLoader("EWCrashingBoom", EWCrashingBoomLoader::loader());
  library->registerLoader("EWFallingBoom", EWFallingBoomLoader::loader());
  library->registerLoader("QFTrigger", QFTriggerLoader::loader());
  library->registerLoader("EWGroundStab", EWGroundStabLoader::loader());
}

kite::Node* loadNodeWithFile(const std::string& file, kite::Object* owner) {
  // The reference held here keeps the reader alive through read() and is dropped on return.
  kite::RefPtr<kite::SceneReader> reader =
      kite::SceneReader::create(kite::NodeLoaderLibrary::shared());
  if (!reader) return nullptr;
  return reader->read(file, owner);
}
