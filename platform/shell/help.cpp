// CreateProcessW: the device's one program is its help viewer, peghelp.exe,
// which shows a help page ("file:tivvel.html#Main_Contents") in the
// desktop's browser. Help pages are looked for in TIVVEL_HELP when it is
// set, else in ../share/tivvel beside the binary, else in the source tree's
// docs folder (a build tree).
#include <unistd.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "kernel/utf.h"
#include "shell/desktop_opener.h"
#include "shell/web_address.h"
#include "user/text.h"

namespace {

struct HelpRequest {
  std::string page;     // a plain file name
  std::string anchor;   // may be empty
};

bool IsNameChar(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

bool IsPlainName(std::u16string_view name) {
  if (name.empty() || name.front() == '.' || name.front() == '-') return false;
  for (char16_t c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

// "file:page.html#anchor" (the "file:" optional): a page name that can only
// name a file in the help folder, and an anchor of name characters.
std::optional<HelpRequest> ParseHelpCommand(std::u16string_view command) {
  if (command.substr(0, 5) == u"file:") command.remove_prefix(5);
  size_t hash = command.find(u'#');
  std::u16string_view page = command.substr(0, hash);
  std::u16string_view anchor = hash == std::u16string_view::npos ? std::u16string_view() : command.substr(hash + 1);
  if (!IsPlainName(page)) return std::nullopt;
  for (char16_t c : anchor)
    if (!IsNameChar(c)) return std::nullopt;
  return HelpRequest{tivvel::kernel::ToUtf8(page), tivvel::kernel::ToUtf8(anchor)};
}

std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string exe(path, static_cast<size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

std::vector<std::string> HelpFolders() {
  if (const char* chosen = std::getenv("TIVVEL_HELP"); chosen && *chosen) return {chosen};
  std::vector<std::string> folders;
  if (std::string exe = ExecutableFolder(); !exe.empty()) folders.push_back(exe + "/../share/tivvel");
  folders.push_back(TIVVEL_SOURCE_DOCS);
  return folders;
}

// The absolute path of the page in the first folder that has it.
std::optional<std::string> FindHelpPage(const std::string& page) {
  for (const std::string& folder : HelpFolders()) {
    std::string candidate = folder + "/" + page;
    struct stat info;
    if (stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    char resolved[PATH_MAX];
    if (realpath(candidate.c_str(), resolved)) return std::string(resolved);
  }
  return std::nullopt;
}

std::string FileAddress(const std::string& path, const std::string& anchor) {
  std::string out = "file://";
  for (unsigned char c : path) {
    if (IsNameChar(c) || c == '/' || c == '~') out.push_back(static_cast<char>(c));
    else tivvel::shell::AppendPercentEncoded(out, c);
  }
  if (!anchor.empty()) out += "#" + anchor;
  return out;
}

// The program name without a device folder ("\\windows\\peghelp.exe").
std::u16string_view BaseName(std::u16string_view name) {
  size_t slash = name.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION processInformation) {
  if (processInformation) *processInformation = PROCESS_INFORMATION{};
  std::u16string_view program = application ? application : u"";
  std::u16string_view arguments = commandLine ? commandLine : u"";
  if (!application) {
    // The program is then the command line's first word.
    size_t space = arguments.find(u' ');
    program = arguments.substr(0, space);
    arguments = space == std::u16string_view::npos ? std::u16string_view() : arguments.substr(space + 1);
  }
  if (!tivvel::user::EqualsNoCase(BaseName(program), u"peghelp.exe")) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  auto request = ParseHelpCommand(arguments);
  if (!request) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto page = FindHelpPage(request->page);
  if (!page || !tivvel::shell::OpenOnDesktop(FileAddress(*page, request->anchor))) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
