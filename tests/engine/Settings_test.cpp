// Stored settings: persistence across restarts, exact bytes, conversions,
// the end-of-frame save, the dump, the import of the old file, corrupt
// stores kept aside, refused opens, failed saves, and crash safety.
#include "kite/Settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>

#include "kite/FileUtils.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"

namespace kite {
namespace {

// Runs the shared Settings store against real files in a fresh temporary directory for each test.
// Tests write through the setters, then read back after restart(), which closes and reopens the
// store, or crashAndRestart(), which drops whatever was not saved; the difference between the two
// shows what has reached the disk. Damage, links and old files are planted before open(), because
// the store inspects its files there. The store is a singleton shared by the tests, so it has to
// be reset before another path is opened. LogCapture objects count the log lines, which checks
// that a problem is reported once.
struct TempDir {
  std::string path;
  TempDir() {
    char pattern[] = "/tmp/kite-settings-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and holds the
    // real name afterwards.
    path = ::mkdtemp(pattern) ? pattern : "";
  }
  ~TempDir() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
};

// A file that cannot be opened reads as an empty string, so a match with non-empty text also
// proves that the file is there.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the content of an existing file. The temporary stream is closed at the end of the
// statement, so the bytes can be read by the next one.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Looks at the name itself without following a link, so a dangling link counts as present, while
// exists() would call it absent.
bool linkOrFileAt(const std::string& path) {
  return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// A missing file counts as 0 bytes, so a journal that was emptied and one that was deleted look
// the same to the callers.
uintmax_t sizeOf(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// Lowers the limit on the size of files this process writes, as a full disk
// would; writes past it fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Done before the limit falls: the default action of SIGXFSZ would kill the test process at
    // the first write that is too long.
    handler_ = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes. The hard limit stays as it was, so the destructor may raise the
    // soft one again without privileges.
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // The limit goes up before the old handler returns, so there is no moment with a low limit and a
  // deadly signal.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t handler_ = SIG_DFL;
};

// Gives each test an open, empty store in its own directory. googletest builds a new fixture
// object per test, so no files carry over, but the Settings singleton does and is reset at both
// ends.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings::shared().reset();
    path = dir.file(Settings::kStoreFile);
    legacy = dir.file(Settings::kLegacyStoreFile);
    Settings::shared().open(path);
  }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the store lets go of its files while the
    // directory still exists.
    Settings::shared().reset();
    // One test points the writable path at this directory, which is about to be deleted.
    FileUtils::shared().reset();
  }
  // Saves, forgets everything and reads the file again.
  Settings& restart() {
    Settings::shared().close();
    Settings::shared().open(path);
    return Settings::shared();
  }
  // Forgets unsaved changes, as a killed process would.
  Settings& crashAndRestart() {
    Settings::shared().reset();
    Settings::shared().open(path);
    return Settings::shared();
  }

  TempDir dir;
  std::string path;    // the database
  std::string legacy;  // the old file next to it
};

TEST_F(SettingsTest, ValuesOfEveryKindSurviveARestart) {
  Settings& s = Settings::shared();
  s.setBoolForKey("sound", true);
  s.setIntegerForKey("best", 4711);
  s.setFloatForKey("volume", 0.35f);
  // A float keeps about 7 significant digits, so a double narrowed on its way to the file would
  // not compare equal below.
  s.setDoubleForKey("played", 12345.678901234);
  s.setStringForKey("name", "Ada");
  s.setIntegerForKey("gone", 1);
  s.removeKey("gone");

  Settings& again = restart();
  EXPECT_TRUE(again.getBoolForKey("sound"));
  EXPECT_EQ(4711, again.getIntegerForKey("best"));
  EXPECT_EQ(0.35f, again.getFloatForKey("volume"));
  EXPECT_EQ(12345.678901234, again.getDoubleForKey("played"));
  EXPECT_EQ("Ada", again.getStringForKey("name"));
  EXPECT_FALSE(again.hasKey("gone"));
  // The default of -3 can only come back if the removal itself was stored; a removal kept in
  // memory alone would give 1 here.
  EXPECT_EQ(-3, again.getIntegerForKey("gone", -3));
  EXPECT_EQ("fallback", again.getStringForKey("never", "fallback"));
}

