// Actions: the whole action library in one include. The base classes and
// their timing rules are in Action.h; instant actions in ActionsInstant.h;
// property changes over time in ActionsInterval.h; sequences, spawns and
// repeats in ActionsComposite.h; Bezier, Catmull-Rom and follow in
// ActionsPath.h; eases in Ease.h.
//
// Every action is made by a static create(...) that returns an object
// released at the end of the frame unless something keeps it (running it
// keeps it), or null with a log line when its arguments are unusable.
// clone() makes a fresh copy; reverse() the opposite action, or null with a
// log line when there is none.
//
// Custom interval actions derive from ActionInterval and override
// startWithTarget (base first), update(t), stop (base last), clone and
// reverse; they then work inside sequences, spawns, repeats and eases.
#pragma once

#include "kite/Action.h"
#include "kite/ActionsComposite.h"
#include "kite/ActionsInstant.h"
#include "kite/ActionsInterval.h"
#include "kite/ActionsPath.h"
