// The query grammar supabase-js produces for tables and procedures, parsed into a plain tree.
// Names stay as text here; sql.hpp checks them against the live schema before any SQL exists.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "http/query_string.hpp"

namespace zunta::backend::rest {

struct ParseError {
  std::string message;
  std::string details;
};

enum class Op { eq, neq, gt, gte, lt, lte, like, ilike, match, imatch, is, isdistinct, in, cs, cd, ov };

struct Condition {
  std::string column;
  bool negate = false;
  Op op = Op::eq;
  std::string value;              // the operand; for `is` one of null, true, false, unknown
  std::vector<std::string> list;  // the items of `in`
};

struct Logic;
using Filter = std::variant<Condition, Logic>;

struct Logic {
  bool is_or = false;
  bool negate = false;
  std::vector<Filter> children;
};

struct SelectItem {
  std::string column;  // "*" for every column
  std::string alias;   // empty: the column's own name
};

struct OrderTerm {
  std::string column;
  bool descending = false;
  std::optional<bool> nulls_first;
};

struct Query {
  std::vector<SelectItem> select;  // empty: every column
  std::vector<Filter> filters;     // all must hold
  std::vector<OrderTerm> order;
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;
  std::optional<std::vector<std::string>> columns;      // insert: which body keys to take
  std::optional<std::vector<std::string>> on_conflict;  // upsert target
  http::Params arguments;  // parameters that name a procedure's arguments (GET /rpc)
};

// `is_argument` says which plain keys are procedure arguments rather than filters.
std::variant<Query, ParseError> parse_query(const http::Params& params,
                                            const std::function<bool(const std::string&)>& is_argument = {});

}  // namespace zunta::backend::rest