// Each sample is used once as a value and once as a key, since both have to survive unchanged.
TEST_F(SettingsTest, ArbitraryBytesRoundTripInKeysAndValues) {
  std::string everyByte;
  // The counter is an int because a char could not reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  // Samples with a zero byte inside are built with a length, as a plain literal would stop at the
  // zero. Others look like the old file's own syntax: "%25" must not come back as "%", and "end 0"
  // must not end anything.
  const std::vector<std::string> samples = {
      "",
      std::string(1, '\0'),
      std::string("a\0b", 3),
      "\xFF",
      "\x80\xFE",
      "%",
      "%25",
      "%G",
      "a b",
      " ",
      "\n",
      "\r\n",
      "line1\nline2",
      "\t\x01\x1F\x7F",
      "end 0",
      "kite-settings 1",
      "s x y",
      everyByte,
      std::string(10000, '\x02'),
  };
  Settings& s = Settings::shared();
  for (size_t i = 0; i < samples.size(); ++i) {
    s.setStringForKey("value" + std::to_string(i), samples[i]);
    s.setStringForKey(samples[i], "key" + std::to_string(i));
  }
  Settings& again = restart();
  for (size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE("sample " + std::to_string(i));
    // The first sample is the empty string, so the default is a visible text that tells a lost key
    // from an empty value.
    EXPECT_EQ(samples[i], again.getStringForKey("value" + std::to_string(i), "<absent>"));
    EXPECT_TRUE(again.hasKey(samples[i]));
    EXPECT_EQ("key" + std::to_string(i), again.getStringForKey(samples[i]));
  }
}

// The entries are set out of order on purpose, so the sorting in the expected text is the work of
// dump().
TEST_F(SettingsTest, DumpListsTheStoredEntriesSortedTypedAndEscaped) {
  Settings& s = Settings::shared();
  s.setStringForKey("name%", "a b\n");
  s.setBoolForKey("on", false);
  s.setIntegerForKey("", -5);
  s.setFloatForKey("f", 0.1f);
  s.setDoubleForKey("d", 0.1);
  s.setStringForKey(std::string("\xFF\0", 2), "");
  // Keys sort as unsigned bytes: the empty key comes first and \xFF last. The empty key leaves two
  // blanks after "int", and the empty value leaves a blank at the end of the last line. Floats
  // print with 9 significant digits and doubles with 17, enough to restore them exactly. The
  // restart makes the dump show what was read from the file.
  EXPECT_EQ(
      "int  -5\n"
      "double d 0.10000000000000001\n"
      "float f 0.100000001\n"
      "string name%25 a%20b%0A\n"
      "bool on false\n"
      "string %FF%00 \n",
      restart().dump());
}

// One row: what is stored, then what each reader gives (defaults in use are
// false, -99, -99 and -99, so a fallback is visible).
struct ConversionCase {
  const char* name;
  // Writes the row's value with the setter of its own kind, under the key it is given.
  std::function<void(Settings&, const std::string&)> store;
  bool asBool;
  int asInt;
  float asFloat;
  double asDouble;
  const char* asString;
};

