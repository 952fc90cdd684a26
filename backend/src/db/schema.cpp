/*
 * Reads the tables, views and functions of one schema from PostgreSQL's catalog into maps that can
 * be searched by name. Each of the two queries answers one row with one JSON text, which
 * load_schema parses and turns into rest::Relation and rest::Function values. The two lookups only
 * search those maps, so a later change in the database shows after load_schema has run again. The
 * JSON keys in the SQL and the ones read in load_schema must agree, because at() throws on a
 * missing key.
 */
#include "db/schema.hpp"

#include <nlohmann/json.hpp>

namespace zunta::backend::db {

namespace {

using nlohmann::json;

// Primary key columns are sorted by their place in the index, not in the table: a key declared (b,
// a) comes out as b, a. The unique list leaves out the primary key and deferrable, partial and
// expression indexes, and k.ord <= i.indnkeyatts drops INCLUDE columns. The outer coalesce turns
// an empty schema into '[]', which still parses and loops zero times.
const char* kRelations = R"sql(
select coalesce(json_agg(json_build_object(
  'name', c.relname,
  'columns', (select json_agg(json_build_object('name', a.attname, 'type', format_type(a.atttypid, a.atttypmod))
                              order by a.attnum)
              from pg_attribute a where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped),
  'pk', (select coalesce(json_agg(a.attname order by array_position(i.indkey::int2[], a.attnum)), '[]')
         from pg_index i join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any(i.indkey)
         where i.indrelid = c.oid and i.indisprimary),
  'unique', (select coalesce(json_agg((select json_agg(a.attname order by k.ord)
                                       from unnest(i.indkey::int2[]) with ordinality k(attnum, ord)
                                       join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum
                                       where k.ord <= i.indnkeyatts)), '[]')
             from pg_index i
             where i.indrelid = c.oid and i.indisunique and not i.indisprimary and i.indimmediate
               and i.indpred is null and i.indexprs is null))), '[]')::text
from pg_class c join pg_namespace n on n.oid = c.relnamespace
where n.nspname = $1 and c.relkind in ('r', 'v', 'm', 'f', 'p'))sql";

// proallargtypes is null when a function has nothing but input arguments, so proargtypes stands
// in; a null mode then reads as 'i' and a missing name as ''. prokind = 'f' leaves out procedures,
// aggregates and window functions. attributes stays null unless the return type is a composite
// one, and load_schema relies on that.
const char* kFunctions = R"sql(
select coalesce(json_agg(json_build_object(
  'name', p.proname,
  'set', p.proretset,
  'volatile', p.provolatile = 'v',
  'void', p.prorettype = 'void'::regtype,
  'ndefaults', p.pronargdefaults,
  'args', (select coalesce(json_agg(json_build_object(
              'name', coalesce(p.proargnames[u.i], ''),
              'mode', coalesce(p.proargmodes[u.i]::text, 'i'),
              'type', format_type(u.t, null),
              'array', t.typcategory = 'A') order by u.i), '[]')
           from unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) with ordinality u(t, i)
           join pg_type t on t.oid = u.t),
  'attributes', (select json_agg(json_build_object('name', a.attname, 'type', format_type(a.atttypid, a.atttypmod))
                                 order by a.attnum)
                 from pg_attribute a where rt.typtype = 'c' and a.attrelid = rt.typrelid and a.attnum > 0
                   and not a.attisdropped))), '[]')::text
from pg_proc p join pg_namespace n on n.oid = p.pronamespace join pg_type rt on rt.oid = p.prorettype
where n.nspname = $1 and p.prokind = 'f')sql";

// json_agg over no rows gives null, not an empty array, so anything but an array means no columns.
std::vector<rest::Column> columns_of(const json& list) {
  std::vector<rest::Column> out;
  if (!list.is_array()) return out;
  for (const auto& c : list) out.push_back({c.at("name").get<std::string>(), c.at("type").get<std::string>()});
  return out;
}

}  // namespace

