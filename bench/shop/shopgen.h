#pragma once
// The benchmark shop: a busy shop's three years of sales, made from a seed so
// that every run gets the same rows. The generator hands rows to a Sink (the
// SQLite file writer, the PostgreSQL COPY writer); every value is the text the
// program itself would have written (numbers in shortest decimal form, dates as
// yyyy-mm-dd, sheet numbers "88" + yymmddhhnnss), a null is a missing value.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace benchshop {

// Bump when the generated rows change, so cached shops are made again.
inline constexpr int kVersion = 2;
inline constexpr std::uint64_t kSeed = 20240101;

// The first and last day of sales (inclusive).
inline constexpr int kFirstYear = 2024;
inline constexpr int kLastYear = 2026;

inline constexpr int kUsers = 5;        // operators 1001 (present in every new database) … 1005
inline constexpr int kWaiters = 20;
inline constexpr int kCategories = 30;
inline constexpr int kDishes = 2000;    // of which kSetMeals set meals
inline constexpr int kSetMeals = 50;
inline constexpr int kMembers = 5000;   // member cards, each with its wallet
inline constexpr int kSpecials = 300;

using Value = std::optional<std::string>;
using Row = std::vector<Value>;

// Where the rows go. table() names a table and the columns its rows give and
// returns a handle; rows of several tables may interleave; finish() writes
// what is still buffered.
class Sink {
public:
    virtual ~Sink() = default;
    virtual int table(const std::string& name, const std::vector<std::string>& columns) = 0;
    virtual bool row(int table, const Row& values) = 0;
    virtual bool finish() = 0;
    virtual std::string error() const = 0;
};

// What was written.
struct Sizes {
    long long sheets = 0, refunds = 0, lines = 0, componentLines = 0;
    long long memberSheets = 0, cardSheets = 0, twoCardSheets = 0, waiterless = 0;
    long long waived = 0, vouchers = 0, owed = 0, credit = 0, lateSheets = 0;
    int days = 0, dishes = 0, setMeals = 0, components = 0, members = 0, specials = 0;
    std::string text() const;
};

// Writes the whole shop (everything except the rows a new database already
// holds: administrator 1001, the settings row and the store row, which are
// updated by `settingsSql`). `passwordHash` is stored for the operators and
// wallets. False with sink.error() when a row cannot be written.
bool generate(Sink& sink, const std::string& passwordHash, Sizes* sizes);

// Statements that set the settings row and the store name as the shop uses them.
std::vector<std::string> settingsSql();

// A day of the shop with sales (for the history benchmark): 2026-06-17, a Wednesday.
inline constexpr int kSampleYear = 2026, kSampleMonth = 6, kSampleDay = 17;

}  // namespace benchshop
