// tests/xboard/settings_file_test.cpp — mirvane.ini as the engine reads it at "new": messages, record syntax, effects.
#include <gtest/gtest.h>
#include "xboard/protocol_texts.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {

// The whole output of xboard + lines, run in a directory holding `ini` as mirvane.ini.
EngineRun RunWithSettings(const std::string& ini, const std::vector<std::string>& lines) {
  TempDir dir;
  dir.WriteFile("mirvane.ini", ini);
  std::vector<std::string> all{"xboard", "post"};
  all.insert(all.end(), lines.begin(), lines.end());
  return RunEngine(all, {}, dir.Path());
}
}  // namespace

struct SettingsCase {
  std::string ini;
  std::string messages;  // between "found" and "done"
  int bits;
  std::string keepMethod;
  // Where the values of the first reading change the messages of the second one.
  const char* messagesAgain = nullptr;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.ini); }

class ProtocolSettingsMessages : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ProtocolSettingsMessages, AreExactlyAsListed) {
  const SettingsCase& c = GetParam();
  EngineRun run = RunWithSettings(c.ini, {"new"});
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  // The file is read before the first command and again at "new".
  const std::string game = ConsoleNewGameText(c.messages, c.bits, c.keepMethod);
  const std::string again = c.messagesAgain ? ConsoleNewGameText(c.messagesAgain, c.bits, c.keepMethod) : game;
  EXPECT_EQ(run.output, XboardStartWith(game) + Commented(again) + Counters);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ProtocolSettingsMessages,
    ::testing::Values(
        SettingsCase{"", "", 19, "New"},
        SettingsCase{"*pawn_value 150\n", "\n[mirvane] pawn value   = 150\n", 19, "New"},
        // A pawn value must stay positive, since the piece-square tables are scaled by it.
        SettingsCase{"*pawn_value 0\n", "\n[mirvane] pawn values must be positive: 0 ignored, keeping 140\n", 19,
                     "New"},
        SettingsCase{"*pawn_value -20\n", "\n[mirvane] pawn values must be positive: -20 ignored, keeping 140\n", 19,
                     "New"},
        SettingsCase{"*pawn_value abc\n", "\n[mirvane] pawn values must be positive: 0 ignored, keeping 140\n", 19,
                     "New"},
        SettingsCase{"*pawn_value 150\n*pawn_value 0\n",
                     "\n[mirvane] pawn value   = 150\n"
                     "\n[mirvane] pawn values must be positive: 0 ignored, keeping 150\n",
                     19, "New"},
        SettingsCase{"*pawn_value_endgame 170\n", "\n[mirvane] end pawn val   = 170\n", 19, "New"},
        SettingsCase{"*pawn_value_endgame 0\n", "\n[mirvane] pawn values must be positive: 0 ignored, keeping 160\n",
                     19, "New"},
        SettingsCase{"*knight_value 410\n*bishop_value 420\n*rook_value 610\n*queen_value 1250\n*king_value 3300\n",
                     "\n[mirvane] knight value = 410\n\n[mirvane] bishop value = 420\n\n[mirvane] rook value   = 610\n"
                     "\n[mirvane] queen value  = 1250\n\n[mirvane] king value   = 3300\n",
                     19, "New"},
        SettingsCase{"*knight_value_endgame 450\n*bishop_value_endgame 470\n*rook_value_endgame 650\n"
                     "*queen_value_endgame 1210\n*king_value_endgame 3210\n",
                     "\n[mirvane] end knight val = 450\n\n[mirvane] end bishop val = 470\n"
                     "\n[mirvane] end rook val   = 650\n\n[mirvane] end queen val  = 1210\n"
                     "\n[mirvane] end king val   = 3210\n",
                     19, "New"},
        // A value of 0 is stored silently.
        SettingsCase{"*knight_value 0\n*rook_value_endgame 0\n*castling_incentive 0\n", "", 19, "New"},
        SettingsCase{"*knight_value -5\n*bishop_value +405x\n",
                     "\n[mirvane] knight value = -5\n\n[mirvane] bishop value = 405\n", 19, "New"},
        SettingsCase{"*castling_incentive 90\n", "\n[mirvane] castle bonus = 90\n", 19, "New"},
        SettingsCase{"*use_bookthinker 1\n", "\n[mirvane] using bookthinker selected\n", 19, "New"},
        SettingsCase{"*use_bookthinker 0\n*use_resign 0\n*use_draw_offer 0\n*use_insuf_draw 0\n", "", 19, "New"},
        SettingsCase{"*use_resign 1\n", "\n[mirvane] using resign selected\n", 19, "New"},
        SettingsCase{"*resign_score 50\n", "\n[mirvane] resign score = -50\n", 19, "New"},
        SettingsCase{"*resign_score 900\n", "\n[mirvane] resign score = -900 (default)\n", 19, "New"},
        SettingsCase{"*resign_score 0\n", "", 19, "New"},
        // use_resign 0 first gates the later resign keys; in the other order the score is applied.
        SettingsCase{"*use_resign 0\n*resign_score 50\n*resign_count 5\n", "", 19, "New"},
        // The second reading finds use_resign 0 from the first one, before the score.
        SettingsCase{"*resign_score 50\n*use_resign 0\n", "\n[mirvane] resign score = -50\n", 19, "New", ""},
        SettingsCase{"*resign_count 3\n", "\n[mirvane] resign count = 3 (default)\n", 19, "New"},
        SettingsCase{"*resign_count 5\n", "\n[mirvane] resign count = 5\n", 19, "New"},
        SettingsCase{"*resign_count 0\n", "", 19, "New"},
        SettingsCase{"*time_adjust 70\n", "\n[mirvane] time adjust  = 70 (default)\n", 19, "New"},
        SettingsCase{"*time_adjust 80\n", "\n[mirvane] time adjust  = 80\n", 19, "New"},
        SettingsCase{"*time_adjust 0\n", "", 19, "New"},
        SettingsCase{"*use_draw_offer 1\n", "\n[mirvane] using offer-drw selected\n", 19, "New"},
        SettingsCase{"*use_insuf_draw 7\n", "\n[mirvane] using insuf-drw selected\n", 19, "New"},
        SettingsCase{"*show_hash_stats 1\n", "\n[mirvane] show hash stats       = yes\n", 19, "New"},
        SettingsCase{"*use_hashsize 22\n", "\n[mirvane] using hashsize 22mb selected\n", 20, "New"},
        SettingsCase{"*use_hashsize 32\n", "\n[mirvane] using hashsize 32mb selected\n", 19, "New"},
        SettingsCase{"*use_hashsize 3\n", "\n[mirvane] using hashsize 3mb selected\n", 16, "New"},
        SettingsCase{"*use_hashsize 164\n", "\n[mirvane] using hashsize 164mb selected\n", 23, "New"},
        SettingsCase{"*use_hashsize 64\n",
                     "\n[mirvane] using hashsize 64mb selected\n"
                     "[mirvane] hash size selected not supported\n"
                     "[mirvane] using default 32mb hash size\n",
                     19, "New"},
        SettingsCase{"*use_hashsize 0\n", "", 19, "New"},
        SettingsCase{"*Use_New 1\n", "\n[mirvane] hashtable keep method = new\n", 19, "New"},
        SettingsCase{"*Use_New 0\n*Use_Deep 1\n", "\n[mirvane] hashtable keep method = deep\n", 19, "Deep"},
        SettingsCase{"*Use_New 0\n*Use_Old 1\n", "\n[mirvane] hashtable keep method = old\n", 19, "Old"},
        SettingsCase{"*Use_New 0\n*Use_BigAll 1\n", "\n[mirvane] hashtable keep method = bigall\n", 19, "BigAll"},
        // Big1 goes before Deep whatever the order in the file.
        SettingsCase{"*Use_New 0\n*Use_Deep 1\n*Use_Big1 1\n",
                     "\n[mirvane] hashtable keep method = deep\n\n[mirvane] hashtable keep method = big1\n", 19,
                     "Big1"},
        SettingsCase{"*Use_New 0\n", "", 19, "New"},
        // Records: key and value may stand on different lines; text outside records is a comment,
        // but a '*' anywhere starts a record.
        SettingsCase{"*\npawn_value\n\n   150 the rest is a comment\n", "\n[mirvane] pawn value   = 150\n", 19, "New"},
        SettingsCase{"pawn_value 155\n# knight_value 405\n", "", 19, "New"},
        SettingsCase{"a comment * knight_value 405 more comment\n", "\n[mirvane] knight value = 405\n", 19, "New"},
        SettingsCase{"*knight_value 405\n*", "\n[mirvane] knight value = 405\n", 19, "New"},
        SettingsCase{"*knight_value 405\n*bishop_value", "\n[mirvane] knight value = 405\n", 19, "New"},
        SettingsCase{"*knight_value 405 *bishop_value 420",
                     "\n[mirvane] knight value = 405\n\n[mirvane] bishop value = 420\n", 19, "New"},
        // Keys must match with exact case; an unknown key still consumes its value.
        SettingsCase{"*Pawn_value 150\n*use_new 0\n*USE_RESIGN 1\n*Use_deep 1\n*use_Hashsize 22\n", "", 19, "New"},
        SettingsCase{"*nonsense pawn_value\n*knight_value 405\n", "\n[mirvane] knight value = 405\n", 19, "New"},
        SettingsCase{"*nonsense *knight_value 405\n", "", 19, "New"},
        // Over-long words are cut, the rest of the word is consumed and the next record is read.
        SettingsCase{"*" + std::string(300, 'k') + " 1\n*knight_value 405\n", "\n[mirvane] knight value = 405\n", 19,
                     "New"},
        SettingsCase{"*pawn_value" + std::string(200, 'x') + " 150\n", "", 19, "New"},
        SettingsCase{"*castling_incentive " + std::string(6000, 'x') + "\n*knight_value 405\n",
                     "\n[mirvane] knight value = 405\n", 19, "New"},
        SettingsCase{"*knight_value 405\r\n*bishop_value 420\r\n",
                     "\n[mirvane] knight value = 405\n\n[mirvane] bishop value = 420\n", 19, "New"}));

