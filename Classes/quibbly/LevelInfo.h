// LevelInfo: one row of Quibbly's level table: the score that moves play on
// to the next row, and the pace of that row.
#pragma once

struct LevelInfo {
  int scoreReq;
  // Seconds of one vegetable's flight across the screen.
  float flyingDur;
  // Seconds allowed to answer once a vegetable has arrived.
  float timeLimit;
};
