// Parsed queries to parameterised SQL. Every name is looked up in the relation or function read
// from the live catalog and written from that record, quoted; every value is a parameter.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "rest/query.hpp"

namespace zunta::backend::rest {

struct Column {
  std::string name;
  std::string type;  // format_type() of the catalog
};

struct Relation {
  std::string schema;
  std::string name;
  std::vector<Column> columns;
  std::vector<std::string> primary_key;
  // The columns of each other unique index an upsert may name (not partial, not deferrable).
  std::vector<std::vector<std::string>> unique_keys;

  const Column* find(const std::string& column) const;
};

struct FunctionArg {
  std::string name;
  std::string type;
  bool is_array = false;
  bool has_default = false;
};

enum class ReturnShape { scalar, composite, none };

struct Function {
  std::string schema;
  std::string name;
  std::vector<FunctionArg> args;
  bool returns_set = false;
  ReturnShape shape = ReturnShape::scalar;
  std::vector<Column> out_columns;  // composite results
  bool is_volatile = true;
};

using Param = std::optional<std::string>;

struct Statement {
  std::string sql;
  std::vector<Param> params;
};

struct SqlError {
  int status = 400;
  std::string code;
  std::string message;
  std::string details;
  std::string hint;
};

std::string quote_ident(const std::string& name);

// Reads answer one row: total (bigint or null), n (rows in the page), body (JSON array text) and,
// when `first` is asked for, the first element's text.
struct ReadOptions {
  bool count_total = false;
  bool first = false;
};
std::variant<Statement, SqlError> build_read(const Relation& rel, const Query& query, const ReadOptions& options);

enum class Resolution { none, merge_duplicates, ignore_duplicates };

struct WriteOptions {
  bool representation = false;  // answer the rows (same row shape as reads, total null)
  bool first = false;
  Resolution resolution = Resolution::none;
};

// `body_columns` are the keys to write, already the union over the body; `rows` is a JSON array.
std::variant<Statement, SqlError> build_insert(const Relation& rel, const Query& query,
                                               const std::vector<std::string>& body_columns, std::string rows,
                                               const WriteOptions& options);
// `row` is one JSON object.
std::variant<Statement, SqlError> build_update(const Relation& rel, const Query& query,
                                               const std::vector<std::string>& body_columns, std::string row,
                                               const WriteOptions& options);
std::variant<Statement, SqlError> build_delete(const Relation& rel, const Query& query, const WriteOptions& options);

struct ArgValue {
  std::string name;
  Param text;               // the value as PostgreSQL input text, or null
  bool json_array = false;  // a JSON array given for an array-typed argument
};

// The overload whose argument names cover `names` with every other argument defaulted.
const Function* resolve_function(const std::vector<Function>& overloads, const std::vector<std::string>& names);

// Set-returning and composite calls answer the read row shape; scalar calls answer one column
// `body` with the JSON value; calls of functions without a result answer nothing.
std::variant<Statement, SqlError> build_call(const Function& fn, const std::vector<ArgValue>& args, const Query& query,
                                             const ReadOptions& options);

}  // namespace zunta::backend::rest
