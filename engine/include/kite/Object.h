// Object: reference counting, autorelease and two-phase creation.
// An object starts with one reference; autorelease() hands that reference to
// the pool, which drops it at the end of the frame. RefPtr is the RAII holder
// the engine uses internally. There is no cycle detection.
#pragma once

#include <cstddef>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace kite {

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  void retain() { ++refs_; }
  // Inline while other references remain; the last one (or a release too
  // many) goes out of line.
  void release() {
    if (refs_ > 1)
      --refs_;
    else
      releaseLast();
  }
  Object* autorelease();
  unsigned referenceCount() const { return refs_; }

 protected:
  Object() = default;

 private:
  void releaseLast();

  unsigned refs_ = 1;
};

// Objects handed to autorelease(); drained at the end of every frame.
class AutoreleasePool {
 public:
  static AutoreleasePool& shared();
  void add(Object* object) { objects_.push_back(object); }
  // Releases everything added so far, including what releasing adds.
  void drain();
  size_t size() const { return objects_.size(); }

 private:
  std::vector<Object*> objects_;
};

// Owning pointer: retains on copy, releases on destruction.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose, like a raw pointer
    if (p_) p_->retain();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
  ~RefPtr() {
    if (p_) p_->release();
  }
  RefPtr& operator=(RefPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  // Takes over a reference the caller already owns (a fresh `new`).
  static RefPtr adopt(T* p) {
    RefPtr r;
    r.p_ = p;
    return r;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const T* o) const { return p_ == o; }
  bool operator!=(const T* o) const { return p_ != o; }
  void reset() { *this = RefPtr(); }

 private:
  T* p_ = nullptr;
};

// Two-phase creation: constructs T, runs init(args...), autoreleases it.
// A failed init destroys the object and yields null.
template <class T, class... Args>
T* create(Args&&... args) {
  T* object = new (std::nothrow) T();
  if (object && object->init(std::forward<Args>(args)...)) {
    object->autorelease();
    return object;
  }
  delete object;
  return nullptr;
}

// A vector that keeps a reference on each element.
template <class T>
class RefVector {
 public:
  RefVector() = default;
  RefVector(const RefVector& o) : items_(o.items_) {
    for (T* p : items_) p->retain();
  }
  RefVector& operator=(const RefVector& o) {
    RefVector copy(o);
    std::swap(items_, copy.items_);
    return *this;
  }
  ~RefVector() { clear(); }

  void pushBack(T* p) {
    if (!p) return;
    p->retain();
    items_.push_back(p);
  }
  void insert(size_t index, T* p) {
    if (!p) return;
    p->retain();
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), p);
  }
  void erase(size_t index) {
    T* p = items_[index];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    p->release();
  }
  // Removes the first occurrence; false when absent.
  bool eraseObject(T* p) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == p) {
        erase(i);
        return true;
      }
    return false;
  }
  void clear() {
    std::vector<T*> old;
    old.swap(items_);
    for (T* p : old) p->release();
  }
  bool contains(const T* p) const {
    for (T* q : items_)
      if (q == p) return true;
    return false;
  }
  long indexOf(const T* p) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == p) return static_cast<long>(i);
    return -1;
  }
  T* at(size_t i) const { return items_[i]; }
  T* front() const { return items_.empty() ? nullptr : items_.front(); }
  T* back() const { return items_.empty() ? nullptr : items_.back(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  typename std::vector<T*>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<T*>::const_iterator end() const { return items_.end(); }
  const std::vector<T*>& raw() const { return items_; }

 private:
  std::vector<T*> items_;
};

// A string-keyed map that keeps a reference on each value.
template <class T>
class RefMap {
 public:
  RefMap() = default;
  RefMap(const RefMap& o) : items_(o.items_) {
    for (auto& kv : items_) kv.second->retain();
  }
  RefMap& operator=(const RefMap& o) {
    RefMap copy(o);
    std::swap(items_, copy.items_);
    return *this;
  }
  ~RefMap() { clear(); }

  // Replaces an existing value; a null value erases the key.
  void insert(const std::string& key, T* value) {
    if (!value) {
      erase(key);
      return;
    }
    value->retain();
    auto it = items_.find(key);
    if (it != items_.end()) {
      T* old = it->second;
      it->second = value;
      old->release();
    } else {
      items_.emplace(key, value);
    }
  }
  T* at(const std::string& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : it->second;
  }
  bool erase(const std::string& key) {
    auto it = items_.find(key);
    if (it == items_.end()) return false;
    T* old = it->second;
    items_.erase(it);
    old->release();
    return true;
  }
  void clear() {
    std::map<std::string, T*> old;
    old.swap(items_);
    for (auto& kv : old) kv.second->release();
  }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  typename std::map<std::string, T*>::const_iterator begin() const { return items_.begin(); }
  typename std::map<std::string, T*>::const_iterator end() const { return items_.end(); }

 private:
  std::map<std::string, T*> items_;
};

}  // namespace kite
