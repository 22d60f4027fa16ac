// Opening the store file for Store: creation, read-only checks, connection
// settings. Internal to the store.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include "objbase.h"
#include "pim/sqlite.h"

namespace pim {

struct Failure {
  HRESULT error;
  std::string message;
};

// How long a connection waits for a store that another program keeps
// locked: TIVVEL_BUSY_TIMEOUT_MS, else 5000 ms.
int BusyTimeoutMs();

// The moment an open stops waiting for locks: one busy timeout after it
// began, however many steps the open takes.
using Deadline = std::chrono::steady_clock::time_point;
Deadline OpenDeadline();

// Sleeps a little before the next try at a lock (attempt counts from 0);
// false, at once, when the deadline has passed.
bool WaitForLock(const Deadline& deadline, int attempt);

// A read-write connection to the checked (and, when older, upgraded) store
// at path, created when missing; or why it cannot be used (a store locked
// past the deadline: HRESULT_FROM_WIN32(ERROR_BUSY)). The connection waits
// for locks until *deadline, which must outlive that: once the opener's
// first reads are done it calls WaitBusyTimeout.
std::variant<Connection, Failure> OpenStoreFile(const std::string& path, const Deadline* deadline);

// The same, except that a store the connection needs to write nothing to
// before use (in WAL mode, of this version) is not yet judged sound: then
// *soundnessLeft is true, the connection may only read, and nothing may
// write through it before JudgeStoreFile has found the file sound. A store
// that fails any other part of the judgement is refused as OpenStoreFile
// refuses it, with the same failure.
std::variant<Connection, Failure> OpenStoreFileForReading(const std::string& path, const Deadline* deadline,
                                                         bool* soundnessLeft);

// The whole judgement of the store file at path (for one that
// OpenStoreFileForReading left unjudged): no failure when it is sound.
std::optional<Failure> JudgeStoreFile(const std::string& path, const Deadline* deadline);

// Another read-write connection to the store at path that OpenStoreFile or
// OpenStoreFileForReading opened in this process (and so judged, or being
// judged for its soundness alone, in WAL mode and upgraded): the file is not
// judged again, only found to be a store of this version still. While the
// soundness is not yet known, such a connection may only read.
std::variant<Connection, Failure> ReopenStoreFile(const std::string& path, const Deadline* deadline);

// The settings every connection to a store gets: defensive, untrusted
// schema, cell size checks; it waits for locks until *deadline.
void ConfigureConnection(sqlite3* db, const Deadline* deadline);

// From now on db waits up to BusyTimeoutMs for each lock.
void WaitBusyTimeout(sqlite3* db);

// The failure of a store locked past the deadline.
Failure Busy(const std::string& path);

}  // namespace pim
