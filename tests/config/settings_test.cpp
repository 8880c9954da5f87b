// Settings file: every key's effect and message, the enable flags, the record format, long words.
#include <gtest/gtest.h>
#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include "config/config.h"
#include "table/table.h"

namespace {

// Every value the settings can touch, so that each test starts from the built-in defaults
// and leaves the process as it found it.
struct SettingsState {
  // kDefaults fills these members by position, so their order matters. pieces holds pawn, knight,
  // bishop, rook, queen and king, then the same six for the endgame; keep holds new, big1, bigall,
  // deep and old; flags holds bookthinker, resign, draw offers and insufficient draw.
  int32_t pieces[12], castling, useResignV, threshold, count, settingsAdjust, keep[5], stats, flags[4];
  int bits;

  static SettingsState Capture() {
    SettingsState s{};
    // The pointer tables here and in Restore must list the same variables in the same order,
    // otherwise a value would come back into a different setting. A new setting has to be added to
    // both functions and to kDefaults.
    int32_t* p[12] = {&settings.pawnValue,        &settings.knightValue,        &settings.bishopValue,
                      &settings.rookValue,        &settings.queenValue,         &settings.kingValue,
                      &settings.pawnValueEndgame, &settings.knightValueEndgame, &settings.bishopValueEndgame,
                      &settings.rookValueEndgame, &settings.queenValueEndgame,  &settings.kingValueEndgame};
    for (int i = 0; i < 12; i++) s.pieces[i] = *p[i];
    s.castling = settings.castlingIncentive;
    s.useResignV = settings.useResign;
    s.threshold = settings.resignThreshold;
    s.count = settings.resignCount;
    s.settingsAdjust = settings.timeAdjust;
    int32_t* k[5] = {&settings.useNew, &settings.useBig1, &settings.useBigAll, &settings.useDeep, &settings.useOld};
    for (int i = 0; i < 5; i++) s.keep[i] = *k[i];
    s.stats = settings.showHashStats;
    int32_t* f[4] = {&settings.bookthinkerMode, &settings.resignEnabled, &settings.drawOffersEnabled,
                     &settings.insufDrawEnabled};
    for (int i = 0; i < 4; i++) s.flags[i] = *f[i];
    s.bits = settings.tableBits;
    return s;
  }

  // Writes the variables directly, without ApplySetting, so there are no messages and no checks of
  // the values. This is also how the tests turn an enable flag off again, which a record with the
  // value 0 does not do.
  void Restore() const {
    int32_t* p[12] = {&settings.pawnValue,        &settings.knightValue,        &settings.bishopValue,
                      &settings.rookValue,        &settings.queenValue,         &settings.kingValue,
                      &settings.pawnValueEndgame, &settings.knightValueEndgame, &settings.bishopValueEndgame,
                      &settings.rookValueEndgame, &settings.queenValueEndgame,  &settings.kingValueEndgame};
    for (int i = 0; i < 12; i++) *p[i] = pieces[i];
    settings.castlingIncentive = castling;
    settings.useResign = useResignV;
    settings.resignThreshold = threshold;
    settings.resignCount = count;
    settings.timeAdjust = settingsAdjust;
    int32_t* k[5] = {&settings.useNew, &settings.useBig1, &settings.useBigAll, &settings.useDeep, &settings.useOld};
    for (int i = 0; i < 5; i++) *k[i] = keep[i];
    settings.showHashStats = stats;
    int32_t* f[4] = {&settings.bookthinkerMode, &settings.resignEnabled, &settings.drawOffersEnabled,
                     &settings.insufDrawEnabled};
    for (int i = 0; i < 4; i++) *f[i] = flags[i];
    settings.tableBits = bits;
  }
};

// After the piece values come castling 80, useResign 1, threshold 900, count 3 and time adjust 60,
// then the keep methods with new switched on, no hash statistics, the four enable flags off and
// tableBits 0.
const SettingsState kDefaults = {{140, 400, 400, 600, 1200, 3200, 160, 440, 460, 640, 1200, 3200},
                                 80,
                                 1,
                                 900,
                                 3,
                                 60,
                                 {1, 0, 0, 0, 0},
                                 0,
                                 {0, 0, 0, 0},
                                 0};

// Gives each test the values of kDefaults, puts the earlier ones back afterwards and deletes the
// files the test wrote. The helpers return what the settings code prints, so that a test can
// compare the messages exactly.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The capture has to come first; after the defaults are written the earlier values would be
    // lost.
    saved = SettingsState::Capture();
    kDefaults.Restore();
  }
  // gtest calls this after a failed assertion too, so neither changed settings nor files are left
  // for the next test.
  void TearDown() override {
    saved.Restore();
    for (const std::string& f : files) std::remove(f.c_str());
  }

  // Applies one key and value as ApplySetting takes them, with no file involved, and returns the
  // text printed. gtest allows one capture of stdout at a time, so calls must not be nested.
  static std::string Apply(const char* key, const char* value) {
    testing::internal::CaptureStdout();
    ApplySetting(key, value);
    return testing::internal::GetCapturedStdout();
  }

  std::string WriteFile(const std::string& content) {
    // The test name and the running number keep the files of different tests, and several files of
    // one test, apart.
    const std::string name = testing::TempDir() + "mirvane_settings_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                             std::to_string(files.size()) + ".ini";
    // Binary mode writes the newlines unchanged. The stream is a temporary that is closed at the
    // end of the statement, so the content is complete before Load opens the file.
    std::ofstream(name, std::ios::binary) << content;
    files.push_back(name);
    return name;
  }

  static std::string Load(const std::string& name) {
    testing::internal::CaptureStdout();
    LoadSettings(name.c_str());
    return testing::internal::GetCapturedStdout();
  }

  // The text LoadSettings prints around the messages of the records. Each message brings its own
  // leading newline, so the expected ones are simply joined in file order.
  static std::string Framed(const std::string& name, const std::string& messages) {
    return "\n" + name + " found. Loading values....   \n\n" + messages + "\ndone. \n\n";
  }

  SettingsState saved{};
  // Files to delete in TearDown; the size also numbers the next one.
  std::vector<std::string> files;
};