TEST_F(SettingsTest, ReadingAnotherKindConverts) {
  using S = Settings;
  // These helpers return a closure that holds the value, so the table can be built first and the
  // values stored later under the row names.
  auto b = [](bool v) { return [v](S& s, const std::string& k) { s.setBoolForKey(k, v); }; };
  auto i = [](int v) { return [v](S& s, const std::string& k) { s.setIntegerForKey(k, v); }; };
  auto f = [](float v) { return [v](S& s, const std::string& k) { s.setFloatForKey(k, v); }; };
  auto d = [](double v) { return [v](S& s, const std::string& k) { s.setDoubleForKey(k, v); }; };
  // Only the pointer is captured, which is enough because the table passes string literals.
  auto t = [](const char* v) {
    return [v](S& s, const std::string& k) { s.setStringForKey(k, v); };
  };
  // Numbers cut toward zero when read as int (-2.75 gives -2) and stop at the int range (1e10
  // gives INT_MAX), while the bool looks at the number before the cut, so 0.1 is true. Text
  // converts as a whole or not at all: "12abc" gives the default, not 12. A float read as double
  // gives 0.100000001, the value of its printed form, not the longer binary expansion of 0.1f.
  const std::vector<ConversionCase> cases = {
      {"bool true", b(true), true, 1, 1, 1, "true"},
      {"bool false", b(false), false, 0, 0, 0, "false"},
      {"int 42", i(42), true, 42, 42, 42, "42"},
      {"int 0", i(0), false, 0, 0, 0, "0"},
      {"int min", i(INT_MIN), true, INT_MIN, static_cast<float>(INT_MIN), INT_MIN, "-2147483648"},
      {"float 1.5", f(1.5f), true, 1, 1.5f, 1.5, "1.5"},
      {"float 0.1", f(0.1f), true, 0, 0.1f, 0.100000001, "0.100000001"},
      {"float -2.75", f(-2.75f), true, -2, -2.75f, -2.75, "-2.75"},
      {"double 0.1", d(0.1), true, 0, 0.1f, 0.1, "0.10000000000000001"},
      {"double 1e10", d(1e10), true, INT_MAX, 1e10f, 1e10, "10000000000"},
      {"text 12", t("12"), true, 12, 12, 12, "12"},
      {"text 3.9", t("3.9"), true, 3, 3.9f, 3.9, "3.9"},
      {"text -0", t("-0"), false, 0, -0.0f, -0.0, "-0"},
      {"text true", t("true"), true, 1, 1, 1, "true"},
      {"text false", t("false"), false, 0, 0, 0, "false"},
      {"text abc", t("abc"), false, -99, -99, -99, "abc"},
      {"text 12abc", t("12abc"), false, -99, -99, -99, "12abc"},
      {"text with blank", t(" 12"), false, -99, -99, -99, " 12"},
      {"text TRUE", t("TRUE"), false, -99, -99, -99, "TRUE"},
      {"empty text", t(""), false, -99, -99, -99, ""},
  };
  Settings& s = Settings::shared();
  // The row name doubles as the key, so the names must be unique or a later row would overwrite an
  // earlier one.
  for (const auto& c : cases) c.store(s, c.name);
  // The same readings are taken twice, so a value converts the same way whether it was just set or
  // came from the file. The memory pass has to come first, as restart() replaces what is in
  // memory.
  for (const char* phase : {"in memory", "after a restart"}) {
    Settings& r = std::string(phase) == "in memory" ? Settings::shared() : restart();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + phase);
      EXPECT_EQ(c.asBool, r.getBoolForKey(c.name, false));
      EXPECT_EQ(c.asInt, r.getIntegerForKey(c.name, -99));
      EXPECT_EQ(c.asFloat, r.getFloatForKey(c.name, -99));
      EXPECT_EQ(c.asDouble, r.getDoubleForKey(c.name, -99));
      EXPECT_EQ(c.asString, r.getStringForKey(c.name, "<default>"));
    }
  }
  // A text that is not a bool falls back to the caller's default either way.
  EXPECT_TRUE(Settings::shared().getBoolForKey("text abc", true));
}

TEST_F(SettingsTest, FloatsAndDoublesRoundTripExactly) {
  // Covers the ends of the range, the smallest subnormal and a value that needs its digits.
  // 16777217 is 2^24 + 1, which a float cannot hold, so the literal is already 16777216 before it
  // is stored.
  const std::vector<float> floats = {1.0f / 3,
                                     FLT_MIN,
                                     FLT_MAX,
                                     -0.0f,
                                     FLT_TRUE_MIN,
                                     16777217.0f,
                                     std::numeric_limits<float>::infinity()};
  // 0.1 + 0.2 is 0.30000000000000004, which takes 17 digits; with 15 it would come back as 0.3.
  const std::vector<double> doubles = {1.0 / 3,
                                       DBL_MIN,
                                       DBL_MAX,
                                       -0.0,
                                       4.9e-324,
                                       0.1 + 0.2,
                                       -std::numeric_limits<double>::infinity()};
  Settings& s = Settings::shared();
  for (size_t i = 0; i < floats.size(); ++i) s.setFloatForKey("f" + std::to_string(i), floats[i]);
  for (size_t i = 0; i < doubles.size(); ++i)
    s.setDoubleForKey("d" + std::to_string(i), doubles[i]);
  s.setFloatForKey("nan", std::nanf(""));
  Settings& r = restart();
  for (size_t i = 0; i < floats.size(); ++i) {
    const float got = r.getFloatForKey("f" + std::to_string(i));
    EXPECT_EQ(floats[i], got) << i;
    // -0.0 equals 0.0 in the comparison above, so a lost sign shows only here.
    EXPECT_EQ(std::signbit(floats[i]), std::signbit(got)) << i;
  }
  for (size_t i = 0; i < doubles.size(); ++i) {
    const double got = r.getDoubleForKey("d" + std::to_string(i));
    EXPECT_EQ(doubles[i], got) << i;
    EXPECT_EQ(std::signbit(doubles[i]), std::signbit(got)) << i;
  }
  // NaN is unequal even to itself, so it cannot go through the loop of EXPECT_EQ checks.
  EXPECT_TRUE(std::isnan(r.getFloatForKey("nan")));
}

