// QFHelper's play times, music switch by type and note-timing level records.

#include <cstdint>
#include <cstdlib>

#include "QFHelper.h"
#include "UserEncrytionUtil.h"
#include "kite/Audio.h"
#include "kite/Clock.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"
#include "kite/Settings.h"

namespace {

int64_t nowSeconds() { return kite::Clock::shared().now().seconds; }

// The stored number is returned as it is and may be below zero; timesRemainToPlay hides that from
// callers, while changeTimesRemainToPlayByValue adds to the raw number.
int storedPlays() {
  return UserEncrytionUtil::getIntegerForKey(&kite::Settings::shared(), QFHelper::kPlayNumRemainKey,
                                             QFHelper::scrambleKey());
}

// Saturates instead of wrapping, so callers do their sums in 64 bits first and narrow the result
// here.
int clampToInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

// One "{a,b,c,d}" piece of a note-timing text; false unless it has 4 fields.
bool parseRecordItem(std::string piece, RecordItem* item) {
  // The brace goes together with the comma after it: "1,2.5,3,4}," becomes "1,2.5,3,4", with no
  // trailing comma left to confuse the field count.
  replace(piece, "},", "");
  replace(piece, "}", "");
  const std::vector<std::string> fields = QFHelper::gosplit(piece, ",");
  if (fields.size() != 4) return false;
  // Only the number of fields is checked. Text that is no number reads as 0 and the item is still
  // accepted.
  item->column1 = std::atoi(fields[0].c_str());
  item->time = static_cast<float>(std::atof(fields[1].c_str()));
  item->speedType = std::atoi(fields[2].c_str());
  item->column4 = static_cast<float>(std::atof(fields[3].c_str()));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Play times

int QFHelper::timesRemainToPlay() const {
  const int n = storedPlays();
  return n < 0 ? 0 : n;
}

void QFHelper::tagNextTimeToGenHeart() {
  setCountOfThings(kNextHeartTimeKey, clampToInt(nowSeconds() + regenInterval));
}

void QFHelper::changeTimesRemainToPlayByValue(int delta) {
  const int n = storedPlays();
  const int sum = clampToInt(static_cast<int64_t>(n) + delta);
  // A play spent from a full allowance starts the regeneration clock.
  if (static_cast<float>(sum) == maxPlayTimes - 1 && delta < 0) tagNextTimeToGenHeart();
  UserEncrytionUtil::setIntegerForKey(&kite::Settings::shared(), kPlayNumRemainKey, sum,
                                      scrambleKey());
}

// Returns the seconds left to wait, or 0 once the wait is over. It is more than a query: when the
// time is reached it also adds the plays earned and sets the next time.
int QFHelper::secondsRemainToGenerateNewPlayTime() {
  const int64_t now = nowSeconds();
  const int64_t next = getCountOfThings(kNextHeartTimeKey);
  if (next - now > regenInterval) {
    // The clock went back: restart the wait rather than make the player
    // wait for the old time, and grant nothing.
    kite::log("play times: next time %lld is more than %d s after now %lld; restarted",
              static_cast<long long>(next), regenInterval, static_cast<long long>(now));
    tagNextTimeToGenHeart();
    return regenInterval;
  }
  if (now < next) return static_cast<int>(next - now);
  // One play is due at the stored time and another for each full interval since. With an interval
  // of 600 s and 1300 s past the time, 1300 / 600 + 1 gives 3.
  int gained = clampToInt((now - next) / regenInterval + 1);
  const int have = timesRemainToPlay();
  if (static_cast<float>(have) + static_cast<float>(gained) > maxPlayTimes)
    gained = static_cast<int>(maxPlayTimes - static_cast<float>(have));
  changeTimesRemainToPlayByValue(gained);
  // The new wait counts from now, so the part of an interval already passed is not carried over.
  tagNextTimeToGenHeart();
  return 0;
}

// ---------------------------------------------------------------------------
// Music type

void QFHelper::changeBgmToType(int type) {
  // Asking for the current type leaves its track playing instead of starting it again. A type
  // other than 0 or 1 is remembered but starts no music.
  if (type == musicType) return;
  musicType = type;
  if (type == 0) {
    kite::Audio::shared().playBackgroundMusic(kBgmType0, true);
  } else if (type == 1) {
    kite::Audio::shared().playBackgroundMusic(kBgmType1, true);
  }
}

// ---------------------------------------------------------------------------
// Note-timing level records

std::vector<std::vector<RecordItem>> QFHelper::allMoxleLevels() {
  // The file is parsed once and later calls return a copy of the stored levels. An empty result is
  // not remembered as read, so the next call tries the file again.
  if (!noteTimingLevels.empty()) return noteTimingLevels;
  const kite::ValueVector entries = kite::FileUtils::shared().getValueVectorFromFile(kLevelsFile);
  for (const kite::Value& entry : entries) {
    const std::string text = entry.asString();
    kite::log("%s", text.c_str());
    std::vector<RecordItem> items;
    for (const std::string& piece : gosplit(text, "{")) {
      RecordItem item;
      if (parseRecordItem(piece, &item)) items.push_back(item);
    }
    // A level is added even when none of its pieces parsed, which keeps level indexes in step with
    // the file's entries.
    noteTimingLevels.push_back(items);
  }
  return noteTimingLevels;
}

float QFHelper::convertSpeedTypeToSpeed(int speedType) {
  // Type 0 gives 2.5 and type 5 gives 1.0: a higher type means a shorter gap between beats.
  return static_cast<float>(2.5 - 0.3 * speedType);
}

// Compares the three beats that follow each start time, not the start times themselves. Type 0 at
// time 0 has beats 2.5, 5 and 7.5; type 5 at time 3 has 4, 5 and 6; both hit 5, so they match.
bool QFHelper::checkIsSameTime(const RecordItem& a, const RecordItem& b, float tolerance) {
  const float sa = convertSpeedTypeToSpeed(a.speedType);
  const float sb = convertSpeedTypeToSpeed(b.speedType);
  for (int i = 1; i <= 3; ++i) {
    const float beatA = a.time + static_cast<float>(i) * sa;
    for (int j = 1; j <= 3; ++j) {
      const float beatB = b.time + static_cast<float>(j) * sb;
      const float d = beatA - beatB;
      if ((d < 0 ? -d : d) < tolerance) return true;
    }
  }
  return false;
}

// The earliest item of a clash wins and the order is kept. Items are compared with the kept ones
// only, so a dropped item cannot push out a later one.
std::vector<RecordItem> QFHelper::filterItems(const std::vector<RecordItem>& items) const {
  std::vector<RecordItem> kept;
  for (const RecordItem& item : items) {
    bool same = false;
    for (const RecordItem& k : kept) {
      if (checkIsSameTime(item, k, kSameTimeTolerance)) {
        same = true;
        break;
      }
    }
    if (!same) kept.push_back(item);
  }
  return kept;
}