struct ValueKeyCase {
  const char* key;
  // Points at the live setting, so reading through it after Apply shows what was stored.
  int32_t* variable;
  const char* message;  // for the value 123
};

TEST_F(SettingsTest, ValueKeysStoreAndAnnounceNonZeroValues) {
  const ValueKeyCase cases[] = {
      {"knight_value", &settings.knightValue, "\n[mirvane] knight value = 123\n"},
      {"bishop_value", &settings.bishopValue, "\n[mirvane] bishop value = 123\n"},
      {"rook_value", &settings.rookValue, "\n[mirvane] rook value   = 123\n"},
      {"queen_value", &settings.queenValue, "\n[mirvane] queen value  = 123\n"},
      {"king_value", &settings.kingValue, "\n[mirvane] king value   = 123\n"},
      {"knight_value_endgame", &settings.knightValueEndgame, "\n[mirvane] end knight val = 123\n"},
      {"bishop_value_endgame", &settings.bishopValueEndgame, "\n[mirvane] end bishop val = 123\n"},
      {"rook_value_endgame", &settings.rookValueEndgame, "\n[mirvane] end rook val   = 123\n"},
      {"queen_value_endgame", &settings.queenValueEndgame, "\n[mirvane] end queen val  = 123\n"},
      {"king_value_endgame", &settings.kingValueEndgame, "\n[mirvane] end king val   = 123\n"},
      {"castling_incentive", &settings.castlingIncentive, "\n[mirvane] castle bonus = 123\n"},
      {"Use_New", &settings.useNew, "\n[mirvane] hashtable keep method = new\n"},
      {"Use_Big1", &settings.useBig1, "\n[mirvane] hashtable keep method = big1\n"},
      {"Use_BigAll", &settings.useBigAll, "\n[mirvane] hashtable keep method = bigall\n"},
      {"Use_Deep", &settings.useDeep, "\n[mirvane] hashtable keep method = deep\n"},
      {"Use_Old", &settings.useOld, "\n[mirvane] hashtable keep method = old\n"},
      {"show_hash_stats", &settings.showHashStats, "\n[mirvane] show hash stats       = yes\n"},
  };
  for (const ValueKeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Apply(c.key, "123"), c.message);
    // The number itself is stored, for the keep methods and show_hash_stats as well, although
    // their messages do not show it. The enable flags tested further down store 1 instead.
    EXPECT_EQ(*c.variable, 123);
    EXPECT_EQ(Apply(c.key, "0"), "");  // stored, silently
    EXPECT_EQ(*c.variable, 0);
  }
  // Silence goes with zero alone: a negative value is stored and announced like a positive one.
  EXPECT_EQ(Apply("knight_value", "-7"), "\n[mirvane] knight value = -7\n");
  EXPECT_EQ(settings.knightValue, -7);
}

