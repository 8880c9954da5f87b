// config/settings.cpp — reading mirvane.ini: '*'-records of a key and a value, applied in file order.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include "config/config.h"
#include "config/say.h"
#include "config/text.h"

// Turns the text of a settings file into values in the global settings. LoadSettings reads the
// file into memory, looks for each '*' and takes the next two words as key and value; a key found
// in SettingsKeyTable goes on to ApplySetting. That tries the pawn values, then the rows of
// valueKeys, then the keys with rules of their own, and last the book and strength keys, reporting
// through Say. Order in the file matters: resign_score has an effect only if useResign is nonzero
// by then. A file that is missing or cannot be read leaves settings as they were.
Settings settings;

// The keys a settings file may use, compared with case, so "use_new" is not "Use_New". A new key
// needs an entry here as well as a branch or row that applies it: LoadSettings drops a record
// whose key is not listed. Rows without an initializer are empty strings.
const char SettingsKeyTable[200][150] = {"use_bookthinker",
                                         "use_resign",
                                         "pawn_value",
                                         "knight_value",
                                         "bishop_value",
                                         "rook_value",
                                         "queen_value",
                                         "king_value",
                                         "Use_New",
                                         "Use_Big1",
                                         "Use_BigAll",
                                         "Use_Deep",
                                         "Use_Old",
                                         "show_hash_stats",
                                         "castling_incentive",
                                         "use_draw_offer",
                                         "use_hashsize",
                                         "time_adjust",
                                         "resign_count",
                                         "resign_score",
                                         "pawn_value_endgame",
                                         "knight_value_endgame",
                                         "bishop_value_endgame",
                                         "rook_value_endgame",
                                         "queen_value_endgame",
                                         "king_value_endgame",
                                         "use_insuf_draw",
                                         "own_book",
                                         "book_file",
                                         "best_book_move",
                                         "limit_strength",
                                         "elo"};

