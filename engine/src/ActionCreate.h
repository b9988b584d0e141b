// Two-phase creation for actions whose init functions carry their own names
// (initWithDuration, initWithAction, ...): construct, run `init`, autorelease.
// Internal to the action and ease modules.
#pragma once

#include <new>

namespace kite {

template <class T, class Init>
T* createAction(Init&& init) {
  T* action = new (std::nothrow) T();
  if (action && init(*action)) {
    action->autorelease();
    return action;
  }
  delete action;
  return nullptr;
}

}  // namespace kite
