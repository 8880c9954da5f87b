// tests/support/engine_process.h — the real engine binary run as a child process behind pipes, with deadlines.
#pragma once
#include <regex>
#include <string>
#include <vector>

// A scratch directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  void WriteFile(const std::string& name, const std::string& contents) const;

 private:
  std::string path_;
};

// One engine process. Every read has a deadline; whatever still runs when the object goes is killed.
class EngineProcess {
 public:
  static constexpr double DefaultTimeout = 30.0;

  // Starts `binary` with `args` in `workDir`; an empty workDir gives a fresh empty directory of its own,
  // so that no stray settings file is read. A non-zero `addressSpaceKb` limits the engine's address
  // space to that many kilobytes, as "ulimit -v" does.
  explicit EngineProcess(const std::vector<std::string>& args = {}, const std::string& workDir = "",
                         const std::string& binary = MIRVANE_BINARY, long addressSpaceKb = 0);
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // Writes the line and a newline; false when the engine no longer reads or the deadline passed.
  bool Send(const std::string& line, double seconds = DefaultTimeout) { return SendRaw(line + "\n", seconds); }
  bool SendRaw(const std::string& bytes, double seconds = DefaultTimeout);
  void CloseInput();
  // Reads until the output from position `from` on holds `text`; false at the deadline or end of output.
  bool WaitFor(const std::string& text, size_t from = 0, double seconds = DefaultTimeout);
  // Sends the lines, then reads until `text` appears in the output that follows them.
  bool Converse(const std::vector<std::string>& lines, const std::string& text, double seconds = DefaultTimeout);
  // Reads until the engine closes its output; false at the deadline.
  bool ReadToEnd(double seconds = DefaultTimeout);
  // Waits for the process to end: its exit status, 128 + signal when a signal ended it,
  // or -1 when it did not end by the deadline (it is then killed).
  int Wait(double seconds = DefaultTimeout);
  void Signal(int signal);
  // The engine's resident memory in kilobytes, from /proc; -1 when it cannot be read.
  long ResidentKilobytes() const;

  const std::string& Output() const { return out_; }
  // Standard error: the engine writes nothing there, the sanitizers do.
  const std::string& Errors() const { return err_; }

 private:
  // Waits at most `milliseconds` for output and reads what has come; false when nothing more can come.
  bool Pump(int milliseconds);
  void Kill();

  TempDir ownDir_;
  int pid_ = -1, in_ = -1, outFd_ = -1, errFd_ = -1;
  int status_ = -1;
  std::string out_, err_;
};

struct EngineRun {
  std::string output, errors;
  int status = -1;     // as EngineProcess::Wait
  bool ended = false;  // the output ended before the deadline
};

// The "ping" token a session ends with before its input closes; its answer is taken out of the output.
constexpr const char* SyncToken = "session-end";

// A whole session: starts the engine, sends the lines and a final "ping", waits for its answer, closes
// the input, reads all output and waits for the exit.
EngineRun RunEngine(const std::vector<std::string>& lines, const std::vector<std::string>& args = {},
                    const std::string& workDir = "", double seconds = EngineProcess::DefaultTimeout);

// Group `group` of every match of the pattern in the text, in order: the moves of the "bestmove" or
// "move" lines, the node counts of the thinking lines.
std::vector<std::string> Captures(const std::string& text, const std::regex& pattern, int group = 1);