TEST_F(SettingsTest, EndOfFrameSaveWritesWhatChangedWithoutAFlush) {
  Settings& s = Settings::shared();
  s.setIntegerForKey("level", 7);
  s.saveIfDirty();
  // Set after the save, so it exists only in memory when the crash comes. It proves that
  // crashAndRestart() does not save by itself.
  s.setStringForKey("unsaved", "lost in the crash");
  Settings& r = crashAndRestart();
  EXPECT_EQ(7, r.getIntegerForKey("level"));
  EXPECT_FALSE(r.hasKey("unsaved"));
}

TEST_F(SettingsTest, TheFrameLoopSavesAtTheEndOfEveryFrame) {
  Settings::shared().setBoolForKey("tutorialDone", true);
  // The test makes no save call of its own, so the value can only reach the file through the tick.
  SceneManager::shared().tick(1.0 / 60);
  EXPECT_TRUE(crashAndRestart().getBoolForKey("tutorialDone"));
}

TEST_F(SettingsTest, WritesOfEndOfFrameHooksAndTheDestructorsTheyRunAreSavedThatFrame) {
  // Like a bridge target released by a hook: its destructor writes.
  struct Writer : Object {
    ~Writer() override { Settings::shared().setIntegerForKey("fromDestructor", 3); }
  };
  auto* writer = new Writer();
  SceneManager& sm = SceneManager::shared();
  // The pointer is captured by reference so the hook can clear it; if the hook ran again it would
  // not release the object twice.
  const int id = sm.addEndOfFrameHook([&writer](double) {
    Settings::shared().setStringForKey("fromHook", "saved");
    // Expected to drop the last reference, so ~Writer writes its setting while the hook is still
    // running. The save of the frame has to come after the hooks to catch it.
    if (writer) writer->release();
    writer = nullptr;
  });
  sm.tick(1.0 / 60);
  // The scene manager outlives this test, while the hook refers to a local variable.
  sm.removeEndOfFrameHook(id);
  Settings& r = crashAndRestart();
  EXPECT_EQ("saved", r.getStringForKey("fromHook"));
  EXPECT_EQ(3, r.getIntegerForKey("fromDestructor"));
}

TEST_F(SettingsTest, NothingIsWrittenWhenNothingChanged) {
  Settings& s = Settings::shared();
  s.setIntegerForKey("a", 1);
  s.saveIfDirty();
  // SQLite appends committed changes to the -wal file, so its size tells whether a save wrote
  // anything.
  const std::string journal = path + "-wal";
  const uintmax_t saved = sizeOf(journal);
  // If the journal were missing, the size checks below would compare 0 with 0 and prove nothing.
  ASSERT_GT(saved, 0u);
  s.setIntegerForKey("a", 1);  // the same value is no change
  s.saveIfDirty();
  EXPECT_EQ(saved, sizeOf(journal));
  // Removing a key that is not there must not mark the store as changed either.
  s.removeKey("absent");
  s.saveIfDirty();
  EXPECT_EQ(saved, sizeOf(journal));
  // A real change has to make the journal grow, which shows that the equal sizes above were not
  // just a journal that stands still.
  s.setIntegerForKey("a", 2);
  s.saveIfDirty();
  EXPECT_GT(sizeOf(journal), saved);
}

TEST_F(SettingsTest, ACheckpointMovesTheJournalIntoTheDatabase) {
  Settings& s = Settings::shared();
  // Large enough that the value's move from one file to the other shows in both sizes.
  s.setStringForKey("name", std::string(20000, 'x'));
  s.saveIfDirty();
  ASSERT_GT(sizeOf(path + "-wal"), 20000u);
  EXPECT_TRUE(s.checkpoint());
  EXPECT_EQ(0u, sizeOf(path + "-wal"));
  EXPECT_GT(sizeOf(path), 20000u);
  EXPECT_EQ(std::string(20000, 'x'), crashAndRestart().getStringForKey("name"));
}

TEST_F(SettingsTest, TheJournalStaysBoundedWithoutCheckpoints) {
  Settings& s = Settings::shared();
  const std::string big(1 << 20, 'v');
  for (int i = 0; i < 40; ++i) {
    // The number at the end makes each value new; an unchanged value would not be written at all.
    s.setStringForKey("blob", big + std::to_string(i));
    s.saveIfDirty();
  }
  // 40 saves of 1 MiB add up to over 40 MiB, so staying under 24 MiB means the space in the
  // journal is used again.
  EXPECT_LT(sizeOf(path + "-wal"), 24u << 20);
  EXPECT_EQ(big + "39", crashAndRestart().getStringForKey("blob"));
}