TEST_F(SettingsTest, PawnValuesMustBePositive) {
  // Accepted first, so that the refusals below must name and keep 150. If they fell back to the
  // default, 140 would appear.
  EXPECT_EQ(Apply("pawn_value", "150"), "\n[mirvane] pawn value   = 150\n");
  EXPECT_EQ(settings.pawnValue, 150);
  EXPECT_EQ(Apply("pawn_value", "0"), "\n[mirvane] pawn values must be positive: 0 ignored, keeping 150\n");
  EXPECT_EQ(settings.pawnValue, 150);
  EXPECT_EQ(Apply("pawn_value", "-20"), "\n[mirvane] pawn values must be positive: -20 ignored, keeping 150\n");
  // A word without digits counts as 0 and is refused for the same reason.
  EXPECT_EQ(Apply("pawn_value", "many"), "\n[mirvane] pawn values must be positive: 0 ignored, keeping 150\n");
  EXPECT_EQ(settings.pawnValue, 150);

  EXPECT_EQ(Apply("pawn_value_endgame", "170"), "\n[mirvane] end pawn val   = 170\n");
  // Keeping 170 rather than 150 shows that the endgame value is checked against its own variable.
  EXPECT_EQ(Apply("pawn_value_endgame", "0"), "\n[mirvane] pawn values must be positive: 0 ignored, keeping 170\n");
  EXPECT_EQ(settings.pawnValueEndgame, 170);
}

TEST_F(SettingsTest, EnableFlagsAreSetByNonZeroValuesOnly) {
  struct Case {
    const char* key;
    int32_t* flag;
    const char* message;
  } cases[] = {
      {"use_bookthinker", &settings.bookthinkerMode, "\n[mirvane] using bookthinker selected\n"},
      {"use_resign", &settings.resignEnabled, "\n[mirvane] using resign selected\n"},
      {"use_draw_offer", &settings.drawOffersEnabled, "\n[mirvane] using offer-drw selected\n"},
      {"use_insuf_draw", &settings.insufDrawEnabled, "\n[mirvane] using insuf-drw selected\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Apply(c.key, "0"), "");
    EXPECT_EQ(*c.flag, 0);
    // Any non-zero value sets the flag to exactly 1, so 2 is not stored as it stands.
    EXPECT_EQ(Apply(c.key, "2"), c.message);
    EXPECT_EQ(*c.flag, 1);
    EXPECT_EQ(Apply(c.key, "0"), "");  // once on, the flag stays on
    EXPECT_EQ(*c.flag, 1);
  }
  // use_resign feeds two variables: resignEnabled stays on once set, while useResign follows the
  // latest record and is back at 0 here.
  EXPECT_EQ(settings.useResign, 0);  // the last "use_resign" record was 0
}

TEST_F(SettingsTest, ResignKeysDependOnUseResign) {
  // Needed because kDefaults starts with useResign at 1. With it at 0, resign_score is ignored and
  // the threshold stays at 900.
  EXPECT_EQ(Apply("use_resign", "0"), "");
  EXPECT_EQ(Apply("resign_score", "50"), "");
  EXPECT_EQ(settings.resignThreshold, 900);
  EXPECT_EQ(Apply("resign_count", "5"), "");
  EXPECT_EQ(settings.resignCount, 5);  // stored, though not announced

  EXPECT_EQ(Apply("use_resign", "1"), "\n[mirvane] using resign selected\n");
  EXPECT_EQ(Apply("resign_score", "50"), "\n[mirvane] resign score = -50\n");
  // The threshold is stored as ten times the number given: 50 becomes 500, and 900 below becomes
  // 9000. The message shows the number as given, with a minus sign.
  EXPECT_EQ(settings.resignThreshold, 500);
  EXPECT_EQ(Apply("resign_score", "900"), "\n[mirvane] resign score = -900 (default)\n");
  EXPECT_EQ(settings.resignThreshold, 9000);
  // A score of 0 changes nothing, whereas a count of 0 further down is stored, also without a
  // message.
  EXPECT_EQ(Apply("resign_score", "0"), "");
  EXPECT_EQ(settings.resignThreshold, 9000);
  EXPECT_EQ(Apply("resign_count", "4"), "\n[mirvane] resign count = 4\n");
  EXPECT_EQ(Apply("resign_count", "3"), "\n[mirvane] resign count = 3 (default)\n");
  EXPECT_EQ(Apply("resign_count", "0"), "");
  EXPECT_EQ(settings.resignCount, 0);
}

TEST_F(SettingsTest, TimeAdjustAndHashSize) {
  EXPECT_EQ(Apply("time_adjust", "80"), "\n[mirvane] time adjust  = 80\n");
  EXPECT_EQ(settings.timeAdjust, 80);
  EXPECT_EQ(Apply("time_adjust", "70"), "\n[mirvane] time adjust  = 70 (default)\n");
  // Zero is ignored here, so the 70 from the record before remains.
  EXPECT_EQ(Apply("time_adjust", "0"), "");
  EXPECT_EQ(settings.timeAdjust, 70);

  // Pairs of the megabytes in the record and the tableBits they must select: 12 gives 18.
  const int sizes[7][2] = {{3, 16}, {6, 17}, {12, 18}, {22, 20}, {32, 19}, {82, 22}, {164, 23}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size[0]);
    // Cleared for each size, so a record that set nothing could not pass with the bits of the size
    // before.
    settings.tableBits = 0;
    EXPECT_EQ(Apply("use_hashsize", std::to_string(size[0]).c_str()),
              "\n[mirvane] using hashsize " + std::to_string(size[0]) + "mb selected\n");
    EXPECT_EQ(settings.tableBits, size[1]);
  }
  settings.tableBits = 0;
  // An unsupported size is first announced like the others and then refused. tableBits keeps its
  // 0, and the message names the default size.
  EXPECT_EQ(Apply("use_hashsize", "64"),
            "\n[mirvane] using hashsize 64mb selected\n[mirvane] hash size selected not supported\n"
            "[mirvane] using default 32mb hash size\n");
  EXPECT_EQ(settings.tableBits, 0);
  EXPECT_EQ(Apply("use_hashsize", "0"), "");
}

