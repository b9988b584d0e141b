// GameLevelInfo: one row of Tovin's level table: the score at which the next
// level is reached and the speed bonus every circle turns with from then on.
#pragma once

struct GameLevelInfo {
  int score = 0;
  float speedBonus = 0;
};
