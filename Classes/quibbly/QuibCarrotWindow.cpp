// The carrot window shared by the home screen and the carrot shop.
#include "QuibCarrotWindow.h"