// Leading blanks and a sign are accepted and reading stops at the first character that is not a
// digit: "  +42abc" gives 42, "12.9" gives 12 and "0x10" gives 0. Without digits the result is 0,
// and numbers beyond 32 bits are held at INT32_MAX or INT32_MIN.
TEST(SettingValueTest, DecimalPrefixOfTheWord) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"150", 150},
               {"  +42abc", 42},
               {"-17", -17},
               {"abc", 0},
               {"-", 0},
               {"", 0},
               {"12.9", 12},
               {"0x10", 0},
               {"99999999999", INT32_MAX},
               {"-99999999999", INT32_MIN},
               {"2147483647", INT32_MAX}};
  // The brackets make leading blanks and the empty text visible in a failure.
  for (const Case& c : cases) EXPECT_EQ(SettingValue(c.text), c.value) << "[" << c.text << "]";
}

TEST_F(SettingsTest, MissingFileKeepsEverything) {
  const std::string name = testing::TempDir() + "mirvane_no_such_settings.ini";
  // A file left by an earlier run would make this a test of loading instead.
  std::remove(name.c_str());
  EXPECT_EQ(Load(name), "\nNo " + name + " file found - setting internal default values.\n\n");
  EXPECT_EQ(settings.pawnValue, 140);
  EXPECT_EQ(settings.resignEnabled, 0);
  EXPECT_EQ(settings.tableBits, 0);
}

