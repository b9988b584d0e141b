#include "kite/Object.h"

#include "kite/Log.h"

namespace kite {

Object::~Object() = default;

void Object::releaseLast() {
  if (refs_ == 0) {
    log("kite: release of an object with no references");
    return;
  }
  refs_ = 0;
  delete this;
}

Object* Object::autorelease() {
  AutoreleasePool::shared().add(this);
  return this;
}

AutoreleasePool& AutoreleasePool::shared() {
  // Never destroyed: objects still pending at exit stay reachable.
  static AutoreleasePool* pool = new AutoreleasePool();
  return *pool;
}

void AutoreleasePool::drain() {
  // Releasing may autorelease more objects: keep going until empty.
  while (!objects_.empty()) {
    std::vector<Object*> batch;
    batch.swap(objects_);
    for (Object* o : batch) o->release();
  }
}

}  // namespace kite