TEST(ProtocolSettingsFile, NoFileSaysSoAtEveryNewGame) {
  EngineRun run = RunEngine({"xboard", "post", "new", "new"});
  EXPECT_EQ(run.output, XboardStart + NewGameText() + NewGameText() + Counters);
}

TEST(ProtocolSettingsFile, HashSizeFromTheFileLocksOutMemory) {
  EngineRun run = RunWithSettings("*use_hashsize 22\n", {"new", "memory 3", "new"});
  const std::string game = ConsoleNewGameText("\n[mirvane] using hashsize 22mb selected\n", 20);
  EXPECT_EQ(run.output, XboardStartWith(game) + Commented(game + game) + Counters);
}

TEST(ProtocolSettingsFile, MemoryBeforeTheFirstGameIsOverruledByTheFile) {
  EngineRun run = RunWithSettings("*use_hashsize 6\n", {"memory 164", "new", "memory 3", "new"});
  const std::string game = ConsoleNewGameText("\n[mirvane] using hashsize 6mb selected\n", 17);
  EXPECT_EQ(run.output, XboardStartWith(game) + Commented(game + game) + Counters);
}

TEST(ProtocolSettingsFile, IsReadAfreshAtEveryNewGame) {
  TempDir dir;
  dir.WriteFile("mirvane.ini", "*knight_value 410\n");
  EngineProcess engine({}, dir.Path());
  ASSERT_TRUE(engine.Send("xboard"));
  ASSERT_TRUE(engine.Send("new"));
  ASSERT_TRUE(engine.Send("ping 1"));
  ASSERT_TRUE(engine.WaitFor("pong 1\n"));
  dir.WriteFile("mirvane.ini", "*bishop_value 420\n*Use_New 0\n*Use_Old 1\n");
  ASSERT_TRUE(engine.Send("new"));
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  const std::string first = ConsoleNewGameText("\n[mirvane] knight value = 410\n", 19);
  EXPECT_EQ(engine.Output(),
            XboardStartWith(first) + Commented(first) + "pong 1\n" +
                NewGameText("\n[mirvane] bishop value = 420\n\n[mirvane] hashtable keep method = old\n", 19, "Old") +
                Counters);
}