TEST_F(SettingsTest, RecordsStartAtEveryStarAndMayCrossLines) {
  const std::string name = WriteFile(
      "; a comment line without a record\n"
      "*pawn_value 150 and a comment after the value\n"
      "*knight_value\n"
      "   410\n"
      "text with a * bishop_value 420 inside it\n"
      "*Pawn_value 999\n"
      "*use_new 0\n"
      "*rook_value 610 *queen_value 1210\n"
      "*no_such_key *king_value 3300\n"
      "*castling_incentive 0\n"
      "*rook_value 620\n"
      "*");
  // Six messages for the whole file. The misspelt keys print nothing, castling_incentive 0 is
  // stored silently, and the star at the very end has no key.
  EXPECT_EQ(Load(name), Framed(name,
                               "\n[mirvane] pawn value   = 150\n"
                               "\n[mirvane] knight value = 410\n"
                               "\n[mirvane] bishop value = 420\n"
                               "\n[mirvane] rook value   = 610\n"
                               "\n[mirvane] queen value  = 1210\n"
                               "\n[mirvane] rook value   = 620\n"));
  // "*Pawn_value 999" did not replace it, since keys are compared with their case.
  EXPECT_EQ(settings.pawnValue, 150);
  EXPECT_EQ(settings.knightValue, 410);
  // The star stood in the middle of a line with a blank before the key, and the record still
  // counted.
  EXPECT_EQ(settings.bishopValue, 420);
  EXPECT_EQ(settings.rookValue, 620);  // applied in file order
  EXPECT_EQ(settings.queenValue, 1210);
  EXPECT_EQ(settings.kingValue, 3200);  // "*king_value" was the unknown key's value
  EXPECT_EQ(settings.castlingIncentive, 0);
  EXPECT_EQ(settings.useNew, 1);  // the key is "Use_New"
}

TEST_F(SettingsTest, KeyWithoutValueAtTheEndIsIgnored) {
  // The file ends right after the second key. The record before it must still take effect, and the
  // bishop value must stay at 400 rather than become 0.
  const std::string name = WriteFile("*knight_value 410\n*bishop_value");
  EXPECT_EQ(Load(name), Framed(name, "\n[mirvane] knight value = 410\n"));
  EXPECT_EQ(settings.bishopValue, 400);
}

TEST_F(SettingsTest, OverlongKeysAndValuesAreReadSafely) {
  // Starts with a valid key on purpose. If the reader cut the word down to that prefix, the value
  // 77 would end up in knightValue, which is checked to be still 400.
  const std::string longKey = "knight_value" + std::string(188, 'z');  // 200 characters
  const std::string longValue = "150" + std::string(4997, 'x');        // 5000 characters
  // A star deep inside an overlong word belongs to that word, not to a new record.
  const std::string longValueWithStar = "9" + std::string(4100, 'x') + "*rook_value";
  // Far more digits than 32 bits can hold; the expected result is the upper limit, 2147483647.
  const std::string digits(5000, '7');
  const std::string name = WriteFile("*" + longKey + " 77\n*pawn_value " + longValue + "\n*queen_value " +
                                     longValueWithStar + " 999\n*bishop_value " + digits + "\n*king_value 3300\n");
  EXPECT_EQ(Load(name), Framed(name,
                               "\n[mirvane] pawn value   = 150\n"
                               "\n[mirvane] queen value  = 9\n"
                               "\n[mirvane] bishop value = 2147483647\n"
                               "\n[mirvane] king value   = 3300\n"));
  EXPECT_EQ(settings.knightValue, 400);
  EXPECT_EQ(settings.pawnValue, 150);
  // Had the long queen value been split at its star, "*rook_value 999" would have been read as a
  // record and changed this.
  EXPECT_EQ(settings.rookValue, 600);
  // The last record of the file still arrives, so the reader has found its place again after each
  // of the long words.
  EXPECT_EQ(settings.kingValue, 3300);
}

TEST_F(SettingsTest, KeepMethodKeysReachTheTableOptions) {
  // Use_New is on in kDefaults, so it is switched off to leave deep as the one method selected.
  const std::string name = WriteFile("*Use_New 0\n*Use_Deep 1\n");
  Load(name);
  EXPECT_EQ(settings.useNew, 0);
  EXPECT_EQ(settings.useDeep, 1);
  // Loading changes the settings alone; this call carries the choice over into tableOptions.
  SetTableOptions();
  EXPECT_EQ(tableOptions.keep, KeepDeep);
  // TearDown restores the settings but does not touch tableOptions. Going back to the defaults and
  // applying them here checks the way back and leaves the table with KeepNew for later tests.
  kDefaults.Restore();
  SetTableOptions();
  EXPECT_EQ(tableOptions.keep, KeepNew);
}

}  // namespace
