// tests/support/engine_process.cpp — fork/exec of the engine binary, non-blocking pipes, poll with deadlines.
#include "support/engine_process.h"
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// A steady clock keeps deadlines unaffected by changes to the system time.
Clock::time_point DeadlineAfter(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Clamped at 0 because poll takes a negative timeout as waiting without limit. Fractions are cut
// off, so 0.9 ms left already counts as expired.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : int(left);
}

// The nftw callback: remove takes both files and empty directories, and a non-zero result ends the
// walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }
}  // namespace

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/mirvane-protocol-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// FTW_DEPTH visits a directory's contents before the directory, which must be empty to be removed.
// FTW_PHYS does not follow symbolic links, so a link goes and its target stays.
TempDir::~TempDir() { nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

void TempDir::WriteFile(const std::string& name, const std::string& contents) const {
  FILE* f = fopen((path_ + "/" + name).c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + name);
  fwrite(contents.data(), 1, contents.size(), f);
  fclose(f);
}

EngineProcess::EngineProcess(const std::vector<std::string>& args, const std::string& workDir,
                             const std::string& binary, long addressSpaceKb) {
  // A write to an engine that has already ended must fail, not end the test run.
  signal(SIGPIPE, SIG_IGN);
  const std::string dir = workDir.empty() ? ownDir_.Path() : workDir;
  std::vector<std::string> argvStrings{binary};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into argvStrings, which must not change until execv. Both vectors are
  // filled before the fork because the child must not allocate.
  for (auto& s : argvStrings) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);

  int inPipe[2], outPipe[2], errPipe[2];
  // Close-on-exec drops the child's original pipe ends at execv, while the dup2 copies stay open.
  // Otherwise the engine would hold the write end of its own input and see no end of file when the
  // parent closes it.
  if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here on.
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // Codes 125 to 127 mark a child that failed before the engine ran: the limit, the directory or
    // the exec. _exit skips the parent's exit handlers and buffered output copied by the fork.
    if (chdir(dir.c_str()) != 0) _exit(126);
    const rlimit space{rlim_t(addressSpaceKb) * 1024, rlim_t(addressSpaceKb) * 1024};
    if (addressSpaceKb > 0 && setrlimit(RLIMIT_AS, &space) != 0) _exit(125);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent gives up the child's ends; if it kept the write ends of the output pipes, reading
  // them would not reach end of file.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  in_ = inPipe[1];
  outFd_ = outPipe[0];
  errFd_ = errPipe[0];
  // With no child, the descriptors become -1, so sends fail and Pump reports nothing to read;
  // Started() tells the test.
  if (pid_ < 0) {
    close(in_);
    close(outFd_);
    close(errFd_);
    in_ = outFd_ = errFd_ = -1;
    return;
  }
  // Pump reads until a pipe is empty and SendRaw writes what fits; on blocking descriptors either
  // could hang past its deadline.
  SetNonBlocking(in_);
  SetNonBlocking(outFd_);
  SetNonBlocking(errFd_);
}