// The pointer leads into the map and is valid only as long as the cache, so the caller keeps the
// shared_ptr while using it.
const rest::Relation* SchemaCache::relation(const std::string& name) const {
  const auto it = relations.find(name);
  return it == relations.end() ? nullptr : &it->second;
}

// Null, not an empty vector, stands for an unknown name: load_schema makes an entry only when it
// has a function to put in it.
const std::vector<rest::Function>* SchemaCache::function(const std::string& name) const {
  const auto it = functions.find(name);
  return it == functions.end() ? nullptr : &it->second;
}

std::shared_ptr<const SchemaCache> load_schema(Connection& conn, const std::string& schema) {
  auto cache = std::make_shared<SchemaCache>();
  cache->schema = schema;

  const json relations = json::parse(conn.exec(kRelations, {schema}).get(0, 0));
  for (const auto& r : relations) {
    rest::Relation rel;
    rel.schema = schema;
    rel.name = r.at("name").get<std::string>();
    rel.columns = columns_of(r.at("columns"));
    for (const auto& k : r.at("pk")) rel.primary_key.push_back(k.get<std::string>());
    for (const auto& key : r.at("unique")) {
      std::vector<std::string> columns;
      for (const auto& k : key) columns.push_back(k.get<std::string>());
      rel.unique_keys.push_back(std::move(columns));
    }
    // The map's pair builds its key before its value, so rel.name is copied before rel is moved
    // away.
    cache->relations.emplace(rel.name, std::move(rel));
  }

  const json functions = json::parse(conn.exec(kFunctions, {schema}).get(0, 0));
  for (const auto& f : functions) {
    rest::Function fn;
    fn.schema = schema;
    fn.name = f.at("name").get<std::string>();
    fn.returns_set = f.at("set").get<bool>();
    fn.is_volatile = f.at("volatile").get<bool>();
    bool unnamed_input = false;
    std::vector<rest::FunctionArg> inputs;
    for (const auto& a : f.at("args")) {
      const std::string mode = a.at("mode").get<std::string>();
      rest::Column col{a.at("name").get<std::string>(), a.at("type").get<std::string>()};
      // PostgreSQL's modes: i in, o out, b inout, v variadic, t a column of RETURNS TABLE. An
      // inout argument lands in both lists.
      if (mode == "o" || mode == "t" || mode == "b") fn.out_columns.push_back(col);
      if (mode == "i" || mode == "b" || mode == "v") {
        if (col.name.empty()) unnamed_input = true;
        inputs.push_back({col.name, col.type, a.at("array").get<bool>(), false});
      }
    }
    // Only named arguments can be called with a JSON object of arguments.
    if (unnamed_input) continue;
    const int defaults = f.at("ndefaults").get<int>();
    // PostgreSQL allows defaults only on the last input arguments, so their count is enough to
    // place them: with 3 inputs and 2 defaults, inputs[2] and inputs[1] are marked.
    for (int i = 0; i < defaults && i < static_cast<int>(inputs.size()); ++i) {
      inputs[inputs.size() - 1 - i].has_default = true;
    }
    fn.args = std::move(inputs);
    // The order decides: void first, then declared output columns, and the attributes of a
    // composite return type only when there are none, since they would otherwise replace the
    // declared ones.
    if (f.at("void").get<bool>()) {
      fn.shape = rest::ReturnShape::none;
    } else if (!fn.out_columns.empty()) {
      fn.shape = rest::ReturnShape::composite;
    } else if (f.at("attributes").is_array()) {
      fn.shape = rest::ReturnShape::composite;
      fn.out_columns = columns_of(f.at("attributes"));
    } else {
      fn.shape = rest::ReturnShape::scalar;
    }
    cache->functions[fn.name].push_back(std::move(fn));
  }
  return cache;
}

}  // namespace zunta::backend::db