TEST_F(SettingsTest, WithoutOpenTheStoreLivesInTheWritablePath) {
  // Undoes the open() of SetUp, so that the next access has to find the path by itself.
  Settings::shared().reset();
  FileUtils::shared().setWritablePath(dir.path);
  // This first read is what opens the store; the path and the file are checked only after it.
  EXPECT_FALSE(Settings::shared().hasKey("k"));
  EXPECT_EQ(dir.file(Settings::kStoreFile), Settings::shared().getPath());
  EXPECT_TRUE(exists(dir.file(Settings::kStoreFile)));  // from the open on
  Settings::shared().setStringForKey("k", "v");
  Settings::shared().saveIfDirty();
  EXPECT_EQ("v", crashAndRestart().getStringForKey("k"));
}

TEST_F(SettingsTest, AFailedSaveLogsOnceKeepsTheValuesAndIsRetriedNextFrame) {
  Settings& s = Settings::shared();
  s.setIntegerForKey("coins", 30);
  s.saveIfDirty();
  const std::string big(1 << 20, 'b');
  LogCapture capture;
  {
    // A 1 MiB value cannot fit under 64 KiB, so the saves in this block fail until the closing
    // brace lifts the limit.
    FileSizeLimit full(64 << 10);
    s.setStringForKey("big", big);
    s.setIntegerForKey("coins", 31);
    s.saveIfDirty();
    // The second save and the flush fail as well, yet only one line may be logged, or a full disk
    // would add a line every frame.
    s.saveIfDirty();
    EXPECT_FALSE(s.flush());
  }
  ASSERT_EQ(1u, capture.lines().size());
  EXPECT_TRUE(capture.contains("settings: cannot save " + path));
  EXPECT_EQ(big, s.getStringForKey("big"));
  EXPECT_EQ(31, s.getIntegerForKey("coins"));

  // No setter is called between the failure and this save, so the values must still count as
  // unsaved for it to write them.
  s.saveIfDirty();
  EXPECT_TRUE(s.flush());
  Settings& r = crashAndRestart();
  EXPECT_EQ(31, r.getIntegerForKey("coins"));
  EXPECT_EQ(big, r.getStringForKey("big"));
}