EngineProcess::~EngineProcess() {
  CloseInput();
  Kill();
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

void EngineProcess::Kill() {
  // A status of 0 or more means the process has been reaped, and its pid may since belong to
  // another process.
  if (pid_ <= 0 || status_ >= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by SIGKILL, signal 9, gives 137; a process that had already ended keeps its own status.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool EngineProcess::Pump(int milliseconds) {
  pollfd fds[2];
  int n = 0;
  if (outFd_ >= 0) fds[n++] = {outFd_, POLLIN, 0};
  if (errFd_ >= 0) fds[n++] = {errFd_, POLLIN, 0};
  if (n == 0) return false;
  int ready = poll(fds, nfds_t(n), milliseconds);
  // An interrupted poll is no failure: the loop below is skipped and the caller may try again.
  if (ready < 0 && errno != EINTR) return false;
  for (int i = 0; i < n && ready > 0; i++) {
    // A hang-up is read as well, since the pipe may still hold output and the end shows as a read
    // of 0.
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    // A reference, so that setting it to -1 below marks the member itself as closed.
    int& fd = fds[i].fd == outFd_ ? outFd_ : errFd_;
    std::string& buffer = fds[i].fd == outFd_ ? out_ : err_;
    char chunk[65536];
    for (;;) {
      ssize_t got = read(fd, chunk, sizeof(chunk));
      if (got > 0) {
        buffer.append(chunk, size_t(got));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      // End of file or a real error closes the pipe; EAGAIN means it is empty for now and stays
      // open.
      if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        close(fd);
        fd = -1;
      }
      break;
    }
  }
  return outFd_ >= 0 || errFd_ >= 0;
}

bool EngineProcess::SendRaw(const std::string& bytes, double seconds) {
  if (in_ < 0) return false;
  const auto deadline = DeadlineAfter(seconds);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(in_, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += size_t(wrote);
      continue;
    }
    // With SIGPIPE ignored, an engine that has gone shows up here as EPIPE.
    if (wrote < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    if (MillisecondsLeft(deadline) == 0) return false;
    // The pipe is full: drain the engine's output meanwhile, so that neither side waits on the other.
    pollfd fd{in_, POLLOUT, 0};
    Pump(0);
    // A short wait, so that output is drained again within 10 ms even while the input pipe stays
    // full.
    poll(&fd, 1, 10);
  }
  return true;
}

void EngineProcess::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool EngineProcess::WaitFor(const std::string& text, size_t from, double seconds) {
  const auto deadline = DeadlineAfter(seconds);
  for (;;) {
    if (from <= out_.size() && out_.find(text, from) != std::string::npos) return true;
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return false;
    // The last read may have brought both the text and the end of the output, so the buffer is
    // searched once more.
    if (!Pump(left)) return out_.find(text, from) != std::string::npos;
  }
}

bool EngineProcess::Converse(const std::vector<std::string>& lines, const std::string& text, double seconds) {
  // Taken before sending, so older output cannot match, while a reply that arrives during the send
  // still counts.
  const size_t from = out_.size();
  std::string input;
  for (const auto& line : lines) input += line + "\n";
  return SendRaw(input, seconds) && WaitFor(text, from, seconds);
}

bool EngineProcess::ReadToEnd(double seconds) {
  const auto deadline = DeadlineAfter(seconds);
  while (outFd_ >= 0 || errFd_ >= 0) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return false;
    Pump(left);
  }
  return true;
}

int EngineProcess::Wait(double seconds) {
  if (pid_ <= 0) return -1;
  // A process can be reaped once, so later calls return the kept status.
  if (status_ >= 0) return status_;
  const auto deadline = DeadlineAfter(seconds);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    // Checked after waitpid, so even a wait of 0 seconds picks up a process that has already
    // ended.
    if (MillisecondsLeft(deadline) == 0) {
      Kill();
      return -1;
    }
    // Keep the pipes drained while waiting, so that a full pipe cannot hold the engine up.
    if (!Pump(5)) usleep(2000);
  }
}

void EngineProcess::Signal(int signalNumber) {
  if (pid_ > 0 && status_ < 0) kill(pid_, signalNumber);
}

EngineRun RunEngine(const std::vector<std::string>& lines, const std::vector<std::string>& args,
                    const std::string& workDir, double seconds) {
  EngineProcess engine(args, workDir);
  EngineRun run;
  std::string input;
  for (const auto& line : lines) input += line + "\n";
  // A search stops when the input closes, so the input stays open until the engine has answered
  // everything: "ping" is answered only after a search in progress has played its move.
  const std::string sync = "pong " + std::string(SyncToken) + "\n";
  engine.SendRaw(input + "ping " + SyncToken + "\n", seconds);
  engine.WaitFor(sync, 0, seconds);
  engine.CloseInput();
  run.ended = engine.ReadToEnd(seconds);
  // If the output did not end in time, a second full wait is not spent: 0 seconds kills an engine
  // that still runs and gives -1.
  run.status = engine.Wait(run.ended ? seconds : 0.0);
  run.output = engine.Output();
  const size_t at = run.output.find(sync);
  if (at != std::string::npos) {
    // The prompt before the answer goes with it.
    const size_t from = at >= 3 && run.output.compare(at - 3, 3, "\n> ") == 0 ? at - 3 : at;
    // The count runs from the prompt, if there is one, to the end of the answer's line, so "a\n>
    // pong session-end\n" leaves "a".
    run.output.erase(from, at + sync.size() - from);
  }
  run.errors = engine.Errors();
  return run;
}

long EngineProcess::ResidentKilobytes() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  // stol skips the blanks after the label and stops before the unit; a process without this line
  // gives -1.
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, 6, "VmRSS:") == 0) return std::stol(line.substr(6));
  return -1;
}

// A group that took no part in a match adds an empty string, so the result has one element per
// match.
std::vector<std::string> Captures(const std::string& text, const std::regex& pattern, int group) {
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[group]);
  return found;
}
