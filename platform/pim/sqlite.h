// Thin RAII over SQLite: a connection and a prepared statement. Text goes in
// and out as UTF-16 (the store's encoding), so reading a row copies nothing.
#pragma once
#include <sqlite3.h>
#include <memory>
#include <string>
#include <string_view>

namespace pim {

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// One prepared statement; reset between uses by Reset (it keeps its bindings
// until they are bound again).
class Statement {
 public:
  Statement() = default;
  // Prepares sql on db; ok() tells whether it worked.
  Statement(sqlite3* db, const char* sql);
  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_.get(); }

  void Bind(int index, int64_t value) { sqlite3_bind_int64(get(), index, value); }
  void BindNull(int index) { sqlite3_bind_null(get(), index); }
  void Bind(int index, std::u16string_view text) {
    sqlite3_bind_text16(get(), index, text.data(), static_cast<int>(text.size() * sizeof(char16_t)),
                        SQLITE_TRANSIENT);
  }
  void Bind(int index, std::string_view utf8) {
    sqlite3_bind_text(get(), index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return sqlite3_step(get()); }
  void Reset() { sqlite3_reset(get()); }

  int64_t Int(int column) const { return sqlite3_column_int64(get(), column); }
  bool IsNull(int column) const { return sqlite3_column_type(get(), column) == SQLITE_NULL; }
  std::u16string_view Text16(int column) const;
  std::string_view Text8(int column) const;

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

// A statement used once per call: reset on every way out.
struct Use {
  explicit Use(Statement& s) : s(s) {}
  ~Use() { s.Reset(); }
  Statement& s;
};

// Runs sql (no results wanted); the SQLite result code.
int Execute(sqlite3* db, const char* sql);

// Runs a query of one integer into *value; the SQLite result code
// (SQLITE_OK once it is read).
int QueryInt(sqlite3* db, const char* sql, int64_t* value);

}  // namespace pim
