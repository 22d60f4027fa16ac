// A SQLite connection as the store holds it, without SQLite's header: those
// who include the store see no SQLite. Closed with sqlite3_close_v2.
#pragma once
#include <memory>

struct sqlite3;

namespace pim {

struct ConnectionCloser {
  void operator()(sqlite3* db) const;
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

}  // namespace pim