// The clock's target is scaled by timeAdjust / 60: a negative time_adjust from the file gives every game
// of the run a negative budget, so only the first iteration runs.
TEST(ProtocolSettingsFile, TimeAdjustIsTheStartingValueOfEveryGame) {
  // Two games in one run; the second "new" is sent only once the first game's move is out.
  auto twoGames = [](const std::string& dir) {
    EngineProcess engine({}, dir);
    const std::vector<std::string> game{"new", "sd 3", "time 100000", "e2e4"};
    EXPECT_TRUE(engine.Converse({"xboard", "post"}, "feature done=0\n"));
    EXPECT_TRUE(engine.Converse(game, "\nmove "));
    EXPECT_TRUE(engine.Converse({"ping 1"}, "pong 1\n"));
    EXPECT_TRUE(engine.Converse(game, "\nmove "));
    engine.CloseInput();
    EXPECT_TRUE(engine.ReadToEnd());
    EXPECT_EQ(engine.Wait(), 0);
    return engine.Output();
  };
  TempDir dir;
  dir.WriteFile("mirvane.ini", "*time_adjust -60\n");
  const std::string adjusted = twoGames(dir.Path());
  // Read at the first command and at each "new", a comment line in xboard mode every time.
  EXPECT_EQ(CountOf(adjusted, "[mirvane] time adjust  = -60\n"), 3);
  EXPECT_EQ(CountOf(adjusted, "\n# [mirvane] time adjust  = -60\n"), 3);
  for (const auto& line : ThinkingLines(adjusted)) EXPECT_EQ(line.depth, 1) << adjusted;
  EXPECT_EQ(MoveLines(adjusted).size(), 2u);

  // Without the key the same clock leaves ten seconds, and the depth limit ends each search.
  TempDir empty;
  const std::string plain = twoGames(empty.Path());
  int deepest = 0;
  for (const auto& line : ThinkingLines(plain)) deepest = std::max(deepest, line.depth);
  EXPECT_EQ(deepest, 3) << plain;
  EXPECT_EQ(MoveLines(plain).size(), 2u);
}