// In memory means that setters and getters go on working while flush() reports false once there is
// something to save.
TEST_F(SettingsTest, AStoreThatCannotBeOpenedRunsInMemory) {
  // The victim exists and must keep its bytes. The planted file does not exist and must not be
  // created through a link.
  const std::string victim = dir.file("victim.txt");
  const std::string planted = dir.file("planted.txt");
  struct Case {
    const char* name;
    std::string file;
    // Puts the obstacle in place; called with the database path before open().
    std::function<void(const std::string&)> plant;
  };
  // SQLite derives the -wal and -shm names from the database name, so a link at either could lead
  // its writes elsewhere just as a link at the database could.
  const Case cases[] = {
      {"a missing directory", dir.file("later/") + Settings::kStoreFile, [](const std::string&) {}},
      {"a link to another file", dir.file("a.db"),
       [&](const std::string& f) { std::filesystem::create_symlink(victim, f); }},
      {"a link to a new file", dir.file("b.db"),
       [&](const std::string& f) { std::filesystem::create_symlink(planted, f); }},
      {"a link at the journal", dir.file("c.db"),
       [&](const std::string& f) { std::filesystem::create_symlink(victim, f + "-wal"); }},
      {"a link at the shared memory", dir.file("d.db"),
       [&](const std::string& f) { std::filesystem::create_symlink(planted, f + "-shm"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(victim, "keep me");
    c.plant(c.file);
    Settings::shared().reset();
    LogCapture capture;
    Settings& s = Settings::shared();
    s.open(c.file);
    ASSERT_EQ(1u, capture.lines().size());
    EXPECT_TRUE(capture.contains("settings: cannot open " + c.file));
    EXPECT_TRUE(s.flush()) << "nothing changed yet";
    // From here on there is a change that cannot be stored, which turns the result of flush() from
    // true to false.
    s.setIntegerForKey("score", 5);
    s.saveIfDirty();
    EXPECT_EQ(5, s.getIntegerForKey("score"));
    EXPECT_FALSE(s.flush());
    // The failed save and flush add no line to the one from open().
    EXPECT_EQ(1u, capture.lines().size());
    EXPECT_EQ("keep me", readFile(victim));
    EXPECT_FALSE(exists(planted));
    Settings::shared().reset();
  }
}

TEST_F(SettingsTest, AMissingFileIsAnEmptyStoreWithoutALogLine) {
  Settings::shared().reset();
  LogCapture capture;
  // The directory exists and only the file is missing, which is the normal first start, unlike the
  // missing directory above.
  Settings::shared().open(dir.file("absent.db"));
  EXPECT_FALSE(Settings::shared().hasKey("x"));
  EXPECT_TRUE(capture.lines().empty());
}

// A store of a few entries, closed cleanly: the bytes of its database.
std::string cleanStoreBytes(const std::string& file) {
  Settings::shared().reset();
  Settings::shared().open(file);
  // 200 values of 100 bytes make 20000 bytes, enough for the corruption test to cut and overwrite
  // pages of real data.
  for (int i = 0; i < 200; ++i)
    Settings::shared().setStringForKey("key" + std::to_string(i), std::string(100, 'v'));
  // Closing comes before reading because recent changes may still be in the journal and not in the
  // database file.
  Settings::shared().close();
  return readFile(file);
}

// A SQLite database of another program.
std::string foreignDatabaseBytes(const std::string& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // The file is valid SQLite but has none of the store's own content, so the check cannot stop at
  // the header.
  sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return readFile(file);
}

TEST_F(SettingsTest, ACorruptStoreIsMovedAsideWithItsJournal) {
  Settings::shared().reset();
  TempDir scratch;
  const std::string clean = cleanStoreBytes(scratch.file("clean.db"));
  ASSERT_GT(clean.size(), 16384u);
  std::string overwritten = clean;
  // Leaves the first 4096 bytes with the header intact, so the damage lies deeper in the file and
  // the header looks normal.
  std::fill(overwritten.begin() + 4096, overwritten.begin() + 8192, '\x55');
  struct Case {
    const char* name;
    std::string bytes;
    bool journal;  // plant a -wal and a -shm file too
  };
  // The header row passes a length of 16 because SQLite's header text includes its closing zero
  // byte, which a plain literal would lose.
  const Case cases[] = {
      {"not a database", "hello world\n", false},
      {"a database header, then garbage", std::string("SQLite format 3\0", 16) + "garbage", true},
      {"cut in half", clean.substr(0, clean.size() / 2), false},
      {"a page overwritten", overwritten, true},
      {"another program's database", foreignDatabaseBytes(scratch.file("foreign.db")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case keeps the name ending in ".corrupt" free, so the suffix has no
    // number.
    TempDir caseDir;
    const std::string file = caseDir.file(Settings::kStoreFile);
    writeFile(file, c.bytes);
    if (c.journal) {
      writeFile(file + "-wal", "journal bytes");
      writeFile(file + "-shm", "shared bytes");
    }
    Settings::shared().reset();
    LogCapture capture;
    Settings::shared().open(file);
    // "key1" is in the clean store, so finding it here would mean that part of a damaged file was
    // used.
    EXPECT_FALSE(Settings::shared().hasKey("key1"));
    ASSERT_EQ(1u, capture.lines().size());
    EXPECT_TRUE(capture.contains("settings: " + file + " is corrupt"));
    EXPECT_TRUE(capture.contains("moved to " + file + ".corrupt"));
    // Compared inside EXPECT_TRUE so that a failure does not print kilobytes of binary data.
    EXPECT_TRUE(c.bytes == readFile(file + ".corrupt")) << "the database kept as it was";
    if (c.journal) {
      // The shared-memory index is rebuilt from the journal, so only the
      // journal's bytes are kept as they were.
      EXPECT_EQ("journal bytes", readFile(file + ".corrupt-wal"));
      EXPECT_TRUE(exists(file + ".corrupt-shm"));
    }

    // The replacement store must work at once and be found by the next open, without touching the
    // copy set aside.
    Settings::shared().setStringForKey("a", "fresh");
    ASSERT_TRUE(Settings::shared().flush());
    Settings::shared().reset();
    Settings::shared().open(file);
    EXPECT_EQ("fresh", Settings::shared().getStringForKey("a"));
    EXPECT_TRUE(c.bytes == readFile(file + ".corrupt"));
    Settings::shared().reset();
  }
}

TEST_F(SettingsTest, AnotherCorruptFileTakesTheNextFreeName) {
  Settings::shared().reset();
  for (int round = 0; round < 3; ++round) {
    // The store opened by SetUp or by the last round has left files at this path, and its journal
    // must not be paired with the broken file written next.
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    // The round number in the text shows later which file got which name: .corrupt, then
    // .corrupt.1, then .corrupt.2.
    writeFile(path, "broken " + std::to_string(round) + "\n");
    Settings::shared().reset();
    LogCapture capture;
    Settings::shared().open(path);
    EXPECT_EQ(1u, capture.lines().size());
  }
  EXPECT_EQ("broken 0\n", readFile(path + ".corrupt"));
  EXPECT_EQ("broken 1\n", readFile(path + ".corrupt.1"));
  EXPECT_EQ("broken 2\n", readFile(path + ".corrupt.2"));
}

// --- the old file ---

const char kOldFile[] =
    "kite-settings 1\n"
    "i  -5\n"
    "d d 0.10000000000000001\n"
    "f f 0.100000001\n"
    "s name%25 a%20b%0A\n"
    "b on false\n"
    "end 5\n";

TEST_F(SettingsTest, TheOldFileIsImportedOnceThenRenamed) {
  Settings::shared().reset();
  // Written before open(), as that is when the import runs.
  writeFile(legacy, kOldFile);
  {
    LogCapture capture;
    Settings& s = Settings::shared();
    s.open(path);
    EXPECT_TRUE(capture.contains("settings: imported 5 keys from " + legacy));
    EXPECT_EQ(-5, s.getIntegerForKey(""));
    EXPECT_EQ(0.1, s.getDoubleForKey("d"));
    EXPECT_EQ(0.1f, s.getFloatForKey("f"));
    EXPECT_EQ("a b\n", s.getStringForKey("name%"));
    // The default is true, so false can only come from the imported entry.
    EXPECT_FALSE(s.getBoolForKey("on", true));
    EXPECT_FALSE(linkOrFileAt(legacy));
    // The old file is kept under a new name with the same bytes, not deleted.
    EXPECT_EQ(kOldFile, readFile(legacy + Settings::kImportedSuffix));
  }
  // Imported in one transaction: a crash right after the open keeps it all.
  Settings& s = crashAndRestart();
  EXPECT_EQ("a b\n", s.getStringForKey("name%"));
  EXPECT_EQ(
      "int  -5\n"
      "double d 0.10000000000000001\n"
      "float f 0.100000001\n"
      "string name%25 a%20b%0A\n"
      "bool on false\n",
      s.dump());

  // The old file back in place (a crash before the rename, or a restored
  // copy) is never imported again over newer values.
  s.setIntegerForKey("", 7);
  // A second import would bring this key back, so removals are checked as well as changed values.
  s.removeKey("d");
  s.saveIfDirty();
  writeFile(legacy, kOldFile);
  LogCapture capture;
  Settings& again = crashAndRestart();
  EXPECT_EQ(7, again.getIntegerForKey(""));
  EXPECT_FALSE(again.hasKey("d"));
  EXPECT_FALSE(capture.contains("imported"));
}

TEST_F(SettingsTest, ACorruptOldFileIsMovedAsideAndNothingIsImported) {
  // The rows break one rule of the format each and keep the rest valid where they can. The
  // repeated key comes with the right count of 2, so only the repetition is wrong; in "text after
  // end" the count of 0 is right and only the extra line is at fault.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not a store", "hello world\n"},
      {"empty file", ""},
      {"other version", "kite-settings 2\ns a b\nend 1\n"},
      {"no end line", "kite-settings 1\ns a b\n"},
      {"cut mid line", "kite-settings 1\ns a b\ns c"},
      {"wrong count", "kite-settings 1\ns a b\nend 2\n"},
      {"text after end", "kite-settings 1\nend 0\ns a b\n"},
      {"bad escape", "kite-settings 1\ns a %G1\nend 1\n"},
      {"short escape", "kite-settings 1\ns a %4\nend 1\n"},
      {"raw control byte", "kite-settings 1\ns a \x01\nend 1\n"},
      {"unknown kind", "kite-settings 1\nq a b\nend 1\n"},
      {"int not a number", "kite-settings 1\ni a abc\nend 1\n"},
      {"bool not true or false", "kite-settings 1\nb a yes\nend 1\n"},
      {"repeated key", "kite-settings 1\ns a b\ns a c\nend 2\n"},
      {"too many fields", "kite-settings 1\ns a b c\nend 1\n"},
      {"blank line", "kite-settings 1\n\nend 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    TempDir caseDir;
    const std::string old = caseDir.file(Settings::kLegacyStoreFile);
    writeFile(old, c.second);
    Settings::shared().reset();
    LogCapture capture;
    Settings::shared().open(caseDir.file(Settings::kStoreFile));
    // Several rows hold a valid entry for "a" before the bad part. It must not be there, so the
    // file counts as a whole or not at all.
    EXPECT_FALSE(Settings::shared().hasKey("a"));
    ASSERT_EQ(1u, capture.lines().size());
    EXPECT_TRUE(capture.contains("settings: " + old + " is corrupt"));
    EXPECT_TRUE(capture.contains(old + ".corrupt"));
    EXPECT_EQ(c.second, readFile(old + ".corrupt"));
    EXPECT_FALSE(exists(old));

    Settings::shared().setStringForKey("a", "fresh");
    ASSERT_TRUE(Settings::shared().flush());
    EXPECT_EQ(c.second, readFile(old + ".corrupt"));
  }
}

TEST_F(SettingsTest, AnOldFileBehindALinkIsNotRead) {
  Settings::shared().reset();
  const std::string victim = dir.file("victim.txt");
  // The content is a valid old file, so the link is the only reason to refuse it.
  writeFile(victim, kOldFile);
  std::filesystem::create_symlink(victim, legacy);
  LogCapture capture;
  Settings::shared().open(path);
  EXPECT_FALSE(Settings::shared().hasKey("name%"));
  ASSERT_EQ(1u, capture.lines().size());
  EXPECT_TRUE(capture.contains("settings: cannot read " + legacy));
  EXPECT_EQ(kOldFile, readFile(victim));
  // The link stays where it was: it is neither renamed as imported nor moved aside as corrupt.
  EXPECT_TRUE(std::filesystem::is_symlink(legacy));
}

// --- crash safety ---

using ValueSet = std::map<std::string, std::string>;

// Large values with awkward bytes, so a save takes a while and a torn file
// would show.
ValueSet makeSet(char fill) {
  // 48 values of 6000 bytes make 288000 bytes per set. The keys do not depend on the fill, so
  // storing one set overwrites the other completely.
  ValueSet set;
  for (int i = 0; i < 48; ++i) {
    std::string value(6000, fill);
    // The three odd bytes move along with i, so no two values of a set are equal and a mix-up
    // between keys would show. The highest index is 49, well inside the value.
    value[i] = '\n';
    value[i + 1] = '\0';
    value[i + 2] = '%';
    set["key " + std::to_string(i) + "\x01"] = value;
  }
  return set;
}

// Leaves saving to the caller. The flush after it has to write all 48 values in one step, or a
// kill could leave a mix of two sets.
void store(const ValueSet& set) {
  for (const auto& kv : set) Settings::shared().setStringForKey(kv.first, kv.second);
}

// Which of the sets the store holds, or "" when it holds neither whole.
std::string whichSet(const ValueSet& a, const ValueSet& b) {
  // Stops at the first value that differs. A mix of both sets fails both checks and ends as "".
  auto holds = [](const ValueSet& set) {
    for (const auto& kv : set)
      if (Settings::shared().getStringForKey(kv.first, "<absent>") != kv.second) return false;
    return true;
  };
  if (holds(a)) return "old";
  if (holds(b)) return "new";
  return "";
}

TEST_F(SettingsTest, AProcessKilledWhileSavingLeavesTheOldOrTheNewSet) {
  const ValueSet oldSet = makeSet('a');
  const ValueSet newSet = makeSet('b');
  store(oldSet);
  ASSERT_TRUE(Settings::shared().flush());
  // Closed before the fork, because an open SQLite connection must not be carried into a child
  // process.
  Settings::shared().close();

  std::map<std::string, int> seen;
  // The delays run from 0 to 100 ms, so the kills can hit the child before it opens the store,
  // during its first saves, or well into the loop.
  for (const int delayMicros : {0, 10, 50, 100, 200, 400, 700, 1000, 1500, 2500, 4000, 7000, 10000,
                                15000, 25000, 40000, 70000, 100000}) {
    SCOPED_TRACE("killed after " + std::to_string(delayMicros) + " us");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Settings::shared().reset();
      Settings::shared().open(path);
      // The child leaves this loop only by being killed, so it never goes on to run the rest of
      // the test as a second process.
      for (;;) {
        store(newSet);
        Settings::shared().flush();
        store(oldSet);
        Settings::shared().flush();
      }
    }
    ::usleep(static_cast<useconds_t>(delayMicros));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and its file locks with it, before the parent opens
    // the same store.
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // Confirms that the signal ended the child and that it did not exit early on its own.
    ASSERT_TRUE(WIFSIGNALED(status));

    Settings::shared().reset();
    LogCapture capture;
    Settings::shared().open(path);
    const std::string found = whichSet(oldSet, newSet);
    EXPECT_NE("", found);
    ++seen[found];
    // googletest evaluates the streamed text only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(capture.lines().empty()) << capture.texts().front();
    EXPECT_FALSE(exists(path + ".corrupt"));
    // Closes the parent's store again before the next round forks.
    Settings::shared().reset();
  }
  // Not a requirement, but shows the kills landed while the child was saving.
  std::cout << "old set " << seen["old"] << " times, new set " << seen["new"] << " times\n";
}

}  // namespace
}  // namespace kite
