/*
 * Gets an account's password from a file or from a shell command's output and puts it into the
 * credentials for the HTTP client. Both sources are read to their end through the same reader, and
 * only the first line counts. A file must pass its ownership-mode check before it is read, and a
 * command must also exit with status 0. An empty first line is an error for either.
 */
#include "sync/credentials.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tivvel::sync {

namespace {

constexpr size_t kLongestOutput = 64 * 1024;

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  // Only one '\r' is removed, for CRLF line ends. Other spaces stay, as they may belong to the
  // password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Reads fd to its end (at most kLongestOutput bytes are kept).
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Reading goes on after the limit and drops the rest, so that a command with long output can
    // finish instead of blocking on a full pipe.
    if (text.size() < kLongestOutput) text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace

bool ReadPasswordFile(const std::string& path, std::string* password, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *error = "cannot read the password file " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // The check is on the open descriptor, not the path, so the file examined is the one read even
  // if the path is replaced meanwhile.
  bool ok = fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    *error = "the password file " + path + " is not a regular file";
    ok = false;
  } else if (ok && (st.st_mode & 077)) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    *error = "the password file " + path + " has mode " + mode +
             ": others may read it; make it yours alone (chmod 600 " + path + ")";
    ok = false;
  }
  if (ok) {
    *password = FirstLine(ReadAll(fd));
    if (password->empty()) {
      *error = "the password file " + path + " is empty";
      ok = false;
    }
  }
  close(fd);
  return ok;
}

bool RunPasswordCommand(const std::string& command, std::string* password, std::string* error) {
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the shell. The copy that dup2 puts on standard
  // output does not inherit the flag and stays open.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    *error = std::string("cannot run the password command: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or ReadAll would never see the end of
  // the pipe.
  close(pipeFds[1]);
  std::string output = spawned == 0 ? ReadAll(pipeFds[0]) : "";
  close(pipeFds[0]);
  // posix_spawn returns its error number, so the message uses spawned and not errno.
  if (spawned != 0) {
    *error = std::string("cannot run the password command: ") + std::strerror(spawned);
    return false;
  }
  int status = 0;
  // Waiting comes after reading: a command that fills the pipe could not exit if the order were
  // reversed.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = "the password command failed (" +
             (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status)) : std::string("killed")) +
             "): " + command;
    return false;
  }
  *password = FirstLine(output);
  if (password->empty()) {
    *error = "the password command printed no password: " + command;
    return false;
  }
  return true;
}

bool AccountCredentials(const Account& account, HttpCredentials* credentials, std::string* error) {
  *credentials = HttpCredentials{account.user, "", account.caFile};
  // The file wins when both sources are set. With neither, the password stays empty and the call
  // succeeds.
  if (!account.passwordFile.empty()) return ReadPasswordFile(account.passwordFile, &credentials->password, error);
  if (!account.passwordCommand.empty())
    return RunPasswordCommand(account.passwordCommand, &credentials->password, error);
  return true;
}

}  // namespace tivvel::sync
