// RecordItem: one timed item of a note-timing level record (a plain record
// of four 4-byte fields, in this order).
#pragma once

struct RecordItem {
  int column1 = 0;  // not read by any operation
  float time = 0;   // start time of the item
  int speedType = 0;
  float column4 = 0;  // not read by any operation
};