namespace {
// The buffers in LoadSettings are one byte larger, for the terminator. A key cut to this length no
// longer equals any listed key, so its record is dropped.
constexpr size_t MaxKeyLength = 119, MaxValueLength = 3999;
// A settings file holds a few dozen lines; whatever lies beyond the first megabyte is not read.
constexpr size_t MaxFileBytes = size_t(1) << 20;

// The file's text, read whole up to MaxFileBytes.
struct SettingsText {
  std::string bytes;
  size_t at = 0;
  // The cast keeps byte 0xFF at 255, distinct from the negative EOF, and gives isspace an argument
  // in its valid range.
  int Next() { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : EOF; }
};

// The next run of non-blank characters, truncated to maxLength; the rest of the run is consumed.
bool ReadWord(SettingsText& file, char* word, size_t maxLength) {
  int ch;
  // Newlines are blanks too, so a value may stand on the line after its key. A '*' is not special
  // here: in "*use_resign", newline, "*elo 1500" the value of use_resign becomes "*elo", and no
  // elo record is seen.
  do ch = file.Next();
  while (ch != EOF && isspace(ch));
  if (ch == EOF) return false;
  size_t n = 0;
  while (ch != EOF && !isspace(ch)) {
    // Characters past the limit are still read, so the next word does not start in the middle of
    // this one.
    if (n < maxLength) word[n++] = char(ch);
    ch = file.Next();
  }
  word[n] = 0;
  return true;
}

enum class FileRead { Missing, Unreadable, Read };

// Only a plain file counts: a FIFO would block the start-up until someone writes to it, a device such
// as /dev/zero never ends, and a directory has no text. Opening does not wait for a FIFO's writer.
// A file that is there but cannot be read is told apart from none, with the reason in `why`.
FileRead ReadSettingsFile(const char* fileName, SettingsText& text, const char*& why) {
  const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = strerror(errno);
    return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
  }
  // The check is made on the open descriptor, not on the name, so it describes the very file that
  // is read below.
  struct stat info;
  const bool known = fstat(fd, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    // The reason is taken before close, which may change errno.
    why = !known ? strerror(errno) : S_ISDIR(info.st_mode) ? "a directory" : "not a plain file";
    close(fd);
    return FileRead::Unreadable;
  }
  char buffer[65536];
  while (text.bytes.size() < MaxFileBytes) {
    // Asking for no more than the room left makes the text stop at exactly MaxFileBytes, even when
    // that falls inside a record.
    const ssize_t n = read(fd, buffer, std::min(sizeof(buffer), MaxFileBytes - text.bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    // Bytes from earlier reads stay in `text`; LoadSettings does not parse them after Unreadable.
    if (n < 0) {
      why = strerror(errno);
      close(fd);
      return FileRead::Unreadable;
    }
    if (n == 0) break;
    text.bytes.append(buffer, size_t(n));
  }
  close(fd);
  return FileRead::Read;
}

bool KeyInTable(const char* key) {
  for (int i = 0; i < SettingsKeyCount; i++)
    if (strcmp(SettingsKeyTable[i], key) == 0) return true;
  return false;
}

// Also ends the line that the caller's Say left open, so it must follow that Say directly.
void PrintDefaultMark(int32_t v, int32_t defaultValue) { Say(v == defaultValue ? " (default)\n" : "\n"); }

// A value that would make the piece-square scaling meaningless is refused.
void SetPawnSetting(int32_t& setting, int32_t v, const char* message) {
  // Zero is refused as well, and SettingValue gives zero for a word without a number, so
  // "pawn_value abc" keeps the current value.
  if (v <= 0) {
    Say("\n[mirvane] pawn values must be positive: %d ignored, keeping %d\n", v, setting);
    return;
  }
  setting = v;
  Say(message, v);
}

// `message` is used as a printf format with the value as its one argument; a text without %d
// ignores it.
struct ValueKey {
  const char* key;
  int32_t* variable;
  const char* message;
};
// Values stored as read, zero and negative included; the pawn values are handled apart because
// they must be positive. The five Use_ rows are independent: setting one does not clear another.
const ValueKey valueKeys[] = {
    {"knight_value", &settings.knightValue, "\n[mirvane] knight value = %d\n"},
    {"bishop_value", &settings.bishopValue, "\n[mirvane] bishop value = %d\n"},
    {"rook_value", &settings.rookValue, "\n[mirvane] rook value   = %d\n"},
    {"queen_value", &settings.queenValue, "\n[mirvane] queen value  = %d\n"},
    {"king_value", &settings.kingValue, "\n[mirvane] king value   = %d\n"},
    {"knight_value_endgame", &settings.knightValueEndgame, "\n[mirvane] end knight val = %d\n"},
    {"bishop_value_endgame", &settings.bishopValueEndgame, "\n[mirvane] end bishop val = %d\n"},
    {"rook_value_endgame", &settings.rookValueEndgame, "\n[mirvane] end rook val   = %d\n"},
    {"queen_value_endgame", &settings.queenValueEndgame, "\n[mirvane] end queen val  = %d\n"},
    {"king_value_endgame", &settings.kingValueEndgame, "\n[mirvane] end king val   = %d\n"},
    {"castling_incentive", &settings.castlingIncentive, "\n[mirvane] castle bonus = %d\n"},
    {"Use_New", &settings.useNew, "\n[mirvane] hashtable keep method = new\n"},
    {"Use_Big1", &settings.useBig1, "\n[mirvane] hashtable keep method = big1\n"},
    {"Use_BigAll", &settings.useBigAll, "\n[mirvane] hashtable keep method = bigall\n"},
    {"Use_Deep", &settings.useDeep, "\n[mirvane] hashtable keep method = deep\n"},
    {"Use_Old", &settings.useOld, "\n[mirvane] hashtable keep method = old\n"},
    {"show_hash_stats", &settings.showHashStats, "\n[mirvane] show hash stats       = yes\n"},
};

void ApplyHashSize(int32_t v) {
  Say("\n[mirvane] using hashsize %dmb selected\n", v);
  static const int sizes[7][2] = {{3, 16}, {6, 17}, {12, 18}, {22, 20}, {32, 19}, {82, 22}, {164, 23}};
  for (const auto& size : sizes)
    if (size[0] == v) {
      // Only an exact size matches: 12 sets tableBits to 18, while 13 finds no row and leaves
      // tableBits alone.
      settings.tableBits = size[1];
      return;
    }
  Say("[mirvane] hash size selected not supported\n");
  Say("[mirvane] using default 32mb hash size\n");
}
// The book and the strength: switches and a level taken as they are, the book's file as a word.
void ApplyPlaySetting(const char* key, const char* valueText, int32_t v) {
  if (strcmp(key, "own_book") == 0) {
    settings.ownBook = v != 0;
  } else if (strcmp(key, "book_file") == 0) {
    // The word is used as text, and the number parsed from it is ignored. Since a word ends at the
    // first blank, a path containing a space arrives cut there.
    settings.bookFile = valueText;
    Say("\n[mirvane] book file    = %s\n", valueText);
  } else if (strcmp(key, "best_book_move") == 0) {
    settings.bestBookMove = v != 0;
  } else if (strcmp(key, "limit_strength") == 0) {
    settings.limitStrength = v != 0;
  } else if (strcmp(key, "elo") == 0) {
    settings.elo = v;
  }
}
}  // namespace

// Text after the digits is ignored and large numbers are clamped: "12mb" gives 12, "99999999999"
// gives 2147483647. "abc" gives 0, so callers cannot tell it from a written zero.
int32_t SettingValue(const char* text) {
  while (isspace(static_cast<unsigned char>(*text))) text++;
  int64_t v;
  return LeadingNumber(text, INT32_MIN, INT32_MAX, v) ? int32_t(v) : 0;
}

void ApplySetting(const char* key, const char* valueText) {
  const int32_t v = SettingValue(valueText);
  if (strcmp(key, "pawn_value") == 0) {
    SetPawnSetting(settings.pawnValue, v, "\n[mirvane] pawn value   = %d\n");
    return;
  }
  if (strcmp(key, "pawn_value_endgame") == 0) {
    SetPawnSetting(settings.pawnValueEndgame, v, "\n[mirvane] end pawn val   = %d\n");
    return;
  }
  for (const ValueKey& entry : valueKeys)
    if (strcmp(key, entry.key) == 0) {
      *entry.variable = v;
      // A zero is stored but not announced: "Use_New 0" clears the flag silently.
      if (v != 0) Say(entry.message, v);
      return;
    }
  if (strcmp(key, "use_bookthinker") == 0) {
    // Zero means no change here, not off; a later zero record does not undo an earlier one. The
    // draw keys below work the same way.
    if (v == 0) return;
    settings.bookthinkerMode = 1;
    Say("\n[mirvane] using bookthinker selected\n");
  } else if (strcmp(key, "use_resign") == 0) {
    // Stored even when zero, because the two resign records below test it.
    settings.useResign = v;
    if (v == 0) return;
    settings.resignEnabled = 1;
    Say("\n[mirvane] using resign selected\n");
  } else if (strcmp(key, "resign_score") == 0) {
    if (v == 0 || settings.useResign == 0) return;
    // Multiplied in 64 bits, then clamped: 900 gives 9000, while 300000000 would give 3000000000
    // and is held at INT32_MAX.
    const int64_t threshold = int64_t(v) * 10;
    settings.resignThreshold = int32_t(threshold > INT32_MAX   ? INT32_MAX
                                       : threshold < INT32_MIN ? INT32_MIN
                                                               : threshold);
    Say("\n[mirvane] resign score = -%d", v);
    PrintDefaultMark(v, 900);
  } else if (strcmp(key, "resign_count") == 0) {
    // Unlike the score, the count is stored whatever its value and whatever useResign holds; only
    // the report depends on them.
    settings.resignCount = v;
    if (v == 0 || settings.useResign == 0) return;
    Say("\n[mirvane] resign count = %d", v);
    PrintDefaultMark(v, 3);
  } else if (strcmp(key, "time_adjust") == 0) {
    if (v == 0) return;
    settings.timeAdjust = v;
    Say("\n[mirvane] time adjust  = %d", v);
    PrintDefaultMark(v, 70);
  } else if (strcmp(key, "use_draw_offer") == 0) {
    if (v == 0) return;
    settings.drawOffersEnabled = 1;
    Say("\n[mirvane] using offer-drw selected\n");
  } else if (strcmp(key, "use_insuf_draw") == 0) {
    if (v == 0) return;
    settings.insufDrawEnabled = 1;
    Say("\n[mirvane] using insuf-drw selected\n");
  } else if (strcmp(key, "use_hashsize") == 0) {
    if (v != 0) ApplyHashSize(v);
  } else {
    ApplyPlaySetting(key, valueText, v);
  }
}

void LoadSettings(const char* fileName) {
  SettingsText file;
  const char* why = "";
  const FileRead read = ReadSettingsFile(fileName, file, why);
  if (read == FileRead::Missing) {
    Say("\nNo %s file found - setting internal default values.\n\n", fileName);
    return;
  }
  if (read == FileRead::Unreadable) {
    Say("\n%s cannot be read (%s) - setting internal default values.\n\n", fileName, why);
    return;
  }
  Say("\n%s found. Loading values....   \n\n", fileName);
  char key[MaxKeyLength + 1], value[MaxValueLength + 1];
  for (;;) {
    int ch;
    // Text outside a record is skipped, so notes may stand between records as long as they contain
    // no '*'.
    do ch = file.Next();
    while (ch != EOF && ch != '*');
    if (ch == EOF) break;
    if (!ReadWord(file, key, MaxKeyLength)) break;
    // A record cut off by the end of the file is dropped, and the records before it stay applied.
    if (!ReadWord(file, value, MaxValueLength)) break;
    // An unknown key's value has already been consumed, so the scan goes on behind it. A '*' must
    // follow a blank to start the next record: "*elo 1500*own_book 1" sets elo to 1500 and never
    // reaches own_book.
    if (KeyInTable(key)) ApplySetting(key, value);
  }
  Say("\ndone. \n\n");
}
