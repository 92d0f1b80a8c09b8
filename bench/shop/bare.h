#pragma once
// The bare engine: the same statements the program runs, sent straight to
// SQLite (C API) or PostgreSQL (libpq), prepared once. Values are bound as
// texts; results are read cell by cell as texts.
#include <memory>
#include <string>
#include <vector>

namespace benchshop {

class Bare {
public:
    virtual ~Bare() = default;
    // Prepares `sql` (with "?" placeholders) under the handle returned.
    virtual int prepare(const std::string& sql) = 0;
    // Runs a prepared statement; the number of result rows, -1 on failure.
    // *cells (when given) receives every cell of the result, row by row.
    virtual long run(int statement, const std::vector<std::string>& values,
                     std::vector<std::string>* cells = nullptr) = 0;
    virtual std::string error() const = 0;

    static std::unique_ptr<Bare> sqlite(const std::string& file, std::string* error);
    static std::unique_ptr<Bare> postgres(const std::string& conninfo, std::string* error);
};

}  // namespace benchshop
