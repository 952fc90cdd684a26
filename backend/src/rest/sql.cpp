/*
 * Turns a parsed query, or the arguments of a call, into one statement with numbered parameters,
 * or into a SqlError when a name is unknown or a part does not apply. The build functions bind a
 * Builder to the statement's parameter list and let it write select list, filters and order
 * against a Source. For results made of rows, aggregate then wraps that SQL so that PostgreSQL
 * itself makes the JSON body. Writes get the same wrapping in finish_write, around a CTE that
 * makes the change. SQL text and parameters grow together, so both must come from the same
 * Builder.
 */
#include "rest/sql.hpp"

#include <algorithm>
#include <set>

#include "core/limits.hpp"

namespace zunta::backend::rest {

namespace {

// 42703 is PostgreSQL's own code for an undefined column, answered here before any SQL is sent. It
// covers names in select, filters, order and on_conflict; unknown keys of a body get PGRST204
// below.
SqlError undefined_column(const std::string& relation, const std::string& column) {
  return {400, "42703", "column " + relation + "." + column + " does not exist", "", ""};
}

SqlError unknown_body_column(const std::string& relation, const std::string& column) {
  return {400, "PGRST204", "Could not find the '" + column + "' column of '" + relation + "' in the schema cache", "",
          ""};
}

// For requests that were parsed but that the statement cannot carry, such as a limit on an insert
// or an update without columns.
SqlError unsupported(const std::string& message) { return {400, "PGRST100", message, "", ""}; }

// Compares exact, case-sensitive names in a linear scan. The pointer refers into `columns` and is
// valid only as long as that vector is unchanged; null means there is no such column.
const Column* find_column(const std::vector<Column>& columns, const std::string& name) {
  for (const auto& c : columns) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// Names of the columns a query may refer to, for one source (a table or a call's result).
struct Source {
  std::string label;  // for error messages
  std::string alias;  // quoted reference used in SQL
  // Borrowed from the Relation or Function, which must outlive the Source.
  const std::vector<Column>* columns;
};

// The operators that compare a column with one value; text patterns compare the column's text.
std::string binary_operator(Op op) {
  // The text goes straight after the column reference, so the pattern operators can begin with a
  // cast: `match` on c ends as "c"::text ~ $1.
  switch (op) {
    case Op::eq: return " = ";
    case Op::neq: return " <> ";
    case Op::gt: return " > ";
    case Op::gte: return " >= ";
    case Op::lt: return " < ";
    case Op::lte: return " <= ";
    case Op::isdistinct: return " is distinct from ";
    case Op::cs: return " @> ";
    case Op::cd: return " <@ ";
    case Op::ov: return " && ";
    case Op::match: return "::text ~ ";
    case Op::imatch: return "::text ~* ";
    default: return {};  // the others are written by Builder::condition
  }
}

// Writes the pieces of one statement. Its methods return SQL text and append the values they meet
// to the parameter list of that statement, so a piece that holds placeholders is valid only in the
// statement it was built for.
class Builder {
 public:
  explicit Builder(std::vector<Param>& params) : params_(params) {}

  // Appends first and numbers afterwards, because PostgreSQL counts parameters from 1: the first
  // value becomes $1. Text already written keeps its numbers, since nothing is removed or
  // reordered.
  std::string param(std::string value) {
    params_.emplace_back(std::move(value));
    return "$" + std::to_string(params_.size());
  }

  std::variant<std::string, SqlError> column_ref(const Source& src, const std::string& name) {
    const Column* col = find_column(*src.columns, name);
    if (!col) return undefined_column(src.label, name);
    // The alias goes in as it stands, so a Source must carry one that is already quoted or is a
    // fixed plain name.
    return src.alias + "." + quote_ident(col->name);
  }

  std::variant<std::string, SqlError> condition(const Source& src, const Condition& cond) {
    auto ref = column_ref(src, cond.column);
    if (auto* e = std::get_if<SqlError>(&ref)) return *e;
    const std::string& col = std::get<std::string>(ref);
    std::string expr;
    switch (cond.op) {
      case Op::like:
      case Op::ilike: {
        std::string pattern = cond.value;
        // The request writes its wildcard as *, LIKE wants %: the value ab* is sent as the
        // parameter ab%.
        std::replace(pattern.begin(), pattern.end(), '*', '%');
        expr = col + "::text " + (cond.op == Op::like ? "like " : "ilike ") + param(std::move(pattern));
        break;
      }
      case Op::is:
        // The word was checked by the parser; only these four reach here.
        expr = col + " is " + (cond.value == "null"   ? "null"
                               : cond.value == "true" ? "true"
                               : cond.value == "false" ? "false"
                                                       : "unknown");
        break;
      case Op::in:
        // PostgreSQL rejects "in ()" as a syntax error. No value is in an empty list, so the
        // condition becomes false, and its negation below becomes not (false), which matches each
        // row.
        if (cond.list.empty()) {
          expr = "false";
        } else {
          expr = col + " in (";
          for (std::size_t i = 0; i < cond.list.size(); ++i) {
            if (i) expr += ", ";
            expr += param(cond.list[i]);
          }
          expr += ")";
        }
        break;
      default:
        expr = col + binary_operator(cond.op) + param(cond.value);
    }
    // The brackets make `not` cover the whole comparison. A null column compared with = still
    // gives null under `not`, so such a row matches neither the condition nor its negation.
    return cond.negate ? "not (" + expr + ")" : expr;
  }

  // Walks the filter tree depth first, so placeholders are numbered in the order the conditions
  // appear. An `or` of a = 1 and b > 2 becomes ((a = $1) or (b > $2)): brackets around each child
  // keep mixed and/or groups as they were nested, and the outer pair lets the caller join the
  // result with anything.
  std::variant<std::string, SqlError> filter(const Source& src, const Filter& f) {
    if (const auto* cond = std::get_if<Condition>(&f)) return condition(src, *cond);
    const auto& logic = std::get<Logic>(f);
    std::string expr;
    for (const auto& child : logic.children) {
      auto part = filter(src, child);
      if (auto* e = std::get_if<SqlError>(&part)) return *e;
      if (!expr.empty()) expr += logic.is_or ? " or " : " and ";
      expr += "(" + std::get<std::string>(part) + ")";
    }
    // A group without children takes the neutral value of its operator: false for `or`, true for
    // `and`. Without this the brackets would be empty, which is not valid SQL.
    if (expr.empty()) expr = logic.is_or ? "false" : "true";
    return logic.negate ? "not (" + expr + ")" : "(" + expr + ")";
  }

  // Joins the top-level filters with `and`. No filters give an empty string, not " where ", so the
  // statement then has no condition at all. The leading space lets callers append the result
  // directly.
  std::variant<std::string, SqlError> where(const Source& src, const std::vector<Filter>& filters) {
    std::string out;
    for (const auto& f : filters) {
      auto part = filter(src, f);
      if (auto* e = std::get_if<SqlError>(&part)) return *e;
      out += out.empty() ? " where " : " and ";
      out += std::get<std::string>(part);
    }
    return out;
  }

  std::variant<std::string, SqlError> select_list(const Source& src, const std::vector<SelectItem>& items) {
    // No select means all columns. This returns before the limit below is applied, so the limit
    // concerns only lists the request wrote out.
    if (items.empty()) return src.alias + ".*";
    std::size_t entries = 0;
    // A star counts as the columns it expands to, so repeating it cannot slip under the limit: two
    // stars and one name on a table of 60 columns count as 121. The check runs before any text is
    // built.
    for (const auto& item : items) entries += item.column == "*" ? src.columns->size() : 1;
    if (entries > limits::kMaxSelectColumns) {
      return unsupported("the select list names " + std::to_string(entries) + " columns; at most " +
                         std::to_string(limits::kMaxSelectColumns) + " are allowed");
    }
    std::string out;
    for (const auto& item : items) {
      if (!out.empty()) out += ", ";
      if (item.column == "*") {
        out += src.alias + ".*";
        continue;
      }
      auto ref = column_ref(src, item.column);
      if (auto* e = std::get_if<SqlError>(&ref)) return *e;
      // The output name becomes the key in the JSON objects, since json_agg takes the keys from
      // the columns of the inner select.
      out += std::get<std::string>(ref) + " as " + quote_ident(item.alias.empty() ? item.column : item.alias);
    }
    return out;
  }

  // An ordered read of a table ends with its primary key (when the order leaves ties), so that
  // rows equal in the asked order keep one order from page to page.
  std::variant<std::string, SqlError> order_limit(const Source& src, const Query& q,
                                                  const std::vector<std::string>& tie_break = {}) {
    std::string out;
    for (const auto& term : q.order) {
      auto ref = column_ref(src, term.column);
      if (auto* e = std::get_if<SqlError>(&ref)) return *e;
      out += out.empty() ? " order by " : ", ";
      out += std::get<std::string>(ref) + (term.descending ? " desc" : " asc");
      // Three states: when the request says nothing about nulls, nothing is written and
      // PostgreSQL's default holds, nulls last for asc and first for desc.
      if (term.nulls_first) out += *term.nulls_first ? " nulls first" : " nulls last";
    }
    // Without an asked order there is nothing to break ties in, and adding the key would force a
    // sort nobody asked for.
    if (!out.empty()) {
      for (const auto& column : tie_break) {
        // Key columns already in the order are left out, as a second mention could not change the
        // result. Order by b with key (a, b) becomes b, then a.
        const bool ordered = std::any_of(q.order.begin(), q.order.end(), [&](const auto& t) { return t.column == column; });
        if (!ordered) out += ", " + src.alias + "." + quote_ident(column) + " asc";
      }
    }
    if (q.limit) out += " limit " + std::to_string(*q.limit);
    if (q.offset) out += " offset " + std::to_string(*q.offset);
    return out;
  }

 private:
  std::vector<Param>& params_;
};

std::string qualified(const Relation& rel) { return quote_ident(rel.schema) + "." + quote_ident(rel.name); }

// The common tail that turns a row source into (total, n, body[, first]); `value` is what each row
// contributes to the body: the whole row, or one column of it for plain values.
std::string aggregate(const std::string& inner, const std::string& total, bool first,
                      const std::string& value = "pgrst_r") {
  // json_agg over no rows gives null, hence the coalesce to an empty array. Since `inner` already
  // holds limit and offset, n counts the page, while `total` is an expression of its own that the
  // caller supplies.
  std::string sql = "select " + total + " as total, count(*) as n, coalesce(json_agg(" + value + "), '[]')::text as body";
  // Element 0 of the same array; with no rows it is null, not an empty text.
  if (first) sql += ", (json_agg(" + value + ") -> 0)::text as first";
  return sql + " from (" + inner + ") pgrst_r";
}

// Called first by the write builders, so that an order or a limit is refused and not silently
// dropped. An empty result means the query may go on.
std::optional<SqlError> refuse_read_parts(const Query& q, const char* what) {
  if (!q.order.empty() || q.limit || q.offset) return unsupported(std::string("order, limit and offset do not apply to ") + what);
  return std::nullopt;
}

}  // namespace

const Column* Relation::find(const std::string& column) const { return find_column(columns, column); }

// Doubles each inner quote, as SQL asks within a quoted identifier: a"b becomes "a""b". Quoting
// also keeps upper case and reserved words as they are.
std::string quote_ident(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace {

// Whether rows equal in every ordered column can still differ: not when the ordered columns and
// the columns the filters fix to one value (top-level `eq`) hold a whole unique key. Only then
// does an ordered read need the primary key at its end, which would also keep PostgreSQL from
// reading an index in its order.
bool order_needs_tie_break(const Relation& rel, const Query& query) {
  std::set<std::string> fixed;
  for (const auto& term : query.order) fixed.insert(term.column);
  for (const auto& filter : query.filters) {
    const auto* cond = std::get_if<Condition>(&filter);
    // Only a plain top-level `eq` holds for every row of the result. One inside an `or` group, or
    // a negated one, leaves the column free to vary.
    if (cond && cond->op == Op::eq && !cond->negate) fixed.insert(cond->column);
  }
  const auto covered = [&](const std::vector<std::string>& key) {
    // With key (a, b), a filter a = 1 and an order by b cover the key, so no tie is left. An empty
    // key covers nothing; without this test all_of would call it covered.
    return !key.empty() && std::all_of(key.begin(), key.end(), [&](const std::string& c) { return fixed.count(c) > 0; });
  };
  return !covered(rel.primary_key) && std::none_of(rel.unique_keys.begin(), rel.unique_keys.end(), covered);
}

}  // namespace

// The where clause is the only piece here that adds parameters. The tie-break passes an empty list
// when it is not needed, and a table without a primary key gives an empty list too, so its order
// stays as asked.
std::variant<Statement, SqlError> build_read(const Relation& rel, const Query& query, const ReadOptions& options) {
  Statement st;
  Builder b(st.params);
  const Source src{rel.name, qualified(rel), &rel.columns};
  auto sel = b.select_list(src, query.select);
  if (auto* e = std::get_if<SqlError>(&sel)) return *e;
  auto w = b.where(src, query.filters);
  if (auto* e = std::get_if<SqlError>(&w)) return *e;
  auto tail = b.order_limit(src, query, order_needs_tie_break(rel, query) ? rel.primary_key : std::vector<std::string>{});
  if (auto* e = std::get_if<SqlError>(&tail)) return *e;
  const std::string& where_sql = std::get<std::string>(w);
  const std::string inner = "select " + std::get<std::string>(sel) + " from " + qualified(rel) + where_sql +
                            std::get<std::string>(tail);
  // The count reuses the same parameters: the same filter text, the same numbers.
  const std::string total =
      options.count_total ? "(select count(*) from " + qualified(rel) + where_sql + ")" : "null::bigint";
  st.sql = aggregate(inner, total, options.first);
  return st;
}

namespace {

// Whether `columns` are exactly the columns of the primary key or of another unique key, in any
// order: what PostgreSQL can take as the target of ON CONFLICT.
bool is_unique_key(const Relation& rel, const std::vector<std::string>& columns) {
  // Compares as sets: for a key (a, b) the target (b, a) fits, but (a) alone does not. An empty
  // key never fits.
  const std::set<std::string> wanted(columns.begin(), columns.end());
  const auto same = [&](const std::vector<std::string>& key) {
    return !key.empty() && std::set<std::string>(key.begin(), key.end()) == wanted;
  };
  return same(rel.primary_key) || std::any_of(rel.unique_keys.begin(), rel.unique_keys.end(), same);
}

std::optional<SqlError> check_body_columns(const Relation& rel, const std::vector<std::string>& cols) {
  for (const auto& c : cols) {
    if (!rel.find(c)) return unknown_body_column(rel.name, c);
  }
  return std::nullopt;
}

// Adds the answer part to a finished insert, update or delete. `b` still refers to the caller's
// parameter list, which has been moved into `st`, so nothing here may add a parameter; select_list
// adds none.
std::variant<Statement, SqlError> finish_write(const Relation& rel, Statement st, Builder& b, const Query& query,
                                               const WriteOptions& options) {
  // select= without return=representation changes nothing in the answer; accept it as PostgREST does.
  if (!options.representation) return st;
  const Source returned{rel.name, "pgrst_m", &rel.columns};
  auto sel = b.select_list(returned, query.select);
  if (auto* e = std::get_if<SqlError>(&sel)) return *e;
  // Returning the table's own columns keeps pgrst_body of an update out of the rows. The select
  // runs on the CTE's output, so it shows the rows as written, and rows that an upsert skipped do
  // not appear.
  st.sql = "with pgrst_m as (" + st.sql + " returning " + qualified(rel) + ".*) " +
           aggregate("select " + std::get<std::string>(sel) + " from pgrst_m", "null::bigint", options.first);
  return st;
}

}  // namespace

// Checks come before the SQL they protect, and the conflict clause must be added before
// finish_write appends `returning`, as PostgreSQL expects that order.
std::variant<Statement, SqlError> build_insert(const Relation& rel, const Query& query,
                                               const std::vector<std::string>& body_columns, std::string rows,
                                               const WriteOptions& options) {
  if (auto e = refuse_read_parts(query, "inserts")) return *e;
  if (!query.filters.empty()) return unsupported("filters do not apply to inserts");
  if (auto e = check_body_columns(rel, body_columns)) return *e;
  Statement st;
  Builder b(st.params);
  std::string cols;
  for (const auto& c : body_columns) cols += (cols.empty() ? "" : ", ") + quote_ident(c);
  // The whole body travels as one parameter, $1, however many rows it holds; PostgreSQL takes it
  // apart.
  const std::string body = b.param(std::move(rows));
  if (body_columns.empty()) {
    // Every row takes its defaults; PostgREST does the same for [{}].
    st.sql = "insert into " + qualified(rel) + " select from json_array_elements(" + body + "::json)";
  } else {
    // The same column list names the target and the select, so positions match. A key that some
    // rows have and others lack is null in the rows without it, not the column's default, because
    // the base record is null.
    st.sql = "insert into " + qualified(rel) + " (" + cols + ") select " + cols + " from json_populate_recordset(null::" +
             qualified(rel) + ", " + body + "::json)";
  }
  if (options.resolution != Resolution::none) {
    // An explicit on_conflict wins over the primary key.
    const std::vector<std::string>& target = query.on_conflict ? *query.on_conflict : rel.primary_key;
    if (target.empty()) return unsupported("an upsert needs on_conflict on a table without a primary key");
    std::string conflict;
    for (const auto& c : target) {
      if (!rel.find(c)) return undefined_column(rel.name, c);
      conflict += (conflict.empty() ? "" : ", ") + quote_ident(c);
    }
    // PostgreSQL would refuse such a target when it runs the statement; checking here gives the
    // caller a message that names the columns.
    if (!is_unique_key(rel, target)) {
      return unsupported("on_conflict must name the columns of a unique key of " + rel.name + ": (" + conflict + ") is not one");
    }
    std::string updates;
    if (options.resolution == Resolution::merge_duplicates) {
      for (const auto& c : body_columns) {
        // Columns of the target already equal the incoming ones in a conflicting row, so they need
        // no update. Body columns id and name with target id give: do update set "name" =
        // excluded."name".
        if (std::find(target.begin(), target.end(), c) != target.end()) continue;
        updates += (updates.empty() ? "" : ", ") + quote_ident(c) + " = excluded." + quote_ident(c);
      }
    }
    // "update set" with nothing after it is a syntax error, so a merge whose body holds only key
    // columns becomes "do nothing", the same as ignoring duplicates.
    st.sql += " on conflict (" + conflict + ") do " + (updates.empty() ? "nothing" : "update set " + updates);
  } else if (query.on_conflict) {
    return unsupported("on_conflict needs Prefer: resolution=merge-duplicates or ignore-duplicates");
  }
  return finish_write(rel, std::move(st), b, query, options);
}

// Joins the table with a one-row source made from the body. Only the body's keys are set, so other
// columns keep their values.
std::variant<Statement, SqlError> build_update(const Relation& rel, const Query& query,
                                               const std::vector<std::string>& body_columns, std::string row,
                                               const WriteOptions& options) {
  if (auto e = refuse_read_parts(query, "updates")) return *e;
  if (body_columns.empty()) return unsupported("an update needs at least one column");
  if (auto e = check_body_columns(rel, body_columns)) return *e;
  Statement st;
  Builder b(st.params);
  // Added before the filters, so the body is $1 and filter values start at $2.
  const std::string body = b.param(std::move(row));
  std::string sets;
  for (const auto& c : body_columns) {
    sets += (sets.empty() ? "" : ", ") + quote_ident(c) + " = pgrst_body." + quote_ident(c);
  }
  // Filters use the table's full name, as pgrst_body has the same column names and a bare one
  // would be ambiguous.
  const Source src{rel.name, qualified(rel), &rel.columns};
  auto w = b.where(src, query.filters);
  if (auto* e = std::get_if<SqlError>(&w)) return *e;
  st.sql = "update " + qualified(rel) + " set " + sets + " from (select * from json_populate_record(null::" +
           qualified(rel) + ", " + body + "::json)) pgrst_body" + std::get<std::string>(w);
  return finish_write(rel, std::move(st), b, query, options);
}

std::variant<Statement, SqlError> build_delete(const Relation& rel, const Query& query, const WriteOptions& options) {
  if (auto e = refuse_read_parts(query, "deletes")) return *e;
  Statement st;
  Builder b(st.params);
  const Source src{rel.name, qualified(rel), &rel.columns};
  auto w = b.where(src, query.filters);
  if (auto* e = std::get_if<SqlError>(&w)) return *e;
  st.sql = "delete from " + qualified(rel) + std::get<std::string>(w);
  return finish_write(rel, std::move(st), b, query, options);
}

// For f(a, b default 1), the names {a} and {a, b} fit, {b} fails for want of a, and {a, c} fails
// because only one of two names matched. The first fit in the list wins; null means none. The
// result points into `overloads`.
const Function* resolve_function(const std::vector<Function>& overloads, const std::vector<std::string>& names) {
  const std::set<std::string> given(names.begin(), names.end());
  for (const auto& fn : overloads) {
    bool fits = true;
    std::size_t matched = 0;
    for (const auto& arg : fn.args) {
      if (given.count(arg.name)) {
        ++matched;
      } else if (!arg.has_default) {
        fits = false;
        break;
      }
    }
    if (fits && matched == given.size()) return &fn;
  }
  return nullptr;
}

// Writes the call once, then picks the statement by result: nothing, one plain value, a set of
// plain values, or composite rows. Only the last has columns, so only it takes select, filters and
// order.
std::variant<Statement, SqlError> build_call(const Function& fn, const std::vector<ArgValue>& args, const Query& query,
                                             const ReadOptions& options) {
  Statement st;
  Builder b(st.params);
  std::string call = quote_ident(fn.schema) + "." + quote_ident(fn.name) + "(";
  bool first_arg = true;
  for (const auto& value : args) {
    const auto it = std::find_if(fn.args.begin(), fn.args.end(), [&](const FunctionArg& a) { return a.name == value.name; });
    if (it == fn.args.end()) return SqlError{404, "PGRST202", "Could not find the argument " + value.name + " of " + fn.name, "", ""};
    if (!first_arg) call += ", ";
    first_arg = false;
    // Named notation makes the order of arguments irrelevant and lets any argument with a default
    // be left out.
    call += quote_ident(it->name) + " := ";
    // A null needs no parameter, but keeps the argument's type so that PostgreSQL can still tell
    // overloads apart.
    if (!value.text) {
      call += "null::" + it->type;
      continue;
    }
    const std::string p = b.param(*value.text);
    // The type comes from the catalog, never from the request.
    if (it->is_array && value.json_array) {
      call += "(select array_agg(e) from json_array_elements_text(" + p + "::json) e)::" + it->type;
    } else {
      call += p + "::" + it->type;
    }
  }
  call += ")";

  if (fn.shape == ReturnShape::none) {
    if (!query.filters.empty() || !query.select.empty()) return unsupported("a procedure without a result takes no select or filters");
    st.sql = "select " + call;
    return st;
  }
  if (!fn.returns_set && fn.shape == ReturnShape::scalar) {
    if (!query.filters.empty() || !query.select.empty() || !query.order.empty()) {
      return unsupported("a procedure with a single value takes no select, filters or order");
    }
    // to_json quotes and escapes text as JSON needs. For a null result it gives SQL null, so body
    // is null then and not the word null.
    st.sql = "select to_json(" + call + ")::text as body";
    return st;
  }
  if (fn.shape == ReturnShape::scalar) {
    // A set of plain values: no columns to select or filter on.
    if (!query.filters.empty() || !query.select.empty() || !query.order.empty()) {
      return unsupported("a procedure returning plain values takes no select, filters or order");
    }
    std::string inner = "select pgrst_call from " + call + " pgrst_call";
    if (query.limit) inner += " limit " + std::to_string(*query.limit);
    if (query.offset) inner += " offset " + std::to_string(*query.offset);
    // Aggregates the column and not the row, so the body is [1, 2] and not a list of objects with
    // a pgrst_call key.
    st.sql = aggregate(inner, "null::bigint", options.first, "pgrst_r.pgrst_call");
    return st;
  }
  const Source src{fn.name, "pgrst_call", &fn.out_columns};
  auto sel = b.select_list(src, query.select);
  if (auto* e = std::get_if<SqlError>(&sel)) return *e;
  auto w = b.where(src, query.filters);
  if (auto* e = std::get_if<SqlError>(&w)) return *e;
  // A procedure's result has no known key, so no tie-break is passed and rows equal in the asked
  // order have no fixed order.
  auto tail = b.order_limit(src, query);
  if (auto* e = std::get_if<SqlError>(&tail)) return *e;
  // Materialised so the procedure runs once even when the total is counted as well.
  const std::string from = " from pgrst_rows pgrst_call";
  const std::string inner = "select " + std::get<std::string>(sel) + from + std::get<std::string>(w) + std::get<std::string>(tail);
  // Repeats the filter with the same placeholders but without limit and offset, so it counts all
  // matching rows, not the page.
  const std::string total = options.count_total ? "(select count(*)" + from + std::get<std::string>(w) + ")" : "null::bigint";
  st.sql = "with pgrst_rows as materialized (select * from " + call + ") " + aggregate(inner, total, options.first);
  return st;
}

}  // namespace zunta::backend::rest
