#include "rest/sql.hpp"

#include <gtest/gtest.h>

#include "http/query_string.hpp"

namespace zunta::backend {
namespace {

using namespace rest;

Relation projects() {
  return {"public", "projects", {{"id", "uuid"}, {"name", "text"}, {"owner_id", "uuid"}, {"n", "integer"}}, {"id"}};
}

Query query(const std::string& target) {
  const auto t = http::parse_target(target);
  auto q = parse_query(t->params);
  EXPECT_TRUE(std::holds_alternative<Query>(q)) << target;
  return std::get<Query>(q);
}

Statement ok(const std::variant<Statement, SqlError>& built) {
  EXPECT_TRUE(std::holds_alternative<Statement>(built))
      << (std::holds_alternative<SqlError>(built) ? std::get<SqlError>(built).message : "");
  return std::holds_alternative<Statement>(built) ? std::get<Statement>(built) : Statement{};
}

SqlError refused(const std::variant<Statement, SqlError>& built) {
  EXPECT_TRUE(std::holds_alternative<SqlError>(built)) << std::get<Statement>(built).sql;
  return std::holds_alternative<SqlError>(built) ? std::get<SqlError>(built) : SqlError{};
}

TEST(Sql, ReadsAreOneStatementWithEveryValueAsAParameter) {
  const Statement st = ok(build_read(
      projects(), query("/p?select=id,title:name&name=eq.x&or=(n.gt.1,n.is.null)&order=n.desc.nullsfirst&limit=5&offset=2"),
      {true, true}));
  EXPECT_EQ(st.sql,
            "select (select count(*) from \"public\".\"projects\" where \"public\".\"projects\".\"name\" = $1 and "
            "((\"public\".\"projects\".\"n\" > $2) or (\"public\".\"projects\".\"n\" is null))) as total, count(*) as n, "
            "coalesce(json_agg(pgrst_r), '[]')::text as body, (json_agg(pgrst_r) -> 0)::text as first from (select "
            "\"public\".\"projects\".\"id\" as \"id\", \"public\".\"projects\".\"name\" as \"title\" from "
            "\"public\".\"projects\" where \"public\".\"projects\".\"name\" = $1 and ((\"public\".\"projects\".\"n\" > $2) "
            "or (\"public\".\"projects\".\"n\" is null)) order by \"public\".\"projects\".\"n\" desc nulls first, "
            "\"public\".\"projects\".\"id\" asc limit 5 "
            "offset 2) pgrst_r");
  EXPECT_EQ(st.params, (std::vector<Param>{"x", "1"}));
}

TEST(Sql, OrderedReadsEndWithThePrimaryKey) {
  const auto order_of = [](const std::string& target) {
    const std::string sql = ok(build_read(projects(), query(target), {})).sql;
    const auto at = sql.find(" order by ");
    return at == std::string::npos ? std::string() : sql.substr(at, sql.find(") pgrst_r") - at);
  };
  EXPECT_EQ(order_of("/p?order=name&limit=2&offset=2"),
            " order by \"public\".\"projects\".\"name\" asc, \"public\".\"projects\".\"id\" asc limit 2 offset 2");
  EXPECT_EQ(order_of("/p?order=id.desc,name"), " order by \"public\".\"projects\".\"id\" desc, \"public\".\"projects\".\"name\" asc");
  EXPECT_EQ(order_of("/p?limit=2"), "");
  // No ties left: a unique key is ordered or fixed by the filters (the index order stays usable).
  Relation entries{"public", "e", {{"id", "uuid"}, {"scope", "text"}, {"kind", "text"}, {"key", "text"}}, {"id"}, {{"scope", "kind", "key"}}};
  const auto entries_order = [&](const std::string& target) {
    const std::string sql = ok(build_read(entries, query(target), {})).sql;
    return sql.substr(sql.find(" order by "), sql.find(") pgrst_r") - sql.find(" order by "));
  };
  EXPECT_EQ(entries_order("/e?scope=eq.s&order=kind,key"), " order by \"public\".\"e\".\"kind\" asc, \"public\".\"e\".\"key\" asc");
  EXPECT_EQ(entries_order("/e?scope=neq.s&order=kind,key"),
            " order by \"public\".\"e\".\"kind\" asc, \"public\".\"e\".\"key\" asc, \"public\".\"e\".\"id\" asc");
  EXPECT_EQ(entries_order("/e?or=(scope.eq.s,scope.eq.t)&order=kind,key"),
            " order by \"public\".\"e\".\"kind\" asc, \"public\".\"e\".\"key\" asc, \"public\".\"e\".\"id\" asc");
}

TEST(Sql, HostileValuesNeverReachTheStatementText) {
  const std::string hostile = "x'); drop table projects; --";
  // The client quotes in-list items that hold parentheses or commas.
  for (const std::string filter : {"name=eq.", "name=like.", "name=in.(a,\"", "name=neq.", "n=isdistinct."}) {
    const bool list = filter.find('(') != std::string::npos;
    const std::string target = "/p?" + filter + http::percent_encode(hostile) + (list ? "\")" : "");
    const Statement st = ok(build_read(projects(), query(target), {}));
    EXPECT_EQ(st.sql.find("drop"), std::string::npos) << st.sql;
    EXPECT_FALSE(st.params.empty());
  }
  EXPECT_EQ(quote_ident("we\"ird"), "\"we\"\"ird\"");
}

TEST(Sql, NamesComeOnlyFromTheRelation) {
  EXPECT_EQ(refused(build_read(projects(), query("/p?select=nope"), {})).code, "42703");
  EXPECT_EQ(refused(build_read(projects(), query("/p?nope=eq.1"), {})).code, "42703");
  EXPECT_EQ(refused(build_read(projects(), query("/p?order=nope"), {})).code, "42703");
  EXPECT_EQ(refused(build_read(projects(), query("/p?or=(name.eq.1,nope.eq.2)"), {})).code, "42703");
  const SqlError body = refused(build_insert(projects(), {}, {"name", "x\"); drop"}, "[]", {}));
  EXPECT_EQ(body.code, "PGRST204");
  EXPECT_EQ(refused(build_insert(projects(), query("/p?on_conflict=nope"), {"name"}, "[]",
                                 {false, false, Resolution::merge_duplicates})).code,
            "42703");
}

TEST(Sql, MutationsTakeTheBodyAsOneJsonParameter) {
  const Statement upsert = ok(build_insert(projects(), {}, {"id", "name"}, R"([{"id":"1","name":"a"}])",
                                           {true, false, Resolution::merge_duplicates}));
  EXPECT_EQ(upsert.sql,
            "with pgrst_m as (insert into \"public\".\"projects\" (\"id\", \"name\") select \"id\", \"name\" from "
            "json_populate_recordset(null::\"public\".\"projects\", $1::json) on conflict (\"id\") do update set "
            "\"name\" = excluded.\"name\" returning \"public\".\"projects\".*) select null::bigint as total, count(*) as n, "
            "coalesce(json_agg(pgrst_r), '[]')::text as body from (select pgrst_m.* from pgrst_m) pgrst_r");
  EXPECT_EQ(upsert.params, (std::vector<Param>{R"([{"id":"1","name":"a"}])"}));

  const Statement ignore = ok(build_insert(projects(), {}, {"id", "name"}, "[]", {false, false, Resolution::ignore_duplicates}));
  EXPECT_NE(ignore.sql.find("on conflict (\"id\") do nothing"), std::string::npos);
  EXPECT_EQ(ignore.sql.find("returning"), std::string::npos);  // minimal answers need no select right

  const Statement update = ok(build_update(projects(), query("/p?id=eq.1"), {"name"}, R"({"name":"b"})", {}));
  EXPECT_EQ(update.sql,
            "update \"public\".\"projects\" set \"name\" = pgrst_body.\"name\" from (select * from "
            "json_populate_record(null::\"public\".\"projects\", $1::json)) pgrst_body where "
            "\"public\".\"projects\".\"id\" = $2");
  EXPECT_EQ(update.params, (std::vector<Param>{R"({"name":"b"})", "1"}));

  const Statement del = ok(build_delete(projects(), query("/p?id=in.(1,2)"), {}));
  EXPECT_EQ(del.sql, "delete from \"public\".\"projects\" where \"public\".\"projects\".\"id\" in ($1, $2)");
  EXPECT_EQ(refused(build_update(projects(), {}, {}, "{}", {})).code, "PGRST100");
  EXPECT_EQ(refused(build_delete(projects(), query("/p?limit=1"), {})).code, "PGRST100");
}

TEST(Sql, RefusesBeforeTheDatabaseWhatItWouldRefuse) {
  // Upserts name a unique key: the primary key or another unique index, in any order.
  Relation members = {"public", "members", {{"id", "uuid"}, {"org", "uuid"}, {"user", "uuid"}, {"role", "text"}}, {"id"}};
  members.unique_keys = {{"org", "user"}};
  const WriteOptions merge{false, false, Resolution::merge_duplicates};
  ok(build_insert(members, query("/p?on_conflict=user,org"), {"org", "user", "role"}, "[]", merge));
  ok(build_insert(members, {}, {"id", "role"}, "[]", merge));
  for (const char* target : {"/p?on_conflict=role", "/p?on_conflict=org", "/p?on_conflict=org,user,role"}) {
    EXPECT_EQ(refused(build_insert(members, query(target), {"org", "user", "role"}, "[]", merge)).code, "PGRST100") << target;
  }

  // PostgreSQL allows 1,664 entries in a select list; a star counts every column.
  const auto select_of = [](std::size_t names, std::size_t stars) {
    std::string list;
    for (std::size_t i = 0; i < names; ++i) list += (list.empty() ? "" : ",") + std::string("id");
    for (std::size_t i = 0; i < stars; ++i) list += (list.empty() ? "" : ",") + std::string("*");
    return query("/p?select=" + list);
  };
  ok(build_read(projects(), select_of(1664, 0), {}));
  ok(build_read(projects(), select_of(1660, 1), {}));
  EXPECT_EQ(refused(build_read(projects(), select_of(1665, 0), {})).code, "PGRST100");
  EXPECT_EQ(refused(build_read(projects(), select_of(1661, 1), {})).code, "PGRST100");
  EXPECT_EQ(refused(build_insert(projects(), select_of(1665, 0), {"name"}, "[]", {true, false, Resolution::none})).code,
            "PGRST100");
}

TEST(Sql, EmptyInListsMatchNothing) {
  const Statement st = ok(build_read(projects(), query("/p?id=in.()"), {}));
  EXPECT_NE(st.sql.find("where false"), std::string::npos);
  EXPECT_TRUE(st.params.empty());
}

Function fn(std::vector<FunctionArg> args, bool set, ReturnShape shape) {
  Function f{"public", "f", std::move(args), set, shape, {}, true};
  if (shape == ReturnShape::composite) f.out_columns = {{"status", "text"}, {"n", "bigint"}};
  return f;
}

TEST(Sql, ProceduresResolveByArgumentNamesAndCastToCatalogTypes) {
  const std::vector<Function> overloads = {
      fn({{"a", "integer", false, false}}, false, ReturnShape::scalar),
      fn({{"a", "integer", false, false}, {"b", "text[]", true, true}}, true, ReturnShape::composite),
  };
  EXPECT_EQ(resolve_function(overloads, {"a"}), &overloads[0]);
  EXPECT_EQ(resolve_function(overloads, {"a", "b"}), &overloads[1]);
  EXPECT_EQ(resolve_function(overloads, {"b"}), nullptr);
  EXPECT_EQ(resolve_function(overloads, {"a", "c"}), nullptr);

  const Statement scalar = ok(build_call(overloads[0], {{"a", "7", false}}, {}, {}));
  EXPECT_EQ(scalar.sql, "select to_json(\"public\".\"f\"(\"a\" := $1::integer))::text as body");

  const Statement set = ok(build_call(overloads[1], {{"a", std::nullopt, false}, {"b", R"(["x","y"])", true}},
                                      query("/p?status=eq.ok&select=n"), {true, false}));
  EXPECT_EQ(set.sql,
            "with pgrst_rows as materialized (select * from \"public\".\"f\"(\"a\" := null::integer, \"b\" := (select "
            "array_agg(e) from json_array_elements_text($1::json) e)::text[])) select (select count(*) from pgrst_rows "
            "pgrst_call where pgrst_call.\"status\" = $2) as total, count(*) as n, coalesce(json_agg(pgrst_r), "
            "'[]')::text as body from (select pgrst_call.\"n\" as \"n\" from pgrst_rows pgrst_call where "
            "pgrst_call.\"status\" = $2) pgrst_r");
  EXPECT_EQ(set.params, (std::vector<Param>{R"(["x","y"])", "ok"}));
  EXPECT_EQ(refused(build_call(overloads[1], {{"a", "1", false}}, query("/p?nope=eq.1"), {})).code, "42703");
  EXPECT_EQ(refused(build_call(overloads[0], {{"a", "1", false}}, query("/p?a=eq.1"), {})).code, "PGRST100");
}

TEST(Sql, ProceduresReturningPlainValuesAnswerTheValuesAsTheBody) {
  const Function values = fn({{"a", "integer", false, false}}, true, ReturnShape::scalar);
  const Statement st = ok(build_call(values, {{"a", "3", false}}, query("/p?limit=2&offset=1"), {false, true}));
  EXPECT_EQ(st.sql,
            "select null::bigint as total, count(*) as n, coalesce(json_agg(pgrst_r.pgrst_call), '[]')::text as body, "
            "(json_agg(pgrst_r.pgrst_call) -> 0)::text as first from (select pgrst_call from "
            "\"public\".\"f\"(\"a\" := $1::integer) pgrst_call limit 2 offset 1) pgrst_r");
  EXPECT_EQ(st.params, (std::vector<Param>{"3"}));
  const Statement plain = ok(build_call(values, {}, {}, {}));
  EXPECT_EQ(plain.sql,
            "select null::bigint as total, count(*) as n, coalesce(json_agg(pgrst_r.pgrst_call), '[]')::text as body "
            "from (select pgrst_call from \"public\".\"f\"() pgrst_call) pgrst_r");
  EXPECT_EQ(refused(build_call(values, {}, query("/p?select=a"), {})).code, "PGRST100");
}

}  // namespace
}  // namespace zunta::backend
